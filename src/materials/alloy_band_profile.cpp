// Alloy types 2 and 3: the plain Fermi integral averaged over one period of
// a band-edge profile. The band gap varies by the amplitude alloypar(1, r),
// the conduction band taking offsetratio(r) of it and the valence band the
// rest; every row is the mean of the plain column 2 over 100 positions of
// the period, each read at the row's energy lowered by the local shift.
#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/fermi_table.hpp"
#include "run/settings.hpp"

namespace semitri::alloy {

namespace {

constexpr int kSamples = 100;

// The band-edge shifts (eV) at the sample positions of one period.
std::vector<double> profile_shifts(int type, double amplitude, double width) {
  std::vector<double> d(kSamples);
  for (int j = 0; j < kSamples; ++j) {
    // The positions are formed in single precision, as the profile's
    // definition has them.
    const float sf = static_cast<float>(j) * 0.01f + 0.005f;
    const double sj = static_cast<double>(sf);
    if (type == 2) {
      const double t = sj * kTwoPiSingle;
      d[j] = amplitude / 2.0 * std::sin(t) + amplitude / 2.0;
    } else {
      const double x = sj - 0.5;
      d[j] = amplitude - amplitude * std::exp(-(x * x) / (width * width));
    }
  }
  return d;
}

void profile_slice(const Settings& s, int type, double amplitude, double width, int slice,
                   Array3<double>& tab) {
  const double t = s.opertemp;
  const double h = row_step(tab);
  const std::vector<double> d = profile_shifts(type, amplitude, width);
  std::vector<double> shift(kSamples);  // reduced shifts
  for (int j = 0; j < kSamples; ++j) shift[j] = d[j] / kBoltzmannEv / t;

  energy_column(tab, slice);
  // Each row sums its samples in a fixed order, so the slice does not depend
  // on the number of threads.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i) {
    const double eta = tab(i, 1, 0);
    double sum = 0.0;
    for (int j = 0; j < kSamples; ++j) {
      const int m = trunc_clamped((eta - shift[j]) / h, 1 - kFermiZeroRow,
                                  kFermiRows - kFermiZeroRow) +
                    kFermiZeroRow;
      sum += tab(m, 2, 0);
    }
    tab(i, 2, slice) = sum / kSamples;
  }
  ratio_column(tab, slice);
  central_difference(tab, slice, h);
}

}  // namespace

void build_band_profile(const Settings& s, int r, Array3<double>& tab) {
  const int type = s.alloytype(r);
  const double amplitude = s.alloypar(1, r);
  const double width = s.alloypar(2, r);
  const double ac = amplitude * s.offsetratio(r);
  const double av = (1.0 - s.offsetratio(r)) * amplitude;
  profile_slice(s, type, ac, width, r, tab);
  profile_slice(s, type, av, width, s.ntotalregion + r, tab);
}

}  // namespace semitri::alloy
