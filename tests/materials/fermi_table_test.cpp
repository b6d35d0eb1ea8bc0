// The start-up Fermi-Dirac table: its plain slice against reference values,
// its structure, and its independence of the thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "common/stop.hpp"
#include "materials/fermi_table.hpp"
#include "plain_table.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

using test::plain_fermi_table;

int row_of(double eta) { return kFermiZeroRow + static_cast<int>(std::lround(eta / 0.025)); }

// Reference rows: F (column 2), dF/deta (column 3), column 4 = F1/2/e^eta,
// from the polylogarithm form of the integral.
struct RowCase {
  double eta, f, df, ratio;
};
constexpr RowCase kRows[] = {
    {-40, 3.765005929901206e-18, 3.765005929901206e-18, 1.0},
    {-20, 1.826649836368407e-9, 1.826649835037277e-9, 0.9999999992712721},
    {-10, 4.023399436689394e-5, 4.023334858056867e-5, 0.9999839490975573},
    {-5, 0.005957176905178477, 0.005943055477113902, 0.9976264751590173},
    {-2, 0.1145878239252631, 0.1095958037930899, 0.9553939684303705},
    {-1, 0.2905008961699176, 0.2605751915539956, 0.8910396248752309},
    {0, 0.678093895153101, 0.5360774649700957, 0.7651470246254079},
    {1, 1.396375280666564, 0.9102056785734813, 0.579645848217478},
    {2, 2.50245782600714, 1.297697291644239, 0.3821491188583932},
    {5, 7.837976057293097, 2.191628217355785, 0.05959181078498726},
    {10, 21.34447149235518, 3.148568622266924, 0.001093441734548091},
    {20, 59.81279537035803, 4.467486333083485, 1.391103748995285e-7},
    {100, 666.7489204792392, 9.999588588622528, 2.798782760798509e-41},
    {500, 7453.596706970281, 22.36064299251865, 5.992113049004377e-214},
};

TEST(FermiTable, PlainSliceMatchesReferenceRows) {
  const Array3<double>& t = plain_fermi_table();
  for (const RowCase& c : kRows) {
    SCOPED_TRACE("eta = " + std::to_string(c.eta));
    const int i = row_of(c.eta);
    EXPECT_EQ(t(i, 1, 0), c.eta);
    // Ten digits where the quadrature meets its relative tolerance; a few
    // ppm at the absolute-tolerance floor of eta = -40.
    const double tol = c.eta >= -20 ? 1e-10 : 1e-5;
    EXPECT_NEAR(t(i, 2, 0) / c.f, 1.0, tol);
    EXPECT_NEAR(t(i, 3, 0) / c.df, 1.0, c.eta >= -20 ? 2e-8 : 1e-5);
    EXPECT_NEAR(t(i, 4, 0) / c.ratio, 1.0, tol);
  }
  // F(0) and the normalised F1/2(0).
  EXPECT_NEAR(t(kFermiZeroRow, 2, 0), 0.678093895153101, 1e-12);
  EXPECT_NEAR(t(kFermiZeroRow, 2, 0) * 1.1283791670955126, 0.7651470246254079, 1e-12);
}

