// The quasi-Fermi bounds of the continuity steps span every contact at the
// voltage its rows are solved with, the gate with its constant-current offset.
#include <gtest/gtest.h>

#include <sstream>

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

}  // namespace
}  // namespace semitri
