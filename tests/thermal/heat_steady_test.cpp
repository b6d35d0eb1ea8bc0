// The steady heat solve against the analytic slabs: a sink at one end with a
// uniform source (the parabola), an exchange boundary instead of the sink
// (the Robin slab, which also fixes the conductivity the exchange edge
// takes), a sink alone, the clip at maxTlimit; the set-up checks that keep a
// singular steady system from being solved; and the two heat densities of a
// triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "support/deck_run.hpp"
#include "thermal/heat_assembly.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/thermal_fixture.hpp"

namespace semitri {
namespace {

using test::HeatSlab;
using test::kExchange;
using test::kSink;

TEST(SteadyHeat, SinkAloneHoldsEveryNodeAtTheOperatingTemperature) {
  HeatSlab d;
  d.build_slab({.nx = 6, .ny = 2, .left = kSink, .right = 0});
  d.sim.systems.tlattice.fill(355.0);
  d.sim.settings.devicetemp = 123.0;
  heatsolve(d.sim);
  for (int i = 1; i <= d.sim.mesh.nnode; ++i) EXPECT_NEAR(d.sim.systems.tlattice(i), 300.0, 1e-9);
  for (int e = 1; e <= d.sim.mesh.nelem; ++e) EXPECT_NEAR(d.sim.mesh.telement(e), 300.0, 1e-9);
  EXPECT_NEAR(d.sim.settings.devicetemp, 300.0, 1e-9);
  EXPECT_TRUE(test::has(d.console.str(), " average T = 300"));
}

TEST(SteadyHeat, SinkAndUniformSourceGiveTheParabola) {
  HeatSlab d;
  const double len = 1e-4, kappa = 1.3, rise = 50.0;
  d.build_slab({.nx = 40, .ny = 4, .length = len, .width = 2e-5, .left = kSink, .right = 0});
  d.sim.settings.thermalcond(1) = kappa;
  // H L^2 / (2 kappa) = rise at the insulated end.
  const double h = 2.0 * kappa * rise / (len * len);
  d.window_power(h * len * 2e-5);
  heatsolve(d.sim);
  const double t0 = 300.0;
  EXPECT_LT(d.worst([&](double x) { return t0 + h * x * (2 * len - x) / (2 * kappa); }),
            0.01 * rise);
}

TEST(SteadyHeat, RobinSlabUsesTheConductivityOfTheTriangleThatHoldsTheEdge) {
  // Insulated at x = 0, exchange at x = L; region 1 (kappa1) for x < L/2,
  // region 2 (kappa2) beyond. The flux at x is H x, so T(L) = T0 + H L d /
  // kappa2 and the two parabolas join at L/2.
  HeatSlab d;
  const double len = 1e-4, k1 = 2.0, k2 = 0.5, dist = 2e-5, t0 = 300.0;
  d.build_slab({.nx = 40, .ny = 4, .length = len, .width = 2e-5, .left = 0, .right = kExchange});
  d.split_regions(len / 2, k1, k2);
  d.sim.settings.heatbndistance = dist;
  const double h = 20.0 * k2 / (len * dist);  // 20 K across the exchange boundary
  d.window_power(h * len * 2e-5);
  heatsolve(d.sim);
  const double tl = t0 + h * len * dist / k2;
  const double tmid = tl + h * (len * len - len * len / 4) / (2 * k2);
  auto exact = [&](double x) {
    return x > len / 2 ? tl + h * (len * len - x * x) / (2 * k2)
                       : tmid + h * (len * len / 4 - x * x) / (2 * k1);
  };
  EXPECT_LT(d.worst(exact), 0.01 * (exact(0.0) - t0));
}

TEST(SteadyHeat, TemperaturesAboveTheLimitAreClippedToIt) {
  HeatSlab d;
  d.build_slab({.nx = 20, .ny = 2, .left = kSink, .right = 0});
  d.sim.settings.maxtlimit = 400.0;
  d.window_power(200.0 * 2.0 * 1e-4 * 2e-5 / (1e-4 * 1e-4));  // 200 K rise unclipped
  heatsolve(d.sim);
  const Mesh& m = d.sim.mesh;
  const Array1<double>& t = d.sim.systems.tlattice;
  int clipped = 0;
  for (int i = 1; i <= m.nnode; ++i) {
    EXPECT_LE(t(i), 400.0);
    clipped += t(i) == 400.0;
  }
  EXPECT_GT(clipped, 0);
  EXPECT_LT(t(1), 400.0);
  for (int e = 1; e <= m.nelem; ++e)
    EXPECT_DOUBLE_EQ(m.telement(e),
                     (t(m.elemnode(1, e)) + t(m.elemnode(2, e)) + t(m.elemnode(3, e))) / 3.0);
}

TEST(SteadyHeat, SetUpRefusesASteadySolveWithNothingToFixTheTemperature) {
  struct Case {
    int left, right;
    bool timeevolution, heatonly, emptywindow, refused;
    std::string message;
  } cases[] = {
      {0, 0, false, false, false, true, "needs a heat sink (a mesh object of code 98)"},
      {0, 0, false, true, false, true, "needs a heat sink"},
      // The electro-thermal evolution makes only time steps: an isolated
      // body is well posed there.
      {0, 0, true, false, false, false, ""},
      {kSink, 0, false, false, false, false, ""},
      {0, kExchange, false, false, false, false, ""},
      {kSink, 0, false, true, true, true, "device window of $xend and $yend holds no triangle"},
  };
  for (const auto& c : cases) {
    HeatSlab d;
    d.build_slab({.nx = 4, .ny = 2, .left = c.left, .right = c.right});
    Settings& s = d.sim.settings;
    if (c.timeevolution) s.timeevolve = s.heatiterative = s.heatsolvebytime = true;
    s.heatsource = c.heatonly;
    if (c.emptywindow) s.xend[1] = s.xend[2] = 5e-5;
    int status = -1;
    try {
      heat_setup(d.sim);
    } catch (const RunStop& stop) {
      status = stop.status();
    }
    EXPECT_EQ(status, c.refused ? 1 : -1) << c.message;
    if (c.refused) {
  EXPECT_TRUE(test::has(d.console.str(), c.message)) << d.console.str();
    }
  }
}

// A bar with a uniform field along x: efn and efp with slope g (eV/cm),
// the current densities of a conductor, the densities and mobilities to
// match, so that the component products and |J|^2 / (q n mu) agree.
struct Conductor : HeatSlab {
  double g = 100.0, jn = 30.0, jp = 5.0, n = 1e16, mun = 1000.0;
  void set_up() {
    build_slab({.nx = 4, .ny = 2});
    Mesh& m = sim.mesh;
    sim.settings.heatsource = false;
    for (int i = 1; i <= m.nnode; ++i) {
      sim.systems.efn(i) = g * m.xnode(i);
      sim.systems.efp(i) = g * m.xnode(i);
      m.ndens(i) = n;
      m.pdens(i) = n;
      m.gapnode(i) = 1.1;
    }
    for (int e = 1; e <= m.nelem; ++e) {
      m.elemfield(e, 5) = jn;
      m.elemfield(e, 7) = jp;
      m.munelem(e) = jn / (kElementaryCharge * n * g);
      m.mupelem(e) = jp / (kElementaryCharge * n * g);
    }
  }
  void rates(double srh, double auger) {
    for (int i = 1; i <= sim.mesh.nnode; ++i) {
      sim.mesh.ratenode(i, 2) = srh;
      sim.mesh.ratenode(i, 3) = auger;
    }
  }
};

TEST(HeatDensity, AssemblySourceAndReportedJouleHeat) {
  const double q = kElementaryCharge, eg = 1.1;
  struct Case {
    const char* what;
    bool shockley, auger, nonrad, nocarriers, outside;
    double srh, aug, source, joule;  // per unit of J g = 35 * 100 (source), or absolute
  } cases[] = {
      {"Joule heat alone", false, false, false, false, false, 0, 0, 1, 1},
      {"$usenonRAugRasheat without the models", false, false, true, false, false, 1e20, 1e20, 1, 1},
      {"no carriers: no reported Joule heat", false, false, false, true, false, 0, 0, 1, 0},
      {"outside the window: not reported", false, false, false, false, true, 0, 0, 1, 0},
  };
  const double jg = 35.0 * 100.0;
  for (const auto& c : cases) {
    Conductor d;
    d.set_up();
    Settings& s = d.sim.settings;
    s.ifshockley = c.shockley;
    s.useauger = c.auger;
    s.usenonraugrasheat = c.nonrad;
    d.rates(c.srh, c.aug);
    if (c.nocarriers) d.sim.mesh.ndens.fill(0.0), d.sim.mesh.pdens.fill(0.0);
    if (c.outside) s.xend[2] = -1.0, s.xend[1] = -2.0;
    for (int e = 1; e <= d.sim.mesh.nelem; ++e) {
      EXPECT_NEAR(calculateheatsource(d.sim, e), c.source * jg, 1e-9 * jg) << c.what;
      const double j = jouleheat(d.sim, e);
      EXPECT_TRUE(std::isfinite(j)) << c.what;
      EXPECT_NEAR(j, c.joule * jg, 1e-9 * jg) << c.what;
    }
  }
  // Recombination heat: rate x gap x q, the assembly's rate capped at 1e29.
  struct Rates {
    bool shockley, auger, nonrad;
    double srh, aug, source, joule;
  } rates[] = {
      {true, false, true, 1e24, 0, 1e24 * eg * q, 1e24 * eg * q},
      {true, false, false, 1e24, 0, 0, 1e24 * eg * q},
      {false, true, true, 0, 2e24, 2e24 * eg * q, 0},
      {true, false, true, 1e31, 0, 1e29 * eg * q, 1e31 * eg * q},
  };
  for (const auto& r : rates) {
    Conductor d;
    d.set_up();
    d.sim.settings.ifshockley = r.shockley;
    d.sim.settings.useauger = r.auger;
    d.sim.settings.usenonraugrasheat = r.nonrad;
    d.rates(r.srh, r.aug);
    EXPECT_NEAR(calculateheatsource(d.sim, 1), jg + r.source, 1e-9 * (jg + r.source));
    EXPECT_NEAR(jouleheat(d.sim, 1), jg + r.joule, 1e-9 * (jg + r.joule));
  }
}

TEST(HeatDensity, HeatOnlyPowerFillsTheWindowBorderIncluded) {
  HeatSlab d;
  d.build_slab({.nx = 4, .ny = 2, .length = 1e-4, .width = 2e-5});
  d.window_power(3.0);
  Settings& s = d.sim.settings;
  const Mesh& m = d.sim.mesh;
  // The window ends on the centroid of triangle 1.
  s.xend[2] = m.xelem(1);
  const double density = 3.0 / ((s.xend[2] - s.xend[1]) * (s.yend[1] - s.yend[2]));
  for (int e = 1; e <= m.nelem; ++e) {
    const double want = m.xelem(e) <= s.xend[2] ? density : 0.0;
    EXPECT_DOUBLE_EQ(calculateheatsource(d.sim, e), want) << e;
    EXPECT_DOUBLE_EQ(jouleheat(d.sim, e), want) << e;
  }
}

}  // namespace
}  // namespace semitri
