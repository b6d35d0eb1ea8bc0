// Snapshots of the ion densities: one ".time_ion" file per snapshot, named
// from the output base name, the three voltages and the snapshot number.
#pragma once

#include <string>

namespace semitri {

struct Simulation;

// The tag of snapshot n at the voltages vg, vs, vd (V): the voltage pieces of
// the bias tag ("vd", "vg" and "vs", each followed by its voltage with three
// decimals), then "-Loop-" and n for n >= 1 (nothing for n <= 0). The tag is
// never cut or padded and holds no blanks, so the snapshots of one run never
// share a name.
std::string ion_snapshot_tag(double vg, double vs, double vd, int n);

// Writes snapshot n: sets sim.state.biastag to its tag, writes
// outfilename.<tag>.time_ion (x, y, potential and the density of every
// species, one node a line) and, for n = 1, the triangle list
// outfilename.tri.
void writeionsnapshot(Simulation& sim, double vg, double vs, double vd, int n);

}  // namespace semitri
