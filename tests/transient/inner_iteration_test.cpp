// The inner iteration of a continuity step: it gives up after a bounded
// number of passes with a message, a negative carrier solution stops the
// run instead of being taken by its magnitude, and a system that the linear
// solver cannot solve is named, with its step, after the solver's lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "common/stop.hpp"
#include "solver/poisson_assembly.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

using test::Device;

// The device at equilibrium with the step state of one step set up: the
// previous level copied, densities and recombination of that level.
void prepare_step(Simulation& sim, double dt) {
  test::start_segments(sim, {{1, 4, dt, 1e-9, 0.0}});
  sim.transient.potentialprev.vec() = sim.systems.potential.vec();
  evaluate_carrier_densities(sim);
  freeze_recombination(sim);
}

std::string stop_message(Device& dev, const std::function<void()>& run) {
  const size_t start = dev.console.str().size();
  try {
    run();
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status(), 1);
    return dev.console.str().substr(start);
  }
  ADD_FAILURE() << "the run did not stop";
  return "";
}

TEST(InnerIteration, RunningOutOfPassesStopsWithAMessage) {
  Device dev(test::bar_device(1e15, 1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  test::ScratchDir dir("transient-passes");
  test::solve_bias(sim, 0.0);
  prepare_step(sim, 1e-12);
  sim.transient.timeinnertol = -1.0;  // never met
  const std::string out = stop_message(dev, [&] { ddtimesolvehole(sim, 1); });
  EXPECT_NE(out.find("hole continuity step did not settle in 200 passes"), std::string::npos)
      << out;
}

TEST(InnerIteration, NegativeCarrierSolutionStops) {
  Device dev(test::bar_device(1e15, 1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  test::ScratchDir dir("transient-negative");
  test::solve_bias(sim, 0.0);
  // A rough old level and a long step: the explicit half of the trapezoidal
  // rule turns the old electron density negative between the peaks.
  Systems& sys = sim.systems;
  for (int i = 1; i <= sim.mesh.nnode; ++i)
    if (static_cast<int>(std::lround(sim.mesh.xnode(i) / 1e-5)) % 2 == 1) sys.efn(i) += 0.3;
  prepare_step(sim, 1e-8);
  const std::string out = stop_message(dev, [&] { ddtimesolve(sim, 1); });
  EXPECT_NE(out.find("electron continuity solution is -"), std::string::npos) << out;
  EXPECT_NE(out.find("A negative carrier density has no quasi-Fermi level"), std::string::npos);
}

// An old level that is not a number (as a step far longer than the
// dielectric relaxation time leaves it) reaches the hole system's right-hand
// side; both back ends refuse its solution, and the step names the system,
// the time step and the segment and suggests a shorter step.
TEST(InnerIteration, UnsolvedSystemIsNamedAfterTheSolversLines) {
  for (const bool pardiso : {false, true}) {
    Device dev(test::bar_device(1e15, 1e15, 10, 1e-4));
    Simulation& sim = dev.sim;
    test::ScratchDir dir("transient-unsolved");
    sim.settings.usepardiso = pardiso;
    test::solve_bias(sim, 0.0);
    prepare_step(sim, 4e-12);
    for (int i = 1; i <= sim.mesh.nnode; ++i)
      if (std::abs(sim.mesh.xnode(i) - 0.5e-4) < 1e-9) sim.systems.efp(i) = std::nan("");
    const std::string out = stop_message(dev, [&] { ddtimesolvehole(sim, 7); });
    const char* lines[] = {
        " Linear system 3 is not solved; the run stops\n",
        " There is an error in solving Efp inverse with lapck\n"
        " The program jumps out of calculating Efp\n"
        " Error! the transient hole continuity system (linear system 3) of time step 7 in "
        "segment 1 was not solved\n"
        " A time step (here 4e-12 s) longer than a few dielectric relaxation times of the "
        "doped regions makes the steps oscillate and break down; try a shorter time step\n"};
    size_t at = 0;
    for (const char* line : lines) {
      const size_t p = out.find(line, at);
      EXPECT_NE(p, std::string::npos) << pardiso << ": " << line << "\n---\n" << out;
      if (p != std::string::npos) at = p;
    }
  }
}

}  // namespace
}  // namespace semitri
