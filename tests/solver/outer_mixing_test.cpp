// Anderson mixing of the decoupled iteration, driven by a linear map whose
// fixed point is known: the mixing finds that fixed point in a few passes
// where the plain map creeps toward it, leaves it in place once found, and
// keeps the mixed quasi-Fermi levels inside the contact bounds of the point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "run/simulation.hpp"
#include "solver/device_fixture.hpp"
#include "solver/outer_mixing.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

// The fixed point and contraction of the map G(x) = x* + rho (x - x*), per
// component (potential, efn, efp); two rates, so that one difference does
// not already span the error.
struct LinearMap {
  double pot, efn, efp;  // x*, the same at every node
  double rpot = 0.9, refn = 0.8, refp = 0.85;

  void apply(Simulation& sim) const {
    Systems& sys = sim.systems;
    for (int i = 1; i <= sim.mesh.nnode; ++i) {
      sys.potential(i) = pot + rpot * (sys.potential(i) - pot);
      sys.efn(i) = efn + refn * (sys.efn(i) - efn);
      sys.efp(i) = efp + refp * (sys.efp(i) - efp);
    }
  }
};

// A bar whose left half holds electrons and right half holes, started at
// x* plus an error that differs from node to node.
void set_up(Simulation& sim, const LinearMap& g) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  double xmax = 0.0;
  for (int i = 1; i <= m.nnode; ++i) xmax = std::max(xmax, m.xnode(i));
  for (int i = 1; i <= m.nnode; ++i) {
    const double t = m.xnode(i) / xmax;
    const bool electrons = t < 0.5;
    m.ndens(i) = electrons ? 1e17 : 1e3;
    m.pdens(i) = electrons ? 1e3 : 1e17;
    sys.potential(i) = g.pot + 0.02 * (1.0 + t);
    sys.efn(i) = g.efn + 0.01 * (2.0 - t);
    sys.efp(i) = g.efp - 0.01 * (1.0 + t * t);
  }
  State& st = sim.state;
  st.contfermimin = -0.3;
  st.contfermimax = 0.0;
  st.error = 1e-3;  // the updates of a point close to its solution
  st.mixing.reset();
}

double worst(const Array1<double>& a, double v, const Simulation& sim, bool electrons) {
  double w = 0.0;
  for (int i = 1; i <= sim.mesh.nnode; ++i)
    if ((sim.mesh.ndens(i) > sim.mesh.pdens(i)) == electrons) w = std::max(w, std::abs(a(i) - v));
  return w;
}

DeviceLayout bar() {
  DeviceLayout d;
  d.nx = 12;
  d.ny = 2;
  d.regions = {test::silicon(1e17)};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

// After the first pass records the start, each pass applies the map and
// hands the output to the mixing. After six passes the plain map would still
// be half its first error (some 1e-2 eV) away; mixed, the potential and each
// node's majority level lie within 1e-6 eV of the fixed point, and stay there.
TEST(OuterMixing, FindsAndKeepsTheFixedPointOfASlowMap) {
  Device dev(bar());
  Simulation& sim = dev.sim;
  const LinearMap g{0.05, -0.1, -0.2};
  set_up(sim, g);
  auto at_fixed_point = [&](const char* when) {
    EXPECT_LT(worst(sim.systems.potential, g.pot, sim, true), 1e-6) << when;
    EXPECT_LT(worst(sim.systems.potential, g.pot, sim, false), 1e-6) << when;
    EXPECT_LT(worst(sim.systems.efn, g.efn, sim, true), 1e-6) << when;
    EXPECT_LT(worst(sim.systems.efp, g.efp, sim, false), 1e-6) << when;
  };
  mix_outer_state(sim);
  for (int pass = 1; pass <= 9; ++pass) {
    g.apply(sim);
    mix_outer_state(sim);
    if (pass >= 6) at_fixed_point(pass == 6 ? "found" : "kept");
  }
}

// A map that drifts toward levels beyond the contact bounds (electron level
// below the lowest contact level, hole level above the highest) at one rate,
// so that the first mixed pass predicts its fixed point exactly: the plain
// outputs are still inside the bounds, the prediction is not, and the mixed
// levels are held at the bounds while the potential takes the prediction.
TEST(OuterMixing, MixedLevelsStayInsideTheContactBounds) {
  const DeviceLayout d = bar();
  Device dev(d);
  Simulation& sim = dev.sim;
  LinearMap g{0.05, -0.4, 0.1};
  g.refn = g.refp = g.rpot;
  set_up(sim, g);
  Systems& sys = sim.systems;
  sys.efn.fill(-0.1);
  sys.efp.fill(-0.2);
  mix_outer_state(sim);
  bool mixed = false;
  for (int pass = 1; pass <= 3 && !mixed; ++pass) {
    g.apply(sim);
    const std::vector<double> plain = sys.potential.vec();
    for (int i = 1; i <= sim.mesh.nnode; ++i) {
      ASSERT_GT(sys.efn(i), sim.state.contfermimin);
      ASSERT_LT(sys.efp(i), sim.state.contfermimax);
    }
    mix_outer_state(sim);
    mixed = sys.potential.vec() != plain;
  }
  ASSERT_TRUE(mixed);
  EXPECT_LT(worst(sys.potential, g.pot, sim, true), 1e-9);
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    EXPECT_GE(sys.efn(i), sim.state.contfermimin) << i;
    EXPECT_LE(sys.efp(i), sim.state.contfermimax) << i;
  }
  EXPECT_DOUBLE_EQ(sys.efn(test::grid_node(d, 1, 1)), sim.state.contfermimin);
  EXPECT_DOUBLE_EQ(sys.efp(test::grid_node(d, d.nx - 1, 1)), sim.state.contfermimax);
}

}  // namespace
}  // namespace semitri
