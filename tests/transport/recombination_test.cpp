// Recombination and generation at the nodes: the split of each law into
// the diagonal and the load of the continuity equations, the rate records,
// zero net recombination at equilibrium, and the generation switches.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/carrier_density.hpp"
#include "transport/element_fields.hpp"
#include "transport/recombination.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

using test::Device;

// Every law on: radiative, Auger, Shockley-Read-Hall, one discrete trap
// level and a Gaussian trap level.
void all_laws(Device& d, bool& recombon) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  s.radcoef(1) = 1e-10;
  s.augercoef(1) = 2e-31;
  s.useauger = true;
  s.ifshockley = true;
  s.usetraps = true;
  s.ntraplevel = 1;
  for (int i = 1; i <= m.nnode; ++i) {
    m.trapnode1(1, i) = 1e15;
    m.trapnode2(1, i) = 0.4;
    m.trapnode3(1, i) = 2.0;
    m.trapnode4(1, i) = 3e-7;
    m.trapnode5(1, i) = 5e-7;
  }
  s.gaussiantraps = true;
  s.ngausstrap = 1;
  s.gtraptype.allocate(1);  // no trapped charge of the distribution
  for (auto* a : {&s.gtrapdensity, &s.gtrapenergy, &s.gtrapwidth, &s.gtrapdegen, &s.gtraptaun,
                  &s.gtraptaup})
    a->allocate(1, 1);
  s.gtrapdensity(1, 1) = 1e16;
  s.gtrapenergy(1, 1) = 0.7;
  s.gtrapdegen(1, 1) = 4.0;
  s.gtraptaun(1, 1) = 2e-6;
  s.gtraptaup(1, 1) = 4e-6;
  recombon = true;
}

struct RecombinationTest : ::testing::Test {
  Device d;
  bool recombon = false;
  void SetUp() override {
    test::BarShape b;
    b.nx = 4;
    b.ny = 1;
    d.build(b);
  }
  NodeRecombination laws(int i) {
    const Simulation& s = d.sim;
    return node_recombination(s.settings, s.statistics, s.mesh, s.systems, recombon, i);
  }
  double load(int i, int carrier) {
    return calculaterecomb(d.sim.settings, d.sim.mesh, i, carrier, laws(i));
  }
};

TEST_F(RecombinationTest, NetRateVanishesAtEquilibrium) {
  all_laws(d, recombon);
  // A potential that varies over the device, one Fermi level.
  d.set_state([](double x, double) { return 0.2 + 3000.0 * x; },
              [](double, double) { return 0.0; }, [](double, double) { return 0.0; });
  Mesh& m = d.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    const NodeRecombination r = laws(i);
    const double value = load(i, 1);
    const double scale = m.ndens(i) * m.pdens(i) * r.coef;
    EXPECT_LE(std::abs(m.ratenode(i, kRadrate)), 1e-12 * scale) << i;
    EXPECT_LE(std::abs(m.ratenode(i, kAugerrate)), 1e-12 * scale) << i;
    EXPECT_LE(std::abs(m.ratenode(i, kSrhrate)), 1e-12 * scale) << i;
    // The load part alone is not zero: it balances the diagonal part.
    EXPECT_LT(value, 0.0);
    const double diagonal = r.dn * std::exp((d.sim.systems.efn(i) - d.sim.systems.potential(i)) /
                                            test::kT300) *
                            m.pdens(i) * r.coef;
    EXPECT_NEAR(diagonal + value, 0.0, 1e-12 * std::abs(value)) << i;
  }
}

TEST_F(RecombinationTest, NetRateVanishesAtEquilibriumUnderFermiDirac) {
  // Degenerate at the left end (the band edge 0.1 eV below the Fermi level)
  // and far from degeneracy at the right: the intrinsic product is the
  // product of the node's own densities at one Fermi level.
  all_laws(d, recombon);
  d.use_fermi_dirac();
  for (double level : {0.0, 0.9}) {
    d.set_state([](double x, double) { return -0.1 + 6000.0 * x; },
                [=](double, double) { return level; }, [=](double, double) { return level; });
    d.statistics_densities();
    Mesh& m = d.sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      const NodeRecombination r = laws(i);
      load(i, 1);
      const double scale = m.ndens(i) * m.pdens(i) * r.coef;
      EXPECT_LE(std::abs(m.ratenode(i, kRadrate)), 1e-12 * scale) << i;
      EXPECT_LE(std::abs(m.ratenode(i, kAugerrate)), 1e-12 * scale) << i;
      EXPECT_LE(std::abs(m.ratenode(i, kSrhrate)), 1e-12 * scale) << i;
    }
    // The degenerate node's product differs from the non-degenerate one.
    const double nondeg = 2.8e19 * 1.04e19 * std::exp(-1.12 / test::kT300);
    EXPECT_LT(laws(1).ni2, 0.9 * nondeg);
  }
}

