// The inner iteration of a continuity step: it gives up after a bounded
// number of passes with a message; a negative carrier solution left by
// round-off in insulators and floating bodies is taken by its magnitude,
// while one that is not negligible against its local density scale stops
// the run; a system that the linear solver cannot solve, and an element
// matrix that overflows, are named with their step and the stability limit
// of the explicit space charge.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "solver/poisson_assembly.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;
using test::stop_message;

// The node volumes: a third of the area of each triangle at its vertices.
std::vector<double> node_volumes(const Mesh& m) {
  std::vector<double> v(static_cast<size_t>(m.nnode) + 1, 0.0);
  for (int e = 1; e <= m.nelem; ++e)
    for (int k = 1; k <= 3; ++k) v[static_cast<size_t>(m.elemnode(k, e))] += m.elemarea(e) / 3.0;
  return v;
}

// The device at equilibrium with the step state of one step set up: the
// previous level copied, densities and recombination of that level.
void prepare_step(Simulation& sim, double dt) {
  test::start_segments(sim, {{1, 4, dt, 1e-9, 0.0}});
  sim.transient.potentialprev.vec() = sim.systems.potential.vec();
  evaluate_carrier_densities(sim);
  freeze_recombination(sim);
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

TEST(InnerIteration, NegativeCarrierSolutionBeyondRoundingStops) {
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
  sim.transient.timestep = 3;
  const std::string out = stop_message(dev, [&] { ddtimesolve(sim, 3); });
  EXPECT_NE(out.find("electron continuity solution is -"), std::string::npos) << out;
  EXPECT_NE(out.find(") in time step 3 of segment 1\n Its density, -"), std::string::npos) << out;
  EXPECT_NE(out.find("is not negligible against the local density scale of "), std::string::npos);
  EXPECT_NE(out.find("a negative carrier density has no quasi-Fermi level"), std::string::npos);
  EXPECT_NE(out.find("The time step of segment 1 is 1e-08 s; the explicit space charge of the "
                     "Poisson step is stable below "),
            std::string::npos);
}

// Round-off leaves negative entries of a continuity solution where a carrier
// is all but absent: in the oxide over an n-silicon slab whose light goes
// off, at steps of 0.15 dielectric relaxation times, and in a floating p
// body between two oxides after a 1 V gate step at 1e-13 s. The nodes are
// marked in badnode, their quasi-Fermi levels come from the magnitudes, and
// the runs go on: the slab loses its excess holes step by step (no light,
// recombination and the contact take them), the floating body keeps its
// holes (no contact reaches it).
enum Kind { slab, body };

// The devices of the round-off cases: 1 um of n silicon under 10 nm of oxide
// and a gate, with a contact of code `bottom` under the silicon; or 100 nm
// of p silicon between two oxides of 50 nm, with the gate on the top oxide
// and a contact of code `bottom` under the bottom one.
DeviceLayout roundoff_device(Kind kind, int bottom) {
  DeviceLayout d;
  d.nx = 2;
  d.width = 1e-5;
  double lo = 0.0, hi = 0.0;  // the silicon between y = lo and y = hi
  if (kind == slab) {
    lo = 0.0, hi = 1e-4;
    for (int j = 0; j <= 10; ++j) d.ys.push_back(1e-5 * j);
    for (int j = 1; j <= 4; ++j) d.ys.push_back(hi + 2.5e-7 * j);
    d.regions = {test::silicon(1e16), test::oxide()};
  } else {
    lo = 5e-6, hi = 1.5e-5;
    for (int j = 0; j <= 5; ++j) d.ys.push_back(lo * j / 5);
    for (int j = 1; j <= 10; ++j) d.ys.push_back(lo + (hi - lo) * j / 10);
    for (int j = 1; j <= 5; ++j) d.ys.push_back(hi + lo * j / 5);
    d.regions = {test::silicon(-1e17), test::oxide()};
  }
  const auto in_silicon = [=](double y) { return y >= lo - 1e-12 && y <= hi + 1e-12; };
  d.elem_region = [=](double, double y) { return in_silicon(y) ? 1 : 2; };
  d.contacts = {{bottom, Side::bottom}, {2, Side::top}};
  return d;
}

TEST(InnerIteration, RoundOffNegativesAreTakenByTheirMagnitude) {
  for (const Kind kind : {slab, body}) {
    Device dev(roundoff_device(kind, 3));
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    Mesh& m = sim.mesh;
    s.schottky = 0.0;
    s.ifshockley = true;
    if (kind == slab) {
      s.generation = true;
      for (int i = 1; i <= m.nnode; ++i) m.ratenode(i, 4) = m.noderegion(i) == 1 ? 1e22 : 0.0;
    }
    test::ScratchDir dir("transient-roundoff");
    test::solve_bias(sim, 0.0);
    const double tau = 11.7 * kEps0 / (kElementaryCharge * 1e16 * 1350.0);
    const std::vector<test::Segment> seg =
        kind == slab ? std::vector<test::Segment>{{4, 4, 0.15 * tau, 20 * 0.15 * tau, 0.0}}
                     : std::vector<test::Segment>{{1, 2, 1e-13, 2e-12, 1.0}};
    const std::vector<double> volume = node_volumes(m);
    const auto holes = [&] {
      double total = 0.0;
      for (int i = 1; i <= m.nnode; ++i)
        if (m.noderegion(i) == 1) total += volume[static_cast<size_t>(i)] * m.pdens(i);
      return total;
    };
    test::start_segments(sim, seg);
    if (kind == slab) s.lightscale = 0.0;  // the dark segment's light
    if (kind == body) sim.transient.timevgate = 1.0;
    double before = holes();
    evaluate_carrier_densities(sim);
    const double start = holes();
    for (int k = 1; k <= 20; ++k) {
      timesolve(sim, k);
      evaluate_carrier_densities(sim);
      const double now = holes();
      if (kind == slab) {
        EXPECT_LT(now, before) << "step " << k;
      }
      before = now;
    }
    if (kind == body) {
      EXPECT_NEAR(before / start, 1.0, 1e-6);
    }
    int marked = 0;
    for (int i = 1; i <= m.nnode; ++i) {
      if (m.badnode(i) != 0) continue;
      ++marked;
      if (kind == slab) {
        EXPECT_EQ(m.noderegion(i), 2) << "node " << i;
      }
    }
    EXPECT_GT(marked, 0) << "no negative entry: the case does not reach the round-off";
    const Systems& sys = sim.systems;
    for (int i = 1; i <= m.nnode; ++i) {
      ASSERT_TRUE(std::isfinite(sys.efn(i)) && std::isfinite(sys.efp(i))) << "node " << i;
      const double kt = kBoltzmannEv * sys.tlattice(i);
      EXPECT_NEAR(sys.efn(i) - sim.transient.potentialprev(i), kt * std::log(std::abs(sys.slotn(i))),
                  1e-9);
    }
  }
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
        " The time step of segment 1 is 4e-12 s; the explicit space charge of the Poisson step "
        "is stable below 9.576214503829486e-12 s (twice the shortest dielectric relaxation "
        "time of the device)\n"};
    size_t at = 0;
    for (const char* line : lines) {
      const size_t p = out.find(line, at);
      EXPECT_NE(p, std::string::npos) << pardiso << ": " << line << "\n---\n" << out;
      if (p != std::string::npos) at = p;
    }
  }
}

