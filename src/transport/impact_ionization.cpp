/*
 * Turns a triangle's stored current densities and potential gradient into a pair generation rate.
 * The public function applies the switches and the weak-field cut, and a local helper evaluates
 * each carrier with its own three coefficients.
 */
#include "transport/impact_ionization.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "transport/element_fields.hpp"

namespace semitri {

namespace {

// Pairs per volume and time made by one carrier's current j (A/cm^2) with
// coefficients a (1/cm), b (V/cm), c; s = j . grad(potential).
double carrier_generation(double jx, double jy, double s, double a, double b, double c) {
  const double jabs = std::sqrt(jx * jx + jy * jy);
  // The negated comparisons also send NaN to zero, and s < 0 keeps the next division away from
  // zero.
  if (!(jabs > 0.0) || !(s < 0.0)) return 0.0;
  // The field along the current is |s| / jabs: j = (2, 0) with gradient (-1e5, 0) gives s = -2e5
  // and E = 1e5 V/cm.
  const double alpha = a * std::exp(-std::abs(std::pow(b * jabs / std::abs(s), c)));
  return alpha * jabs / kElementaryCharge;
}

}  // namespace

double impactionization(const Settings& s, const Mesh& m, Systems& sys, int e) {
  // Cleared first so that an early return leaves zeros, not the terms of an earlier evaluation.
  sys.impactgen(1, e) = 0.0;
  sys.impactgen(2, e) = 0.0;
  if (!s.ifimpaction || !s.impacton) return 0.0;
  const double gx = m.elemfield(e, kGradpotx), gy = m.elemfield(e, kGradpoty);
  if (std::sqrt(gx * gx + gy * gy) <= 1.0) return 0.0;
  const int r = m.elemregion(e);
  const double jnx = m.elemfield(e, kJnx), jny = m.elemfield(e, kJny);
  const double jpx = m.elemfield(e, kJpx), jpy = m.elemfield(e, kJpy);
  const double gn = carrier_generation(jnx, jny, jnx * gx + jny * gy, s.impactpar(1, r),
                                       s.impactpar(2, r), s.impactpar(3, r));
  const double gp = carrier_generation(jpx, jpy, jpx * gx + jpy * gy, s.impactpar(4, r),
                                       s.impactpar(5, r), s.impactpar(6, r));
  sys.impactgen(1, e) = -gn;
  sys.impactgen(2, e) = -gp;
  return -(gn + gp);
}

}  // namespace semitri
