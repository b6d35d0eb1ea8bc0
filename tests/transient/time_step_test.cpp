// The implicit time step against physics: equilibrium is a fixed point, the
// carriers of a closed device change only by generation and recombination,
// and steady steps reproduce the currents of the bias sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/fermi_table.hpp"
#include "solver/poisson_assembly.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;

double largest_change(const Array1<double>& a, const std::vector<double>& b) {
  double d = 0.0;
  for (int i = 1; i <= a.extent(); ++i) d = std::max(d, std::abs(a(i) - b[static_cast<size_t>(i)]));
  return d;
}

std::vector<double> copy(const Array1<double>& a) {
  std::vector<double> v(static_cast<size_t>(a.extent()) + 1);
  for (int i = 1; i <= a.extent(); ++i) v[static_cast<size_t>(i)] = a(i);
  return v;
}

// A pn diode at zero bias stays where the sweep left it for 100 steps, with
// and without recombination (SRH, radiative, Auger), under Boltzmann and
// Fermi-Dirac statistics.
TEST(TimeStep, EquilibriumIsAFixedPoint) {
  struct Case {
    const char* name;
    bool recombination, fermi;
  } cases[] = {{"no recombination", false, false},
               {"SRH, radiative and Auger", true, false},
               {"Fermi-Dirac, SRH, radiative and Auger", true, true}};
  for (const Case& c : cases) {
    Device dev(test::bar_device(-1e15, 1e15, 60, 4e-4));
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    if (c.fermi) {
      s.iffermiboltzman = false;
      Array3<double> table(kFermiRows, 4, Bounds(0, 1));
      build_plain_fermi_slice(table, dev.console);
      sim.statistics.fermitab = table;
    }
    if (c.recombination) {
      s.ifshockley = true;
      s.useauger = true;
      s.radcoef(1) = s.radcoef(2) = 1e-10;
      s.augercoef(1) = s.augercoef(2) = 1e-30;
      sim.state.recombon = true;
    }
    test::ScratchDir dir("transient-equilibrium");
    test::solve_bias(sim, 0.0);
    sim.state.recombon = c.recombination;
    const auto pot = copy(sim.systems.potential), efn = copy(sim.systems.efn),
               efp = copy(sim.systems.efp);
    test::take_steps(sim, {{1, 4, 2e-12, 1e-9}}, 100);
    EXPECT_LT(largest_change(sim.systems.potential, pot), 1e-9) << c.name;
    EXPECT_LT(largest_change(sim.systems.efn, efn), 1e-9) << c.name;
    EXPECT_LT(largest_change(sim.systems.efp, efp), 1e-9) << c.name;
    EXPECT_LT(std::abs(test::drain_current(sim.state)), 1e-12) << c.name;
    // No net rate at equilibrium, the Auger record included: the records are
    // rounding next to the thermal rate ni / tau of about 1e17 per cm^3 s.
    double rates = 0.0;
    for (int i = 1; i <= sim.mesh.nnode; ++i)
      for (int k = 1; k <= 3; ++k) rates = std::max(rates, std::abs(sim.mesh.ratenode(i, k)));
    EXPECT_LT(rates, 1e5) << c.name;
  }
}

