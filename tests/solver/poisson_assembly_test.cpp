// The Poisson fill: the permittivity operator, band offsets, polarization
// and boundary-edge terms, the contact rows, and a linear solve against the
// analytic parabola of a uniformly charged slab.
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/linear_solve.hpp"
#include "numerics/sprs_entry.hpp"
#include "solver/device_fixture.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

DeviceLayout two_materials() {
  DeviceLayout d;
  d.nx = 6;
  d.ny = 3;
  d.width = 6e-5;
  d.height = 3e-5;
  test::Material a = test::silicon(1e16), b = test::silicon(-1e16);
  b.gap = 1.42;
  b.epsr = 12.9;
  b.par6 = 0.6;
  b.affinity = 4.07;
  d.regions = {a, b};
  d.elem_region = [](double x, double) { return x < 3e-5 ? 1 : 2; };
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

// Before the contact rows the operator is symmetric and annihilates
// constants (every row sums to zero).
TEST(PoissonFill, PermittivityOperatorIsSymmetricAndConservative) {
  Device dev(two_materials());
  fillpoisson(dev.sim, 0);
  const sprsmatrix& a = dev.sim.systems.sprspoisson;
  double scale = 0.0;
  for (int k = 1; k <= a.len; ++k) scale = std::max(scale, std::abs(a.val2(k)));
  for (int i = 1; i <= a.n; ++i) {
    double sum = 0.0;
    for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k) {
      sum += a.val2(k);
      const int kt = sprsfind(a, a.jcol(k), i);
      ASSERT_GT(kt, 0);
      EXPECT_NEAR(a.val2(k), a.val2(kt), 1e-14 * scale);
    }
    EXPECT_NEAR(sum, 0.0, 1e-14 * scale) << i;
  }
}

// Band offsets: none for one material or for a gap step with no conduction
// share; with a share (or affinities) only rows next to the interface get a
// term, and the terms of a triangle sum to zero (K annihilates constants).
TEST(PoissonFill, BandOffsetsOnlyAtMaterialInterfaces) {
  struct Case {
    double par6;
    bool affinity;
    bool expect_terms;
  } cases[] = {{0.0, false, false}, {0.6, false, true}, {0.0, true, true}};
  for (const Case& c : cases) {
    DeviceLayout d = two_materials();
    d.regions[1].par6 = c.par6;
    Device dev(d);
    dev.sim.settings.affinity = c.affinity;
    fillpoisson(dev.sim, 0);
    const Systems& sys = dev.sim.systems;
    const Mesh& m = dev.sim.mesh;
    double largest = 0.0;
    for (int i = 1; i <= m.nnode; ++i) {
      const double x = m.xnode(i);
      if (std::abs(x - 3e-5) > 1.1e-5) {
        EXPECT_EQ(sys.rhspol(i), 0.0) << i;
      }
      largest = std::max(largest, std::abs(sys.rhspol(i)));
    }
    EXPECT_EQ(largest > 0.0, c.expect_terms) << c.par6 << " " << c.affinity;
  }
}

// Polarization: a uniform field has no charge; a step of Px between two
// regions puts -q (P2 - P1) H into rhspol in total, and a second sequence of
// iterations on the same rebuild does not add it again.
TEST(PoissonFill, PolarizationChargeOfAStepIsCountedOnce) {
  DeviceLayout d = two_materials();
  d.regions[1] = d.regions[0];
  d.regions[0].polx = 1e12;
  d.regions[1].polx = 1e12;
  {
    Device dev(d);
    fillpoisson(dev.sim, 0);
    for (int i = 1; i <= dev.sim.mesh.nnode; ++i) EXPECT_EQ(dev.sim.systems.rhspol(i), 0.0);
  }
  d.regions[1].polx = 3e12;
  d.contacts = {{6, Side::bottom, -1.0, 0.0}};  // one mid-gap node at the corner
  Device dev(d);
  Simulation& sim = dev.sim;
  auto total = [&] {
    double s = 0.0;
    for (int i = 1; i <= sim.mesh.nnode; ++i) s += sim.systems.rhspol(i);
    return s;
  };
  fillpoisson(sim, 0);
  const double expected = -kElementaryCharge * 2e12 * d.height;
  EXPECT_NEAR(total(), expected, 1e-12 * std::abs(expected));
  fillpoisson(sim, 1);
  fillpoisson(sim, 1);
  EXPECT_NEAR(total(), expected, 1e-12 * std::abs(expected));
}

