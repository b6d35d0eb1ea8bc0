// Exciton diffusion: uniform sources give the local balance (R / k1, or the
// positive root of k2 n^2 + k1 n = R), a source on half of a bar spreads by
// the diffusion length sqrt(D / k1), no source gives no excitons, and a
// quenching iteration that does not settle says so.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/deck_run.hpp"
#include "thermal/exciton.hpp"
#include "thermal/thermal_fixture.hpp"

namespace semitri {
namespace {

struct ExcitonBar : test::HeatSlab {
  void set_up(int nx, double length, double d, double k1, double k2) {
    build_slab({.nx = nx, .ny = 2, .length = length, .width = length / nx * 2});
    Settings& s = sim.settings;
    s.excitonpar.allocate(12, 1);
    s.excitonpar(1, 1) = d;
    s.excitonpar(2, 1) = k1;
    s.excitonpar(3, 1) = k2;
  }
  template <class F>
  void source(F r) {
    for (int i = 1; i <= sim.mesh.nnode; ++i) sim.mesh.ratenode(i, 1) = r(sim.mesh.xnode(i));
  }
  std::string console_text() const { return console.str(); }
};

TEST(Exciton, UniformSourceGivesTheLocalBalance) {
  struct Case {
    double k1, k2, r;
  } cases[] = {{1e8, 0.0, 1e22}, {1e8, 1e-6, 1e22}, {1e6, 1e-8, 5e21}};
  for (const auto& c : cases) {
    ExcitonBar d;
    d.set_up(6, 1e-4, 2.0, c.k1, c.k2);
    d.source([&](double) { return c.r; });
    excitonsolve(d.sim);
    const double want =
        c.k2 == 0.0 ? c.r / c.k1 : (-c.k1 + std::sqrt(c.k1 * c.k1 + 4 * c.k2 * c.r)) / (2 * c.k2);
    for (int i = 1; i <= d.sim.mesh.nnode; ++i)
      EXPECT_NEAR(d.sim.systems.excitondens(i) / want, 1.0, 1e-5) << c.k2 << " " << i;
    if (c.k2 == 0.0) {
  EXPECT_TRUE(test::has(d.console_text(), " maxrun=  2\n"));
    }
    EXPECT_FALSE(test::has(d.console_text(), "did not converge"));
  }
}

TEST(Exciton, HalfBarSourceSpreadsByTheDiffusionLength) {
  // D n'' = k1 n - R, R = R0 for x < L/2, no flux at the ends: with c, s the
  // cosh and sinh of L / (2 Ld), n = R0/k1 - B cosh(x/Ld) on the source side
  // and B cosh((L - x)/Ld) beyond, B = R0 / (2 k1 c).
  ExcitonBar d;
  const double dcoef = 1.0, k1 = 1e8, ld = std::sqrt(dcoef / k1), len = 10 * ld, r0 = 1e21;
  d.set_up(200, len, dcoef, k1, 0.0);
  d.source([&](double x) { return x < len / 2 - 1e-12 ? r0 : (x < len / 2 + 1e-12 ? r0 / 2 : 0.0); });
  excitonsolve(d.sim);
  const double b = r0 / (2 * k1 * std::cosh(len / (2 * ld)));
  auto exact = [&](double x) {
    return x < len / 2 ? r0 / k1 - b * std::cosh(x / ld) : b * std::cosh((len - x) / ld);
  };
  double worst = 0.0;
  for (int i = 1; i <= d.sim.mesh.nnode; ++i)
    worst = std::max(worst, std::abs(d.sim.systems.excitondens(i) - exact(d.sim.mesh.xnode(i))));
  EXPECT_LT(worst, 0.01 * r0 / k1);
}

TEST(Exciton, NoSourceGivesNoExcitonsAfterOneQuench) {
  ExcitonBar d;
  d.set_up(4, 1e-4, 1.0, 1e8, 1e-6);
  d.source([](double) { return 0.0; });
  excitonsolve(d.sim);
  for (int i = 1; i <= d.sim.mesh.nnode; ++i) EXPECT_EQ(d.sim.systems.excitondens(i), 0.0);
  EXPECT_TRUE(test::has(d.console_text(), " maxrun=  2\n"));
}

TEST(Exciton, QuenchingThatDoesNotSettleInNinetyNineIterationsIsReported) {
  // With k2 n far above k1 the fixed point n <- R / (k1 + k2 n) swings
  // about its root and closes in only slowly.
  ExcitonBar d;
  d.set_up(3, 1e-4, 1.0, 1.0, 1e-10);
  d.source([](double) { return 1e22; });
  excitonsolve(d.sim);
  EXPECT_TRUE(test::has(d.console_text(), " maxrun=  100\n"));
  EXPECT_TRUE(test::has(d.console_text(), "Warning: the exciton quenching iteration did not "
                                          "converge in 99 iterations"));
}

}  // namespace
}  // namespace semitri
