// The heat solve inside the Schrodinger-Poisson loop: the self-heating
// resistor example with a cross-section line along the bar between its two
// contacts, at one drain voltage.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

struct LoopRun {
  int loop_steps = 0;     // the steps of the loop: the bias point's count past its last "-Solve"
  int heat_after = 0;     // "average T =" lines after the last "-Solve" line
};

LoopRun run_resistor(const std::string& extra) {
  test::ScratchDir dir("sp-heat");
  test::copy_example(dir, "self-heating");
  std::string deck = dir.read("self-heating.inp");
  const std::string sweep = "$drainbias\n0.0 0.4 0.1\n";
  const size_t at = deck.find(sweep);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return {};
  deck.replace(at, sweep.size(), "$drainbias\n0.2 0.2 0.1\n");
  dir.write("deck.inp", deck + extra + "$useschrodn\n20 5e-4 5e-4 0.0\n");
  std::string console;
  EXPECT_EQ(test::run_binary("deck.inp", console), 0) << console;

  LoopRun r;
  int last_step = -1;
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("-Solve", 0) == 0) {
      last_step = std::stoi(line.substr(line.find("Step=") + 5));
      r.heat_after = 0;
    } else if (line.find("average T =") != std::string::npos) {
      ++r.heat_after;
    }
  }
  const auto iv = test::table_of(dir.read("self-heating.iv"), 1);
  EXPECT_EQ(iv.size(), 1u);
  if (iv.empty() || last_step < 0) return r;
  r.loop_steps = static_cast<int>(iv[0].back()) - last_step;
  return r;
}

// With heat iteration the loop solves the heat equation after each of its
// steps; without it the loop leaves the lattice alone and the one heat solve
// after the bias point follows it.
TEST(SchrodPoissonHeat, OneHeatSolvePerStepOnlyWithHeatIteration) {
  const LoopRun iterated = run_resistor("$heatiterative\n");
  EXPECT_GT(iterated.loop_steps, 0);
  EXPECT_EQ(iterated.heat_after, iterated.loop_steps);

  const LoopRun once = run_resistor("");
  EXPECT_GT(once.loop_steps, 0);
  EXPECT_EQ(once.heat_after, 1);
}

}  // namespace
}  // namespace semitri
