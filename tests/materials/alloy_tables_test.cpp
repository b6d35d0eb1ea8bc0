// The alloy-broadening slices of the Fermi-Dirac table: band-edge profiles,
// band tails, quantum wells, empty slices and the reuse of equal materials.
// One table of fifteen regions is built once and examined by every case.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/fermi_table.hpp"
#include "plain_table.hpp"
#include "run/simulation.hpp"

namespace semitri {
namespace {

constexpr double kT = 300.0;
constexpr double kTwoOverSqrtPi = 1.1283791670955126;
constexpr int kRegions = 15;
// Masses of every region: two electron masses, heavy and light hole.
constexpr double kMass[5] = {0, 0.2, 0.3, 0.5, 0.15};

// Free-electron physics, for oracles independent of the code's constants.
constexpr double kM0 = 9.1093837015e-31, kHbar = 1.054571817e-34, kQ = 1.602176634e-19;
// Effective density of states 2 (m kT/(2 pi hbar^2))^1.5 in cm^-3 of a band
// of density-of-states mass m.
double effective_dos(double mass, double t) {
  const double kt = 1.380649e-23 * t;
  return 2.0 * std::pow(mass * kM0 * kt / (2 * std::numbers::pi * kHbar * kHbar), 1.5) * 1e-6;
}
// The electron density-of-states mass (m1 m1 m2)^(1/3).
double electron_dos_mass() { return std::cbrt(kMass[1] * kMass[1] * kMass[2]); }
// Two-dimensional density of states m/(pi hbar^2) in 1/(eV cm^2).
double sheet_dos(double mass) {
  return mass * kM0 / (std::numbers::pi * kHbar * kHbar) * kQ * 1e-4;
}

struct Region {
  int type;
  std::vector<double> par;
  double offset = 0.5;
};


std::vector<Region> regions() {
  const std::vector<double> qw{0.05, -30 * kBoltzmannEv * kT, 0.0, 0.067, 0.1, 0.5, 0.08, 1e-6};
  std::vector<double> qw5 = qw, qwdeep = qw;
  qw5[4] = 0.2;      // differs in value 5 only
  qwdeep[0] = -6.0;  // e^(eta - e1) beyond the double range at the top rows
  return {
      {31, {1e18, 0.0, 0.04, 2e18, 0.0, 0.03}},  // 1
      {31, {1e18, 0.0, 0.04, 2e18, 0.0, 0.03}},  // 2: same as 1
      {31, {1e18, 0.0, 0.04, 2e18, 0.0, 0.03}},  // 3: same as 1 and 2
      {11, {1e18, 0.0, 0.04}},                   // 4: electron part of 1
      {13, {1e18, 0.1, 0.03}},                   // 5
      {11, {-1e18, 0.0, -0.04}},                 // 6: signs of 4 flipped
      {23, {2e18, 0.1, 0.03}},                   // 7
      {41, qw},                                  // 8
      {41, qw5},                                 // 9
      {41, qwdeep},                              // 10
      {12, {1, 2, 3, 4, 5, 6}},                  // 11: read, but no table
      {3, {0.1, 1e-4}, 0.7},                     // 12: narrow well, full shift
      {2, {0.0}},                                // 13: no amplitude
      {2, {0.1}, 1.0},                           // 14: all in the conduction band
      {3, {100.0, 1e-4}, 1.0},                   // 15: shift beyond the table
  };
}

struct AlloyTable {
  std::ostringstream console;
  Simulation sim{console};
  AlloyTable() {
    Settings& s = sim.settings;
    s.ntotalregion = kRegions;
    create_region_tables(s, kRegions);
    s.opertemp = kT;
    s.doealloyfluc = true;
    const auto list = regions();
    for (int r = 1; r <= kRegions; ++r) {
      s.alloytype(r) = list[r - 1].type;
      for (size_t j = 0; j < list[r - 1].par.size(); ++j)
        s.alloypar(static_cast<int>(j) + 1, r) = list[r - 1].par[j];
      s.offsetratio(r) = list[r - 1].offset;
      for (int m = 1; m <= 4; ++m) s.effmass(m, r) = kMass[m];
    }
    test::install_plain_table(sim.statistics.fermitab, 2 * kRegions);
    build_alloy_slices(s, sim.statistics.fermitab, sim.out);
  }
  static const AlloyTable& get() {
    static const auto table = std::make_unique<AlloyTable>();
    return *table;
  }
  double operator()(int row, int col, int slice) const {
    return sim.statistics.fermitab(row, col, slice);
  }
};

int electron(int r) { return r; }
int hole(int r) { return kRegions + r; }

bool same_slice(const AlloyTable& t, int a, int b) {
  for (int i = 1; i <= kFermiRows; ++i)
    for (int c = 1; c <= 4; ++c)
      if (t(i, c, a) != t(i, c, b)) return false;
  return true;
}

bool empty(const AlloyTable& t, int slice) {
  for (int i = 1; i <= kFermiRows; ++i)
    if (t(i, 1, slice) != t(i, 1, 0) || t(i, 2, slice) != 0 || t(i, 3, slice) != 0 ||
        t(i, 4, slice) != 0)
      return false;
  return true;
}

// The largest difference of a column between two slices, relative to the
// column's largest magnitude.
double max_relative_difference(const AlloyTable& t, int a, int b, int col) {
  double worst = 0, scale = 0;
  for (int i = 1; i <= kFermiRows; ++i) {
    worst = std::max(worst, std::abs(t(i, col, a) - t(i, col, b)));
    scale = std::max(scale, std::abs(t(i, col, a)));
  }
  return worst / scale;
}

TEST(AlloyTables, EqualMaterialsShareTheirSlices) {
  const AlloyTable& t = AlloyTable::get();
  // One line per earlier match; the last match is copied. Types 11 and 13
  // with equal values, and type-41 regions that differ in value 5, do not
  // share.
  EXPECT_EQ(t.console.str(), " found alloy 2 1\n found alloy 3 1\n found alloy 3 2\n");
  for (int r : {2, 3}) {
    EXPECT_TRUE(same_slice(t, electron(r), electron(1)));
    EXPECT_TRUE(same_slice(t, hole(r), hole(1)));
  }
  // A type 11 built anew equals the electron part of the type 31.
  EXPECT_TRUE(same_slice(t, electron(4), electron(1)));
  EXPECT_TRUE(same_slice(t, electron(9), electron(8)));
  EXPECT_TRUE(same_slice(t, hole(9), hole(8)));
}

TEST(AlloyTables, SingleBandTypesAndUnknownCodesGetEmptySlices) {
  const AlloyTable& t = AlloyTable::get();
  for (int r : {4, 5, 6}) EXPECT_TRUE(empty(t, hole(r))) << r;
  EXPECT_TRUE(empty(t, electron(7)));
  EXPECT_TRUE(empty(t, electron(11)));
  EXPECT_TRUE(empty(t, hole(11)));
  EXPECT_FALSE(empty(t, hole(7)));
}

TEST(AlloyTables, BandTailsHoldTheirDensityWhenFull) {
  const AlloyTable& t = AlloyTable::get();
  const double nc = effective_dos(electron_dos_mass(), kT);
  const double nv = effective_dos(kMass[3], kT);
  struct Case {
    const char* what;
    int slice;
    double nt, dos, tol;
  };
  for (const Case& c : {Case{"gaussian electrons", electron(1), 1e18, nc, 1e-6},
                        Case{"gaussian holes", hole(1), 2e18, nv, 1e-6},
                        Case{"exponential electrons", electron(5), 1e18, nc, 2e-5},
                        Case{"exponential holes", hole(7), 2e18, nv, 2e-5}}) {
    SCOPED_TRACE(c.what);
    // At the top every tail state is occupied: the carriers added are the
    // tail density (the code's thermal factor matches the physical effective
    // density of states to 1e-4).
    const double full = kTwoOverSqrtPi * t(kFermiRows, 2, c.slice) * c.dos;
    EXPECT_NEAR(full / c.nt, 1.0, c.tol + 1e-4);
    EXPECT_EQ(t(kFermiRows, 3, c.slice), 0.0);
    // Far below it is empty.
    EXPECT_LT(t(1, 2, c.slice), 1e-150);
    for (int i = 2; i <= kFermiRows; ++i) ASSERT_GE(t(i, 2, c.slice), t(i - 1, 2, c.slice)) << i;
  }
  // A distribution centred on the band edge is half full there.
  EXPECT_NEAR(t(kFermiZeroRow, 2, electron(1)) / t(kFermiRows, 2, electron(1)), 0.5, 1e-12);
  EXPECT_NEAR(t(kFermiZeroRow, 2, hole(1)) / t(kFermiRows, 2, hole(1)), 0.5, 1e-12);
  // Centred 0.1 eV up the electron-energy scale: half full at eta = +E0 for
  // the conduction-band tail and at eta = -E0 for the valence-band tail,
  // whose states in the gap take holes sooner.
  const double e0 = 0.1 / (kBoltzmannEv * kT);
  const Array3<double>& tab = t.sim.statistics.fermitab;
  const auto at = [&](int slice, double eta) {
    const int i = kFermiZeroRow + static_cast<int>(std::floor(eta / 0.025));
    const double w = (eta - tab(i, 1, 0)) / (tab(i + 1, 1, 0) - tab(i, 1, 0));
    return (tab(i, 2, slice) + w * (tab(i + 1, 2, slice) - tab(i, 2, slice))) /
           tab(kFermiRows, 2, slice);
  };
  EXPECT_NEAR(at(electron(5), e0), 0.5, 0.01);
  EXPECT_NEAR(at(hole(7), -e0), 0.5, 0.01);
  EXPECT_LT(at(electron(5), -e0), 0.01);
  EXPECT_GT(at(hole(7), e0), 0.99);
}

TEST(AlloyTables, BandTailSignsOfDensityAndGaussianWidthDoNotMatter) {
  const AlloyTable& t = AlloyTable::get();
  // The samples run in the opposite order, so only rounding differs.
  for (int c = 2; c <= 4; ++c)
    EXPECT_LT(max_relative_difference(t, electron(6), electron(4), c), 1e-10) << c;
}

TEST(AlloyTables, QuantumWellSubbandsHoldTheirSheetDensity) {
  const AlloyTable& t = AlloyTable::get();
  const double kt = kBoltzmannEv * kT;
  const double nc = effective_dos(electron_dos_mass(), kT);
  const double nv = effective_dos(kMass[3], kT);
  const auto list = regions();
  const std::vector<double>& v = list[7].par;  // region 8
  const double thickness = v[7];
  for (double eta : {-40.0, -22.0, -5.0, 0.0, 5.0, 30.0, 400.0}) {
    SCOPED_TRACE("eta = " + std::to_string(eta));
    const int i = kFermiZeroRow + static_cast<int>(std::lround(eta / 0.025));
    const auto occupation = [](double x) { return std::log1p(std::exp(x)); };
    // Carriers per volume: the sheet density of each subband over the well.
    const double n = nc * kTwoOverSqrtPi * t(i, 2, electron(8));
    const double n2d = sheet_dos(v[3]) * kt * occupation(eta - v[0] / kt);
    EXPECT_NEAR(n / (n2d / thickness), 1.0, 2e-4);
    // Holes: heavy and light subbands, each with the occupation of its own
    // argument (here the heavy-hole term is far below the cut-off while the
    // light-hole term is not).
    const double p = nv * kTwoOverSqrtPi * t(i, 2, hole(8));
    const double xh = eta + v[1] / kt, xl = eta + v[2] / kt;
    const double p2d = (sheet_dos(v[5]) * occupation(xh) + sheet_dos(v[6]) * occupation(xl)) * kt;
    EXPECT_NEAR(p / (p2d / thickness), 1.0, 2e-4);
  }
  // A subband far below the table's top: ln(1 + e^x) taken as x + ln(1 + e^-x).
  const double x_top = 500.0 + 6.0 / kt;
  ASSERT_GT(x_top, 710.0);
  EXPECT_NEAR(t(kFermiRows, 2, electron(10)) / t(kFermiRows, 2, electron(8)),
              x_top / std::log1p(std::exp(500.0 - 0.05 / kt)), 1e-12);
  for (int i = 1; i <= kFermiRows; ++i)
    ASSERT_TRUE(std::isfinite(t(i, 2, electron(10))) && std::isfinite(t(i, 3, electron(10))));
}

TEST(AlloyTables, SubbandOccupationSwitchesFormAtMinusTwenty) {
  EXPECT_EQ(alloy::subband_occupation(-20.0), std::exp(-20.0));
  EXPECT_EQ(alloy::subband_occupation(-19.99), std::log(std::exp(-19.99) + 1.0));
  EXPECT_NEAR(alloy::subband_occupation(5.0), 5.006715348489118, 1e-14);
  EXPECT_EQ(alloy::subband_occupation(800.0), 800.0);
}

TEST(AlloyTables, BandEdgeProfiles) {
  const AlloyTable& t = AlloyTable::get();
  const double kt = kBoltzmannEv * kT;
  const double h = t(2, 1, 0) - t(1, 1, 0);
  const auto plain_row = [&](int i, double shift) {
    const int m = alloy::trunc_clamped((t(i, 1, 0) - shift / kBoltzmannEv / kT) / h, -20000,
                                       20000) +
                  kFermiZeroRow;
    return t(m, 2, 0);
  };
  for (int i = 1; i <= kFermiRows; i += 7) {
    // No amplitude (region 13), or no share of it (region 14's holes): the
    // plain integral, up to the rounding of a mean of equal values.
    ASSERT_NEAR(t(i, 2, electron(13)) / t(i, 2, 0), 1.0, 1e-14) << i;
    ASSERT_NEAR(t(i, 2, hole(13)) / t(i, 2, 0), 1.0, 1e-14) << i;
    ASSERT_NEAR(t(i, 2, hole(14)) / t(i, 2, 0), 1.0, 1e-14) << i;
    // A raised band edge samples lower energies.
    if (i > 1) {
      ASSERT_LE(t(i, 2, electron(14)), t(i, 2, 0)) << i;
    }
    // A well much narrower than the sample spacing (region 12): every
    // sample sits at the full shift of its band.
    ASSERT_NEAR(t(i, 2, electron(12)) / plain_row(i, 0.1 * 0.7), 1.0, 1e-14) << i;
    ASSERT_NEAR(t(i, 2, hole(12)) / plain_row(i, 0.1 * 0.3), 1.0, 1e-14) << i;
    // A shift beyond the table (region 15): every sample reads row 1.
    ASSERT_NEAR(t(i, 2, electron(15)) / t(1, 2, 0), 1.0, 1e-14) << i;
  }
  EXPECT_GT(0.1 * 0.7 / kt, 2.0);  // the shifts span rows
  // The sinusoid averages over band-edge positions from 0 to its amplitude.
  const int i0 = kFermiZeroRow;
  EXPECT_LT(t(i0, 2, electron(14)), t(i0, 2, 0));
  EXPECT_GT(t(i0, 2, electron(14)), plain_row(i0, 0.1));
}

TEST(AlloyTables, UnusableDeckValuesStop) {
  struct Case {
    int type;
    std::vector<double> par;
    std::string message;
  };
  const Case cases[] = {
      {11, {1e18, 0.0, 0.0},
       " Error in $DoEalloyfluc, region 1: the band-tail width should be different from 0, "
       "Program stop\n"},
      {23, {1e18, 0.0, -0.02},
       " Error in $DoEalloyfluc, region 1: the band-tail width should be larger than 0, "
       "Program stop\n"},
      {41, {0.05, 0.0, 0.0, 0.1, 0.0, 0.5, 0.1, 0.0},
       " Error in $DoEalloyfluc, region 1: the quantum-well thickness should be different "
       "from 0, Program stop\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream os;
    Simulation sim(os);
    Settings& s = sim.settings;
    s.ntotalregion = 1;
    create_region_tables(s, 1);
    s.opertemp = kT;
    s.doealloyfluc = true;
    s.alloytype(1) = c.type;
    for (size_t j = 0; j < c.par.size(); ++j) s.alloypar(static_cast<int>(j) + 1, 1) = c.par[j];
    for (int m = 1; m <= 4; ++m) s.effmass(m, 1) = 0.3;
    sim.statistics.fermitab.allocate(kFermiRows, 4, Bounds(0, 2));
    try {
      build_alloy_slices(s, sim.statistics.fermitab, os);
      ADD_FAILURE() << "no stop for type " << c.type;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
    EXPECT_EQ(os.str(), c.message);
  }
}

}  // namespace
}  // namespace semitri
