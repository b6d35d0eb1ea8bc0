// The emission kernel: per wavelength the Ey and magnetic field maps of the
// source over layers 1..L-1 (summed over the angles), the power of the source
// sheet, the powers leaving through the top and the bottom, and per angle
// the fractions of the emitted power leaving through the top and the bottom.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"
#include "rcwa/rcwa_maps.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {

namespace {

// Does not return, so the code after a check may rely on the condition that was tested.
[[noreturn]] void refuse(std::ostream& os, const std::string& what) {
  stop_run(os, {"RCWA kernel CO: " + what}, 1);
}

// Sums over the lateral points of one period with the period weights, without a factor for the
// grid step. The sign of the sum is kept; callers that want a magnitude take it themselves.
double flux(const Array1<Complex>& u, const Array1<Complex>& v) {
  double t = 0.0;
  for (int k = 1; k <= kRcwaXPoints; ++k) t += rcwa_period_weight(k) * rcwa_flux_term(u(k), v(k));
  return t;
}

}  // namespace

// Solves one boundary system per wavelength and angle. The outgoing fields give the fractions of
// that angle; normalised, they are added up over the angles, and the powers are taken from the
// summed fields. Returns the indices of the wavelengths with a failed pass.
std::vector<int> co(std::ostream& os, const int& lamdalength, const int& totallayer,
                    const int& /*sourcelength*/, const int& anglelength,
                    const Array1<int>& sourceposition, Array1<double>& omega,
                    const Array1<double>& lamda, const Array1<double>& k0,
                    const Array2<std::complex<double>>& indexa, const Array1<double>& thickness,
                    Array1<double>& interfacez, double& sourcez, const Array1<double>& xgrid,
                    const double& width, const double& period, Array1<double>& kxangle,
                    const int& fourier, const int& /*cavitystart*/, const int& cavityend,
                    const double& pi, const Array1<double>& angle,
                    const Array1<std::complex<double>>& sourceamp, const Array1<int>& nzlayer,
                    const int& nzfield, Array3<std::complex<double>>& eymap,
                    Array3<std::complex<double>>& hxmap, Array1<double>& mapz,
                    const Array2<std::complex<double>>& indexc, Array1<double>& sourcepower,
                    Array1<double>& toppower, Array1<double>& bottompower, const double& mu0,
                    Array2<double>& topemission, Array2<double>& bottomemission,
                    const Array2<std::complex<double>>& indexb, const double& oxide2) {
  RcwaStack st = rcwa_stack_of("CO", lamdalength, totallayer, anglelength, sourceposition, lamda,
                               k0, indexa, indexb, indexc, thickness, xgrid, width, oxide2, period,
                               fourier, cavityend, pi, angle, sourceamp, nzlayer);
  rcwa_check_stack(os, st, sourceposition, omega, interfacez, kxangle);
  const int W = st.W, L = st.L, A = st.A, C = st.C, N = st.N, s = st.s;

  // off counts the rows above the source layer s, whose own rows therefore start at off + 1.
  // Counts of 5, 11, 5 with s = 2 give off = 5 and rows = 21. The sums are 64-bit, so the
  // comparison with nzfield cannot be spoilt by int overflow.
  long long rows = 0, off = 0;
  for (int l = 1; l <= L - 1; ++l) {
    if (l < s) off += nzlayer(l);
    rows += nzlayer(l);
  }
  if (nzfield != rows)
    refuse(os, "nzfield = " + free_item(static_cast<long long>(nzfield)) +
                   " differs from the sum of nzlayer(1..totallayer-1) = " + free_item(rows));
  const int S = nzfield;
  // Larger arrays are accepted, smaller ones refused before anything is written to them.
  if (eymap.extent(1) < S || eymap.extent(2) < kRcwaXPoints || eymap.extent(3) < W ||
      hxmap.extent(1) < S || hxmap.extent(2) < kRcwaXPoints || hxmap.extent(3) < W)
    refuse(os, "eymap and hxmap must hold (nzfield, 201, lamdalength) values");
  if (mapz.extent() < S) refuse(os, "mapz must hold nzfield values");
  if (sourcepower.extent() < W || toppower.extent() < W || bottompower.extent() < W)
    refuse(os, "sourcepower, toppower and bottompower must hold lamdalength values");
  if (topemission.extent(1) < A || topemission.extent(2) < W || bottomemission.extent(1) < A ||
      bottomemission.extent(2) < W)
    refuse(os,
           "topemission and bottomemission must hold (anglelength, "
           "lamdalength) values");
  // Written as a negation so that a not-a-number is refused too; mu0 is a divisor below.
  if (!(mu0 > 0.0) || !std::isfinite(mu0))
    refuse(os, "mu0 = " + free_item(mu0) + " must be positive");

  // One work space serves every pass, and each pass overwrites the solution of the one before, so
  // the loops below cannot be run in parallel as they stand.
  RcwaWork wk(st);
  rcwa_interface_depths(st, wk);
  // The maps are accumulated over the angles and must start from zero.
  eymap.fill(0.0);
  hxmap.fill(0.0);
  for (int w = 1; w <= W; ++w) omega(w) = 0.0;
  // The row depths depend on the thicknesses only: filled whatever the number
  // of wavelengths and angles.
  rcwa_fill_mapz(st, wk, mapz);

  const int nzs = st.nzs;
  // The source's own field is gathered apart, on the nzs rows of the source layer, and joins the
  // maps only after the last angle.
  Array2<Complex> directey(nzs, kRcwaXPoints), directhx(nzs, kRcwaXPoints);
  Array1<Complex> eytop(kRcwaXPoints), hxtop(kRcwaXPoints), eybot(kRcwaXPoints),
      hxbot(kRcwaXPoints);
  Array1<Complex> eytopn(kRcwaXPoints), hxtopn(kRcwaXPoints), eybotn(kRcwaXPoints),
      hxbotn(kRcwaXPoints), sourceey(kRcwaXPoints), sourcehx(kRcwaXPoints);
  Array1<double> topfrac(A), botfrac(A);
  // Equals N + 2N(L - 2): N amplitudes for the top half-space, then 2N for each of the L - 2 inner
  // layers. With L = 4 and N = 5 the offset is 25, so the bottom amplitudes are entries 26 .. 30.
  const int oc = (2 * L - 3) * N;  // offset of c_L in syssol
  std::vector<int> leftout;

  for (int iwl = 1; iwl <= W; ++iwl) {
    rcwa_wavelength_setup(st, iwl, wk, omega, interfacez, sourcez, kxangle);
    const double kk = k0(iwl);
    // These sums run over the angles of one wavelength, so they are cleared for each new one.
    directey.fill(0.0);
    directhx.fill(0.0);
    for (auto* a : {&eytopn, &hxtopn, &eybotn, &hxbotn, &sourceey, &sourcehx}) a->fill(0.0);
    topfrac.fill(0.0);
    botfrac.fill(0.0);

    bool failed = false;
    for (int ia = 1; ia <= A; ++ia) {
      const RcwaBalance b = rcwa_pass(os, true, st, iwl, ia, kxangle(ia), wk);
      if (!b.failure.empty()) {
        // One failed angle gives up the whole wavelength, because sums over the remaining angles
        // would pass for complete results.
        failed = true;
        break;
      }

      // Fields at interface 1 (up-going waves of the top half-space) and at
      // interface L-1 (down-going waves of the bottom half-space).
      for (int k = 1; k <= kRcwaXPoints; ++k) {
        // Sums the orders at lateral point k. The magnetic companion is the amplitude times the z
        // wavenumber, negative for the up-going waves at the top and positive for the down-going
        // ones at the bottom; the division by omega and mu0 comes after the angle loop.
        Complex et = 0.0, ht = 0.0, eb = 0.0, hb = 0.0;
        for (int j = 1; j <= N; ++j) {
          const Complex f = wk.fourierx(j, k);
          et += wk.syssol(j) * f;
          ht += wk.syssol(j) * (-kk * wk.kztop(j)) * f;
          eb += wk.syssol(oc + j) * f;
          hb += wk.syssol(oc + j) * (kk * wk.kzu(j, L - C)) * f;
        }
        eytop(k) = et;
        hxtop(k) = ht;
        eybot(k) = eb;
        hxbot(k) = hb;
      }
      // Uses the fields before normalisation, together with emitpower of the same pass. An angle
      // that does not emit keeps the fraction 0 and avoids the division.
      if (b.emits) {
        topfrac(ia) = std::abs(flux(eytop, hxtop)) / b.emitpower;
        botfrac(ia) = std::abs(flux(eybot, hxbot)) / b.emitpower;
      }
      // Must come after the outgoing fields are formed from syssol: they get emitnorm in the loop
      // below and would otherwise carry it twice. rcwa_add_layer_maps takes no norm and relies on
      // the scaled solution.
      rcwa_scale_solution(wk, b.emitnorm);
      // Complex fields are added here, not powers, so the waves of different angles interfere and
      // toppower is in general not the sum of the powers of the single angles.
      for (int k = 1; k <= kRcwaXPoints; ++k) {
        eytopn(k) += b.emitnorm * eytop(k);
        hxtopn(k) += b.emitnorm * hxtop(k);
        eybotn(k) += b.emitnorm * eybot(k);
        hxbotn(k) += b.emitnorm * hxbot(k);
      }

      rcwa_add_layer_maps(st, iwl, wk, mapz, eymap, hxmap);
      rcwa_add_direct_field(st, iwl, wk, b.emitnorm, directey, &directhx);
      // The down-going sheet wave at the source plane itself.
      for (int k = 1; k <= kRcwaXPoints; ++k) {
        // srcamp is not part of the scaled solution, so the norm is applied here. These sums give
        // sourcepower.
        Complex e = 0.0, h = 0.0;
        for (int j = 1; j <= N; ++j) {
          const Complex t = wk.srcamp(j) * (b.emitnorm * wk.fourierx(j, k));
          e += t;
          h += t * (wk.kzsrc(j) * kk);
        }
        sourceey(k) += e;
        sourcehx(k) += h;
      }
    }

    // Also overwrites what earlier angles had already added to the maps. The NaN powers reach
    // rcwa_quality_factor, which then reports Q as NaN.
    if (failed) {  // the wavelength is left out: every result of it is NaN
      leftout.push_back(iwl);
      const double nan = std::numeric_limits<double>::quiet_NaN();
      for (int k = 1; k <= kRcwaXPoints; ++k)
        for (int r = 1; r <= S; ++r) eymap(r, k, iwl) = hxmap(r, k, iwl) = Complex(nan, nan);
      sourcepower(iwl) = toppower(iwl) = bottompower(iwl) = nan;
      for (int ia = 1; ia <= A; ++ia) topemission(ia, iwl) = bottomemission(ia, iwl) = nan;
      continue;
    }

    // Magnetic companions to field units, each contribution divided once.
    const double om = omega(iwl);
    for (int k = 1; k <= kRcwaXPoints; ++k) {
      for (int r = 1; r <= S; ++r) hxmap(r, k, iwl) = (hxmap(r, k, iwl) / om) / mu0;
      for (int iz = 1; iz <= nzs; ++iz) directhx(iz, k) = (directhx(iz, k) / mu0) / om;
    }
    // Covers the down-going sheet wave only; rcwa_quality_factor doubles it to get the least loss
    // it accepts. The sign is kept here, while the two powers below take the modulus, as the
    // companion of the up-going waves is negative.
    sourcepower(iwl) = ((0.5 * flux(sourceey, sourcehx)) / om) / mu0;
    toppower(iwl) = std::abs(((0.5 * flux(eytopn, hxtopn)) / om) / mu0);
    bottompower(iwl) = std::abs(((0.5 * flux(eybotn, hxbotn)) / om) / mu0);
    for (int ia = 1; ia <= A; ++ia) {
      topemission(ia, iwl) = topfrac(ia);
      bottomemission(ia, iwl) = botfrac(ia);
    }
    // The source's own field joins the rows of the source layer.
    for (int k = 1; k <= kRcwaXPoints; ++k)
      for (int iz = 1; iz <= nzs; ++iz) {
        // The cast cannot overflow, since off is at most nzfield, an int. With off = 5, direct row
        // 1 goes to map row 6.
        eymap(static_cast<int>(off) + iz, k, iwl) += directey(iz, k);
        hxmap(static_cast<int>(off) + iz, k, iwl) += directhx(iz, k);
      }
  }
  say(os, "Ey");
  // The indices are ascending and distinct, as each wavelength is visited once.
  return leftout;
}

}  // namespace semitri