TEST(FermiTable, ClosedFormBelowMinusFortyAndSmoothColumns) {
  const Array3<double>& t = plain_fermi_table();
  // Rows up to 18400 use the closed form, whose derivative is itself.
  const int below = kFermiFirstIntegralRow - 1;
  const double eta = (below - kFermiZeroRow) * 0.025;
  EXPECT_EQ(t(below, 1, 0), eta);
  EXPECT_EQ(t(below, 2, 0), std::exp(eta) * 0.8862269254527579);
  EXPECT_EQ(t(below, 3, 0), t(below, 2, 0));
  EXPECT_EQ(t(kFermiFirstIntegralRow, 1, 0), -40.0);
  // The quadrature at -40 lies a few ppm above the closed form.
  const double jump = t(kFermiFirstIntegralRow, 4, 0) - t(below, 4, 0);
  EXPECT_GT(jump, 1e-6);
  EXPECT_LT(jump, 1e-5);
  EXPECT_EQ(t(1, 1, 0), -500.0);
  EXPECT_EQ(t(kFermiRows, 1, 0), 500.0);
  for (int i = 1; i <= kFermiRows; ++i) {
    ASSERT_TRUE(std::isfinite(t(i, 4, 0))) << i;
    if (i < kFermiFirstIntegralRow) {
      ASSERT_NEAR(t(i, 4, 0), 1.0, 1e-12) << i;
    }
    if (i > 1) {
      ASSERT_GT(t(i, 2, 0), t(i - 1, 2, 0)) << i;
      ASSERT_GT(t(i, 3, 0), t(i - 1, 3, 0)) << i;
    }
    // Column 3 is the derivative of column 2 (away from the switch-over,
    // where column 2 steps by a few ppm).
    if (i > 1 && i < kFermiRows && std::abs(i - kFermiFirstIntegralRow) > 1) {
      const double cd = (t(i + 1, 2, 0) - t(i - 1, 2, 0)) / (2 * 0.025);
      ASSERT_NEAR(cd / t(i, 3, 0), 1.0, 2e-4) << i;
    }
  }
  EXPECT_GT(t(kFermiRows, 4, 0), 0.0);
}

// The table must not depend on how the rows are spread over threads: built
// on one thread and on three, every slice is the same bit for bit.
TEST(FermiTable, OneThreadAndManyGiveTheSameTable) {
  const auto build = [](int threads, std::string& console) {
    std::ostringstream os;
    auto sim = std::make_unique<Simulation>(os);
    Settings& s = sim->settings;
    s.ntotalregion = 3;
    create_region_tables(s, 3);
    s.opertemp = 300.0;
    s.doealloyfluc = true;
    s.alloytype(1) = 2;  // sinusoidal band-edge profile (both slices in parallel)
    s.alloypar(1, 1) = 0.08;
    s.offsetratio(1) = 0.6;
    s.alloytype(2) = 13;  // exponential conduction-band tail
    s.alloypar(1, 2) = 1e18;
    s.alloypar(2, 2) = -0.05;
    s.alloypar(3, 2) = 0.03;
    s.alloytype(3) = 41;  // quantum well
    for (int j = 1; j <= 8; ++j) s.alloypar(j, 3) = 0.01 * j;
    s.alloypar(8, 3) = 5e-7;
    for (int r = 1; r <= 3; ++r)
      for (int m = 1; m <= 4; ++m) s.effmass(m, r) = 0.2 + 0.1 * m;
    sim->statistics.fermitab.allocate(kFermiRows, 4, Bounds(0, 6));
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    fermiintegrandload(*sim);
    omp_set_num_threads(saved);
    console = os.str();
    return sim;
  };
  std::string c1, c3;
  const auto one = build(1, c1);
  const auto many = build(3, c3);
  const Array3<double>& a = one->statistics.fermitab;
  const Array3<double>& b = many->statistics.fermitab;
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof(double) * a.size()), 0);
  EXPECT_EQ(c1, " Load Fermi Table\n End Loading Fermi table\n");
  EXPECT_EQ(c3, c1);
  // The plain slice equals the one built for the other tests.
  const Array3<double>& p = plain_fermi_table();
  for (int i = 1; i <= kFermiRows; i += 97)
    for (int c = 1; c <= 4; ++c) ASSERT_EQ(a(i, c, 0), p(i, c, 0));
}

TEST(FermiTable, UnallocatedTableStops) {
  std::ostringstream os;
  Simulation sim(os);
  try {
    fermiintegrandload(sim);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_EQ(os.str(), " Error, ferm array is not decleared\n");
}

}  // namespace
}  // namespace semitri
