#include "rcwa/rcwa_maps.hpp"

#include <vector>

namespace semitri {

void rcwa_fill_mapz(const RcwaStack &st, const RcwaWork &wk, Array1<double> &mapz) {
  const Array1<int> &r = *st.nzlayer;
  mapz.fill(0.0);
  const double d1 = (*st.thickness)(1);
  int row = 0;
  for (int k = 1; k <= r(1); ++k) mapz(++row) = rcwa_even_point(k, r(1), -d1, 0.0);
  for (int l = 2; l <= st.L - 1; ++l)
    for (int k = 1; k <= r(l); ++k)
      mapz(++row) = rcwa_even_point(k, r(l), wk.interfacez(l - 1), wk.interfacez(l));
}

void rcwa_add_layer_maps(const RcwaStack &st, int iwl, const RcwaWork &wk,
                         const Array1<double> &mapz, Array3<Complex> &eymap,
                         Array3<Complex> &hxmap) {
  const int N = st.N, L = st.L, C = st.C;
  const double k0 = (*st.k0)(iwl);
  const Complex i1(0.0, 1.0);
  const Array1<int> &r = *st.nzlayer;
  const Array1<double> &z = wk.interfacez;
  // Per row: ge(n) and gh(n), the z-dependent amplitudes of Ey and of the
  // magnetic companion; per layer: prof(n, k), the x profile of wave n.
  std::vector<Complex> ge(static_cast<size_t>(N) + 1), gh(static_cast<size_t>(N) + 1);
  Array2<Complex> prof(N, kRcwaXPoints);

  auto add_row = [&](int row, const Array2<Complex> &u) {
    for (int k = 1; k <= kRcwaXPoints; ++k) {
      Complex e = 0.0, h = 0.0;
      for (int n = 1; n <= N; ++n) {
        e += u(n, k) * ge[n];
        h += u(n, k) * gh[n];
      }
      eymap(row, k, iwl) += e;
      hxmap(row, k, iwl) += h;
    }
  };

  int row = 0;
  // Top half-space: the up-going waves c_1, referred to z = 0.
  for (int k = 1; k <= r(1); ++k) {
    ++row;
    const double zeta = mapz(row);
    for (int n = 1; n <= N; ++n) {
      const Complex t = wk.kztop(n);
      const Complex g = wk.syssol(n) * std::exp(-i1 * k0 * t * zeta);
      ge[n] = g;
      gh[n] = -k0 * t * g;
    }
    add_row(row, wk.fourierx);
  }
  // Finite layers: a_m from the top, b_m from the bottom of the layer.
  for (int m = 2; m <= L - 1; ++m) {
    if (r(m) <= 0) continue;
    const bool patterned = m <= C;
    if (patterned) rcwa_mode_profiles(st, wk, m, prof);
    const Array2<Complex> &u = patterned ? prof : wk.fourierx;
    const int oa = (2 * m - 3) * N, ob = (2 * m - 2) * N;
    for (int k = 1; k <= r(m); ++k) {
      ++row;
      const double zeta = mapz(row);
      for (int n = 1; n <= N; ++n) {
        const Complex q = patterned ? wk.qvec(n, m) : wk.kzu(n, m - C);
        const Complex alpha = wk.syssol(oa + n) * std::exp(i1 * k0 * q * (zeta - z(m - 1)));
        const Complex beta = wk.syssol(ob + n) * std::exp(-i1 * k0 * q * (zeta - z(m)));
        ge[n] = alpha + beta;
        gh[n] = k0 * q * (alpha - beta);
      }
      add_row(row, u);
    }
  }
}

}  // namespace semitri