// The electrons of a device whose only contact holds holes (code 46) change
// by the generation less the recombination, integrated by the trapezoidal
// rule over each step, to rounding: the flux moves carriers, it does not
// make or lose them.
TEST(TimeStep, ClosedDeviceKeepsItsCarriersButForGenerationAndRecombination) {
  Device dev(test::bar_device(1e15, 1e15, 30, 2e-4, 46, 1));
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  test::ScratchDir dir("transient-closed");
  test::solve_bias(sim, 0.0);
  s.ifshockley = true;
  s.generation = true;
  const double g = 1e21;
  for (int i = 1; i <= m.nnode; ++i) m.ratenode(i, 4) = g;
  double area = 0.0;
  std::vector<double> share(static_cast<size_t>(m.nnode) + 1, 0.0);
  for (int e = 1; e <= m.nelem; ++e) {
    area += m.elemarea(e);
    for (int k = 1; k <= 3; ++k) share[static_cast<size_t>(m.elemnode(k, e))] += m.elemarea(e) / 3.0;
  }
  auto electrons = [&](std::vector<double>& n) {
    double total = 0.0;
    for (int i = 1; i <= m.nnode; ++i) {
      n[static_cast<size_t>(i)] = m.ncnode(i) * std::exp((sys.efn(i) - sys.potential(i)) / test::kT);
      total += share[static_cast<size_t>(i)] * n[static_cast<size_t>(i)];
    }
    return total;
  };
  auto recombination = [&](const std::vector<double>& n) {
    double total = 0.0;
    for (int i = 1; i <= m.nnode; ++i) {
      const NodeRecombination& r = sim.transient.recomb[static_cast<size_t>(i)];
      total += share[static_cast<size_t>(i)] * r.coef * (m.pdens(i) * n[static_cast<size_t>(i)] - r.ni2);
    }
    return total;
  };
  const double dt = 1e-12;
  test::start_segments(sim, {{1, 4, dt, 1e-9}});
  std::vector<double> nold(static_cast<size_t>(m.nnode) + 1), nnew = nold;
  for (int k = 1; k <= 5; ++k) {
    const double before = electrons(nold);
    timesolve(sim, k);
    const double after = electrons(nnew);
    const double net = g * area - 0.5 * (recombination(nold) + recombination(nnew));
    ASSERT_GT(after - before, 0.5 * g * area * dt) << k;
    EXPECT_NEAR(after - before, dt * net, 1e-12 * before) << k;
  }
}

// Steady steps at the bias of a converged sweep point carry the sweep's
// terminal currents: a resistor and a forward-biased pn diode, with the
// sparse direct and the banded solver.
TEST(TimeStep, SteadyStepsReproduceTheSweepCurrents) {
  struct Case {
    const char* name;
    double left, right, vd;
    bool pardiso;
  } cases[] = {{"resistor", 1e15, 1e15, 0.1, true},
               {"pn diode", 1e15, -1e15, 0.4, true},
               {"pn diode, banded", 1e15, -1e15, 0.4, false}};
  for (const Case& c : cases) {
    Device dev(test::bar_device(c.left, c.right, 80, 4e-4));
    Simulation& sim = dev.sim;
    sim.settings.usepardiso = c.pardiso;
    test::ScratchDir dir("transient-steady");
    test::solve_bias(sim, c.vd);
    const double dc = test::drain_current(sim.state);
    ASSERT_GT(std::abs(dc), 1e-9) << c.name;
    test::take_steps(sim, {{1, 4, 1e-12, 1e-9, c.vd}}, 20);
    EXPECT_NEAR(test::drain_current(sim.state), dc, 1e-3 * std::abs(dc)) << c.name;
    EXPECT_NEAR(test::source_current(sim.state), -dc, 1e-3 * std::abs(dc)) << c.name;
  }
}

// The Poisson equation of a step is linear: the residual corrections of
// timepoisson2 reach the potential that the kept factors give in one solve.
TEST(TimeStep, PoissonCorrectionsReachTheKeptFactorSolution) {
  Device dev(test::bar_device(-1e15, 1e15, 40, 4e-4));
  Simulation& sim = dev.sim;
  test::ScratchDir dir("transient-poisson");
  test::solve_bias(sim, 0.0);
  test::start_segments(sim, {{1, 4, 1e-12, 1e-9, 0.2}});
  sim.transient.timevdrain = 0.2;
  evaluate_carrier_densities(sim);
  Systems& sys = sim.systems;
  const auto start = copy(sys.potential);
  timepoisson(sim, 1);
  const auto kept = copy(sys.potential);
  ASSERT_GT(largest_change(sys.potential, start), 0.1);
  for (int i = 1; i <= sys.potential.extent(); ++i) sys.potential(i) = start[static_cast<size_t>(i)];
  timepoisson2(sim, 2);
  EXPECT_LT(largest_change(sys.potential, kept), 1e-9);
}

}  // namespace
}  // namespace semitri
