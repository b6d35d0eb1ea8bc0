// The quasi-Fermi bounds of the continuity steps span every contact at the
// voltage its rows are solved with, the gate with its constant-current offset;
// a point driven by the gate alone skips the continuity steps only when no
// gate node can carry carriers.
#include <gtest/gtest.h>

#include <sstream>

#include "device_fixture.hpp"
#include "run/simulation.hpp"
#include "solver/bias_point.hpp"

namespace semitri {
namespace {

TEST(ContactFermiBounds, GateTakesItsConstantCurrentOffset) {
  std::ostringstream out;
  Simulation sim(out, 1);
  sim.settings.vshift = 0.1;
  sim.settings.vdrain = 0.2;
  sim.state.vgate = 0.0;
  sim.state.constigoffset = -0.5;
  contactfermibounds(sim);
  EXPECT_DOUBLE_EQ(sim.state.contfermimin, -(0.2 + 0.1));
  EXPECT_DOUBLE_EQ(sim.state.contfermimax, -(-0.5 + 0.1));
}

// A gate (top side) on one layer, a back contact (code 3, bottom side), the
// gate biased alone unless the case says otherwise.
TEST(GateOnlyPoint, SkipsTheContinuityStepsOnlyWhenTheGateNodesCarryNoCarriers) {
  test::Material wide;  // a 4.8 eV gap semiconductor: ni far below 1e-20
  wide.gap = 4.8, wide.nc = 4e18, wide.nvh = 4e18, wide.epsr = 10.0;
  test::Material wide_doped = wide;
  wide_doped.doping = 1e17;
  struct Case {
    const char* what;
    test::Material layer;
    int gate_code;
    double barrier, vdrain;
    bool skips;
  } cases[] = {
      {"oxide under its gate", test::oxide(), 2, 3.15, 0.0, true},
      {"oxide, a drain bias", test::oxide(), 2, 3.15, 0.1, false},
      {"oxide under a code-22 gate", test::oxide(), 22, 3.15, 0.0, false},
      {"undoped silicon", test::silicon(0.0), 2, 3.15, 0.0, false},
      {"doped wide gap, high barrier", wide_doped, 2, 3.0, 0.0, false},
      {"undoped wide gap, Schottky gate", wide, 2, 1.0, 0.0, false},
      {"undoped wide gap, barrier near mid-gap", wide, 2, 2.4, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::DeviceLayout d;
    d.regions = {c.layer};
    d.contacts = {{c.gate_code, test::Side::top}, {3, test::Side::bottom}};
    test::Device dev(d);
    dev.sim.settings.schottky = c.barrier;
    dev.sim.settings.vdrain = c.vdrain;
    dev.sim.state.vgate = 0.5;
    EXPECT_EQ(gate_bias_without_current(dev.sim), c.skips);
  }
}

}  // namespace
}  // namespace semitri
