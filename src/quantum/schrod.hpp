// Bound states of an electron or a hole on one line of equally spaced
// points, in the effective-mass approximation: the Hamiltonian
// -(hbar^2/2 m0) d/dx (1/m d/dx) + V with a zero wave function one step
// beyond each end, discretised into a symmetric tridiagonal matrix.
#pragma once

#include "common/array.hpp"

namespace semitri {

// hbar^2 (eV^2 s^2) and 2 m0 (eV s^2 cm^-2) of the line problems.
inline constexpr double kHbar2 = 4.3322724e-31;
inline constexpr double kTwoM0 = 1.137128357286798e-15;

// The kinetic unit hbar^2 / (2 m0 dx^2) of a line of spacing dx (cm), eV.
inline double line_kinetic_unit(double dx) { return kHbar2 / (kTwoM0 * dx * dx); }

// Electron states. n points, spacing dx (cm); m(1..n) the mass (m0), v(1..n)
// the conduction-band energy (eV). nst: on entry the most states wanted, on
// return the number delivered: the lowest eigenvalues in [min v, max v)
// whose states do not reach the end windows of the line (the last 4 points,
// and with endflag 1 also the first 3) and are no states of the grid's own
// band (gridbandremove). e(1..nst) ascending, psi(1..n, k)
// normalised to sum psi^2 dx = 1 (cm^-1/2). psi and e are sized by the
// routine (n rows, n columns; n entries) when they are not already.
void schrod(int n, const Array1<double>& m, const Array1<double>& v, Array2<double>& psi,
            Array1<double>& e, int& nst, double dx, int endflag);

// Hole states of the valence-band profile v (eV, electron energy scale) with
// the hole mass m: the eigenvalues are hole energies, returned negated on
// the electron scale, so that e(1) is the highest level and e descends.
void schrod_hole(int n, const Array1<double>& m, const Array1<double>& v, Array2<double>& psi,
                 Array1<double>& e, int& nst, double dx, int endflag);

// Normalises the first mcount columns of z (n rows) to sum z^2 dx = 1 and
// moves the states that keep weight in the end windows to the back: a state
// is spurious when the root of the sum of its squares exceeds 1 cm^-1/2 over
// points n - nb .. n, or (endflag 1) over points 1 .. nb. The kept states
// move to the front in order, with their eigenvalues w; returns their count.
// nb = 0 keeps every state.
int spuriousremove(Array1<double>& w, int mcount, int n, double dx, Array2<double>& z, int nb,
                   int endflag);

// Drops the states that belong to the grid rather than to the profile. The
// grid's own band at point i spans sign v(i) to sign v(i) + 4u/m(i) (u the
// kinetic unit of dx). A state of the profile is bound by the bottom of
// that band: it decays where its eigenvalue w lies below sign v. A state
// bound by its top instead decays where w lies above sign v + 4u/m, and
// over most of its weight it lies in the top quarter of the band (above
// sign v + 3u/m), where it alternates in sign from point to point with
// fewer than three points per wavelength; it vanishes on a finer grid. A
// state with both marks (more than half its weight in the top quarter or
// above, and more weight above the band top than below the band bottom) is
// dropped. Works on
// the first mcount columns of z and their eigenvalues w (sign +1 electrons,
// -1 holes on the inverted axis); the kept states move to the front in
// order; returns their count.
int gridbandremove(Array1<double>& w, int mcount, int n, double dx, Array2<double>& z,
                   const Array1<double>& m, const Array1<double>& v, double sign);

// True when the top of the grid's band, sign v + 4u/m, lies somewhere on the
// line below the largest sign v, the top of the energy window: then states
// of the grid can lie in the window, and a finer grid is needed to resolve
// the band.
bool grid_band_below_window(int n, const Array1<double>& m, const Array1<double>& v, double dx,
                            double sign);

}  // namespace semitri
