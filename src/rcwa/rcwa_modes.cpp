// Modal data of one (wavelength, angle) pass: the in-plane wavenumbers of
// the diffraction orders, the eigenmodes of the patterned layers, the z
// wavenumbers of the top half-space, the uniform layers and the source
// medium, the grazing modes of the finite layers, the source harmonics and
// the Fourier factors of the x points.
#include <cmath>
#include <string>

#include "rcwa/rcwa_stack.hpp"

namespace semitri {

std::string rcwa_pass_modes(const RcwaStack& st, int iwl, int ia, double kxangle, RcwaWork& wk) {
  const int M = st.M, N = st.N, L = st.L, C = st.C;
  const double p = st.pi, P = st.period;
  const double k0 = (*st.k0)(iwl);
  wk.k0 = k0;
  const Array1<double>& d = *st.thickness;
  const Complex i1(0.0, 1.0);

  for (int i = 1; i <= N; ++i) {
    wk.kx(i) = Complex(kxangle - (i - M - 1) * (2.0 * p) / P, 0.0);
    wk.kx2(i) = wk.kx(i) * wk.kx(i) / k0 / k0;
  }

  // Layer 1 is a half-space with analytic wavenumbers: only 2..C need modes.
  for (int j = 2; j <= C; ++j) {
    for (int c = 1; c <= N; ++c)
      for (int r = 1; r <= N; ++r) wk.eigwork(r, c) = wk.epsmat(r, c, j);
    for (int r = 1; r <= N; ++r) wk.eigwork(r, r) -= wk.kx2(r);
    const double noise = rcwa_eigen_noise(wk.eigwork, N);
    const int info = rcwazgeev(wk.eigwork, M, wk.eigvecwork, wk.eigvalwork);
    if (info != 0) return rcwa_eigen_failure(info, (*st.lamda)(iwl), (*st.angle)(ia), j);
    for (int c = 1; c <= N; ++c)
      for (int r = 1; r <= N; ++r) wk.wmat(r, c, j) = wk.eigvecwork(r, c);
    for (int i = 1; i <= N; ++i) {
      wk.qvec(i, j) = rcwa_decaying_sqrt(wk.eigvalwork(i), noise);
      wk.xvec(i, j) = std::exp(wk.qvec(i, j) * (i1 * d(j) * k0));
    }
  }

  // Plane waves of the uniform media: kz / k0 = sqrt(k^2 - kx^2) / k0.
  auto kz = [&](Complex k, int i) { return rcwa_decaying_sqrt(k * k - wk.kx(i) * wk.kx(i)) / k0; };
  for (int i = 1; i <= N; ++i) {
    wk.kztop(i) = kz(wk.klayer(1), i);
    wk.kzsrc(i) = kz(wk.klayer(st.s), i);
    wk.srcexp(i) = std::exp(i1 * k0 * wk.kzsrc(i) * (d(st.s) / 2.0));
  }
  for (int u = 1; u <= L - C; ++u)
    for (int i = 1; i <= N; ++i) {
      wk.kzu(i, u) = kz(wk.klayer(C + u), i);
      // The bottom half-space has no thickness to cross.
      wk.xu(i, u) = u < L - C ? std::exp(wk.kzu(i, u) * (i1 * k0 * d(C + u))) : Complex(0.0);
    }

  // Grazing modes of the finite layers. The source layer keeps its two waves:
  // its power balance sets the down-going against the up-going ones.
  wk.grazing.fill(0);
  for (int l = 2; l <= L - 1; ++l) {
    if (l == st.s) continue;
    for (int i = 1; i <= N; ++i) {
      const Complex q = l <= C ? wk.qvec(i, l) : wk.kzu(i, l - C);
      wk.grazing(i, l) = rcwa_grazes(q, k0 * d(l)) ? 1 : 0;
    }
  }

  // The source: amplitude a spread over the zone of material A, |x| < width/2.
  const Complex a = (*st.sourceamp)(ia);
  for (int i = 1; i <= N; ++i) {
    const int m = i - M - 1;
    wk.srcamp(i) = m == 0 ? a * st.width / P
                          : ((a / p) / static_cast<double>(m)) * std::sin(m * (p * st.width) / P);
  }

  for (int k = 1; k <= kRcwaXPoints; ++k) {
    const double x = (*st.xgrid)(k);
    for (int j = 1; j <= N; ++j) wk.fourierx(j, k) = std::exp(i1 * (wk.kx(j) * x));
  }
  return {};
}

}  // namespace semitri
