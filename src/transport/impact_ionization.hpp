// Impact ionisation: the electron-hole pair generation of a triangle from
// its current densities and potential gradient, alpha = a exp(-(b / E)^c) per
// carrier with E the field along the carrier's current.
#pragma once

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"
#include "run/settings.hpp"

namespace semitri {

// Minus the pair generation rate of triangle e, cm^-3 s^-1 (0 unless
// $ifimpact_ion is given and the bias-point iteration has switched the model
// on). impactgen(1, e) and impactgen(2, e) receive the electron- and the
// hole-initiated terms, stored negative. A carrier ionises where it moves
// along the field that accelerates it: electrons down the potential
// gradient, holes up it. jn points along the electrons' motion and jp
// against the holes' (both along minus the conventional current), so both
// conditions read j . grad(potential) < 0.
// Writes only its own triangle's entries.
double impactionization(const Settings& s, const Mesh& m, Systems& sys, int e);

}  // namespace semitri