// The round-off cases as a deck runs them, through the segment driver, with
// a gate of 3.1 eV barrier over the oxide: the slab whose light goes off
// (steps of 0.15 bulk relaxation times), and the floating body after a 1 V
// gate step at 1e-13 s, with its bottom oxide on a source contact or gated
// too. The hole inversion or accumulation layer at the oxide sets the
// stability limit far below these steps (warned of), while the runs go on
// smoothly; the gate current, some 1e-40 A, flips its sign from step to
// step, which is no oscillation of the device. Each run ends with status 0
// and a row for every step.
TEST(InnerIteration, RoundOffCasesRunThroughTheDriver) {
  struct Case {
    Kind kind;
    int bottom;
    bool negatives;  // the run reaches negative entries
  } cases[] = {{slab, 3, true}, {body, 3, true}, {body, 2, false}};
  for (const Case& c : cases) {
    Device dev(roundoff_device(c.kind, c.bottom));
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    Mesh& m = sim.mesh;
    s.schottky = 3.1;
    s.ifshockley = true;
    if (c.kind == slab) {
      s.generation = true;
      for (int i = 1; i <= m.nnode; ++i) m.ratenode(i, 4) = m.noderegion(i) == 1 ? 1e22 : 0.0;
    }
    test::ScratchDir dir("transient-roundoff-driver");
    test::solve_bias(sim, 0.0);
    const double tau = 11.7 * kEps0 / (kElementaryCharge * 1e16 * 1350.0);
    const double dt = c.kind == slab ? 0.15 * tau : 1e-13;
    // Light off, or the gate to 1 V.
    test::set_segments(s, {c.kind == slab ? test::Segment{4, 4, dt, 20 * dt, 0.0}
                                          : test::Segment{1, 2, dt, 20 * dt, 1.0}});
    const auto [stopped, status, out] = test::run_transient(dev);
    const std::string what = std::to_string(c.kind) + "/" + std::to_string(c.bottom);
    EXPECT_EQ(status, 0) << what << "\n" << out;
    EXPECT_TRUE(test::has(out, " Warning! the time step ")) << what;
    EXPECT_FALSE(test::has(out, "Error!")) << what << "\n" << out;
    const auto rows = test::table_of(dir.read("dev.vd0.000vg0.000vs0.000.timesum.timeiv"));
    EXPECT_GE(rows.size(), 20u) << what;
    int marked = 0;
    for (int i = 1; i <= m.nnode; ++i) marked += m.badnode(i) == 0;
    if (c.negatives) {
      EXPECT_GT(marked, 0) << what << ": the case does not reach the round-off";
    }
  }
}

// A continuity matrix beyond the range of a double (here a previous
// potential that ran away by 100 eV at one node) names the time step and
// sets the step length against the stability limit; it suggests no mesh
// refinement, which would not help.
TEST(InnerIteration, OverflowingMatrixNamesTheStep) {
  Device dev(test::bar_device(1e15, 1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  test::ScratchDir dir("transient-overflow");
  test::solve_bias(sim, 0.0);
  prepare_step(sim, 2e-11);
  sim.transient.timestep = 5;
  sim.transient.potentialprev(4) += 100.0;
  const std::string out = stop_message(dev, [&] {
    fillddntime(sim, 1, sim.systems.potential, sim.systems.landshiftn);
  });
  EXPECT_NE(out.find(" does not fit a double in time step 5 of segment 1\n The time step of "
                     "segment 1 is 2e-11 s; the explicit space charge of the Poisson step is "
                     "stable below 9.576214503829486e-12 s (twice the shortest dielectric "
                     "relaxation time of the device)\n A longer time step makes the steps "
                     "oscillate with a growing amplitude until they break down; use a time step "
                     "below the limit\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("refine the mesh"), std::string::npos);
}

}  // namespace
}  // namespace semitri
