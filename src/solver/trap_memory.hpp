// Trap-memory sweeps: after every pass of the bias sweep the next row of the
// $Trapmemorymode table gives the ranges of the next pass (a gate sweep at
// the held drain voltage or a drain sweep at the held gate voltage), and the
// trapped charge of the marked regions is kept, optionally decayed, for the
// carrier statistics of that pass.
#pragma once

#include <ostream>

namespace semitri {

struct Simulation;
struct Settings;

// Passes after the first one that a run may hold: the result files of pass k
// carry "-Loop-" and k, and the tag has room for two digits only.
inline constexpr int kMaxTrapMemorySweeps = 99;

// Stops the run when the sweep table has more rows than kMaxTrapMemorySweeps
// (the files of pass 100 on would take the names of the first pass).
void check_trapmemory_rows(std::ostream& out, const Settings& s);

// The six sweep ranges of row k (counted from 1, within the table) of the
// sweep table: type 4 sweeps the drain from the row's start to its stop in
// its steps at the gate's stop value (vgstart = vgstop, vgstep = 1), any
// other type the gate at the drain's stop value.
void trapmemory_row_ranges(const Settings& s, int k, double& vgstart, double& vgstop,
                           double& vgstep, double& vdstart, double& vdstop, double& vdstep);

// Loads row k (counted from 1) of the sweep table into the six sweep ranges
// and raises flag; with discrete or Gaussian traps it fills trapmemlevel
// from trapocclevel on the nodes of the marked regions (kind 1 unchanged,
// kind 12 decayed by exp(-|t| / tau) with the row's tau, kind 13 with the
// region's tau; other kinds and unmarked regions keep nothing). A k beyond
// the table leaves everything, flag included, as it is. A decay time that is
// not positive stops the run.
void nexttrapmemorysweep(Simulation& sim, bool& flag, int k);

}  // namespace semitri
