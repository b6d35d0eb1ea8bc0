#include "rcwa/rcwa_maps.hpp"

#include <algorithm>

namespace semitri {

void rcwa_fill_mapz(const RcwaStack& st, const RcwaWork& wk, Array1<double>& mapz) {
  const Array1<int>& r = *st.nzlayer;
  mapz.fill(0.0);
  const double d1 = (*st.thickness)(1);
  int row = 0;
  for (int k = 1; k <= r(1); ++k) mapz(++row) = rcwa_even_point(k, r(1), -d1, 0.0);
  for (int l = 2; l <= st.L - 1; ++l)
    for (int k = 1; k <= r(l); ++k)
      mapz(++row) = rcwa_even_point(k, r(l), wk.interfacez(l - 1), wk.interfacez(l));
}

void rcwa_add_layer_maps(const RcwaStack& st, int iwl, const RcwaWork& wk,
                         const Array1<double>& mapz, Array3<Complex>& eymap,
                         Array3<Complex>& hxmap) {
  const int N = st.N, L = st.L, C = st.C;
  const double k0 = (*st.k0)(iwl);
  const Complex i1(0.0, 1.0);
  const Array1<int>& r = *st.nzlayer;
  const Array1<double>& z = wk.interfacez;
  const int S = eymap.extent(1);
  int maxrows = 1;
  for (int l = 1; l <= L - 1; ++l) maxrows = std::max(maxrows, r(l));
  // ge(n, k), gh(n, k): the z-dependent amplitudes of wave n at row k of a
  // layer for Ey and for the magnetic companion; prof(n, x): its x profile.
  Array2<Complex> ge(N, maxrows), gh(N, maxrows);
  Array2<Complex> prof(N, kRcwaXPoints);
  // Rows first..first+count-1 of slice iwl += g^T u.
  auto add_rows = [&](int first, int count, const Array2<Complex>& u) {
    rcwa_transposed_product(count, kRcwaXPoints, N, ge.data(), N, u.data(), N, 1.0,
                            eymap.ptr(first, 1, iwl), S);
    rcwa_transposed_product(count, kRcwaXPoints, N, gh.data(), N, u.data(), N, 1.0,
                            hxmap.ptr(first, 1, iwl), S);
  };

  // Top half-space: the up-going waves c_1, referred to z = 0.
  for (int k = 1; k <= r(1); ++k) {
    const double zeta = mapz(k);
    for (int n = 1; n <= N; ++n) {
      const Complex t = wk.kztop(n);
      const Complex g = wk.syssol(n) * std::exp(-i1 * k0 * t * zeta);
      ge(n, k) = g;
      gh(n, k) = -k0 * t * g;
    }
  }
  if (r(1) > 0) add_rows(1, r(1), wk.fourierx);
  int row = r(1);
  // Finite layers: a_m from the top, b_m from the bottom of the layer.
  for (int m = 2; m <= L - 1; ++m) {
    if (r(m) <= 0) continue;
    const bool patterned = m <= C;
    if (patterned) rcwa_mode_profiles(st, wk, m, prof);
    const int oa = (2 * m - 3) * N, ob = (2 * m - 2) * N;
    for (int k = 1; k <= r(m); ++k) {
      const double zeta = mapz(row + k);
      for (int n = 1; n <= N; ++n) {
        const Complex q = patterned ? wk.qvec(n, m) : wk.kzu(n, m - C);
        if (wk.grazing(n, m)) {  // the standing waves, referred to the top
          const RcwaStanding e = rcwa_standing(q, k0 * (zeta - z(m - 1)));
          const Complex c = wk.syssol(oa + n), s = wk.syssol(ob + n);
          ge(n, k) = c * e.c + s * e.s;
          gh(n, k) = k0 * (c * e.hc + s * e.hs);
          continue;
        }
        const Complex alpha = wk.syssol(oa + n) * std::exp(i1 * k0 * q * (zeta - z(m - 1)));
        const Complex beta = wk.syssol(ob + n) * std::exp(-i1 * k0 * q * (zeta - z(m)));
        ge(n, k) = alpha + beta;
        gh(n, k) = k0 * q * (alpha - beta);
      }
    }
    add_rows(row + 1, r(m), patterned ? prof : wk.fourierx);
    row += r(m);
  }
}

}  // namespace semitri
