// Contacts in the transient: codes 27, 37 and 47 act as gate, source and
// drain in the Poisson rows, the continuity rows and the terminal sums; a
// Poisson contact row holds its contact value itself; every terminal current
// is in amperes.
#include <gtest/gtest.h>

#include <cmath>

#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

using test::Device;

TEST(TransientContacts, TerminalFamilies) {
  struct Case {
    int code, family;
  } cases[] = {{3, 1},  {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {4, 2},  {45, 2},
               {46, 2}, {47, 2}, {2, 3},  {21, 3}, {22, 3}, {23, 3}, {24, 3}, {27, 3},
               {8, 4},  {9, 5},  {0, 6},  {5, 6},  {6, 6},  {1, 0},  {7, 0},  {11, 0}};
  for (const Case& c : cases) EXPECT_EQ(transient_contact_family(c.code), c.family) << c.code;
}

// A resistor with contacts 37 and 47 steps exactly like one with 3 and 4.
TEST(TransientContacts, Codes37And47ActAsSourceAndDrain) {
  double current[2], potential[2];
  const int codes[2][2] = {{3, 4}, {37, 47}};
  for (int k = 0; k < 2; ++k) {
    Device dev(test::bar_device(1e15, 1e15, 20, 2e-4, codes[k][0], codes[k][1]));
    Simulation& sim = dev.sim;
    test::ScratchDir dir("transient-codes");
    test::solve_bias(sim, 0.0);
    test::start_segments(sim, {{1, 4, 1e-12, 1e-9, 0.1}});
    sim.transient.timevdrain = 0.1;
    for (int n = 1; n <= 20; ++n) timesolve(sim, n);
    current[k] = test::drain_current(sim.state);
    potential[k] = sim.systems.potential(sim.mesh.objectnode(1, 2));
  }
  EXPECT_GT(std::abs(current[0]), 0.0);
  EXPECT_DOUBLE_EQ(current[1], current[0]);
  EXPECT_DOUBLE_EQ(potential[1], potential[0]);
}

// Two regions of different polarization meet on the contacts at the bottom
// and the top: the polarization charge reaches the contact nodes' entries of
// rhspol, and the contact rows still hold the contact values.
TEST(TransientContacts, PoissonContactRowHoldsTheContactValue) {
  test::DeviceLayout d;
  d.nx = 8;
  d.ny = 4;
  d.width = 1e-4;
  d.height = 1e-5;
  test::Material a = test::silicon(1e16), b = test::silicon(1e16);
  a.polx = 1e15;  // large, so that the rhspol entries stand out of rounding
  d.regions = {a, b};
  d.elem_region = [](double x, double) { return x < 0.5e-4 ? 1 : 2; };
  d.contacts = {{3, test::Side::bottom}, {4, test::Side::top}};
  Device dev(d);
  Simulation& sim = dev.sim;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sys.rhspol.fill(0.0);
  polarizationcharge(m, sys);
  double reach = 0.0;
  for (int j = 1; j <= m.objectinfo(1, 1); ++j)
    reach = std::max(reach, std::abs(sys.rhspol(m.objectnode(j, 1))));
  ASSERT_GT(reach, 1e-11);

  test::start_segments(sim, {{1, 4, 1e-12, 1e-9, 0.0}});
  sim.transient.timevdrain = 0.2;
  sim.transient.timevsource = -0.1;
  evaluate_carrier_densities(sim);
  timepoisson(sim, 1);
  sim.settings.vdrain = 0.2;
  sim.settings.vsource = -0.1;
  for (int o = 1; o <= 2; ++o)
    for (int j = 1; j <= m.objectinfo(1, o); ++j) {
      const int node = m.objectnode(j, o);
      const double f =
          poisson_contact_value(sim, poisson_contact_kind(m.objectinfo(3, o)), node, 1);
      EXPECT_NEAR(sys.potential(node), f, 1e-13) << o << " " << node;
    }
}

// Base and drain of a resistor carry opposite currents in amperes.
TEST(TransientContacts, BaseCurrentIsInAmperes) {
  Device dev(test::bar_device(1e15, 1e15, 20, 2e-4, 8, 4));
  Simulation& sim = dev.sim;
  test::ScratchDir dir("transient-base");
  test::solve_bias(sim, 0.1);
  test::take_steps(sim, {{1, 4, 1e-12, 1e-9, 0.1}}, 10);
  const State& st = sim.state;
  const double drain = test::drain_current(st), base = st.curnbase - st.curpbase;
  ASSERT_GT(std::abs(drain), 1e-9);
  EXPECT_NEAR(base, -drain, 1e-3 * std::abs(drain));
}

}  // namespace
}  // namespace semitri
