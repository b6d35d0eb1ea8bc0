// The iteration of one bias point: a damped Poisson Newton step, then under
// bias the carrier densities and the continuity steps, repeated until the
// largest Poisson update is below convtol; the physics switches that turn on
// as the update shrinks.
#pragma once

namespace semitri {

struct Simulation;

// The lowest and highest contact Fermi level over the five contact voltages.
void contactfermibounds(Simulation& sim);

// A point is biased when a contact voltage, the gate offset or optical
// generation is not zero.
bool point_is_biased(const Simulation& sim);

// True when the only drive is the gate, every gate contact lies on an
// insulator (undoped, a negligible intrinsic density, and bands that the gate
// barrier leaves empty) and there is no generation: no carrier can flow, and
// the carriers of the device stay at the equilibrium Fermi level.
bool gate_bias_without_current(const Simulation& sim);

// The point carries current through its contacts (biased, and not by an
// insulated gate alone): the continuity steps run, and with them the
// constant-gate-current search.
bool carries_current(const Simulation& sim);

// The sweep's iteration of the present bias point: "-Solve " line per
// iteration, field files at iteration 1 and every 1000th. vg, vs, vd are the
// set values of the point (for the field files and the resistor correction),
// loop the trap-memory pass. Leaves the error, iteration count and damping in
// sim.state. A non-finite Poisson error stops the run; a point that reaches
// maxiter unconverged says so on the console.
void sweep_point_iteration(Simulation& sim, double vg, double vs, double vd, int loop);

// The same iteration for the callers outside the sweep (at least 4
// iterations, damping 0.5 at every call, one "-Solve " line at the end).
// error: out, the last signed Poisson update.
void biaspointsolve(Simulation& sim, double& error, double ignored, double vsset, double vdset);

}  // namespace semitri
