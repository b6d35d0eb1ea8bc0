// The Crank-Nicolson heat step: an isolated body heats by exactly H dt / c
// per step, the energy of a step balances with an explicit exchange loss, a
// sink node keeps its temperature and a long run settles on the steady
// field; the layout of the time-form fill; the save and re-solve schedules;
// and the files of the heat-only run by time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "support/deck_run.hpp"
#include "thermal/electro_thermal.hpp"
#include "thermal/heat_assembly.hpp"
#include "thermal/heat_names.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/heat_time.hpp"
#include "thermal/thermal_fixture.hpp"

namespace semitri {
namespace {

using test::BarShape;
using test::HeatSlab;
using test::kExchange;
using test::kSink;

void time_form(HeatSlab& d, double dt, double capacity) {
  d.sim.settings.heattstep = dt;
  d.sim.settings.heatcapacity.fill(capacity);
  d.sim.thermal.heattimemode = true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(HeatTimeStep, IsolatedBodyRisesByExactlyHdtOverCPerStep) {
  HeatSlab d;
  d.build_slab({.nx = 6, .ny = 3, .alternate = true});
  const double c = 2.5, dt = 1e-9;
  time_form(d, dt, c);
  d.window_power(7.0);
  const double rise = d.power_density() * dt / c;
  d.sim.systems.tlattice.fill(310.0);
  for (int k = 1; k <= 3; ++k) {
    heat_time_step(d.sim);
    for (int i = 1; i <= d.sim.mesh.nnode; ++i)
      ASSERT_NEAR(d.sim.systems.tlattice(i) - 310.0, k * rise, 1e-12 * 310.0) << k << " " << i;
  }
}

TEST(HeatTimeStep, StoredEnergyIsSourceLessExchangeLossAtTheOldTemperatures) {
  HeatSlab d;
  d.build_slab({.nx = 8, .ny = 2, .length = 1e-4, .width = 2e-5, .left = 0, .right = kExchange});
  const double dt = 2e-10;
  time_form(d, dt, 1.7);
  d.sim.settings.heatbndistance = 1e-4;
  d.window_power(4.0);
  const Mesh& m = d.sim.mesh;
  Array1<double>& t = d.sim.systems.tlattice;
  for (int i = 1; i <= m.nnode; ++i) t(i) = 300.0 + 40.0 * std::sin(3e4 * m.xnode(i) + 1e5 * m.ynode(i));
  const Array1<double> old = t;
  // The exchange loss of the right edge at the old temperatures.
  double loss = 0.0;
  for (int j = 1; j <= m.objectinfo(2, 2); ++j) {
    const int a = m.objectedge(1, j, 2), b = m.objectedge(2, j, 2);
    const double half = 0.5 * std::hypot(m.xnode(a) - m.xnode(b), m.ynode(a) - m.ynode(b));
    loss += half * ((old(a) - 300.0) + (old(b) - 300.0)) / 1e-4;  // kappa 1
  }
  heat_time_step(d.sim);
  double stored = 0.0;
  for (int i = 1; i <= m.nnode; ++i) stored += d.sim.systems.rhsdiag(i) * (t(i) - old(i));
  const double want = dt * (4.0 - loss);
  EXPECT_NEAR(stored, want, 1e-9 * std::abs(dt * 4.0));
}

TEST(HeatTimeStep, SinkKeepsItsTemperatureAndALongRunSettlesOnTheSteadyField) {
  HeatSlab d;
  d.build_slab({.nx = 20, .ny = 2, .length = 1e-4, .width = 1e-5, .left = kSink});
  d.window_power(2.0);
  HeatSlab steady;
  steady.build_slab({.nx = 20, .ny = 2, .length = 1e-4, .width = 1e-5, .left = kSink});
  steady.window_power(2.0);
  heatsolve(steady.sim);
  // A sink held away from opertemp keeps that value through the steps.
  time_form(d, 2e-10, 1.0);
  d.sim.systems.tlattice.fill(320.0);
  heat_time_step(d.sim);
  EXPECT_EQ(d.sim.systems.tlattice(1), 320.0);
  // From opertemp the steps reach the steady field (time constant c L^2 /
  // kappa = 1e-8 s, 300 steps of 2e-10 s).
  d.sim.systems.tlattice.fill(300.0);
  for (int k = 0; k < 300; ++k) heat_time_step(d.sim);
  double rise = 0.0;
  for (int i = 1; i <= d.sim.mesh.nnode; ++i)
    rise = std::max(rise, steady.sim.systems.tlattice(i) - 300.0);
  for (int i = 1; i <= d.sim.mesh.nnode; ++i)
    EXPECT_NEAR(d.sim.systems.tlattice(i), steady.sim.systems.tlattice(i), 1e-6 * rise) << i;
}

TEST(HeatTimeStep, ExchangeLossBeyondItsStableLimitIsTakenAtTheNewTemperature) {
  // An exchange boundary 1e-7 cm from its ambient: at the old temperature
  // its loss is stable only for steps below about c h d / kappa = 1e-12 s.
  // Steps of 2e-10 s stay bounded and settle on the steady field.
  const BarShape shape{.nx = 20, .ny = 2, .length = 1e-4, .width = 1e-5, .left = kSink,
                       .right = kExchange};
  HeatSlab d, steady;
  d.build_slab(shape);
  steady.build_slab(shape);
  for (HeatSlab* h : {&d, &steady}) {
    h->sim.settings.heatbndistance = 1e-7;
    h->window_power(2.0);
  }
  heatsolve(steady.sim);
  double rise = 0.0;
  for (int i = 1; i <= d.sim.mesh.nnode; ++i)
    rise = std::max(rise, steady.sim.systems.tlattice(i) - 300.0);
  ASSERT_GT(rise, 0.0);
  time_form(d, 2e-10, 1.0);
  d.sim.systems.tlattice.fill(300.0);
  for (int k = 1; k <= 300; ++k) {
    heat_time_step(d.sim);
    for (int i = 1; i <= d.sim.mesh.nnode; ++i)
      ASSERT_LT(std::abs(d.sim.systems.tlattice(i) - 300.0), 2.0 * rise) << k << " " << i;
  }
  for (int i = 1; i <= d.sim.mesh.nnode; ++i)
    EXPECT_NEAR(d.sim.systems.tlattice(i), steady.sim.systems.tlattice(i), 1e-6 * rise) << i;
  const std::string note = "Note: the heat time step 2e-10 s exceeds the stable limit";
  const std::string out = d.console.str();
  EXPECT_TRUE(test::has(out, note)) << out.substr(0, 2000);
  EXPECT_EQ(out.find(note), out.rfind(note));
}

TEST(HeatTimeStep, KeptFactorsSolveAsFreshOnesAndFollowANewStep) {
  // The steps keep the factors of their matrix; a step of another length
  // makes another matrix and must not be solved with the old factors.
  for (bool sparse : {false, true}) {
    const BarShape shape{.nx = 8, .ny = 3, .length = 1e-4, .width = 2e-5, .left = kSink,
                         .right = kExchange};
    HeatSlab kept, fresh;
    for (HeatSlab* h : {&kept, &fresh}) {
      h->build_slab(shape);
      h->sim.settings.usepardiso = sparse;
      h->sim.settings.heatbndistance = 1e-4;
      h->window_power(3.0);
      time_form(*h, 2e-10, 1.5);
      h->sim.systems.tlattice.fill(305.0);
    }
    auto compare = [&](const char* when) {
      for (int i = 1; i <= kept.sim.mesh.nnode; ++i)
        ASSERT_EQ(kept.sim.systems.tlattice(i), fresh.sim.systems.tlattice(i))
            << when << " " << sparse << " " << i;
    };
    for (int k = 0; k < 3; ++k) {
      heat_time_step(kept.sim);
      fresh.sim.thermal.heatfactors.release();
      heat_time_step(fresh.sim);
    }
    compare("same step");
    for (HeatSlab* h : {&kept, &fresh}) h->sim.settings.heattstep = 7e-10;
    fresh.sim.thermal.heatfactors.release();
    heat_time_step(kept.sim);
    heat_time_step(fresh.sim);
    compare("new step");
  }
}

TEST(HeatTimeSolve, SlabWithANearExchangeBoundaryRunsStablyAndARunawayStops) {
  // A 1 x 5 um slab between two exchange boundaries 1e-6 cm from their
  // ambient, 20 steps of 2e-8 s from 400 K: the loss at the old temperature
  // would grow without bound. With 0.1 W/cm every step stays between the
  // ambient and the start warmed by the source alone (H dt / c per step,
  // to the five digits of the file);
  // 1e4 W/cm heats past 5000 K, which stops the run at the step that gets
  // there.
  for (double power : {0.1, 1e4}) {
    test::ScratchDir dir("heat-near-exchange");
    HeatSlab d;
    d.build_slab({.nx = 4, .ny = 100, .length = 1e-4, .width = 5e-4, .bottom = kExchange,
                  .top = kExchange});
    Settings& s = d.sim.settings;
    s.outfilename = "slab";
    s.heatbndistance = 1e-6;
    s.thermalcond.fill(0.01);
    s.heatcapacity.fill(1.66);
    s.heattstep = 2e-8;
    s.heatnsteps = 20;
    s.heatsavenum = 1;
    s.heattinit = 400.0;
    d.window_power(power);
    int status = -1;
    try {
      heattimesolve(d.sim);
    } catch (const RunStop& stop) {
      status = stop.status();
    }
    const auto rows = lines_of(dir.read("slab.heat" + std::string(power < 1 ? "   0.1" : "******") +
                                        ".maxTbyt"));
    if (power < 1) {
      EXPECT_EQ(status, -1) << d.console.str().substr(0, 3000);
      ASSERT_EQ(rows.size(), 25u);
      for (size_t k = 0; k + 1 < rows.size(); ++k) {
        std::istringstream row(rows[k]);
        double time, tmax;
        row >> time >> tmax;
        EXPECT_GT(tmax, 300.0) << k;
        EXPECT_LE(tmax, 400.001 + (k + 1) * d.power_density() * 2e-8 / 1.66) << k;
      }
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(test::has(d.console.str(), "Error! heat time step ")) << d.console.str();
      EXPECT_TRUE(test::has(d.console.str(), "K at node ")) << d.console.str();
      EXPECT_LT(rows.size(), 20u);
    }
  }
}

TEST(HeatTimeStep, TimeFormHoldsTheStiffnessAndSinkRowsOfOppositeSign) {
  HeatSlab d;
  d.build_slab({.nx = 3, .ny = 2, .left = kSink});
  time_form(d, 1e-9, 3.0);
  fillheat(d.sim);
  const sprsmatrix& a = d.sim.systems.sprselectron;
  const Mesh& m = d.sim.mesh;
  std::set<int> sinks;
  for (int j = 1; j <= m.objectinfo(1, 1); ++j) sinks.insert(m.objectnode(j, 1));
  double capacity = 0.0;
  for (int r = 1; r <= a.n; ++r) {
    double rowsum = 0.0;
    for (int p = a.rowptr(r); p < a.rowptr(r + 1); ++p) {
      const bool diag = a.jcol(p) == r;
      if (sinks.count(r)) {
        EXPECT_EQ(a.val2(p), diag ? 1.0 : 0.0);
        EXPECT_EQ(a.val(p), diag ? -1.0 : 0.0);
      } else {
        EXPECT_EQ(a.val(p), a.val2(p));
        rowsum += a.val2(p);
      }
    }
    if (!sinks.count(r)) {
  EXPECT_NEAR(rowsum, 0.0, 1e-12) << r;
    }
    if (sinks.count(r)) {
  EXPECT_EQ(d.sim.systems.rhsdiag(r), 0.0);
    }
    capacity += d.sim.systems.rhsdiag(r);
  }
  // The lumped capacities of the free nodes: 3 x area less the sink shares.
  double sinkshare = 0.0;
  for (int e = 1; e <= m.nelem; ++e)
    for (int v = 1; v <= 3; ++v)
      if (sinks.count(m.elemnode(v, e))) sinkshare += 3.0 * m.elemarea(e) / 3.0;
  EXPECT_NEAR(capacity, 3.0 * 1e-4 * 2e-5 - sinkshare, 1e-12 * 3.0 * 1e-4 * 2e-5);
}

TEST(HeatSchedules, SaveIntervalAndElectroThermalResolveSteps) {
  struct Save {
    int nsteps, savenum, interval;
  } saves[] = {{5, 0, 1}, {10, 3, 1}, {12, 1, 12}, {100, 5, 20}, {100, 4, 25}, {1000, 3, 333}};
  for (const auto& c : saves) {
    Settings s;
    s.heatnsteps = c.nsteps;
    s.heatsavenum = c.savenum;
    EXPECT_EQ(heat_save_interval(s), c.interval) << c.nsteps << " " << c.savenum;
  }
  auto schedule = [](int nsteps, int u) {
    std::vector<int> steps;
    for (int c = 1; c <= nsteps; ++c)
      if (electrothermal_resolve_due(c, u, 300.0, 300.0)) steps.push_back(c);
    return steps;
  };
  EXPECT_EQ(schedule(1000, 250), (std::vector<int>{100, 200, 250, 300, 400, 500, 750, 1000}));
  EXPECT_EQ(schedule(8, 1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // A warming of more than 30 K since the last re-solve forces one; a
  // cooling does not.
  EXPECT_TRUE(electrothermal_resolve_due(7, 250, 330.5, 300.0));
  EXPECT_FALSE(electrothermal_resolve_due(7, 250, 330.0, 300.0));
  EXPECT_FALSE(electrothermal_resolve_due(7, 250, 260.0, 300.0));
}

TEST(HeatSchedules, PowerCountReachesAStopAWholeNumberOfStepsAway) {
  struct Case {
    double start, stop, step;
    int count;
  } cases[] = {{1, 3, 1, 3}, {0.2, 0.6, 0.2, 3}, {0, 1, 0.3, 4}, {1.0, 0.1, -0.3, 4}, {0.5, 0.5, 0.1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(heat_power_count(c.start, c.stop, c.step), c.count) << c.start << " " << c.stop;
}

TEST(HeatTimeSolve, HeatOnlyRunByTimeWritesItsSnapshotsRowsAndSteadyBlock) {
  struct Case {
    int nsteps, savenum;
    std::vector<double> saved;  // step numbers of the snapshots
  } cases[] = {
      {10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {100, 5, {20, 40, 60, 80, 100, 120}},
      {100, 4, {25, 50, 75, 100}},
      {0, 1, {}},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir("heattime");
    HeatSlab d;
    d.build_slab({.nx = 4, .ny = 2, .length = 1e-4, .width = 2e-5, .left = kSink});
    Settings& s = d.sim.settings;
    s.outfilename = "slab";
    s.heatnsteps = c.nsteps;
    s.heatsavenum = c.savenum;
    s.heattstep = 1e-10;
    s.heattinit = 310.0;
    d.window_power(1.5);
    heattimesolve(d.sim);
    EXPECT_FALSE(s.heatsource);
    EXPECT_FALSE(d.sim.thermal.heattimemode);
    const int n = d.sim.mesh.nnode;
    const auto f = lines_of(dir.read("slab.heat   1.5.heattime"));
    ASSERT_EQ(f.size(), size_t(1 + n + c.saved.size() * (1 + n) + 1 + n)) << c.nsteps;
    EXPECT_EQ(std::stoi(f[0]), n);
    for (size_t k = 0; k < c.saved.size(); ++k) {
      const std::string& time = f[1 + n + k * (1 + n)];
      EXPECT_NEAR(std::stod(time), c.saved[k] * 1e-10, 1e-15) << c.nsteps;
      // Node 1 is a sink node: it keeps the start temperature.
      std::istringstream row(f[1 + n + k * (1 + n) + 1]);
      double x, y, t;
      row >> x >> y >> t;
      EXPECT_EQ(t, 310.0);
    }
    EXPECT_EQ(f[1 + n + c.saved.size() * (1 + n)], "steady state");
    const auto rows = lines_of(dir.read("slab.heat   1.5.maxTbyt"));
    ASSERT_EQ(rows.size(), size_t(c.nsteps + c.nsteps / 5 + 1));
    EXPECT_EQ(rows.back().substr(0, 8), "Infinity");
  }
}

TEST(HeatTimeSolve, BiasPointsThatShareAHeatTagStopBeforeOverwritingTheFirst) {
  // The F4.1 drain field tells 0.10 and 0.12 V apart no better than 0.1 V.
  test::ScratchDir dir("heat-tag");
  HeatSlab d;
  d.build_slab({.nx = 4, .ny = 2, .left = kSink});
  Settings& s = d.sim.settings;
  s.outfilename = "slab";
  s.heatnsteps = 2;
  s.heattstep = 1e-10;
  s.heattinit = 300.0;
  biasheattimesolve(d.sim, 0.1, 0.0, 0.0);
  EXPECT_EQ(d.sim.state.biastag.substr(0, 17), "vd 0.1vg 0.0vs0.0");
  const std::string first = dir.read("slab.vd 0.1vg 0.0vs0.0.heatbyt");
  ASSERT_FALSE(first.empty());
  int status = -1;
  try {
    biasheattimesolve(d.sim, 0.12, 0.0, 0.0);
  } catch (const RunStop& stop) {
    status = stop.status();
  }
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(test::has(d.console.str(), "\"slab.vd 0.1vg 0.0vs0.0.heatbyt\" was written before"));
  EXPECT_EQ(dir.read("slab.vd 0.1vg 0.0vs0.0.heatbyt"), first);
}

}  // namespace
}  // namespace semitri
