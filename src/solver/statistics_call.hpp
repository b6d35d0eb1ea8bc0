// The carrier-statistics services the Poisson solver calls, in one place.
#pragma once

namespace semitri {

struct Simulation;

// FERMIGAMMA(E, T, slice, 0) of the run's statistics tables.
double fermigamma_of(const Simulation& sim, double e, double t, int slice);

}  // namespace semitri

namespace semitri {

// FERMIHALF(E, T, 0, 0) and FERMIHALFDERIV(E, T, 0, 0) of the base table.
double fermihalf_of(const Simulation& sim, double e, double t);
double fermihalfderiv_of(const Simulation& sim, double e, double t);

}  // namespace semitri
