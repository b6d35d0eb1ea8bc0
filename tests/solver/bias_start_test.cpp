// The start of a bias point (extrapolation along the sweep line, contact
// levels) and the accelerated iteration: a high-current resistor converges
// at every step in a few iterations, to the fixed point that a much tighter
// tolerance gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "solver/bias_point.hpp"
#include "solver/bias_start.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/device_fixture.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

// An n-type bar, 2 um between an ohmic source (left) and drain (right).
DeviceLayout bar(int nx = 40) {
  DeviceLayout d;
  d.nx = nx;
  d.ny = 2;
  d.width = 2e-4;
  d.height = 2e-5;
  d.regions = {test::silicon(1e17)};
  d.regions[0].mun = 1000.0;
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

std::vector<double> state_with(const Simulation& sim, double pot, double efn, double efp) {
  std::vector<double> x(3 * static_cast<size_t>(sim.mesh.nnode));
  for (size_t k = 0; k < x.size(); k += 3) {
    x[k] = pot;
    x[k + 1] = efn;
    x[k + 2] = efp;
  }
  return x;
}

// Along a line of the sweep the start is the linear extrapolation of the
// last two points, the levels kept inside the point's contact bounds; off
// the line, or more than two steps away, the point starts where the last
// one ended, shifted by the contacts' change spread across the bar (here
// linearly: +0.2 at the source, whose level was -0.2, and vd - 0.2 at the
// drain). The contact nodes always start at their contact levels.
TEST(BiasStart, ExtrapolatesAlongTheSweepLine) {
  const DeviceLayout d = bar();
  struct Case {
    double vg, vd, efn2;  // efn2: efn of the last point (the one before: -0.1)
    double pot, efn;      // expected start at an interior node
  } cases[] = {
      {0.0, 0.3, -0.2, 0.3, -0.3},    // one step on: 2 x2 - x1
      {0.0, 0.25, -0.2, 0.25, -0.25}, // half a step
      {0.0, 0.05, -0.2, 0.05, -0.05}, // one and a half steps back
      {0.0, 0.3, -0.3, 0.3, -0.3},    // efn would reach -0.5: bounded by the drain's -0.3
      {0.0, 0.7, -0.2, 0.05, -0.35},  // five steps on: too far, the last point spread
      {0.5, 0.3, -0.2, 0.25, -0.15},  // the gate moved too: not on the line
  };
  for (const Case& c : cases) {
    Device dev(d);
    Simulation& sim = dev.sim;
    State& st = sim.state;
    st.starts.bias = {{0.0, 0.0, 0.1}, {0.0, 0.0, 0.2}};
    st.starts.state = {state_with(sim, 0.1, -0.1, -0.3), state_with(sim, 0.2, c.efn2, -0.3)};
    sim.systems.potential.fill(0.2);
    sim.systems.efn.fill(-0.2);
    sim.systems.efp.fill(-0.3);
    st.vgate = c.vg;
    sim.settings.vdrain = c.vd;
    bias_point_start(sim, c.vg, 0.0, c.vd);
    const int mid = test::grid_node(d, 20, 1);
    EXPECT_NEAR(sim.systems.potential(mid), c.pot, 1e-12) << c.vg << " " << c.vd;
    EXPECT_NEAR(sim.systems.efn(mid), c.efn, 1e-12) << c.vg << " " << c.vd;
    EXPECT_DOUBLE_EQ(sim.systems.efn(test::grid_node(d, 40, 1)), -c.vd);
    EXPECT_DOUBLE_EQ(sim.systems.efn(test::grid_node(d, 0, 1)), 0.0);
    EXPECT_DOUBLE_EQ(sim.systems.efp(test::grid_node(d, 40, 0)), -c.vd);
  }
}

// A point that did not converge ends the line; a converged one extends it
// and only the last two are kept.
TEST(BiasStart, OnlyConvergedPointsExtendTheLine) {
  Device dev(bar());
  Simulation& sim = dev.sim;
  State& st = sim.state;
  st.converged = true;
  for (double vd : {0.1, 0.2, 0.3}) record_bias_point(sim, 0.0, 0.0, vd);
  ASSERT_EQ(st.starts.bias.size(), 2u);
  EXPECT_EQ(st.starts.bias[0][2], 0.2);
  EXPECT_EQ(st.starts.bias[1][2], 0.3);
  st.converged = false;
  record_bias_point(sim, 0.0, 0.0, 0.4);
  EXPECT_TRUE(st.starts.bias.empty());
  EXPECT_TRUE(st.starts.state.empty());
}

double drain_current(const Simulation& sim) {
  return sim.state.curndrain - sim.state.curpdrain;
}

// Up to some 1e5 A/cm^2 the decoupled iteration alone oscillates for
// hundreds of iterations; with the start and the mixing every 0.25 V step
// converges in a few, and the current is the one that a tolerance a hundred
// times tighter gives.
TEST(BiasStart, HighCurrentResistorConvergesAtEveryStep) {
  const DeviceLayout d = bar();
  double current[2] = {0.0, 0.0};
  for (int run = 0; run < 2; ++run) {
    Device dev(d);
    Simulation& sim = dev.sim;
    sim.settings.usepardiso = true;
    sim.settings.convtol = run == 0 ? 1e-7 : 1e-9;
    sim.settings.maxiter = 500;
    test::ScratchDir dir("resistor-steps");
    biassweep(sim);
    for (int k = 1; k <= 8; ++k) {
      sweep_bias_point(sim, 0.25 * k, 0.0);
      ASSERT_TRUE(sim.state.converged) << "Vd " << 0.25 * k;
      if (run == 0) {
        EXPECT_LE(sim.state.iteration, 30) << "Vd " << 0.25 * k;
      }
    }
    current[run] = drain_current(sim);
  }
  EXPECT_GT(std::abs(current[0]), 0.0);
  EXPECT_NEAR(current[0] / current[1], 1.0, 1e-6);
}

// The equilibrium point of the device, solved as the sweep solves it.
void solve_equilibrium(Simulation& sim) {
  sim.settings.usepardiso = true;
  sim.settings.convtol = 1e-7;
  sim.settings.maxiter = 500;
  biassweep(sim);
  ASSERT_TRUE(sim.state.converged);
}

// The first biased point after equilibrium cannot be extrapolated: its
// contacts' change is spread as a small current spreads it. In a uniform bar
// that is a linear shift of the potential and both levels from source to
// drain, the densities unchanged.
TEST(BiasStart, FirstStepSpreadsLikeASmallCurrent) {
  const DeviceLayout d = bar();
  Device dev(d);
  Simulation& sim = dev.sim;
  test::ScratchDir dir("resistor-first-step");
  solve_equilibrium(sim);
  const std::vector<double> pot0 = sim.systems.potential.vec();
  const double vd = 1.0;
  sim.settings.vdrain = vd;
  fillpoisson(sim, 0);
  bias_point_start(sim, 0.0, 0.0, vd);
  for (int i : {1, 10, 20, 39}) {
    const int k = test::grid_node(d, i, 1);
    const double shift = -vd * i / 40.0;
    EXPECT_NEAR(sim.systems.potential(k) - pot0[static_cast<size_t>(k - 1)], shift, 1e-9) << i;
    EXPECT_NEAR(sim.systems.efn(k), shift, 1e-9) << i;
    EXPECT_NEAR(sim.systems.efp(k), shift, 1e-9) << i;
  }
}

// Straight from equilibrium to 2 V (some 1e5 A/cm^2) the point converges at
// once, and the current is Ohm's law times the factor (sinh(x/2)/(x/2))^2,
// x the drop across one element in kT, by which the element integral of the
// density overestimates the flux in a linear potential.
TEST(BiasStart, ResistorJumpsToTwoVoltsAndFollowsOhmsLaw) {
  const int nx = 200;
  const DeviceLayout d = bar(nx);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::ScratchDir dir("resistor-jump");
  solve_equilibrium(sim);
  const double vd = 2.0;
  sweep_bias_point(sim, vd, 0.0);
  ASSERT_TRUE(sim.state.converged);
  EXPECT_LE(sim.state.iteration, 10);
  const double n = sim.mesh.ndens(test::grid_node(d, nx / 2, 1));
  EXPECT_NEAR(n / 1e17, 1.0, 0.01);
  const double x = vd / nx / (kBoltzmannEv * d.opertemp);
  const double fit = std::pow(std::sinh(0.5 * x) / (0.5 * x), 2);
  const double ohm = kElementaryCharge * n * 1000.0 * vd / d.width * d.height;
  EXPECT_NEAR(std::abs(drain_current(sim)) / (ohm * fit), 1.0, 2e-3);
}

// A pn diode with Shockley-Read-Hall recombination swept in reverse in
// steps of 0.5 V: every point converges in a few iterations, and the
// generation current grows with the depletion width: steadily, and less than
// in proportion to the voltage.
TEST(BiasStart, DiodeReverseSweepConverges) {
  DeviceLayout d;
  d.nx = 80;
  d.ny = 2;
  d.width = 2e-4;
  d.height = 2e-5;
  d.regions = {test::silicon(-1e17), test::silicon(1e17)};
  d.elem_region = [w = d.width](double x, double) { return x < 0.5 * w ? 1 : 2; };
  d.contacts = {{4, Side::left}, {3, Side::right}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.ifshockley = true;
  test::ScratchDir dir("diode-reverse");
  solve_equilibrium(sim);
  std::vector<double> current;
  for (int k = 1; k <= 10; ++k) {
    sweep_bias_point(sim, -0.5 * k, 0.0);
    ASSERT_TRUE(sim.state.converged) << "Vd " << -0.5 * k;
    EXPECT_LE(sim.state.iteration, 15) << "Vd " << -0.5 * k;
    current.push_back(std::abs(drain_current(sim)));
  }
  for (size_t k = 1; k < current.size(); ++k) EXPECT_GT(current[k], current[k - 1]) << k;
  EXPECT_GT(current[9] / current[4], 1.0);
  EXPECT_LT(current[9] / current[4], 2.0);
}

// An npn transistor in saturation (the bench deck: base at 0.6 V, collector
// at 0 V) as the sweep's first point, from the sweep's own start: it
// converges in a few dozen iterations (it stalled at the iteration limit,
// the Poisson error locked at one kT, when the start left the potential of
// the guess under the base contact's new hole level), and its currents obey
// Kirchhoff's law (base currents are carrier fluxes in ".ivall").
TEST(BiasStart, NpnSaturationConvergesFromTheSweepsOwnStart) {
  test::ScratchDir dir("npn-saturation");
  const std::filesystem::path bench = std::filesystem::path(SEMITRI_SOURCE_DIR) / "bench" / "sweep";
  for (const char* f : {"npn.set", "npn-saturation.inp"})
    std::filesystem::copy_file(bench / f, dir.path() / f);
  std::string console;
  ASSERT_EQ(test::run_binary("npn-saturation.inp", console), 0)
      << console.substr(console.size() > 3000 ? console.size() - 3000 : 0);
  const auto rows = test::table_of(dir.read("npn.ivall"), 1);
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<double>& v = rows[0];
  EXPECT_LE(v[21], 50.0) << "iterations";
  const double drain = v[11] - v[6], source = v[12] - v[7];
  const double base = kElementaryCharge * (v[13] - v[8]);
  EXPECT_GT(base, 1e-5);
  EXPECT_LT(drain, 0.0);
  EXPECT_LT(source, 0.0);
  EXPECT_LT(std::abs(drain + source + base), 1e-6 * base);
}

}  // namespace
}  // namespace semitri
