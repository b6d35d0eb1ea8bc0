// Carrier densities, ionised dopants and trapped charge with their
// derivatives, under Fermi-Dirac and Boltzmann statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>

#include "common/constants.hpp"
#include "materials/carrier_density.hpp"
#include "mesh/mesh.hpp"
#include "plain_table.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

constexpr double kNc = 2.8e19, kNv = 1.04e19, kNvl = 2.0e18, kGap = 1.12;

enum class Stat { fermi, boltzmann };

// A set of independent nodes with their fields, regions 1..4 carrying the
// Gaussian trap types 1, 11, 2 and 21 (when asked for), region 5 none.
struct Device {
  std::ostringstream console;
  Simulation sim{console};
  Array1<double> potential, efn, efp, tlattice, lsn, lshh, lslh, evnode;
  bool quantumdensity = false;
  const Array1<double>* qdensderiv = nullptr;
  int n = 0;

  Device(int nodes, int ntraplevel, bool gaussian = false) : n(nodes) {
    Settings& s = sim.settings;
    s.ntotalregion = 5;
    s.opertemp = 300.0;
    s.ntraplevel = ntraplevel;
    s.usetraps = true;
    for (auto* a : {&potential, &efn, &efp, &tlattice, &lsn, &lshh, &lslh, &evnode})
      a->allocate(n);
    tlattice.fill(300.0);
    allocatemesh(sim.mesh, n, 0, 0, ntraplevel, 1);
    Mesh& m = sim.mesh;
    for (int i = 1; i <= n; ++i) {
      m.gapnode(i) = kGap;
      m.ncnode(i) = kNc;
      m.nvnode(i) = kNv;
      m.nvlhnode(i) = kNvl;
      m.noderegion(i) = 1;
    }
    test::install_plain_table(sim.statistics.fermitab, 1);
    if (gaussian) {
      s.gaussiantraps = true;
      s.ngausstrap = 1;
      s.gtraptype.allocate(5);
      for (auto* a : {&s.gtrapdensity, &s.gtrapenergy, &s.gtrapwidth, &s.gtrapdegen})
        a->allocate(5, 1);
      const int types[4] = {1, 11, 2, 21};
      for (int r = 1; r <= 4; ++r) {
        s.gtraptype(r) = types[r - 1];
        s.gtrapdensity(r, 1) = (r % 2 ? 1.0 : -1.0) * 3e16;
        s.gtrapenergy(r, 1) = -0.3 - 0.1 * r;
        s.gtrapwidth(r, 1) = 0.1;
        s.gtrapdegen(r, 1) = 1.0 + r;
      }
      gausstrapload(sim);
    }
  }
  Mesh& mesh() { return sim.mesh; }
  void set_level(int i, int l, double nt, double et, double g, double taun, double taup) {
    Mesh& m = sim.mesh;
    m.trapnode1(l, i) = nt;
    m.trapnode2(l, i) = et;
    m.trapnode3(l, i) = g;
    m.trapnode4(l, i) = taun;
    m.trapnode5(l, i) = taup;
  }
  void run(Stat stat) {
    const CarrierFields f{potential, efn,  efp,  tlattice,       lsn,
                          lshh,      lslh, quantumdensity, qdensderiv};
    if (stat == Stat::fermi)
      carrierdensity(sim.settings, sim.statistics, f, evnode, sim.mesh);
    else
      carrierdensityboltz(sim.settings, f, evnode, sim.mesh);
  }
};

double kt_at(double t) { return kBoltzmannEv * t; }

