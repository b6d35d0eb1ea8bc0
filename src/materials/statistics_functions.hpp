// Carrier-statistics functions of an energy distance E (eV) from a band edge
// to the carriers' quasi-Fermi level, positive towards degeneracy, and a
// temperature T (K); eta = E/kT with kT = 8.617e-5 T.
//
// The Fermi-Dirac functions interpolate the table fermitab; with alloy
// broadening a positive slice adds the region's contribution (slice r for
// the electrons of region r, ntotalregion + r for its heavy holes, 0 for the
// plain table). Under Boltzmann statistics (iffermiboltzman) they return the
// Boltzmann values. None keeps state: they may be called from many threads.
#pragma once

#include "common/array.hpp"
#include "materials/statistics.hpp"

namespace semitri {

struct Settings;

// Linear interpolation on a uniform table: column col of slice s of tab,
// rows 1..nrow, column 1 holding the abscissas. With sum_slice > 0 the
// entries of that slice are added to those of slice s before interpolating.
// An abscissa outside the table, or NaN, gives NaN.
double table_lookup(const Array3<double>& tab, int nrow, int col, int s, double e,
                    int sum_slice = 0);

// The closed approximation of the normalised integral used at the top of the
// table: 1/(e^-x + 3.7599424119465 s^3),
// s = 1/sqrt(x + 2.13 + (|x - 2.13|^2.4 + 9.6)^(5/12)).
double fermi_large_argument(double x);

// The normalised Fermi-Dirac integral F1/2(eta), which tends to e^eta far
// below degeneracy; eta is capped at 500.
double fermihalf(const Settings& s, const Statistics& st, double e, double t, int slice,
                 double eref);
// F1/2(eta)/e^eta.
double fermigamma(const Settings& s, const Statistics& st, double e, double t, int slice,
                  double eref);
// dF1/2/dE in 1/eV.
double fermihalfderiv(const Settings& s, const Statistics& st, double e, double t, int slice,
                      double eref);

// e^min(eta, 600).
double boltzmannexp(double e, double t);
// The derivative of boltzmannexp with respect to E, 1/eV: e^eta/kT up to
// the cap, 0 above it, where the value no longer changes.
double boltzmannexpderiv(double e, double t);
// Both at once, from one exponential: {boltzmannexp(e, t),
// boltzmannexpderiv(e, t)}, the same values.
struct BoltzmannPair {
  double value, deriv;
};
BoltzmannPair boltzmannexp_pair(double e, double t);

}  // namespace semitri
