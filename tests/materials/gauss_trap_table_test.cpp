// The Gaussian trap occupancy table and its lookups.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/constants.hpp"
#include "materials/gauss_trap_table.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

constexpr double kT = 300.0;
const double kT_eV = kBoltzmannEv * kT;

struct Trap {
  int type;
  double width, degen;
};

struct TrapTable {
  std::ostringstream console;
  Simulation sim{console};
  explicit TrapTable(const std::vector<Trap>& traps) {
    Settings& s = sim.settings;
    const int n = static_cast<int>(traps.size());
    s.ntotalregion = n;
    s.opertemp = kT;
    s.gaussiantraps = true;
    s.ngausstrap = 1;
    s.gtraptype.allocate(n);
    s.gtrapwidth.allocate(n, 1);
    s.gtrapdegen.allocate(n, 1);
    for (int r = 1; r <= n; ++r) {
      s.gtraptype(r) = traps[r - 1].type;
      s.gtrapwidth(r, 1) = traps[r - 1].width;
      s.gtrapdegen(r, 1) = traps[r - 1].degen;
    }
    gausstrapload(sim);
  }
  const Array3<double>& tab() const { return sim.statistics.trapdostab; }
  double occupancy(double eta, int r) const {
    return trapoccupancy(sim.statistics, eta * kT_eV, kT, r);
  }
  double slope(double eta, int r) const {
    return trapoccupancyderiv(sim.statistics, eta * kT_eV, kT, r);
  }
};

TEST(GaussTrapTable, OccupancyOfTheDistribution) {
  const TrapTable t({{1, 0.05, 1.0}, {2, 0.001, 2.0}, {11, 0.0, 2.0}, {5, 0.05, 1.0}});
  const Array3<double>& tab = t.tab();
  EXPECT_EQ(tab.extent(1), kTrapDosRows);
  EXPECT_EQ(tab(1, 1, 1), -250.0);
  EXPECT_EQ(tab(kTrapZeroRow, 1, 1), 0.0);
  EXPECT_EQ(tab(kTrapDosRows, 1, 4), 250.0);
  // Symmetric nodes with weights summing to 1: half full at the level.
  EXPECT_NEAR(tab(kTrapZeroRow, 2, 1), 0.5, 1e-9);
  // Monotone from empty to full.
  for (int i = 2; i <= kTrapDosRows; ++i) ASSERT_GE(tab(i, 2, 1), tab(i - 1, 2, 1)) << i;
  EXPECT_LT(tab(1, 2, 1), 1e-50);
  EXPECT_NEAR(tab(kTrapDosRows, 2, 1), 1.0, 1e-9);
  EXPECT_EQ(tab(1, 3, 1), 0.0);
  EXPECT_EQ(tab(kTrapZeroRow, 4, 1), 0.0);
  // A narrow distribution is a single level of degeneracy g.
  for (double eta : {-4.0, -1.0, 0.0, 0.7, 3.0}) {
    const int i = kTrapZeroRow + static_cast<int>(std::lround(eta / 0.025));
    EXPECT_NEAR(tab(i, 2, 2), 1.0 / (2.0 * std::exp(-eta) + 1.0), 1e-3) << eta;
  }
  // A width of 0 counts as 0.001 eV (region 3 is of another type, so it is
  // computed anew, and equals region 2).
  for (int i = 1; i <= kTrapDosRows; ++i)
    for (int c = 1; c <= 4; ++c) ASSERT_EQ(tab(i, c, 3), tab(i, c, 2)) << i;
  // A type without a table keeps only its energy column.
  for (int i = 1; i <= kTrapDosRows; ++i)
    for (int c = 2; c <= 4; ++c) ASSERT_EQ(tab(i, c, 4), 0.0);
  EXPECT_EQ(t.console.str(), "");
}

TEST(GaussTrapTable, EqualDistributionsShareOneTable) {
  const TrapTable t({{1, 0.05, 1.0}, {1, 0.05, 1.0}, {1, 0.05, 1.0}, {11, 0.05, 1.0},
                     {1, 0.06, 1.0}});
  EXPECT_EQ(t.console.str(), " found alloy 2 1\n found alloy 3 1\n found alloy 3 2\n");
  const Array3<double>& tab = t.tab();
  for (int i = 1; i <= kTrapDosRows; ++i)
    for (int c = 1; c <= 4; ++c) {
      ASSERT_EQ(tab(i, c, 3), tab(i, c, 1));
      ASSERT_EQ(tab(i, c, 4), tab(i, c, 1));  // computed anew, identical
    }
  EXPECT_LT(tab(kTrapZeroRow + 80, 2, 5), tab(kTrapZeroRow + 80, 2, 1));  // wider: flatter
}

TEST(GaussTrapTable, LookupsAndTheirDerivative) {
  const TrapTable t({{1, 0.08, 1.0}});
  EXPECT_EQ(t.occupancy(-300.0, 1), 0.0);
  EXPECT_EQ(t.occupancy(300.0, 1), 1.0);
  EXPECT_EQ(t.slope(-300.0, 1), 0.0);
  EXPECT_EQ(t.slope(300.0, 1), 0.0);
  EXPECT_NEAR(t.occupancy(0.0, 1), 0.5, 1e-9);
  // The derivative column, read back per eV, follows the occupancy.
  for (double eta : {-6.0, -2.3, 0.01, 1.7, 5.0}) {
    const double d = 0.05;
    const double fd = (t.occupancy(eta + d, 1) - t.occupancy(eta - d, 1)) / (2 * d * kT_eV);
    EXPECT_NEAR(t.slope(eta, 1) / fd, 1.0, 1e-2) << eta;
  }
}

}  // namespace
}  // namespace semitri