// -15 x (edge length) at both ends of every code-11 edge; a contact node
// drops it.
TEST(PoissonFill, BoundaryEdgeTermOnCodeElevenEdges) {
  DeviceLayout d = two_materials();
  d.contacts = {{3, Side::left}, {11, Side::top}};
  Device dev(d);
  fillpoisson(dev.sim, 0);
  const double len = d.width / d.nx;
  const Systems& sys = dev.sim.systems;
  EXPECT_EQ(sys.rhsbnd(test::grid_node(d, 0, d.ny)), 0.0);  // on the contact
  EXPECT_NEAR(sys.rhsbnd(test::grid_node(d, 1, d.ny)), -30.0 * len, 1e-12);
  EXPECT_NEAR(sys.rhsbnd(test::grid_node(d, d.nx, d.ny)), -15.0 * len, 1e-12);
  EXPECT_EQ(sys.rhsbnd(test::grid_node(d, 1, 0)), 0.0);
  EXPECT_DOUBLE_EQ(halfedgelength(dev.sim.mesh, 3, 3), 0.0);
}

// A slab with a fixed charge N between two contacts held at 0: the linear
// solve gives psi(x) = -q N x (L - x) / (2 eps) at every node.
TEST(PoissonFill, UniformChargeGivesTheParabola) {
  DeviceLayout d;
  d.nx = 12;
  d.ny = 2;
  d.width = 1e-4;
  d.height = 2e-5;
  test::Material m;
  m.nc = m.nvh = 0.0;  // no carriers
  m.fixed = 1e15;
  d.regions = {m};
  d.contacts = {{3, Side::left}, {4, Side::right}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.ifuseconstvb = true;  // contacts at band value 0
  fillpoisson(sim, 0);
  fillpoisson(sim, 1);
  Systems& sys = sim.systems;
  sys.poisresid.vec() = sys.rhsvec.vec();
  int status = 0;
  solvelinearsystem(sim, 1, status);
  const double eps = 11.7 * kEps0;
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    const double x = sim.mesh.xnode(i);
    const double exact = -kElementaryCharge * m.fixed * x * (d.width - x) / (2.0 * eps);
    EXPECT_NEAR(sys.poisupdate(i), exact, 1e-9 * 0.5) << i;
  }
}

// Contact rows are unit rows holding the value, the contact columns of the
// other rows are moved to their right-hand side, and a node listed in two
// contact objects is held at the first object's value in both places.
TEST(PoissonContacts, RowsColumnsAndTheFirstObjectWins) {
  DeviceLayout d = two_materials();
  d.contacts = {{2, Side::left}, {3, Side::bottom}};
  Device dev(d);
  Simulation& sim = dev.sim;
  sim.settings.schottky = 0.8;
  sim.settings.ifuseconstvb = true;
  sim.settings.constvbsource = 0.1;
  fillpoisson(sim, 0);
  fillpoisson(sim, 1);
  const sprsmatrix& a = sim.systems.sprspoisson;
  const Systems& sys = sim.systems;
  const int corner = test::grid_node(d, 0, 0);
  EXPECT_EQ(sys.rhscont(corner), 0.8);
  EXPECT_EQ(sys.potential(corner), 0.8);
  std::vector<double> held(static_cast<size_t>(a.n) + 1, std::nan(""));
  for (int j = 0; j <= d.ny; ++j) held[static_cast<size_t>(test::grid_node(d, 0, j))] = 0.8;
  for (int i = 1; i <= d.nx; ++i) held[static_cast<size_t>(test::grid_node(d, i, 0))] = 0.1;
  for (int r = 1; r <= a.n; ++r) {
    const bool contact = !std::isnan(held[static_cast<size_t>(r)]);
    for (int k = a.rowptr(r); k < a.rowptr(r + 1); ++k) {
      const int c = a.jcol(k);
      if (contact) {
        EXPECT_EQ(a.val(k), c == r ? 1.0 : 0.0);
      } else if (!std::isnan(held[static_cast<size_t>(c)])) {
        EXPECT_EQ(a.val(k), 0.0);
      }
    }
    if (contact) {
      EXPECT_EQ(sys.rhscont(r), held[static_cast<size_t>(r)]);
      EXPECT_EQ(sys.rhspol(r), 0.0);
    } else {
      double moved = 0.0;
      for (int k = a.rowptr(r); k < a.rowptr(r + 1); ++k) {
        const int c = a.jcol(k);
        if (!std::isnan(held[static_cast<size_t>(c)]))
          moved -= a.val2(k) * held[static_cast<size_t>(c)];
      }
      EXPECT_NEAR(sys.rhscont(r), moved, 1e-12 * std::abs(moved) + 1e-30) << r;
    }
  }
}

