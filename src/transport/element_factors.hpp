// The column factors of a triangle's exponentially fitted flux, shared by
// the steady and the time-stepped continuity assemblies.
//
// The triangle has one temperature, that of its density factor: the column
// factor turns the node's Slotboom value exp((efn_c - V_c)/kT_c) into
// exp((efn_c - V_1)/kT_e) (holes: exp((Ev_1 - efp_c)/kT_e)), so that only
// differences of the band edge and of the quasi-Fermi level drive the flux.
// It is written as the isothermal factor exp(V_c/kT_c - V_1/kT_1) (holes:
// the reverse, on the valence-band edge) and the terms d_k = 1/kT_e -
// 1/kT_k, which vanish when the vertices share the triangle's temperature.
#pragma once

#include <cmath>

#include "transport/density_integrals.hpp"

namespace semitri {

struct ColumnFactors {
  bool heated = false;                 // a vertex temperature differs from the triangle's
  double d[3] = {0.0, 0.0, 0.0};       // 1/kT_e - 1/kT_k (0 when not heated)
  double factor[3] = {0.0, 0.0, 0.0};  // kT_e times the density sum times the column factor
};

// el: electrons (else holes); kt: kT of the vertices, kte: of the triangle
// (eV); band: the band edge of the carrier at the vertices (the potential,
// or the potential less the gap for holes); qf: their quasi-Fermi levels;
// dens: the triangle's density sum.
inline ColumnFactors column_factors(bool el, const double kt[3], double kte, const double band[3],
                                    const double qf[3], const ScaledSum& dens) {
  ColumnFactors f;
  f.heated = kt[0] != kte || kt[1] != kte || kt[2] != kte;
  if (f.heated)
    for (int k = 0; k < 3; ++k) f.d[k] = 1.0 / kte - 1.0 / kt[k];
  for (int col = 0; col < 3; ++col) {
    double logf = el ? band[col] / kt[col] - band[0] / kt[0]
                     : band[0] / kt[0] - band[col] / kt[col];
    if (f.heated)
      logf += el ? qf[col] * f.d[col] - band[0] * f.d[0] : band[0] * f.d[0] - qf[col] * f.d[col];
    f.factor[col] = kte * dens.times_exp(logf);
  }
  return f;
}

// Held flat at vertex r's level, the quasi-Fermi level gives the heated
// triangle's factors exp(y_c) with y_c - y_r = +-(qf_c - qf_r) d_c: the flux
// into r, formed from these differences (the stiffness rows sum to zero),
// without the cancellation of the large terms. stiff: row r of the
// triangle's stiffness matrix.
inline double flat_level_flux(bool el, const ColumnFactors& f, const double stiff[3], int r,
                              const double band[3], const double qf[3], double kte,
                              const ScaledSum& dens) {
  const double sgn = el ? 1.0 : -1.0;
  double sum = 0.0;
  for (int col = 0; col < 3; ++col)
    sum += stiff[col] * std::expm1(sgn * (qf[col] - qf[r]) * f.d[col]);
  return kte * dens.times_exp(sgn * (qf[r] - band[0]) / kte) * sum;
}

}  // namespace semitri
