// Current densities of the triangles in exponential-fitted form:
// jn = -q mun n grad(efn) and jp = -q mup p grad(efp) (A/cm^2, efn and efp
// in eV), each component with the mobility of its direction. With this sign
// jn points along the motion of the electrons and jp against the motion of
// the holes; the conventional current density is -(jn + jp).
#pragma once

#include "transport/density_integrals.hpp"
#include "transport/mobility.hpp"

namespace semitri {

struct Simulation;

struct ElementCurrents {
  double jnx = 0.0, jny = 0.0, jpx = 0.0, jpy = 0.0;
};

// The four components of triangle e; a mobility fault is recorded, not
// raised. With `sums`, the triangle's density sums are taken from it (the
// Boltzmann sums of the present state, boltzmann_density_sums) instead of
// being formed again.
struct DensityCache;
ElementCurrents elementcurrent(const ElementData& d, int e, MobilityFault& fault,
                               const DensityCache* sums = nullptr);

// jnx, jny, jpx, jpy of every triangle (a parallel loop over the
// triangles); a mobility fault stops the run after the loop.
void calculateej(Simulation& sim);

}  // namespace semitri