TEST_F(RecombinationTest, BoltzmannIntrinsicProduct) {
  d.set_state([](double, double) { return 0.3; }, [](double, double) { return -0.1; },
              [](double, double) { return 0.05; });
  const NodeRecombination r = laws(1);
  const double want = 2.8e19 * (0.8e19 + 0.24e19) * std::exp(-1.12 / test::kT300);
  EXPECT_NEAR(r.ni2, want, 1e-12 * want);
  EXPECT_NEAR(r.ni, std::sqrt(want), 1e-12 * std::sqrt(want));
  // The density factors give the node densities.
  const Mesh& m = d.sim.mesh;
  EXPECT_NEAR(r.dn * std::exp((-0.1 - 0.3) / test::kT300), m.ndens(1), 1e-12 * m.ndens(1));
  EXPECT_NEAR(r.dp * std::exp((0.3 - 1.12 - 0.05) / test::kT300), m.pdens(1),
              1e-12 * m.pdens(1));
}

// One level of degeneracy 2 is one level: the occupancy behind its trapped
// charge is the steady state of its capture and emission (electron and hole
// net capture equal), and that net capture is the level's share of the
// recorded recombination rate, away from equilibrium and at equilibrium,
// where both vanish and the occupancy does not depend on the lifetimes.
TEST_F(RecombinationTest, DegenerateLevelGivesConsistentChargeAndRate) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  Systems& sys = d.sim.systems;
  const double nt = 1e15, et = 0.56, g = 2.0;  // a mid-gap level
  s.usetraps = true;
  s.ntraplevel = 1;
  // The level's net electron capture from its charge and the level's share
  // of the recorded rate, with the lifetimes taun, taup, at node 1.
  auto capture_and_rate = [&](double taun, double taup) {
    for (int i = 1; i <= m.nnode; ++i) {
      m.trapnode1(1, i) = nt, m.trapnode2(1, i) = et, m.trapnode3(1, i) = g;
      m.trapnode4(1, i) = taun, m.trapnode5(1, i) = taup;
    }
    Array1<double> evnode(m.nnode);
    carrierdensityboltz(s, {sys.potential, sys.efn, sys.efp, sys.tlattice, sys.landshiftn,
                            sys.landshifthh, sys.landshiftlh, false},
                        evnode, m);
    const double n = m.ndens(1), p = m.pdens(1), kt = test::kT300;
    const auto [n1, p1] =
        trap_emission(m.ncnode(1), m.nvnode(1) + m.nvlhnode(1), g, et, m.gapnode(1), kt);
    const double empty = m.trapocc(1) / nt;  // donor-like: the charge is the empty part
    const double electrons = (n * empty - n1 * (1.0 - empty)) / taun;
    const double holes = (p * (1.0 - empty) - p1 * empty) / taup;
    EXPECT_NEAR(electrons, holes, 1e-9 * (n * empty / taun + n1 / taun));
    s.ifshockley = true;
    load(1, 1);
    const double with = m.ratenode(1, kSrhrate);
    s.usetraps = false;
    load(1, 1);
    const double rate = with - m.ratenode(1, kSrhrate);
    s.usetraps = true;
    s.ifshockley = false;
    struct Result {
      double empty, electrons, rate, scale;
    };
    return Result{empty, electrons, rate, (n * empty + n1 * (1.0 - empty)) / taun};
  };
  const std::pair<double, double> lifetimes[] = {{3e-7, 5e-7}, {1e-5, 1e-9}};
  // Away from equilibrium: the net capture is the rate.
  d.set_state([](double, double) { return 0.3; }, [](double, double) { return -0.05; },
              [](double, double) { return -0.25; });
  for (auto [taun, taup] : lifetimes) {
    const auto r = capture_and_rate(taun, taup);
    EXPECT_NEAR(r.electrons / r.rate, 1.0, 1e-9) << taun;
  }
  // At equilibrium, the Fermi level at mid-gap: no net capture, no rate, the
  // empty part n1 / (n + n1) whatever the lifetimes.
  d.set_state([](double, double) { return 0.56; }, [](double, double) { return 0.0; },
              [](double, double) { return 0.0; });
  for (auto [taun, taup] : lifetimes) {
    const auto r = capture_and_rate(taun, taup);
    const double n1 = m.ncnode(1) * g * std::exp(-et / test::kT300);
    EXPECT_NEAR(r.empty, n1 / (m.ndens(1) + n1), 1e-9) << taun;
    EXPECT_LE(std::abs(r.electrons), 1e-9 * r.scale) << taun;
    EXPECT_LE(std::abs(r.rate), 1e-9 * r.scale) << taun;
  }
}

