// The per-bias field files of the present state (".fet", ".pulsevc", ".jn",
// ".e", ".heat", ".pulsee", ".inf"), named outfilename + "." + biastag +
// suffix, and the per-region sums that the bias-point summary prints.
#pragma once

namespace semitri {

struct Simulation;

// Rewrites the field files of the present biastag and fills the region
// sums; step (the caller's iteration count) and error go into ".inf".
void write_bias_field_files(Simulation& sim, int step, double error);

// The region sums (and with $assignsumrange the window sums) of the present
// densities and rates.
void fill_region_sums(Simulation& sim);

}  // namespace semitri
