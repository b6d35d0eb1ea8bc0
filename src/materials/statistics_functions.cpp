#include "materials/statistics_functions.hpp"

#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "run/settings.hpp"

namespace semitri {

namespace {

constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kInverseBoltzmann = 11604.966925844261;  // 1/8.617e-5, K/eV
constexpr double kLowestEta = -499.0;  // below: the non-degenerate closed form
constexpr double kTopEta = 500.0;      // cap of the reduced energy
constexpr double kBoltzmannCap = 600.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double reduced_energy(double e, double t) {
  const double eta = e / (kBoltzmannEv * t);
  return eta > kTopEta ? kTopEta : eta;
}

// Column c of the plain table at eta (capped), with the closed forms below
// the table and at its top.
double plain_half(const Statistics& st, double eta) {
  if (eta < kLowestEta) return std::exp(eta);
  if (eta < kTopEta) return kTwoOverSqrtPi * table_lookup(st.fermitab, kFermiRows, 2, 0, eta);
  if (eta >= kTopEta) return fermi_large_argument(kTopEta);
  return kNaN;
}

double plain_half_deriv(const Statistics& st, double eta, double kt) {
  if (eta < kLowestEta) return std::exp(eta) / kt;
  if (eta < kTopEta)
    return 2.0 / (kSqrtPi * kt) * table_lookup(st.fermitab, kFermiRows, 3, 0, eta);
  if (eta >= kTopEta)
    return 0.5 / kt *
           (fermi_large_argument(kTopEta + 0.0001) - fermi_large_argument(kTopEta - 0.0001)) /
           0.0001;
  return kNaN;
}

// The alloy contribution of slice k alone at the shifted reduced energy b,
// scaled by `scale`: 0 below the table, the top row above it.
double alloy_part(const Statistics& st, int col, int k, double b, double scale) {
  if (b < kLowestEta) return 0.0;
  if (b < kTopEta) return scale * table_lookup(st.fermitab, kFermiRows, col, k, b);
  if (b >= kTopEta) return scale * st.fermitab(kFermiRows, col, k);
  return kNaN;
}

int alloy_slice(const Settings& s, int slice) { return s.doealloyfluc && slice > 0 ? slice : 0; }

}  // namespace

double table_lookup(const Array3<double>& tab, int nrow, int col, int s, double e,
                    int sum_slice) {
  const double t1 = tab(1, 1, s);
  const double tn = tab(nrow, 1, s);
  const double p = 1.0 + (nrow - 1) * (e - t1) / (tn - t1);
  // Checked in double, so that no NaN or far value is converted to an int.
  if (!(p >= 1.0 && p <= nrow)) return kNaN;
  const int i = static_cast<int>(std::floor(p));
  const int j = static_cast<int>(std::ceil(p));
  const auto v = [&](int row) {
    return sum_slice > 0 ? tab(row, col, s) + tab(row, col, sum_slice) : tab(row, col, s);
  };
  if (i == j) return v(i);
  const double ti = tab(i, 1, s);
  const double tj = tab(j, 1, s);
  const double vi = v(i);
  return vi + (e - ti) / (tj - ti) * (v(j) - vi);
}

double fermi_large_argument(double x) {
  const double s =
      1.0 / std::sqrt(x + 2.13 + std::pow(std::pow(std::abs(x - 2.13), 2.4000000953674316) + 9.6,
                                          0.4166666567325592));
  return 1.0 / (std::exp(-x) + 3.7599424119465 * (s * s * s));
}

double fermihalf(const Settings& s, const Statistics& st, double e, double t, int slice,
                 double eref) {
  const double eta = reduced_energy(e, t);
  if (s.iffermiboltzman) return std::exp(eta);
  if (std::isnan(eta)) return kNaN;
  const int k = alloy_slice(s, slice);
  if (k == 0) return plain_half(st, eta);
  if (!s.doereftoec) {
    if (eta < kLowestEta) return std::exp(eta);
    if (eta < kTopEta)
      return kTwoOverSqrtPi * table_lookup(st.fermitab, kFermiRows, 2, 0, eta, k);
    return fermi_large_argument(kTopEta) + kTwoOverSqrtPi * st.fermitab(kFermiRows, 2, k);
  }
  const double b = eta - eref / (kBoltzmannEv * t);
  return plain_half(st, eta) + alloy_part(st, 2, k, b, kTwoOverSqrtPi);
}

double fermigamma(const Settings& s, const Statistics& st, double e, double t, int slice,
                  double eref) {
  if (s.iffermiboltzman) return 1.0;
  const double eta = reduced_energy(e, t);
  if (std::isnan(eta)) return kNaN;
  const int k = alloy_slice(s, slice);
  if (k > 0 && s.doereftoec) {
    if (eta < kLowestEta) {
      // F1/2 is e^eta here: the ratio is 1 plus the alloy part over e^eta,
      // formed so that e^eta underflowing against e^-eta overflowing cannot
      // give 0 x inf.
      const double h = alloy_part(st, 2, k, eta - eref / (kBoltzmannEv * t), kTwoOverSqrtPi);
      return h == 0.0 ? 1.0 : 1.0 + h * std::exp(-eta);
    }
    return fermihalf(s, st, e, t, slice, eref) * std::exp(-eta);
  }
  if (eta < kLowestEta) return 1.0;
  if (eta < kTopEta) return table_lookup(st.fermitab, kFermiRows, 4, 0, eta, k);
  return fermihalf(s, st, e, t, slice, eref) * std::exp(-eta);
}

double fermihalfderiv(const Settings& s, const Statistics& st, double e, double t, int slice,
                      double eref) {
  const double eta = reduced_energy(e, t);
  if (s.iffermiboltzman) return std::exp(eta) * kInverseBoltzmann / t;
  if (std::isnan(eta)) return kNaN;
  const double kt = kBoltzmannEv * t;
  const double d = 2.0 / (kSqrtPi * kt);
  const int k = alloy_slice(s, slice);
  if (k == 0) return plain_half_deriv(st, eta, kt);
  if (!s.doereftoec) {
    if (eta < kLowestEta) return std::exp(eta) / kt;
    if (eta < kTopEta) return d * table_lookup(st.fermitab, kFermiRows, 3, 0, eta, k);
    return d * st.fermitab(kFermiRows, 3, k) + plain_half_deriv(st, eta, kt);
  }
  const double m = eta - eref / (kBoltzmannEv * t);
  return plain_half_deriv(st, eta, kt) + alloy_part(st, 3, k, m, d);
}

double boltzmannexp(double e, double t) {
  const double eta = e / (kBoltzmannEv * t);
  return std::exp(std::min(eta, kBoltzmannCap));
}

double boltzmannexpderiv(double e, double t) {
  const double eta = e / (kBoltzmannEv * t);
  // Above the cap the value is constant: its derivative is 0 (and e^eta
  // would overflow from eta = 709.8 on).
  if (eta > kBoltzmannCap) return 0.0;
  return std::exp(eta) * (kInverseBoltzmann / t);
}

BoltzmannPair boltzmannexp_pair(double e, double t) {
  const double eta = e / (kBoltzmannEv * t);
  if (eta > kBoltzmannCap) return {std::exp(kBoltzmannCap), 0.0};
  const double x = std::exp(eta);  // NaN stays NaN in both
  return {x, x * (kInverseBoltzmann / t)};
}

}  // namespace semitri