// The node set of the derivative test: donors, acceptors, discrete levels,
// two levels at once, degenerate electrons, and (Fermi-Dirac) Gaussian traps.
std::unique_ptr<Device> derivative_device(bool gaussian) {
  auto dev = std::make_unique<Device>(gaussian ? 11 : 7, 2, gaussian);
  Device& d = *dev;
  Mesh& m = d.mesh();
  struct Node {
    double pot, efn, efp, dop, ed;
  };
  const Node nodes[] = {
      {0.0, -0.10, -0.50, 1e17, 0.045},   // 1 donors, off equilibrium
      {0.9, 0.0, 0.0, -2e17, 0.05},       // 2 acceptors
      {0.5, 0.0, -0.05, 0.0, 0.0},        // 3 donor-like level
      {0.4, 0.02, 0.0, 0.0, 0.0},         // 4 acceptor-like level
      {0.6, 0.0, 0.0, 1e16, 0.03},        // 5 two levels and donors
      {-0.08, 0.0, 0.0, 5e18, 0.02},      // 6 degenerate electrons
      {1.2, 0.0, 0.01, -5e18, 0.03},      // 7 degenerate holes
      {0.55, 0.0, 0.0, 0.0, 0.0},         // 8..11 Gaussian types 1, 11, 2, 21
      {0.60, 0.01, 0.0, 0.0, 0.0},
      {0.45, 0.0, 0.0, 0.0, 0.0},
      {0.70, 0.0, -0.02, 0.0, 0.0},
  };
  for (int i = 1; i <= d.n; ++i) {
    const Node& q = nodes[i - 1];
    d.potential(i) = q.pot;
    d.efn(i) = q.efn;
    d.efp(i) = q.efp;
    m.dopnode(i) = q.dop;
    m.dopenergy(i) = q.ed;
    m.noderegion(i) = i >= 8 ? i - 7 : 5;
  }
  d.set_level(3, 1, 4e16, 0.55, 2.0, 1e-9, 3e-9);
  d.set_level(4, 1, -4e16, 0.5, 1.0, 2e-9, 1e-9);
  d.set_level(5, 1, 1e16, 0.3, 1.0, 1e-9, 1e-9);
  d.set_level(5, 2, -2e16, 0.8, 4.0, 5e-10, 2e-9);
  return dev;
}

// Every derivative is minus the derivative of its quantity with respect to
// the potential at fixed quasi-Fermi levels. The finite difference cannot
// resolve changes below the rounding of the quantity itself, which sets a
// floor under the tolerance. The Gaussian-trap derivative is a backward
// difference of the occupancy table, half a row behind: it gets its own
// tolerance.
void check_derivatives(Stat stat, bool gaussian, double tol, double gauss_tol = 0.0) {
  const auto dev = derivative_device(gaussian);
  Device& d = *dev;
  Mesh& m = d.mesh();
  d.run(stat);
  struct Quantity {
    const char* name;
    const Array1<double>* value;
    std::function<double(int)> derivative;
  };
  const std::vector<Quantity> quantities{
      {"ndens", &m.ndens, [&](int i) { return m.densderiv(i, 1); }},
      {"pdens", &m.pdens, [&](int i) { return m.densderiv(i, 2); }},
      {"iondop", &m.iondop, [&](int i) { return m.densderiv(i, 3); }},
      {"trapocc", &m.trapocc, [&](int i) { return m.trapderiv(i); }},
  };
  std::vector<std::vector<double>> stored(quantities.size(), std::vector<double>(d.n + 1));
  for (size_t q = 0; q < quantities.size(); ++q)
    for (int i = 1; i <= d.n; ++i) stored[q][i] = quantities[q].derivative(i);
  // Two table rows either side (the Boltzmann forms are analytic).
  const double delta = stat == Stat::fermi ? 0.05 * kt_at(300.0) : 1e-6;
  Array1<double> plus(d.n), minus(d.n);
  for (size_t q = 0; q < quantities.size(); ++q) {
    for (int i = 1; i <= d.n; ++i) {
      const double p0 = d.potential(i);
      d.potential(i) = p0 + delta;
      d.run(stat);
      const double up = (*quantities[q].value)(i);
      d.potential(i) = p0 - delta;
      d.run(stat);
      const double down = (*quantities[q].value)(i);
      d.potential(i) = p0;
      const double fd = -(up - down) / (2 * delta);
      const double an = stored[q][i];
      const double noise = 8 * 2.2e-16 * std::max(std::abs(up), std::abs(down)) / (2 * delta);
      const bool gauss_node = gaussian && i >= 8 && q == 3;
      SCOPED_TRACE(std::string(quantities[q].name) + " at node " + std::to_string(i));
      EXPECT_LE(std::abs(fd - an),
                (gauss_node ? gauss_tol : tol) * std::max(std::abs(fd), std::abs(an)) + noise)
          << "finite difference " << fd << ", stored " << an;
    }
  }
}

TEST(CarrierDensity, DerivativesMatchFiniteDifferencesBoltzmann) {
  check_derivatives(Stat::boltzmann, false, 1e-6);
}

TEST(CarrierDensity, DerivativesMatchFiniteDifferencesFermiDirac) {
  check_derivatives(Stat::fermi, true, 2e-3, 2e-2);
}

