// Equilibrium solutions of the Poisson equation with Boltzmann statistics
// against analytic results: the pn junction's built-in potential and
// depletion width, charge neutrality of the whole device, and the flat band
// of a uniform block held at its charge-neutral level.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/statistics.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/poisson_contacts.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"
#include "solver/device_fixture.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

constexpr double kT300 = kBoltzmannEv * 300.0;

double ni2(const test::Material& m) {
  return m.nc * (m.nvh + m.nvl) * std::exp(-m.gap / kT300);
}

DeviceLayout pn_diode(double na, double nd, int nx) {
  DeviceLayout d;
  d.nx = nx;
  d.ny = 2;
  d.width = 2e-4;
  d.height = 1e-5;
  d.regions = {test::silicon(-na), test::silicon(nd)};
  d.elem_region = [w = d.width](double x, double) { return x < 0.5 * w ? 1 : 2; };
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

// The pn junction at equilibrium: Fermi levels flat at 0, the band edges of
// the two neutral sides differ by the built-in potential, the depleted
// charge on each side gives the abrupt-junction width, and the device holds
// no net charge.
TEST(Equilibrium, PnJunctionMatchesTheAbruptJunction) {
  struct Case {
    double na, nd;
  } cases[] = {{1e16, 1e16}, {1e17, 1e16}};
  for (const Case& c : cases) {
    const DeviceLayout d = pn_diode(c.na, c.nd, 400);
    Device dev(d);
    Simulation& sim = dev.sim;
    test::ScratchDir dir("pn-equilibrium");
    biassweep(sim);
    const Systems& sys = sim.systems;
    const Mesh& m = sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      ASSERT_EQ(sys.efn(i), 0.0);
      ASSERT_EQ(sys.efp(i), 0.0);
    }
    const double vbi = kT300 * std::log(c.na * c.nd / ni2(d.regions[0]));
    const double ep = sys.potential(test::grid_node(d, 0, 1));
    const double en = sys.potential(test::grid_node(d, d.nx, 1));
    EXPECT_NEAR((ep - en) / vbi, 1.0, 0.005) << c.na << " " << c.nd;

    // Depleted charge per unit area on each side, from the densities.
    double qn = 0.0, qp = 0.0, net = 0.0;
    for (int e = 1; e <= m.nelem; ++e) {
      double rho = 0.0;
      for (int k = 1; k <= 3; ++k) {
        const int i = m.elemnode(k, e);
        rho += (m.pdens(i) - m.ndens(i) + m.iondop(i) + m.dopextra(i)) / 3.0;
      }
      const double a = m.elemarea(e) / d.height;
      net += rho * a;
      (m.xelem(e) < 0.5 * d.width ? qp : qn) += rho * a;
    }
    const double eps = 11.7 * kEps0;
    const double w = std::sqrt(2.0 * eps * (vbi - 2.0 * kT300) * (c.na + c.nd) /
                               (kElementaryCharge * c.na * c.nd));
    const double xn = qn / c.nd, xp = -qp / c.na;
    EXPECT_NEAR((xn + xp) / w, 1.0, 0.03);
    EXPECT_LT(std::abs(net), 1e-4 * qn);
  }
}

// A uniform n-type block between two ohmic contacts is flat at the contact's
// charge-neutral level, kT ln(Nc / ND) for full ionisation.
TEST(Equilibrium, UniformBlockIsFlatAtTheNeutralLevel) {
  DeviceLayout d;
  d.nx = 20;
  d.ny = 4;
  d.width = 1e-4;
  d.height = 2e-5;
  test::Material n = test::silicon(1e17);
  n.dopenergy = -1.0;  // fully ionised
  d.regions = {n};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  Device dev(d);
  test::ScratchDir dir("uniform-block");
  biassweep(dev.sim);
  const double level = kT300 * std::log(n.nc / n.doping);
  for (int i = 1; i <= dev.sim.mesh.nnode; ++i)
    ASSERT_NEAR(dev.sim.systems.potential(i), level, 1e-9) << i;
  EXPECT_NEAR(contactneutrallevel(dev.sim, 1), level, 1e-12);
}

}  // namespace
}  // namespace semitri

namespace semitri {
namespace {

// Fermi-Dirac statistics: a degenerately doped block is flat at the level
// where Nc F1/2(-level/kT) equals the ionised donors.
TEST(Equilibrium, FermiDiracBlockIsFlatAtTheDegenerateLevel) {
  DeviceLayout d;
  d.nx = 8;
  d.ny = 2;
  d.width = 1e-4;
  d.height = 2e-5;
  test::Material n = test::silicon(1e20);
  n.dopenergy = -1.0;
  d.regions = {n};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.iffermiboltzman = false;
  sim.statistics.fermitab.allocate(kFermiRows, 4, Bounds(0, 0));
  fermiintegrandload(sim);
  test::ScratchDir dir("fermi-dirac-block");
  biassweep(sim);
  const double level = sim.systems.potential(1);
  EXPECT_LT(level, 0.0);  // the Fermi level lies in the conduction band
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    EXPECT_NEAR(sim.systems.potential(i), level, 1e-6);  // table interpolation
    EXPECT_NEAR(sim.mesh.ndens(i) / 1e20, 1.0, 1e-5);
  }
}

}  // namespace
}  // namespace semitri
