// The Poisson Newton step: the signed error, the damping rule, the clamped
// update, and the iteration's loop rules and console lines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/constants.hpp"
#include "solver/bias_point.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/device_fixture.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"
#include "solver/results_summary.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

TEST(PoissonNewton, ErrorIsTheSignedLargestUpdate) {
  struct Case {
    std::vector<double> u;
    double err;
  } cases[] = {{{0.2, -0.3, 0.1}, -0.3}, {{0.3, -0.3}, -0.3}, {{0.31, -0.3}, 0.31},
               {{-0.1, -0.2}, -0.2},     {{0.0}, 0.0}};
  for (const Case& c : cases) {
    Array1<double> a(static_cast<int>(c.u.size()));
    for (size_t k = 0; k < c.u.size(); ++k) a(static_cast<int>(k) + 1) = c.u[k];
    EXPECT_EQ(signed_largest_update(a), c.err);
  }
  Array1<double> a(2);
  a(2) = std::nan("");
  EXPECT_TRUE(std::isnan(signed_largest_update(a)));
}

TEST(PoissonNewton, DampingFollowsTheTable) {
  struct Case {
    int iter;
    double previous, error, damping, next;
  } cases[] = {
      {10, 0.2, 0.1, 0.9, 1.0},            // improved: 1.35 capped at 1
      {10, 0.2, 0.1, 0.4, 0.6000000000000001},
      {10, 0.1, 0.2, 0.011, 0.01},         // worse: 0.0099 raised to the floor
      {10, -0.3, 0.1, 0.5, 0.5 * sp(0.9)}, // opposite sign is never improved
      {20, 0.1, 1e-5, 0.3, 1.0},           // small update early: full step
      {51, 1e-5, 1e-6, 0.3, 0.45},         // but not after iteration 50
      {150, 0.1, 0.2, 0.5, 0.5 * sp(0.8)},
      {150, 0.1, 0.2, 0.001, 0.001},
      {250, 0.1, 0.2, 0.5, 0.25},
      {250, 0.1, 0.2, 1e-4, 1e-4},
      {1, 1e20, 0.5, 0.5, 0.75},           // first step of a point, positive error
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(next_damping(c.iter, c.previous, c.error, c.damping), c.next) << c.iter;
}

// Up to kT the update is taken as it is; beyond it the step grows with the
// logarithm of the update, continuous with a continuous slope at kT.
TEST(PoissonNewton, LogarithmicLimitBeyondKt) {
  const double kt = 0.025;
  struct Case {
    double u, step;
  } cases[] = {{0.0, 0.0},           {0.01, 0.01},         {-0.025, -0.025},
               {0.025 * std::exp(1.0), 0.05}, {-0.025 * std::exp(2.0), -0.075},
               {40.0, 0.025 * (1 + std::log(1600.0))}};
  for (const Case& c : cases) EXPECT_NEAR(logarithmic_limit(c.u, kt), c.step, 1e-15) << c.u;
  const double h = 1e-9;
  EXPECT_NEAR((logarithmic_limit(kt + h, kt) - logarithmic_limit(kt - h, kt)) / (2 * h), 1.0, 1e-6);
  EXPECT_TRUE(std::isnan(logarithmic_limit(std::nan(""), kt)));
}

// A large charge makes updates beyond the clamp: those nodes move by exactly
// updlimitkt kT at the operating temperature, the others by the damped update.
TEST(PoissonNewton, UpdatesBeyondTheLimitAreClampedUndamped) {
  DeviceLayout d;
  d.nx = 10;
  d.ny = 1;
  d.width = 1e-3;
  d.height = 1e-4;
  test::Material m;
  m.nc = m.nvh = 0.0;
  m.fixed = 1e15;
  d.regions = {m};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.ifuseconstvb = true;
  Systems& sys = sim.systems;
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  fillpoisson(sim, 0);
  const Array1<double> before = sys.potential;
  double err = 1e20, damping = 0.5;
  sim.state.updlimitkt = 50.0;
  poissonnewton(sim, 1, err, damping);
  const double limit = 8.617e-5 * 50.0 * 300.0;
  EXPECT_DOUBLE_EQ(limit, 1.29255);
  int clamped = 0, free = 0;
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    const double u = sys.poisupdate(i), moved = sys.potential(i) - before(i);
    if (std::abs(u) > limit) {
      EXPECT_DOUBLE_EQ(moved, u > 0 ? limit : -limit);
      ++clamped;
    } else {
      EXPECT_DOUBLE_EQ(moved, damping * u);
      ++free;
    }
  }
  EXPECT_GT(clamped, 0);
  EXPECT_GT(free, 0);
  EXPECT_LT(err, -limit);
  EXPECT_DOUBLE_EQ(damping, 0.5 * sp(0.9));
}