// One law at a time at a node away from equilibrium: the recorded rate and
// the load part against the law written out.
TEST_F(RecombinationTest, EachLawAgainstItsFormula) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  d.set_state([](double, double) { return 0.3; }, [](double, double) { return -0.05; },
              [](double, double) { return -0.25; });
  const double n = m.ndens(1), p = m.pdens(1);
  const double ni2 = laws(1).ni2, ni = std::sqrt(ni2);
  const double excess = n * p - ni2;
  const double kt = test::kT300, nvp = 0.8e19 + 0.24e19;

  struct Case {
    const char* name;
    std::function<void()> on;
    int record;          // which record holds the rate
    double k;            // R = k (n p - ni^2)
  };
  const double ksrh = 1.0 / ((n + ni) * 1e-6 + (p + ni) * 1e-6);
  // The discrete level (g = 2) and the Gaussian level (g = 4) take the same
  // pair: n1 = g Nc exp(-Et/kT), p1 = Nv exp((Et - Eg)/kT) / g, n1 p1 = ni^2.
  const double n1 = 2.8e19 * 2.0 * std::exp(-0.4 / kt), p1 = nvp / 2.0 * std::exp((0.4 - 1.12) / kt);
  const double ktrap = 1.0 / (5e-7 * (n + n1) + 3e-7 * (p + p1));
  const double g1 = 2.8e19 * 4.0 * std::exp(-0.7 / kt), h1 = nvp / 4.0 * std::exp((0.7 - 1.12) / kt);
  const double kgauss = 1.0 / (4e-6 * (n + g1) + 2e-6 * (p + h1));
  auto traps = [&] {
    s.usetraps = true;
    for (int i = 1; i <= m.nnode; ++i) {
      m.trapnode1(1, i) = 1e15, m.trapnode2(1, i) = 0.4, m.trapnode3(1, i) = 2.0;
      m.trapnode4(1, i) = 3e-7, m.trapnode5(1, i) = 5e-7;
    }
  };
  auto gauss = [&] {
    s.gaussiantraps = true;
    for (auto* a : {&s.gtrapdensity, &s.gtrapenergy, &s.gtrapwidth, &s.gtrapdegen,
                    &s.gtraptaun, &s.gtraptaup})
      a->allocate(1, 2);
    s.gtrapdensity(1, 1) = 1e16, s.gtrapenergy(1, 1) = 0.7, s.gtrapdegen(1, 1) = 4.0;
    s.gtraptaun(1, 1) = 2e-6, s.gtraptaup(1, 1) = 4e-6;
  };
  const Case cases[] = {
      {"radiative", [&] { s.radcoef(1) = 1e-10; recombon = true; }, kRadrate, 1e-10},
      {"Auger",
       [&] { s.augercoef(1) = 2e-31; s.useauger = true; recombon = true; },
       kAugerrate, 2e-31 * (n + p)},
      {"SRH", [&] { s.ifshockley = true; }, kSrhrate, ksrh},
      {"SRH and trap level", [&] { s.ifshockley = true; traps(); }, kSrhrate, ksrh + ktrap},
      {"SRH and Gaussian level", [&] { s.ifshockley = true; gauss(); }, kSrhrate,
       ksrh + kgauss},
  };
  for (const Case& c : cases) {
    // Everything off, then the case's switches.
    recombon = false;
    s.radcoef(1) = 0.0, s.augercoef(1) = 0.0;
    s.useauger = s.ifshockley = s.usetraps = s.gaussiantraps = false;
    m.trapnode1.fill(0.0);
    c.on();
    const double value = load(1, 1);
    EXPECT_NEAR(m.ratenode(1, c.record), c.k * excess, 1e-12 * std::abs(c.k * excess))
        << c.name;
    EXPECT_NEAR(value, -c.k * ni2, 1e-12 * c.k * ni2) << c.name;
    EXPECT_NEAR(laws(1).coef, c.k, 1e-12 * c.k) << c.name;
  }
}

