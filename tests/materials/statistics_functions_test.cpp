// The statistics functions that every density goes through.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

#include "common/constants.hpp"
#include "materials/fermi_integral.hpp"
#include "materials/statistics_functions.hpp"
#include "plain_table.hpp"
#include "run/settings.hpp"

namespace semitri {
namespace {

constexpr double kT = 300.0;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
const double kT_eV = kBoltzmannEv * kT;

struct Tables {
  Settings s;
  Statistics st;
  explicit Tables(int top = 1) { test::install_plain_table(st.fermitab, top); }
  double half(double eta, int slice = 0, double eref = 0.0) const {
    return fermihalf(s, st, eta * kT_eV, kT, slice, eref);
  }
  double gamma(double eta, int slice = 0, double eref = 0.0) const {
    return fermigamma(s, st, eta * kT_eV, kT, slice, eref);
  }
  double deriv(double eta, int slice = 0, double eref = 0.0) const {
    return fermihalfderiv(s, st, eta * kT_eV, kT, slice, eref);
  }
};

TEST(StatisticsFunctions, InterpolateTheIntegralToTableAccuracy) {
  const Tables t;
  // E = 0 lands on row 20001 itself.
  EXPECT_EQ(fermihalf(t.s, t.st, 0.0, kT, 0, 0.0),
            kTwoOverSqrtPi * t.st.fermitab(kFermiZeroRow, 2, 0));
  EXPECT_NEAR(fermihalf(t.s, t.st, 0.0, kT, 0, 0.0), 0.7651470246254079, 1e-10);
  EXPECT_NEAR(fermigamma(t.s, t.st, 0.0, kT, 0, 0.0), 0.7651470246254079, 1e-10);
  // Between rows, against the integral itself: linear interpolation errs by
  // about h^2/8 times the curvature.
  for (double eta : {-45.0123, -13.3, -3.3, 0.0125, 2.71, 45.6, 333.3, 499.99}) {
    SCOPED_TRACE("eta = " + std::to_string(eta));
    double f = 0, df = 0;
    std::ostringstream os;
    fermiintegral(eta, f, df, os);
    EXPECT_NEAR(t.half(eta) / (kTwoOverSqrtPi * f), 1.0, 1e-4);
    EXPECT_NEAR(t.deriv(eta) * kT_eV / (kTwoOverSqrtPi * df), 1.0, 2e-4);
    EXPECT_NEAR(t.gamma(eta) / (kTwoOverSqrtPi * f / std::exp(eta)), 1.0, 1e-4);
  }
}

TEST(StatisticsFunctions, BoundsAndLargeEnergyBranch) {
  const Tables t;
  // Far below the table: the Boltzmann limit without a lookup.
  EXPECT_EQ(t.half(-600.0), std::exp(-600.0 * kT_eV / (kBoltzmannEv * kT)));
  EXPECT_EQ(t.gamma(-600.0), 1.0);
  EXPECT_NEAR(t.deriv(-600.0) * kT_eV / std::exp(-600.0), 1.0, 1e-12);
  // At and above 500 the closed approximation A(500).
  const double a500 = fermi_large_argument(500.0);
  EXPECT_NEAR(a500, 8410.4508, 1e-3);
  EXPECT_EQ(t.half(500.0), a500);
  EXPECT_EQ(t.half(1000.0), a500);
  EXPECT_EQ(t.gamma(1000.0), a500 * std::exp(-500.0));
  EXPECT_EQ(t.deriv(1000.0), t.deriv(500.0));
  EXPECT_NEAR(t.deriv(1000.0) * kT_eV, 25.2313, 1e-3);
  // The table's top row lies a few ppm above A(500): the step at the cap.
  EXPECT_NEAR(kTwoOverSqrtPi * t.st.fermitab(kFermiRows, 2, 0) / a500 - 1.0, 3.9e-6, 0.1e-6);
}

TEST(StatisticsFunctions, BoltzmannSwitch) {
  Tables t;
  t.s.iffermiboltzman = true;
  for (double eta : {-700.0, -5.0, 0.0, 3.0, 500.0, 800.0}) {
    SCOPED_TRACE("eta = " + std::to_string(eta));
    const double e = std::exp(std::min(eta * kT_eV / (kBoltzmannEv * kT), 500.0));
    EXPECT_EQ(t.half(eta), e);
    EXPECT_EQ(t.gamma(eta), 1.0);
    EXPECT_EQ(t.deriv(eta), e * 11604.966925844261 / kT);
  }
  // The Boltzmann pair of the Boltzmann density routine: capped at 600,
  // and the derivative of the capped value.
  EXPECT_EQ(boltzmannexp(700.0 * kT_eV, kT), std::exp(600.0));
  EXPECT_EQ(boltzmannexpderiv(700.0 * kT_eV, kT), 0.0);
  EXPECT_EQ(boltzmannexpderiv(800.0 * kT_eV, kT), 0.0);  // e^800 would overflow
  EXPECT_NEAR(boltzmannexpderiv(10.0 * kT_eV, kT) * kT_eV / std::exp(10.0), 1.0, 1e-12);
  EXPECT_NEAR(boltzmannexp(-3.0 * kT_eV, kT) / std::exp(-3.0), 1.0, 1e-14);
  // Both at once are the two routines' values bit for bit, at the cap and
  // beyond it, and NaN in both for NaN.
  for (double eta : {-745.5, -30.1, -0.0, 0.0, 1e-3, 17.25, 599.999, 600.0, 600.001, 900.0}) {
    SCOPED_TRACE("eta = " + std::to_string(eta));
    const double e = eta * kT_eV;
    const BoltzmannPair p = boltzmannexp_pair(e, kT);
    EXPECT_EQ(std::bit_cast<uint64_t>(p.value), std::bit_cast<uint64_t>(boltzmannexp(e, kT)));
    EXPECT_EQ(std::bit_cast<uint64_t>(p.deriv), std::bit_cast<uint64_t>(boltzmannexpderiv(e, kT)));
  }
  const BoltzmannPair nan = boltzmannexp_pair(std::nan(""), kT);
  EXPECT_TRUE(std::isnan(nan.value) && std::isnan(nan.deriv));
}

// Alloy slices add to the plain table: slice 1 holds constants here, so the
// expected values follow directly.
TEST(StatisticsFunctions, AlloySlicesAddTheirContribution) {
  Tables t(2);
  Array3<double>& tab = t.st.fermitab;
  for (int i = 1; i <= kFermiRows; ++i) {
    tab(i, 1, 1) = tab(i, 1, 0);
    tab(i, 2, 1) = 0.3;
    tab(i, 3, 1) = 0.2;
    tab(i, 4, 1) = 0.1;
  }
  const double d = 2.0 / (1.7724538509055159 * kT_eV);
  const Tables plain;
  // Without $DoEalloyfluc the slice argument and Eref are ignored.
  for (double eta : {-3.0, 2.5})
    for (auto [f, g] : {std::pair{&Tables::half, &Tables::half},
                        std::pair{&Tables::gamma, &Tables::gamma},
                        std::pair{&Tables::deriv, &Tables::deriv}})
      EXPECT_EQ((t.*f)(eta, 1, 0.05), (plain.*g)(eta, 0, 0.0));

  t.s.doealloyfluc = true;
  for (double eta : {-3.0, 0.0, 2.5}) {
    SCOPED_TRACE("eta = " + std::to_string(eta));
    EXPECT_NEAR(t.half(eta, 1), plain.half(eta) + kTwoOverSqrtPi * 0.3, 1e-13);
    EXPECT_NEAR(t.gamma(eta, 1), plain.gamma(eta) + 0.1, 1e-13);
    EXPECT_NEAR(t.deriv(eta, 1), plain.deriv(eta) + d * 0.2, 1e-9);
    EXPECT_EQ(t.half(eta, 0), plain.half(eta));
  }
  // Below the table no alloy part; at the top the top row is added.
  EXPECT_EQ(t.half(-600.0, 1), std::exp(-600.0));
  EXPECT_EQ(t.gamma(-600.0, 1), 1.0);
  EXPECT_EQ(t.half(700.0, 1), fermi_large_argument(500.0) + kTwoOverSqrtPi * 0.3);
  EXPECT_NEAR(t.deriv(700.0, 1), plain.deriv(700.0) + d * 0.2, 1e-9);

  // Referred to Ec: the alloy part is read at eta - Eref/kT, also below
  // the table, and vanishes when that is below it.
  t.s.doereftoec = true;
  const double eref = 2.0 * kT_eV;  // b = eta - 2
  EXPECT_NEAR(t.half(1.0, 1, eref), plain.half(1.0) + kTwoOverSqrtPi * 0.3, 1e-13);
  EXPECT_NEAR(t.half(-600.0, 1, -200.0 * kT_eV), std::exp(-600.0) + kTwoOverSqrtPi * 0.3, 1e-13);
  EXPECT_EQ(t.half(-400.0, 1, 200.0 * kT_eV), plain.half(-400.0));
  EXPECT_NEAR(t.deriv(1.0, 1, eref), plain.deriv(1.0) + d * 0.2, 1e-9);
  EXPECT_NEAR(t.gamma(1.0, 1, eref), (plain.half(1.0) + kTwoOverSqrtPi * 0.3) * std::exp(-1.0),
              1e-13);
  // Far below, where e^eta underflows and e^-eta overflows, the ratio is
  // still the plain 1 when the alloy part vanishes.
  EXPECT_EQ(t.gamma(-800.0, 1, 0.0), 1.0);
  EXPECT_EQ(t.gamma(-550.0, 1, 0.0), 1.0);
}

TEST(StatisticsFunctions, NotANumberInNotANumberOut) {
  const Tables t;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [e, temp] : {std::pair{nan, kT}, std::pair{0.0, 0.0}, std::pair{0.1, nan}}) {
    EXPECT_TRUE(std::isnan(fermihalf(t.s, t.st, e, temp, 0, 0.0)));
    EXPECT_TRUE(std::isnan(fermigamma(t.s, t.st, e, temp, 0, 0.0)));
    EXPECT_TRUE(std::isnan(fermihalfderiv(t.s, t.st, e, temp, 0, 0.0)));
  }
}

TEST(TableLookup, RowsMidpointsAndOutside) {
  Array3<double> tab(5, 2, Bounds(0, 1));
  for (int i = 1; i <= 5; ++i) {
    tab(i, 1, 0) = tab(i, 1, 1) = -1.0 + 0.5 * (i - 1);
    tab(i, 2, 0) = i * i;
    tab(i, 2, 1) = 10.0;
  }
  EXPECT_EQ(table_lookup(tab, 5, 2, 0, -1.0), 1.0);
  EXPECT_EQ(table_lookup(tab, 5, 2, 0, 0.0), 9.0);
  EXPECT_EQ(table_lookup(tab, 5, 2, 0, 1.0), 25.0);
  EXPECT_EQ(table_lookup(tab, 5, 2, 0, 0.25), 12.5);
  EXPECT_EQ(table_lookup(tab, 5, 2, 0, 0.25, 1), 22.5);
  EXPECT_TRUE(std::isnan(table_lookup(tab, 5, 2, 0, 1.5)));
  EXPECT_TRUE(std::isnan(table_lookup(tab, 5, 2, 0, std::nan(""))));
}

}  // namespace
}  // namespace semitri