// The starting guess: contact nodes at their contact values, doped nodes at
// their charge-neutral level, undoped nodes on the linear solution for the
// contact values.
TEST(PoissonNewton, GuessStartsDopedNodesAtTheirNeutralLevel) {
  DeviceLayout d;
  d.nx = 12;
  d.ny = 1;
  d.width = 1.2e-4;
  d.height = 1e-5;
  test::Material intrinsic = test::silicon(0.0);
  d.regions = {test::silicon(-1e17), intrinsic, test::silicon(1e16)};
  d.elem_region = [](double x, double) { return x < 0.4e-4 ? 1 : x < 0.8e-4 ? 2 : 3; };
  d.node_region = [](double x, double) { return x < 0.35e-4 ? 1 : x < 0.85e-4 ? 2 : 3; };
  d.contacts = {{3, Side::left}, {4, Side::right}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.vshift = 0.1;
  Systems& sys = sim.systems;
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  fillpoisson(sim, 0);
  guesspotential(sim, 1);
  const double kt = kBoltzmannEv * 300.0;
  const double vp = 1.12 - kt * std::log(1.04e19 / 1e17) - 0.1;
  const double vn = kt * std::log(2.8e19 / 1e16) - 0.1;
  const double tol = 2e-3;  // 0.045 eV dopant levels are not fully ionised
  EXPECT_NEAR(sys.potential(test::grid_node(d, 0, 0)), vp, tol);
  EXPECT_NEAR(sys.potential(test::grid_node(d, 2, 1)), vp, tol);
  EXPECT_NEAR(sys.potential(test::grid_node(d, 11, 0)), vn, tol);
  EXPECT_NEAR(sys.potential(test::grid_node(d, 12, 1)), vn, tol);
  // The undoped middle lies between the two sides' values.
  const double mid = sys.potential(test::grid_node(d, 6, 0));
  EXPECT_LT(mid, vp);
  EXPECT_GT(mid, vn);
}

int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(start, 0) == 0) ++n;
  return n;
}