// The value of each contact kind, and the options that change it.
TEST(PoissonContacts, ValueOfEachContactKind) {
  Device dev(two_materials());
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  s.schottky = 0.7;
  s.secondgatebarrier = 0.05;
  s.vshift = 0.2;
  s.pulsevoltage = 1.5;
  sim.state.vgate = 1.0;
  sim.state.constigoffset = 0.01;
  s.vsource = 0.3;
  s.vdrain = 0.4;
  const int node = 1;
  const double gap = sim.mesh.gapnode(node);
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::gate, node, 1),
                   0.7 + 0.05 - 1.0 - 0.01 - 0.2);
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::gate, node, -2), 0.7 - 1.5 - 0.2);
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::steady_gate, node, -2),
                   0.7 - 1.0 - 0.01 - 0.2);
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::midgap, node, 1), 0.5 * gap - 0.2);
  s.ifuseconstvb = true;
  s.constvbsource = 0.15;
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::source, node, 1), 0.15 - 0.3 - 0.2);
  // A work function needs $affinity; a Schottky barrier comes before the
  // fixed band value.
  s.addsourceworkfunc = true;
  s.sourceworkfunc = 4.3;
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::source, node, 1), 0.15 - 0.3 - 0.2);
  s.addsourcesb = true;
  s.sourcesb = 0.5;
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::source, node, 1), 0.5 - 0.3 - 0.2);
  s.affinity = true;
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::source, node, 1),
                   4.3 - sim.mesh.affinitynode(node) - 0.3 - 0.2);
  s.gatewithworkfunc = true;
  s.gateworkfunc = 4.8;
  EXPECT_DOUBLE_EQ(poisson_contact_value(sim, PoissonContact::gate, node, 1),
                   4.8 - sim.mesh.affinitynode(node) + 0.05 - 1.0 - 0.01 - 0.2);
  EXPECT_EQ(poisson_contact_kind(11), PoissonContact::none);
  EXPECT_EQ(poisson_contact_kind(47), PoissonContact::drain);
  EXPECT_EQ(poisson_contact_kind(37), PoissonContact::source);
  EXPECT_EQ(poisson_contact_kind(27), PoissonContact::gate);
}

// The charge-neutral level: Boltzmann with full ionisation against the
// closed forms, incomplete ionisation against the neutrality residual,
// independent of the warm start, and the intrinsic level without doping.
TEST(PoissonContacts, NeutralLevelSolvesChargeNeutrality) {
  const double kt = kBoltzmannEv * 300.0;
  DeviceLayout d = two_materials();
  d.regions[0].dopenergy = -1.0;
  d.regions[1].dopenergy = -1.0;
  {
    Device dev(d);
    Simulation& sim = dev.sim;
    const int n = 1, p = sim.mesh.nnode;
    EXPECT_NEAR(contactneutrallevel(sim, n), kt * std::log(2.8e19 / 1e16), 1e-12);
    EXPECT_NEAR(contactneutrallevel(sim, p), 1.42 - kt * std::log(1.04e19 / 1e16), 1e-12);
  }
  d.regions[0].dopenergy = 0.045;
  d.regions[0].doping = 1e18;
  d.regions[1].dopenergy = 0.045;
  Device dev(d);
  Simulation& sim = dev.sim;
  const int n = 1, p = sim.mesh.nnode;
  const double ln = contactneutrallevel(sim, n);
  const double ionised = 1e18 / (1.0 + 2.0 * std::exp((0.045 - ln) / kt));
  EXPECT_NEAR(2.8e19 * std::exp(-ln / kt) / ionised, 1.0, 1e-9);
  const double lp = contactneutrallevel(sim, p);
  const double ionp = 1e16 / (1.0 + 4.0 * std::exp((0.045 + lp - 1.42) / kt));
  EXPECT_NEAR(1.04e19 * std::exp((lp - 1.42) / kt) / ionp, 1.0, 1e-9);
  sim.state.lastneutrallevel = 0.0;
  EXPECT_NEAR(contactneutrallevel(sim, p), lp, 1e-10);
  EXPECT_NEAR(contactneutrallevel(sim, n), ln, 1e-10);
  sim.mesh.dopnode(n) = 0.0;
  EXPECT_NEAR(contactneutrallevel(sim, n), 0.56 + 0.5 * kt * std::log(2.8e19 / 1.04e19), 1e-12);
  // A deep donor level leaves too few donors ionised to outweigh the fixed
  // negative charge.
  sim.mesh.dopextra(n) = -5e15;
  sim.mesh.dopnode(n) = 1e16;
  sim.mesh.dopenergy(n) = 0.5;
  test::ScratchDir dir("neutral-stop");
  EXPECT_THROW(contactneutrallevel(sim, n), RunStop);
  EXPECT_NE(dev.console.str().find("node 1 (region 1)"), std::string::npos);
}

}  // namespace
}  // namespace semitri