TEST(CarrierDensity, NonDegenerateAndDegenerateDensities) {
  Device d(3, 1);
  const double pots[3] = {0.3, -0.0, 0.9};
  for (int i = 1; i <= 3; ++i) {
    d.potential(i) = pots[i - 1];
    d.efn(i) = d.efp(i) = 0.0;
  }
  const double kt = kt_at(300.0);
  d.run(Stat::boltzmann);
  const Mesh& m = d.sim.mesh;
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const double n = kNc * std::exp(-pots[i - 1] / kt);
    EXPECT_NEAR(m.ndens(i) / n, 1.0, 1e-12);
    EXPECT_NEAR(m.densderiv(i, 1) / (m.ndens(i) / kt), 1.0, 1e-12);
    EXPECT_EQ(d.evnode(i), pots[i - 1] - kGap);
    // Mass action at equilibrium, whatever the potential.
    EXPECT_NEAR(m.ndens(i) * m.pdens(i) / (kNc * (kNv + kNvl) * std::exp(-kGap / kt)), 1.0,
                1e-12);
  }
  d.run(Stat::fermi);
  // At efn = potential: F1/2(0) Nc.
  EXPECT_NEAR(m.ndens(2) / kNc, 0.7651470246254079, 1e-10);
  // Far from degeneracy the Boltzmann limit, to the interpolation accuracy.
  EXPECT_NEAR(m.ndens(1) / (kNc * std::exp(-0.3 / kt)), 1.0, 1e-4);
  EXPECT_NEAR(m.pdens(3) / ((kNv + kNvl) * std::exp((0.9 - kGap) / kt)), 1.0, 1e-4);
}

TEST(CarrierDensity, DopantIonisation) {
  Device d(4, 1);
  Mesh& m = d.mesh();
  // P = 1 and Q = 1: a third of the donors, a fifth of the acceptors.
  m.dopnode(1) = 1e17;
  m.dopenergy(1) = 0.05;
  d.potential(1) = 0.2;
  d.efn(1) = 0.2 - 0.05;
  m.dopnode(2) = -1e17;
  m.dopenergy(2) = 0.04;
  d.potential(2) = 0.7;
  d.efp(2) = 0.7 - kGap + 0.04;
  // Undoped.
  d.potential(3) = 0.5;
  // Cryogenic, degenerate donors: (A + Ed)/kT far beyond the exponential's
  // range.
  m.dopnode(4) = 1e19;
  m.dopenergy(4) = 0.05;
  d.potential(4) = -0.5;
  d.tlattice(4) = 10.0;
  for (Stat stat : {Stat::fermi, Stat::boltzmann}) {
    d.run(stat);
    EXPECT_NEAR(m.iondop(1) / 1e17, 1.0 / 3.0, 1e-14);
    EXPECT_NEAR(m.iondop(2) / -1e17, 1.0 / 5.0, 1e-14);
    EXPECT_EQ(m.iondop(3), 0.0);
    EXPECT_EQ(m.densderiv(3, 3), 0.0);
    EXPECT_TRUE(std::isfinite(m.iondop(4)));
    EXPECT_TRUE(std::isfinite(m.densderiv(4, 3)));
    EXPECT_GE(m.iondop(4), 0.0);
    EXPECT_LT(m.iondop(4), 1e-100);
  }
  // The fraction and its derivative stay finite where e^x overflows, for
  // both kinds, and equal the direct forms wherever those are finite.
  for (bool donor : {true, false}) {
    const double g = donor ? 2.0 : 4.0;
    for (double x : {-800.0, -30.0, 0.0, 0.5, 30.0, 700.0, 710.0, 800.0, 1e6}) {
      double c = 0, dc = 0;
      dopant_ionisation(donor, x, 0.02, c, dc);
      ASSERT_TRUE(std::isfinite(c) && std::isfinite(dc)) << x;
      const double p = std::exp(x);
      if (std::isfinite(g * p * g * p)) {
        EXPECT_NEAR(c, 1.0 / (1.0 + g * p), 1e-15) << x;
        const double direct = (donor ? -1 : 1) * g * p / ((1 + g * p) * (1 + g * p)) / 0.02;
        EXPECT_NEAR(dc, direct, 1e-12 * std::abs(direct)) << x;
      } else {
        EXPECT_LT(c, 1e-300) << x;
        EXPECT_LT(std::abs(dc), 1e-290) << x;
      }
    }
  }
}

