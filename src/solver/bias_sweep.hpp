// The bias sweep: set-up files and starting solution, the gate and drain
// loops, the per-point post-processing, then the migration and transient
// stages.
#pragma once

#include <string>
#include <vector>

namespace semitri {

struct Simulation;
struct UnconvergedPoint;

// The closing warning of a sweep whose points did not all converge: each
// point's voltages as its bias tag writes them and the iterations that ran.
std::string unconverged_summary(const std::vector<UnconvergedPoint>& points);

// Number of sweep points from start to stop in steps of step: the whole
// steps of (stop - start + step) / step, with the tolerance of count_steps,
// so that a stop value a whole number of steps away is reached. A step of 0
// gives one point when start equals stop. A sweep that cannot be counted
// stops the run with a message naming `what`.
int sweep_count(Simulation& sim, double start, double stop, double step, const char* what);

// One bias point of the sweep at the present vgate, drain value vd and
// source set value vs: set-up, iteration, post-point steps. With
// `files_in_flight` the converged point's field files may still be being
// written by the writer thread on return (the sweep's next write of result
// files waits for them); without it they are on disk.
void sweep_bias_point(Simulation& sim, double vd, double vs, bool files_in_flight = false);

}  // namespace semitri