// A Gaussian level and a discrete level of the same energy, degeneracy and
// lifetimes recombine alike: both take the emission pair of the trapped
// charge, whose product is the intrinsic one whatever the degeneracy.
TEST_F(RecombinationTest, GaussianAndDiscreteLevelsShareTheEmissionPair) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  d.set_state([](double, double) { return 0.45; }, [](double, double) { return -0.1; },
              [](double, double) { return -0.4; });
  for (double g : {1.0, 2.0, 4.0}) {
    s.ifshockley = true;
    s.usetraps = true;
    s.gaussiantraps = false;
    for (int i = 1; i <= m.nnode; ++i) {
      m.trapnode1(1, i) = 1e15, m.trapnode2(1, i) = 0.5, m.trapnode3(1, i) = g;
      m.trapnode4(1, i) = 2e-6, m.trapnode5(1, i) = 4e-6;
    }
    const double discrete = laws(1).ksrh;
    s.usetraps = false;
    s.gaussiantraps = true;
    for (auto* a : {&s.gtrapdensity, &s.gtrapenergy, &s.gtrapwidth, &s.gtrapdegen,
                    &s.gtraptaun, &s.gtraptaup})
      a->allocate(1, 1);
    s.gtrapdensity(1, 1) = 1e16, s.gtrapenergy(1, 1) = 0.5, s.gtrapdegen(1, 1) = g;
    s.gtraptaun(1, 1) = 2e-6, s.gtraptaup(1, 1) = 4e-6;
    EXPECT_NEAR(laws(1).ksrh, discrete, 1e-13 * discrete) << "g = " << g;
    m.trapnode1.fill(0.0);
  }
}

TEST_F(RecombinationTest, SwitchesOfTheContinuityTerms) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  d.set_state([](double, double) { return 0.3; }, [](double, double) { return -0.05; },
              [](double, double) { return -0.25; });
  // Radiative and Auger wait for recombon, but their rates are recorded.
  s.radcoef(1) = 1e-10;
  s.augercoef(1) = 2e-31;
  s.useauger = true;
  EXPECT_EQ(load(1, 1), 0.0);
  EXPECT_NE(m.ratenode(1, kRadrate), 0.0);
  EXPECT_NE(m.ratenode(1, kAugerrate), 0.0);
  // Trap levels act only with $ifshockley; without it the SRH record is left alone.
  s.radcoef(1) = s.augercoef(1) = 0.0;
  s.usetraps = true;
  m.trapnode1(1, 1) = 1e15, m.trapnode3(1, 1) = 1.0, m.trapnode4(1, 1) = m.trapnode5(1, 1) = 1e-7;
  m.ratenode(1, kSrhrate) = 123.0;
  EXPECT_EQ(load(1, 1), 0.0);
  EXPECT_EQ(m.ratenode(1, kSrhrate), 123.0);
  EXPECT_EQ(m.ratenode(1, kRadrate), 0.0);
  // A trap level of density 0 contributes nothing.
  s.ifshockley = true;
  const double with = laws(1).coef;
  m.trapnode1(1, 1) = 0.0;
  EXPECT_LT(laws(1).coef, with);
}

TEST_F(RecombinationTest, GenerationGoesToTheCarriersTheDeckNames) {
  Settings& s = d.sim.settings;
  Mesh& m = d.sim.mesh;
  d.set_state([](double, double) { return 0.3; }, [](double, double) { return 0.0; },
              [](double, double) { return 0.0; });
  m.ratenode(1, kGenrate) = 1e20;
  s.lightscale = 0.5;
  struct Case {
    bool generation, ele, hole;
    double want_n, want_p;
  };
  const Case cases[] = {
      {false, false, false, 0.0, 0.0},   {true, false, false, -5e19, -5e19},
      {true, true, false, -5e19, 0.0},   {true, false, true, 0.0, -5e19},
      {true, true, true, -5e19, 0.0},    // electrons win
  };
  for (const Case& c : cases) {
    s.generation = c.generation;
    s.onlyelegen = c.ele;
    s.onlyholegen = c.hole;
    EXPECT_EQ(load(1, 1), c.want_n);
    EXPECT_EQ(load(1, 2), c.want_p);
  }
}

}  // namespace
}  // namespace semitri