TEST(CarrierDensity, DiscreteLevelsAtEquilibriumAndSummed) {
  // At equilibrium n p = n1 p1, so a donor-like level's empty fraction is
  // n1/(n + n1) whatever the lifetimes (n1 = g Nc exp(-Et/kT)).
  for (auto [taun, taup] : {std::pair{1e-9, 1e-9}, std::pair{1e-7, 3e-10}}) {
    Device d(1, 1);
    d.potential(1) = 0.45;
    const double et = 0.5, g = 2.0, nt = 5e15;
    d.set_level(1, 1, nt, et, g, taun, taup);
    d.run(Stat::boltzmann);
    const Mesh& m = d.sim.mesh;
    const double kt = kt_at(300.0);
    const double n1 = kNc * g * std::exp(-et / kt);
    EXPECT_NEAR(m.trapocc(1) / nt, n1 / (m.ndens(1) + n1), 1e-12);
  }
  // Two levels: the sum of each alone, in both routines.
  for (Stat stat : {Stat::fermi, Stat::boltzmann}) {
    const auto charge = [&](bool first, bool second) {
      Device d(1, 2);
      d.potential(1) = 0.5;
      d.efp(1) = -0.1;
      if (first) d.set_level(1, 1, 3e16, 0.4, 1.0, 1e-9, 2e-9);
      if (second) d.set_level(1, 2, -2e16, 0.7, 4.0, 3e-9, 1e-9);
      d.run(stat);
      return std::pair{d.sim.mesh.trapocc(1), d.sim.mesh.trapderiv(1)};
    };
    const auto a = charge(true, false), b = charge(false, true), ab = charge(true, true);
    EXPECT_GT(a.first, 0.0);
    EXPECT_LT(b.first, 0.0);
    EXPECT_NEAR(ab.first, a.first + b.first, 1e-9 * std::abs(a.first));
    EXPECT_NEAR(ab.second, a.second + b.second, 1e-9 * std::abs(a.second));
  }
  // n, p, n1 and p1 all zero: the level holds no charge instead of 0/0.
  Device d(1, 1);
  Mesh& m = d.mesh();
  m.ncnode(1) = m.nvnode(1) = m.nvlhnode(1) = 0.0;
  d.set_level(1, 1, 1e16, 0.5, 1.0, 1e-9, 1e-9);
  for (Stat stat : {Stat::fermi, Stat::boltzmann}) {
    d.run(stat);
    EXPECT_EQ(m.trapocc(1), 0.0);
    EXPECT_EQ(m.trapderiv(1), 0.0);
  }
}

TEST(CarrierDensity, TrapMemory) {
  const auto setup = [](Device& d) {
    d.potential(1) = 0.5;
    d.set_level(1, 1, -1e17, 0.4, 1.0, 1e-9, 1e-9);
  };
  Device d(1, 1);
  setup(d);
  d.run(Stat::fermi);
  Mesh& m = d.mesh();
  const double present = m.trapocclevel(1, 1);
  ASSERT_LT(present, 0.0);
  d.sim.settings.trapmemorymode = true;
  // A larger remembered charge takes the level's place, without derivative.
  m.trapmemlevel(1, 1) = 2.0 * present;
  d.run(Stat::fermi);
  EXPECT_EQ(m.trapocclevel(1, 1), 2.0 * present);
  EXPECT_EQ(m.trapderivlevel(1, 1), 0.0);
  EXPECT_EQ(m.trapocc(1), 2.0 * present);
  EXPECT_EQ(m.trapderiv(1), 0.0);
  // A smaller one of the other sign changes nothing.
  m.trapmemlevel(1, 1) = -0.2 * present;
  d.run(Stat::fermi);
  EXPECT_EQ(m.trapocclevel(1, 1), present);
  EXPECT_EQ(m.trapocc(1), present);
  EXPECT_NE(m.trapderiv(1), 0.0);
}

TEST(CarrierDensity, GaussianTrapsKeepTheirChargeBesideDiscreteLevels) {
  // Node 1: region 1 (Gaussian type 1) with a discrete level 1 as well.
  const auto charge = [](bool discrete, bool memory) {
    Device d(1, 1, true);
    d.potential(1) = 0.55;
    if (discrete) d.set_level(1, 1, 2e16, 0.6, 1.0, 1e-9, 1e-9);
    d.sim.settings.trapmemorymode = memory;
    d.run(Stat::fermi);
    return std::pair{d.sim.mesh.trapocc(1), d.sim.mesh.trapderiv(1)};
  };
  const auto gauss = charge(false, false);
  const auto both = charge(true, false);
  const auto both_memory = charge(true, true);
  EXPECT_LT(gauss.first, 0.0);
  EXPECT_NE(both.first, gauss.first);
  // With nothing remembered, the trap-memory mode gives the same charge.
  EXPECT_EQ(both_memory.first, both.first);
  EXPECT_EQ(both_memory.second, both.second);
  // A Gaussian type without charge (12): nothing from it, level 1 cleared.
  Device d(1, 1, true);
  d.sim.settings.gtraptype(1) = 12;
  d.sim.mesh.trapocclevel(1, 1) = 7.0;
  d.run(Stat::fermi);
  EXPECT_EQ(d.sim.mesh.trapocc(1), 0.0);
  EXPECT_EQ(d.sim.mesh.trapocclevel(1, 1), 0.0);
}

