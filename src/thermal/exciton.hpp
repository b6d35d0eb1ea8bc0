// Steady two-dimensional exciton diffusion fed by the radiative
// recombination of the converged point: div(D grad n) = (k1 + k2 n) n - R on
// the linear triangles, every boundary without flux. D comes from the
// triangle's region, k1 and k2 from the node's ($2Dexcitonpar values 1 to 3).
#pragma once

#include "common/array.hpp"

namespace semitri {

struct Simulation;

inline constexpr int kExcitonMaxRuns = 100;     // quench iterations + 1
inline constexpr double kExcitonChange = 1e-5;  // relative change that ends them

// The first linear solve (decay k1), then up to 99 quenching iterations
// with the decay k1 + k2 n of the previous iterate, into excitondens. Uses
// sprselectron, rhsvec and slotn (linear system 6) as scratch. Prints
// "2D exciton begins" per solve and "maxrun= " with the iteration count + 1;
// a run that ends at the limit unconverged says so.
void excitonsolve(Simulation& sim);

// One quenching iteration from excitondens into excitonnew.
void excitonquench(Simulation& sim, Array1<double>& excitonnew);

}  // namespace semitri
