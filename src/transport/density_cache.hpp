// The triangle density sums of Boltzmann statistics, kept between their
// users. The electron and hole assemblies and the current densities of one
// iteration integrate the same density factors: under Boltzmann statistics
// they depend on the potential, the gaps, the landscape shifts, the
// triangle temperatures and densities of states only, not on the
// quasi-Fermi levels that the continuity steps change in between. The sums
// are built once (in parallel over the triangles) and rebuilt whenever any
// of those inputs has changed since; they are the very values that
// electron_density_sum and hole_density_sum give.
#pragma once

#include <vector>

#include "transport/density_integrals.hpp"

namespace semitri {

struct Simulation;

struct DensityCache {
  std::vector<ScaledSum> electron, hole;  // per triangle, from 0
  std::vector<double> inputs;             // what the sums were built from
};

// The cache of sim, brought up to date with the present state (Boltzmann
// sums: the Fermi-Dirac sums depend on the quasi-Fermi levels and are not
// kept).
const DensityCache& boltzmann_density_sums(Simulation& sim);

}  // namespace semitri