// The trapped charge centres a Gaussian distribution at Ec + E (cards.md
// says so): E = -0.3 eV puts the acceptor-like traps 0.2 eV below the
// electron quasi-Fermi level, nearly full, while E = +0.3 eV puts them in
// the conduction band, nearly empty.
TEST(CarrierDensity, GaussianTrapChargeCentresAtTheBandEdgePlusItsEnergy) {
  const auto filled = [](double e) {
    Device d(1, 1, true);  // region 1: type 1, 3e16, width 0.1 eV, g = 2
    d.sim.settings.gtrapenergy(1, 1) = e;
    d.potential(1) = 0.0;
    d.efn(1) = -0.1;
    d.efp(1) = -1.0;
    d.run(Stat::fermi);
    return -d.sim.mesh.trapocc(1) / 3e16;
  };
  EXPECT_GT(filled(-0.3), 0.9);
  EXPECT_LT(filled(0.3), 1e-3);
}

TEST(CarrierDensity, QuantumTermsAndLandscapeShifts) {
  const double kt = kt_at(300.0);
  for (Stat stat : {Stat::fermi, Stat::boltzmann}) {
    SCOPED_TRACE(stat == Stat::fermi ? "Fermi-Dirac" : "Boltzmann");
    Device d(5, 1);
    Mesh& m = d.mesh();
    for (int i = 1; i <= 5; ++i) d.potential(i) = 0.2;
    d.run(stat);
    const double plain = m.ndens(1);
    d.quantumdensity = true;
    // 1: no quantum density: unchanged. 2: band edge below potential: edge
    // kept, density added. 3: edge above potential: it replaces it. 4: the
    // same with a zero band gap (the Fermi-Dirac routine keeps the edge).
    m.qdens(1, 1) = 0.0;
    m.qdens(2, 1) = 0.3;
    m.qdens(1, 2) = 1e15;
    m.qdens(2, 2) = 0.1;
    m.qdens(1, 3) = 1e15;
    m.qdens(2, 3) = 0.3;
    m.qdens(1, 4) = 1e15;
    m.qdens(2, 4) = 0.3;
    m.gapnode(4) = 0.0;
    // 5: an electron landscape shift lowers the electron energy.
    d.lsn(5) = 0.04;
    d.run(stat);
    EXPECT_EQ(m.ndens(1), plain);
    EXPECT_EQ(m.ndens(2), plain + 1e15);
    const double edge_moved = m.ndens(3) - 1e15;
    EXPECT_NEAR(edge_moved / (kNc * std::exp(-0.3 / kt)), 1.0, 1e-4);
    EXPECT_EQ(m.ndens(4) - 1e15, stat == Stat::fermi ? plain : edge_moved);
    EXPECT_NEAR(m.ndens(5) / (kNc * std::exp(-0.24 / kt)), 1.0, 1e-4);

    // The quantum band edge is an energy of the cross-section lines, which
    // add vshift to the potential: with vshift 0.2 the edge 0.5 of node 3
    // is the edge 0.3 above, and node 2 keeps its own edge. The derivative
    // of the quantum density adds to that of the classical one.
    const double edge_plain = m.ndens(3), deriv2 = m.densderiv(2, 1);
    d.sim.settings.vshift = 0.2;
    m.qdens(2, 2) = 0.3;
    m.qdens(2, 3) = 0.5;
    Array1<double> qderiv(5);
    qderiv(2) = 3e16;
    d.qdensderiv = &qderiv;
    d.run(stat);
    EXPECT_EQ(m.ndens(3), edge_plain);
    EXPECT_EQ(m.ndens(2), plain + 1e15);
    EXPECT_EQ(m.densderiv(2, 1), deriv2 + 3e16);
  }
}

}  // namespace
}  // namespace semitri
