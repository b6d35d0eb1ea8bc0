// The heat equation stepped in time at a fixed electrical state. One step
// solves (C + dt/2 A) T_new = (C - dt/2 K) T_old + dt q (Crank-Nicolson for
// the conduction, sources and exchange loss at the old temperatures): C the
// lumped heat capacities, A and K the two matrices of the time-form fill,
// q its right-hand side. A heat-sink node keeps its temperature. At an
// exchange node where the loss at the old temperature would not be stable
// for the step, the time-form fill takes it at the new one (see
// setheatboundary).
#pragma once

#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// Steps between saved temperature fields: 1 for at most 10 steps, else
// heatnsteps / heatsavenum (the card keeps it at least 1).
int heat_save_interval(const Settings& s);

// One step of heattstep from tlattice (the time form must be on). Uses the
// first value array of sprshole and poisupdate as scratch; the factors of
// its matrix stay in thermal.heatfactors for the next step (the routines
// below release them when their steps are done).
void heat_time_step(Simulation& sim);

// Lattice temperatures above this are no result of a heat step but of an
// unstable one, K.
inline constexpr double kAbsurdTemperature = 5000.0;

// After heat step `step` (ending at `time`, s): a lattice temperature that
// is not a finite number, not above 0 K or above kAbsurdTemperature stops
// the run (status 1) with a message naming the step, the node and the
// value.
void check_step_temperatures(Simulation& sim, long long step, double time);

// The heat-only run by time, for the present heatpower: heatnsteps steps
// heated and heatnsteps/5 cooling, ".heattime" and ".maxTbyt", then one
// steady solve ("Infinity" row, "steady state" block). Leaves heatsource
// cleared.
void heattimesolve(Simulation& sim);

// Heat by time after a converged bias point: heatnsteps steps from heattinit
// with the point's heat source, ".heatbyt" and ".maxheatbyt". The tag stays
// in biastag.
void biasheattimesolve(Simulation& sim, double vd, double vg, double vs);

// One step of the electro-thermal evolution from the temperatures in
// tlattice: meantemp gets the mean element temperature of the device window
// (strictly inside; unchanged when no triangle lies there); the band
// parameters follow; one nine-column row of ".maxheatbyt".
void heattimestep(Simulation& sim, double vd, double vg, double vs, double time,
                  double& meantemp, double err);

}  // namespace semitri
