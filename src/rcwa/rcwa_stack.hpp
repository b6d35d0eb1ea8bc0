// The data of one kernel call shared by the emission and field-peak kernels:
// the sizes and read-only arguments of the stack (RcwaStack), the work
// arrays that every (wavelength, angle) pass refills (RcwaWork), and the
// phases of a pass in their order: per-wavelength set-up, layer eigenmodes,
// analytic wavenumbers and source harmonics, boundary system with its source
// terms, solve, fluxes at the source layer and normalisation.
#pragma once

#include <complex>
#include <ostream>
#include <string>

#include "common/array.hpp"
#include "rcwa/rcwa_dense.hpp"

namespace semitri {

inline constexpr int kRcwaXPoints = 201;  // x points of one period in every field array

// Sizes and read-only arguments of one kernel call.
struct RcwaStack {
  std::string kernel;  // "CO" or "PEAK2", for messages
  int W = 0;           // wavelengths
  int L = 0;           // layers, the two half-spaces included
  int A = 0;           // emission angles
  int M = 0;           // Fourier order
  int N = 1;           // diffraction orders, 2M+1
  int C = 0;           // last patterned layer
  int s = 0;           // source layer
  int nzs = 0;         // depth points of the source layer
  int n = 0;           // order of the boundary system, 2N(L-1)
  double width = 0.0, oxide2 = 0.0, period = 0.0, pi = 0.0;
  const Array1<double>* lamda = nullptr;
  const Array1<double>* k0 = nullptr;
  const Array2<Complex>* indexa = nullptr;
  const Array2<Complex>* indexb = nullptr;
  const Array2<Complex>* indexc = nullptr;
  const Array1<double>* thickness = nullptr;
  const Array1<double>* xgrid = nullptr;
  const Array1<double>* angle = nullptr;
  const Array1<Complex>* sourceamp = nullptr;
  const Array1<int>* nzlayer = nullptr;
};

// Work arrays of one kernel call, obtained once at full extent.
struct RcwaWork {
  explicit RcwaWork(const RcwaStack& st);

