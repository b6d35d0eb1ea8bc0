// Carrier densities of the bound states of one line: each state is a
// two-dimensional subband (spin degeneracy 2) in equilibrium with the mean
// quasi-Fermi level over the state.
#pragma once

#include "common/array.hpp"

namespace semitri {

// m0 (eV s^2 cm^-2) and pi hbar^2 (eV^2 s^2) of the subband densities:
// their quotient is the two-dimensional density of states of unit mass,
// 4.1775e14 eV^-1 cm^-2 with spin.
inline constexpr double kM0Line = 5.68564178643399e-16;
inline constexpr double kPiHbar2 = 1.361023552392912e-30;

// ln(1 + exp(x)) without overflow for large x.
double log_one_plus_exp(double x);

// Electrons. psi(1..n, 1..nst) normalised states with energies e(1..nst);
// m and ef (n entries) the mass and the quasi-Fermi level on the line;
// devicetemp the temperature (K). Results: ns(k) the sheet density of state
// k (cm^-2), dens(j) the density at point j (cm^-3), both zeroed first over
// their whole length. A state adds ns(k) psi(j, k)^2 to dens when ns(k) >
// 1e-20.
void quantumdensityn(const Array2<double>& psi, const Array1<double>& e, int nst, double dy,
                     int n, Array1<double>& ns, const Array1<double>& m,
                     const Array1<double>& ef, Array1<double>& dens, double devicetemp);

// Holes: the same with the occupation of e(k) - F (hole energies below the
// Fermi level are filled).
void quantumdensityp(const Array2<double>& psi, const Array1<double>& e, int nst, double dy,
                     int n, Array1<double>& ns, const Array1<double>& m,
                     const Array1<double>& ef, Array1<double>& dens, double devicetemp);

// The derivative of the electron density of quantumdensityn with respect to
// a common shift of the quasi-Fermi level (equal to minus its derivative
// with respect to a common shift of the band edge), the wave functions held
// fixed: sum over the states that count of psi(j, k)^2 m_k D2 / (1 +
// exp((e(k) - F_k) / kT)), cm^-3 eV^-1, into deriv (zeroed first).
void quantumdensityn_deriv(const Array2<double>& psi, const Array1<double>& e, int nst,
                           double dy, int n, const Array1<double>& m, const Array1<double>& ef,
                           Array1<double>& deriv, double devicetemp);

}  // namespace semitri