DeviceLayout uniform_block() {
  DeviceLayout d;
  d.nx = 6;
  d.ny = 2;
  d.width = 1e-4;
  d.height = 2e-5;
  d.regions = {test::silicon(1e17)};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

DeviceLayout pn_junction() {
  DeviceLayout d = uniform_block();
  d.nx = 40;
  d.regions = {test::silicon(-1e16), test::silicon(1e17)};
  d.elem_region = [](double x, double) { return x < 0.5e-4 ? 1 : 2; };
  return d;
}

// A point that converges at once still makes 5 iterations; maxiter below 5
// stops after maxiter and says that the point did not converge.
TEST(BiasPoint, IterationCountRules) {
  struct Case {
    DeviceLayout device;
    int maxiter, lines;
    bool warned;
  } cases[] = {{uniform_block(), 1500, 5, false}, {pn_junction(), 3, 3, true}};
  for (const Case& c : cases) {
    Device dev(c.device);
    dev.sim.settings.maxiter = c.maxiter;
    test::ScratchDir dir("iteration-count");
    biassweep(dev.sim);
    const std::string con = dev.console.str();
    EXPECT_EQ(count_lines(con, "-Solve "), c.lines);
    EXPECT_EQ(con.find("did not converge") != std::string::npos, c.warned);
    EXPECT_EQ(dev.sim.state.iteration, c.lines);
  }
}

// The solve for callers outside the sweep: at least 4 iterations, one
// "-Solve " line at the end, damping restarted at 0.5.
TEST(BiasPoint, BiasPointSolveRunsFourIterationsAndOneLine) {
  Device dev(uniform_block());
  Simulation& sim = dev.sim;
  test::ScratchDir dir("biaspointsolve");
  biassweep(sim);
  const size_t before = dev.console.str().size();
  sim.state.damping = 0.01;
  double err = 0.0;
  biaspointsolve(sim, err, 0.0, 0.0, 0.0);
  const std::string added = dev.console.str().substr(before);
  EXPECT_EQ(count_lines(added, "-Solve "), 1);
  EXPECT_NE(added.find("Step=    4"), std::string::npos);
  EXPECT_EQ(sim.state.iteration, 4);
  EXPECT_LE(std::abs(err), sim.settings.convtol);
  EXPECT_EQ(sim.state.damping, 1.0);  // small updates early take the full step
}

// A Poisson update that is not a number stops the point with a message
// instead of counting as converged, and no summary row is written.
TEST(BiasPoint, NonFiniteUpdateStopsThePoint) {
  DeviceLayout d = uniform_block();
  Device dev(d);
  dev.sim.mesh.dopextra(test::grid_node(d, 3, 1)) = std::nan("");
  test::ScratchDir dir("nan-update");
  EXPECT_THROW(biassweep(dev.sim), RunStop);
  const std::string con = dev.console.str();
  EXPECT_EQ(con.find("Finished Vd="), std::string::npos);
  EXPECT_TRUE(con.find("not a finite number") != std::string::npos ||
              con.find("not finite") != std::string::npos)
      << con;
  EXPECT_EQ(dir.read("dev.iv"), iv_header() + "\n");
}

TEST(BiasPoint, FermiBoundsOverTheFiveContacts) {
  Device dev(uniform_block());
  Simulation& sim = dev.sim;
  contactfermibounds(sim);
  EXPECT_EQ(sim.state.contfermimin, 0.0);
  EXPECT_EQ(sim.state.contfermimax, 0.0);
  sim.state.vgate = 2.0;
  sim.settings.vdrain = 1.0;
  contactfermibounds(sim);
  EXPECT_EQ(sim.state.contfermimin, -2.0);
  EXPECT_EQ(sim.state.contfermimax, 0.0);
  sim.settings.vshift = 0.3;
  sim.settings.vbase = -1.0;
  contactfermibounds(sim);
  EXPECT_DOUBLE_EQ(sim.state.contfermimin, -2.3);
  EXPECT_DOUBLE_EQ(sim.state.contfermimax, 0.7);
}

// Every contact voltage and the gate offset make a point biased.
TEST(BiasPoint, BiasedTestCountsEveryContact) {
  Device dev(uniform_block());
  Simulation& sim = dev.sim;
  EXPECT_FALSE(point_is_biased(sim));
  double* knobs[] = {&sim.state.vgate, &sim.settings.vdrain, &sim.settings.vsource,
                     &sim.settings.vbase, &sim.settings.vref, &sim.state.constigoffset};
  for (double* k : knobs) {
    *k = 0.1;
    EXPECT_TRUE(point_is_biased(sim));
    *k = 0.0;
  }
  sim.settings.generation = true;
  EXPECT_TRUE(point_is_biased(sim));
}

// A drain bias needs the continuity steps, which stop the run by name.
TEST(BiasPoint, DrainBiasRunsTheContinuitySteps) {
  Device dev(uniform_block());
  dev.sim.settings.vdstart = dev.sim.settings.vdstop = 0.1;
  test::ScratchDir dir("drain-bias");
  biassweep(dev.sim);
  const State& st = dev.sim.state;
  EXPECT_TRUE(st.converged);
  EXPECT_NE(st.curndrain - st.curpdrain, 0.0);
  EXPECT_NEAR(st.curndrain - st.curpdrain + st.curnsource - st.curpsource, 0.0,
              1e-6 * std::abs(st.curndrain - st.curpdrain));
}

// Every point starts with a fresh damping: a damping left at its floor by
// the point before costs no iteration.
TEST(BiasSweep, DampingStartsAfreshAtEveryPoint) {
  int iterations[2];
  for (double left : {0.5, 1e-4}) {
    Device dev(uniform_block());
    test::ScratchDir dir("fresh-damping");
    biassweep(dev.sim);
    dev.sim.state.damping = left;
    sweep_bias_point(dev.sim, 0.1, 0.0);
    EXPECT_TRUE(dev.sim.state.converged);
    iterations[left < 0.1] = dev.sim.state.iteration;
  }
  EXPECT_EQ(iterations[1], iterations[0]);
}

TEST(BiasSweep, DeviceWithoutPoissonContactStopsAtSetUp) {
  DeviceLayout d = uniform_block();
  d.contacts = {{0, Side::left}, {11, Side::right}};
  Device dev(d);
  test::ScratchDir dir("no-contact");
  EXPECT_THROW(biassweep(dev.sim), RunStop);
  EXPECT_NE(dev.console.str().find("no contact for the Poisson equation"), std::string::npos);
  EXPECT_EQ(dev.console.str().find("guessing"), std::string::npos);
}

TEST(BiasSweep, PointCountsReachTheStopValue) {
  struct Case {
    double start, stop, step;
    int points;
  } cases[] = {{0, 0.5, 0.1, 6}, {0, 0.3, 0.1, 4}, {0, 0.7, 0.1, 8}, {0, 1, 0.1, 11},
               {1, 1, 0.25, 1},  {0, -1, 0.1, 0},  {0, -1, -0.1, 11}, {0.2, 0.2, 0.0, 1},
               {0.0, 1.0, 0.0, 0}};
  Device dev(uniform_block());
  for (const Case& c : cases)
    EXPECT_EQ(sweep_count(dev.sim, c.start, c.stop, c.step, "drain"), c.points)
        << c.start << " " << c.stop << " " << c.step;
}

}  // namespace
}  // namespace semitri