  // Per wavelength.
  Array2<Complex> epscoef;    // (4M+1, C): eps_j(h) in row h+2M+1
  Array3<Complex> epsmat;     // (N, N, C): Toeplitz matrix eps_j(c-r)
  Array1<Complex> klayer;     // (L): k0 * indexa
  Array1<double> interfacez;  // (L-1): depth of the interface below layer i
  double sourcez = 0.0;
  // Per pass.
  Array1<Complex> kx;       // (N): in-plane wavenumber of each order
  Array1<Complex> kx2;      // (N): (kx/k0)^2
  Array2<Complex> eigwork;  // (N, N)
  Array2<Complex> eigvecwork;
  Array1<Complex> eigvalwork;
  double k0 = 0.0;              // free-space wavenumber of the pass's wavelength
  Array3<Complex> wmat;         // (N, N, C): eigenvectors of the patterned layers
  Array2<Complex> qvec;         // (N, C): normalised z wavenumbers, Im >= 0
  Array2<Complex> xvec;         // (N, C): exp(i k0 d q)
  Array1<Complex> kztop;        // (N): top half-space
  Array2<Complex> kzu;          // (N, L-C): uniform layers C+1..L
  Array2<Complex> xu;           // (N, L-C): exp(i k0 d kzu), finite layers only
  // (N, L): 1 when mode or order i of the finite layer l is grazing and its
  // two unknowns are the amplitudes of the standing waves (rcwa_standing,
  // referred to the top of the layer) instead of the down-going and the
  // up-going wave; 0 in the half-spaces and the source layer.
  Array2<int> grazing;
  Array1<Complex> srcamp;       // (N): source amplitude of each order
  Array1<Complex> kzsrc;        // (N): source medium
  Array1<Complex> srcexp;       // (N): exp(i k0 kzsrc d_s/2)
  Array2<Complex> fourierx;     // (N, 201): exp(i kx_j x_k)
  Array2<Complex> sysmat;       // (n, n)
  Array1<Complex> sysrhs;       // (n)
  Array1<Complex> syssol;       // (n)
  Array1<double> sourcelayerz;  // (nzs)
};

// What the power balance of one pass gives.
struct RcwaBalance {
  double fluxdownout = 0.0, fluxupout = 0.0, fluxupmode = 0.0, fluxdownmode = 0.0;
  double srcflux = 0.0;
  double emitpower = 0.0;
  double emitnorm = 0.0;
  bool emits = false;    // false: the pass has no source or emits no power and adds nothing
  bool nopower = false;  // a source that emits no power (every outer medium evanescent)
  std::string failure;   // not empty: the balance is not finite, the pass fails
};

// T(u, v) = sum over the 201 x points of w_k Re(u conj v): the flux of a
// field across one period. The first and the last point are the two ends of
// the period, one point of the periodic field seen twice, and weigh one half
// each (the trapezoid rule over the period); the others weigh 1. With this
// rule the cross terms of different diffraction orders cancel, so the fluxes
// of the orders add up. Every flux sum of the kernels and of the side kernels
// uses it.
inline double rcwa_period_weight(int k) { return k == 1 || k == kRcwaXPoints ? 0.5 : 1.0; }
inline double rcwa_flux_term(Complex u, Complex v) {
  return u.real() * v.real() + u.imag() * v.imag();
}

// The Fourier coefficient of harmonic h of the three-zone permittivity of a
// period P (material A for |x| < w1/2, B for w1/2 <= |x| < w2/2, C beyond),
// with pi taken as p: at h = 0 the zone average, otherwise
// (nA^2 s1 + nB^2 (s2 - s1) + nC^2 (s3 - s2)) / (p h), s_i = sin(h p w_i / P),
// w3 = P.
Complex rcwa_zone_coefficient(int h, Complex na, Complex nb, Complex nc, double w1, double w2,
                              double period, double p);

// Depth of point k of n points spread evenly from z0 to z1, both ends
// included; a single point lies at z0.
inline double rcwa_even_point(int k, int n, double z0, double z1) {
  if (n <= 1) return z0;
  return z0 + (k - 1) * ((z1 - z0) / (n - 1));
}

// The interface depths (interfacez(i) = thickness(2) + ... + thickness(i)),
// the depth of the source plane and the depth points of the source layer;
// they depend on the thicknesses only.
void rcwa_interface_depths(const RcwaStack& st, RcwaWork& wk);

// Per-wavelength set-up: omega(iwl), the interface and source depths handed
// back, the permittivity coefficients and Toeplitz matrices, the layer
// wavenumbers and kxangle for every angle.
void rcwa_wavelength_setup(const RcwaStack& st, int iwl, RcwaWork& wk, Array1<double>& omega,
                           Array1<double>& interfacez, double& sourcez, Array1<double>& kxangle);

// The orders and eigenmodes of the patterned layers 2..C for one angle, then
// the analytic wavenumbers of the top half-space, the uniform layers and the
// source medium, the grazing modes of the finite layers, the source
// harmonics and the Fourier factors of the x points. Returns the sentence
// that reports a failed eigen decomposition, else an empty text.
std::string rcwa_pass_modes(const RcwaStack& st, int iwl, int ia, double kxangle, RcwaWork& wk);

// Fills sysmat and sysrhs of the pass (without solving).
void rcwa_assemble(const RcwaStack& st, RcwaWork& wk);

// Assembles the boundary system of the pass with its source terms and solves
// it; syssol holds the unscaled solution. Returns the sentence that reports
// a system singular to working precision, else an empty text.
std::string rcwa_pass_solve(const RcwaStack& st, int iwl, int ia, RcwaWork& wk);

// The fluxes at the two boundaries of the source layer and of the source's
// own wave, the emitted power and the normalisation factor of the unscaled
// solution. A pass without source, or one that emits no power (every outer
// medium evanescent, so the emitted power is rounding; nopower), gets
// emitnorm 0 and adds nothing. A non-finite balance sets failure.
RcwaBalance rcwa_pass_balance(const RcwaStack& st, int iwl, int ia, const RcwaWork& wk);

// The pass of both emission kernels up to the normalisation: modes, solve
// and power balance. A pass that fails (a failed eigen decomposition, a
// singular system, a balance that is not finite) returns its sentence in
// failure; its wavelength is then left out. With `report` the lines of the
// pass (its failure, an angle that emits no power) are printed on os.
RcwaBalance rcwa_pass(std::ostream& os, bool report, const RcwaStack& st, int iwl, int ia,
                      double kxangle, RcwaWork& wk);

// What a kernel prints after the failure of a pass of wavelength iwl.
std::string rcwa_left_out(const std::string& failure);

// syssol *= emitnorm.
void rcwa_scale_solution(RcwaWork& wk, double emitnorm);

// u(i, k) = sum over j of wmat(j, i, layer) exp(i kx_j x_k): Ey of mode i of
// a patterned layer at the x points, for unit amplitude.
void rcwa_mode_profiles(const RcwaStack& st, const RcwaWork& wk, int layer, Array2<Complex>& u);

// Adds the source sheet's own field of the pass, times emitnorm, at the depth
// points of the source layer: the down-going wave below the source plane, the
// up-going one above it, half of each on it (rcwastep). ey and hx are
// (nzs, 201); hx (the magnetic companion) may be null.
void rcwa_add_direct_field(const RcwaStack& st, int iwl, const RcwaWork& wk, double emitnorm,
                           Array2<Complex>& ey, Array2<Complex>* hx);

// The kernels' view of the arguments they share; nzs and n are set by
// rcwa_check_stack once the sizes are known to be sound.
RcwaStack rcwa_stack_of(const std::string& kernel, int lamdalength, int totallayer, int anglelength,
                        const Array1<int>& sourceposition, const Array1<double>& lamda,
                        const Array1<double>& k0, const Array2<Complex>& indexa,
                        const Array2<Complex>& indexb, const Array2<Complex>& indexc,
                        const Array1<double>& thickness, const Array1<double>& xgrid, double width,
                        double oxide2, double period, int fourier, int cavityend, double pi,
                        const Array1<double>& angle, const Array1<Complex>& sourceamp,
                        const Array1<int>& nzlayer);

// Validation of the arguments shared by both kernels; stops the run with a
// message naming the argument. Then sets st.nzs and st.n.
void rcwa_check_stack(std::ostream& os, RcwaStack& st, const Array1<int>& sourceposition,
                      const Array1<double>& omega, const Array1<double>& interfacez,
                      const Array1<double>& kxangle);

}  // namespace semitri
