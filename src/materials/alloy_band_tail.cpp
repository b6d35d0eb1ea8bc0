// Alloy types 11, 13 (conduction band), 21, 23 (valence band), 31, 33 (both):
// the occupied density of a Gaussian (x1) or exponential (x3) distribution
// of band-tail states, divided by the band's effective density of states,
// in the unnormalised units of column 2 so that it adds to the band's own
// integral.
#include <cmath>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/fermi_table.hpp"
#include "run/settings.hpp"

namespace semitri::alloy {

namespace {

struct Tail {
  double density;  // cm^-3, sign ignored
  double centre;   // eV from the band edge, electron-energy scale
  double width;    // eV: standard deviation or decay energy
};

void tail_slice(const Tail& tail, bool gaussian, bool electron, double t, double b, int slice,
                Array3<double>& tab) {
  const double e0 = tail.centre / t / kBoltzmannEv;
  const double s = tail.width / t / kBoltzmannEv;
  const double d = s / 100.0;
  const double range = (gaussian ? 10.0 : 15.0) * s;
  constexpr int kFar = 1 << 30;
  const int klo = electron ? trunc_clamped((e0 - range) / d, -kFar, kFar)
                           : trunc_clamped(-(range + e0) / d, -kFar, kFar);
  const int khi = electron ? trunc_clamped((range + e0) / d, -kFar, kFar)
                           : trunc_clamped((range - e0) / d, -kFar, kFar);
  const double p = std::abs(tail.density / b * 0.8862269520759583);
  const double q = (s + s) * s;

  // Sample energies and weights, the same for every row.
  std::vector<double> ek, wk;
  if (klo <= khi) {
    ek.reserve(static_cast<size_t>(khi - klo) + 1);
    wk.reserve(ek.capacity());
  }
  for (int k = klo; k <= khi; ++k) {
    const double e = k * d;
    const double x = electron ? e - e0 : e + e0;
    ek.push_back(e);
    wk.push_back(gaussian ? std::exp(-(x * x) / q) : std::exp(-std::abs(x) / s));
  }

  energy_column(tab, slice);
  const size_t nk = ek.size();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i) {
    const double eta = tab(i, 1, 0);
    double sum = 0.0;
    for (size_t k = 0; k < nk; ++k) sum += wk[k] * (1.0 / (std::exp(ek[k] - eta) + 1.0));
    tab(i, 2, slice) = gaussian ? p * sum / 2.5066282749176025 / s * d : p * sum / s * (0.5 * d);
  }
  backward_difference(tab, slice, row_step(tab));
  ratio_column(tab, slice);
}

// A width of 0 divides by zero, and a negative decay energy turns the
// exponential weights into growing ones: neither describes a band tail.
void check_width(const Tail& tail, bool gaussian, int r, std::ostream& os) {
  if (tail.width == 0.0 || (!gaussian && tail.width < 0.0))
    stop_run(os,
             {"Error in $DoEalloyfluc, region " + std::to_string(r) +
              ": the band-tail width should be " +
              (gaussian ? std::string("different from 0") : std::string("larger than 0")) +
              ", Program stop"},
             1);
}

}  // namespace

void build_band_tail(const Settings& s, int r, Array3<double>& tab, std::ostream& os) {
  const int type = s.alloytype(r);
  const int n = s.ntotalregion;
  const bool gaussian = type % 10 == 1;
  const bool electrons = type / 10 == 1 || type / 10 == 3;
  const bool holes = type / 10 == 2 || type / 10 == 3;
  const double t = s.opertemp;
  // The first three values describe the conduction-band tail of the types
  // 1x and 3x and the valence-band tail of the types 2x; values 4 to 6 the
  // valence-band tail of the types 3x.
  const Tail first{s.alloypar(1, r), s.alloypar(2, r), s.alloypar(3, r)};
  const Tail second{s.alloypar(4, r), s.alloypar(5, r), s.alloypar(6, r)};
  const Tail& hole_tail = type / 10 == 3 ? second : first;
  if (electrons) check_width(first, gaussian, r, os);
  if (holes) check_width(hole_tail, gaussian, r, os);

  if (electrons) {
    const double b = band_factor(std::sqrt(s.effmass(1, r) * s.effmass(1, r) * s.effmass(2, r)), t);
    tail_slice(first, gaussian, true, t, b, r, tab);
  } else {
    empty_slice(tab, r);
  }
  if (holes) {
    const double b = band_factor(std::sqrt(s.effmass(3, r)) * s.effmass(3, r), t);
    tail_slice(hole_tail, gaussian, false, t, b, n + r, tab);
  } else {
    empty_slice(tab, n + r);
  }
}

}  // namespace semitri::alloy
