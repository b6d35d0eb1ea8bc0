// The set-up files of a run besides the triangle list, written once before
// the first bias point: ".Par.set" (node parameters), ".Par.setEL" (triangle
// parameters) and ".fermi" (the carrier-statistics functions).
#pragma once

namespace semitri {

struct Simulation;

void write_parameter_files(Simulation& sim);

}  // namespace semitri
