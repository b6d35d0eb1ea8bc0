// Occupancy of Gaussian trap distributions: trapdostab(row, column, region)
// with rows 1..20001 for eta = (row - 10001) x 0.025 (-250 to 250 kT),
// column 2 the mean occupancy of the region's distribution (first Gaussian
// level: width and degeneracy, at the operating temperature), column 3 its
// backward difference per unit of eta, column 4 reserved (0).
#pragma once

#include "materials/statistics.hpp"

namespace semitri {

inline constexpr int kTrapZeroRow = 10001;

// Mean occupancy at the energy distance E (eV) at temperature T (K): 0 below
// -249 kT, 1 from 249 kT up.
double trapoccupancy(const Statistics& st, double e, double t, int region);
// Its derivative with respect to E (1/eV); 0 outside +-249 kT.
double trapoccupancyderiv(const Statistics& st, double e, double t, int region);

}  // namespace semitri
