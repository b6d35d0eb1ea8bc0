// The field-peak kernel: per wavelength the largest |Re Ey| of the field
// summed over the angles, inside the source layer.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {

// Finds, for each wavelength, the largest absolute real part of the field on a grid of nzs depths
// by kRcwaXPoints lateral points in the source layer. The checked stack st stays fixed, while wk
// is a workspace that the depth, setup, pass, scaling and profile helpers share, so their order
// matters. Modal and direct fields add up over the angles in two separate arrays that are joined
// only for the search. A wavelength with a failed pass gets NaN and is listed in the returned
// vector, and the loop goes on.
std::vector<int> peak2(std::ostream& os, const int& lamdalength, const int& totallayer,
                       const int& /*sourcelength*/, const int& anglelength,
                       const Array1<int>& sourceposition, Array1<double>& omega,
                       const Array1<double>& lamda, const Array1<double>& k0,
                       const Array2<std::complex<double>>& indexa, const Array1<double>& thickness,
                       Array1<double>& interfacez, double& sourcez, const Array1<double>& xgrid,
                       const double& width, const double& period, Array1<double>& kxangle,
                       const int& fourier, const int& /*cavitystart*/, const int& cavityend,
                       const double& pi, const Array1<double>& angle,
                       const Array1<std::complex<double>>& sourceamp, const Array1<int>& nzlayer,
                       Array1<double>& peak, const Array2<std::complex<double>>& indexc,
                       const Array2<std::complex<double>>& indexb, const double& oxide2,
                       bool report) {
  RcwaStack st = rcwa_stack_of("PEAK2", lamdalength, totallayer, anglelength, sourceposition, lamda,
                               k0, indexa, indexb, indexc, thickness, xgrid, width, oxide2, period,
                               fourier, cavityend, pi, angle, sourceamp, nzlayer);
  rcwa_check_stack(os, st, sourceposition, omega, interfacez, kxangle);
  if (peak.extent() < st.W)
    stop_run(os, {"RCWA kernel PEAK2: peak must hold lamdalength values"}, 1);
  const int W = st.W, A = st.A, N = st.N, s = st.s;
  const int nzs = st.nzs;

  RcwaWork wk(st);
  rcwa_interface_depths(st, wk);
  for (int w = 1; w <= W; ++w) omega(w) = 0.0;
  // Results gather here, so peak keeps its old values until the last wavelength is through.
  Array1<double> peakwork(W);
  Array2<Complex> fieldsum(nzs, kRcwaXPoints), directey(nzs, kRcwaXPoints);
  Array2<Complex> phi(N, kRcwaXPoints), amp(N, nzs);
  const Complex i1(0.0, 1.0);
  // Offsets of the source layer's two coefficient blocks in syssol: N entries come before layer 2,
  // then 2N per layer. With N = 5 and s = 3, a fills 16..20 and b fills 21..25.
  const int oa = (2 * s - 3) * N, ob = (2 * s - 2) * N;
  const double ztop = wk.interfacez(s - 1), zbot = wk.interfacez(s);
  std::vector<int> leftout;

  for (int iwl = 1; iwl <= W; ++iwl) {
    fieldsum.fill(0.0);
    directey.fill(0.0);
    rcwa_wavelength_setup(st, iwl, wk, omega, interfacez, sourcez, kxangle);
    const double kk = k0(iwl);
    bool failed = false;
    for (int ia = 1; ia <= A; ++ia) {
      const RcwaBalance b = rcwa_pass(os, report, st, iwl, ia, kxangle(ia), wk);
      // One failed angle drops the whole wavelength, since a sum over part of the angles would not
      // be comparable with the others.
      if (!b.failure.empty()) {
        failed = true;
        break;
      }
      rcwa_scale_solution(wk, b.emitnorm);
      // Modal field of the source layer: a from its top, b from its bottom.
      rcwa_mode_profiles(st, wk, s, phi);
      for (int iz = 1; iz <= nzs; ++iz) {
        const double zi = wk.sourcelayerz(iz);
        for (int m = 1; m <= N; ++m) {
          const Complex q = wk.qvec(m, s);
          // Each wave is measured from the interface it starts at, so both distances are
          // non-negative inside the layer and a q with positive imaginary part gives decay, not
          // growth.
          amp(m, iz) = wk.syssol(oa + m) * std::exp(i1 * kk * q * (zi - ztop)) +
                       wk.syssol(ob + m) * std::exp(i1 * kk * q * (zbot - zi));
        }
      }
      // The max keeps the leading dimension at least 1 even when nzs is 0.
      rcwa_transposed_product(nzs, kRcwaXPoints, N, amp.data(), N, phi.data(), N, 1.0,
                              fieldsum.data(), std::max(nzs, 1));
      rcwa_add_direct_field(st, iwl, wk, b.emitnorm, directey, nullptr);
    }
    if (failed) {  // the wavelength is left out
      leftout.push_back(iwl);
      peakwork(iwl) = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // The largest |Re Ey|; an empty maximum is the most negative double.
    double top = -std::numeric_limits<double>::max();
    for (int k = 1; k <= kRcwaXPoints; ++k)
      for (int iz = 1; iz <= nzs; ++iz) {
        // The two parts are added as complex numbers before the absolute value, so they can
        // cancel: real parts 3 and -2 give 1, not 5.
        fieldsum(iz, k) += directey(iz, k);
        const double v = std::abs(fieldsum(iz, k).real());
        if (v > top) top = v;
      }
    peakwork(iwl) = top;
  }
  for (int w = 1; w <= W; ++w) peak(w) = peakwork(w);
  say(os, "peak");
  return leftout;
}

}  // namespace semitri
