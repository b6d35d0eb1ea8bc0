// The continuity steps on a bar at fixed potential: the equilibrium fixed
// point, the drift current of a resistor against the discretisation factor
// of the exponential fitting, the discrete Kirchhoff law, the algebraic
// invariants of the assembly, the contact rows, the Schottky terms, the
// bounds of the quasi-Fermi levels and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <omp.h>

#include "common/threads.hpp"
#include "numerics/sprs_product.hpp"
#include "transport/continuity.hpp"
#include "transport/continuity_contacts.hpp"
#include "transport/terminal_currents.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

using test::kT300;

// The discretisation factor of the exponential fitting for a linear
// potential drop of delta kT per element: (2 sinh(delta/2) / delta)^2.
double fitting_factor(double delta) {
  const double f = 2.0 * std::sinh(0.5 * delta) / delta;
  return f * f;
}

// An n-type (or p-type) bar, source on the left, drain on the right at
// vd, with the potential of the uniform density (no Poisson solve).
struct Resistor {
  test::Device d;
  double nd = 1e17;
  void build(int nx, int ny, double vd, bool ntype = true, bool alternate = false) {
    test::BarShape b;
    b.nx = nx, b.ny = ny, b.alternate = alternate;
    test::BarMaterial mat;
    mat.doping = ntype ? nd : -nd;
    d.build(b, mat);
    const double len = b.length;
    const double v0 = ntype ? d.edge_for_electrons(nd)
                            : 1.12 + kT300 * std::log(nd / (0.8e19 + 0.24e19));
    d.set_state([=](double x, double) { return v0 - vd * x / len; },
                [=](double x, double) { return -vd * x / len; },
                [=](double x, double) { return -vd * x / len; });
    d.sim.settings.vdrain = vd;
    d.sim.state.contfermimin = std::min(0.0, -vd);
    d.sim.state.contfermimax = std::max(0.0, -vd);
  }
};

// Keeps nodes first..last (from 1) of object o's node list, with their
// boundary-index slots.
void trim_object(Mesh& m, int o, int first, int last) {
  const int n = last - first + 1;
  for (int k = 1; k <= n; ++k) {
    m.objectnode(k, o) = m.objectnode(k + first - 1, o);
    for (int s = 1; s <= 30; ++s)
      for (int c = 1; c <= 2; ++c) m.flbp(c, s, k, o) = m.flbp(c, s, k + first - 1, o);
  }
  m.objectinfo(1, o) = n;
  m.objectinfo(2, o) = 0;
}

TEST(ContinuityStep, EquilibriumIsAFixedPoint) {
  Resistor r;
  r.build(10, 2, 0.0);
  ddsolve(r.d.sim);
  ddsolvehole(r.d.sim);
  const Systems& sys = r.d.sim.systems;
  for (int i = 1; i <= r.d.sim.mesh.nnode; ++i) {
    EXPECT_NEAR(sys.efn(i), 0.0, 1e-12) << i;
    EXPECT_NEAR(sys.efp(i), 0.0, 1e-12) << i;
  }
  const State& st = r.d.sim.state;
  const double scale = kElementaryCharge * 1000.0 * 1e17 * r.d.shape.width * kT300 / r.d.shape.length;
  EXPECT_NEAR(st.curndrain, 0.0, 1e-9 * scale);
  EXPECT_NEAR(st.curnsource, 0.0, 1e-9 * scale);
  EXPECT_NEAR(st.curpdrain, 0.0, 1e-9 * scale);
}

TEST(ContinuityStep, EquilibriumWithRecombinationUnderFermiDirac) {
  // Degenerate doping, Fermi-Dirac statistics, Shockley-Read-Hall and
  // radiative recombination on: the steps keep the equilibrium level and
  // every node's net rate is zero.
  test::Device d;
  test::BarShape b;
  b.nx = 8, b.ny = 2;
  test::BarMaterial mat;
  mat.doping = 5e19;
  d.build(b, mat);
  d.use_fermi_dirac();
  Settings& s = d.sim.settings;
  s.ifshockley = true;
  s.radcoef(1) = 1e-10;
  d.sim.state.recombon = true;
  const double v0 = -0.05;  // band edge 50 meV below the Fermi level
  d.set_state([=](double x, double) { return v0 + 200.0 * x; }, [](double, double) { return 0.0; },
              [](double, double) { return 0.0; });
  d.statistics_densities();
  ddsolve(d.sim);
  ddsolvehole(d.sim);
  const Mesh& m = d.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    EXPECT_NEAR(d.sim.systems.efn(i), 0.0, 1e-9) << i;
    EXPECT_NEAR(d.sim.systems.efp(i), 0.0, 1e-9) << i;
    const double scale = m.ndens(i) * m.pdens(i) * 1e-10;
    EXPECT_LE(std::abs(m.ratenode(i, 1)), 1e-9 * scale) << i;
  }
}

TEST(ContinuityStep, ResistorCurrentCarriesTheFittingFactor) {
  // With every cell cut along the same diagonal the uniform density is the
  // discrete solution and the current is the drift current times the
  // factor, to rounding; alternating diagonals come within a fraction of a
  // per cent of it.
  struct Case {
    int nx;
    double vd;
    bool alternate;
    double tol;
  };
  const Case cases[] = {{10, 0.01, false, 1e-9},
                        {10, 10 * kT300, false, 1e-9},
                        {20, 0.2, true, 5e-3}};
  for (const Case& c : cases) {
    Resistor r;
    r.build(c.nx, 3, c.vd, true, c.alternate);
    ddsolve(r.d.sim);
    const State& st = r.d.sim.state;
    const double delta = c.vd / (c.nx * kT300);
    const double ohm = kElementaryCharge * 1000.0 * r.nd * r.d.shape.width * c.vd / r.d.shape.length;
    const double want = ohm * fitting_factor(delta);
    EXPECT_LT(st.curndrain, 0.0);
    EXPECT_NEAR(-st.curndrain, want, c.tol * want) << "delta " << delta;
    EXPECT_NEAR(st.curnsource + st.curndrain, 0.0, 1e-9 * want);
    if (c.alternate) continue;
    for (int i = 1; i <= r.d.sim.mesh.nnode; ++i)
      EXPECT_NEAR(r.d.sim.systems.efn(i), -c.vd * r.d.sim.mesh.xnode(i) / r.d.shape.length,
                  1e-9 * kT300);
  }
}

TEST(ContinuityStep, HoleResistorAndTheTotalCurrent) {
  Resistor r;
  r.build(10, 2, 0.01, false);
  ddsolvehole(r.d.sim);
  const State& st = r.d.sim.state;
  const double delta = 0.01 / (10 * kT300);
  const double want = kElementaryCharge * 400.0 * r.nd * r.d.shape.width * 0.01 /
                      r.d.shape.length * fitting_factor(delta);
  // Holes flow from source to drain: the drain takes in holes, the total
  // current curn - curp out of the drain is negative like the electron
  // resistor's.
  EXPECT_NEAR(st.curpdrain, want, 1e-3 * want);
  EXPECT_NEAR(st.curpsource + st.curpdrain, 0.0, 1e-9 * want);
}

TEST(ContinuityStep, BaseAndReferenceCurrentsStayCarrierFluxes) {
  Resistor r;
  r.build(10, 2, 0.0);
  r.d.sim.mesh.objectinfo(3, 1) = 8;  // the left edge is a base contact
  r.d.sim.settings.vbase = 0.0;
  r.d.sim.settings.vdrain = 0.01;
  r.d.sim.state.contfermimin = -0.01;
  ddsolve(r.d.sim);
  const State& st = r.d.sim.state;
  EXPECT_NE(st.curndrain, 0.0);
  EXPECT_NEAR(st.curnbase, -st.curndrain / kElementaryCharge,
              1e-9 * std::abs(st.curndrain) / kElementaryCharge);
}

TEST(ContinuityStep, PhotoconductorObeysTheDiscreteKirchhoffLaw) {
  Resistor r;
  r.build(10, 2, 0.05);
  Settings& s = r.d.sim.settings;
  Mesh& m = r.d.sim.mesh;
  s.generation = true;
  for (int i = 1; i <= m.nnode; ++i) m.ratenode(i, 4) = 1e21;
  r.d.sim.state.contfermimin = -10.0;
  r.d.sim.state.contfermimax = 10.0;
  ddsolve(r.d.sim);
  ddsolvehole(r.d.sim);
  // The generation of every node but the contact nodes leaves through the
  // contacts: -G (area - the load shares of the contact nodes).
  double contact_share = 0.0;
  std::vector<char> contact(m.nnode + 1, 0);
  for (int o = 1; o <= 2; ++o)
    for (int k = 1; k <= m.objectinfo(1, o); ++k) contact[m.objectnode(k, o)] = 1;
  double area = 0.0;
  for (int e = 1; e <= m.nelem; ++e) {
    area += m.elemarea(e);
    for (int v = 1; v <= 3; ++v)
      if (contact[m.elemnode(v, e)]) contact_share += m.elemarea(e) / 3.0;
  }
  const State& st = r.d.sim.state;
  const double want = -kElementaryCharge * 1e21 * (area - contact_share);
  EXPECT_NEAR(st.curndrain + st.curnsource, want, 1e-8 * std::abs(want));
  EXPECT_NEAR(st.curpdrain + st.curpsource, want, 1e-8 * std::abs(want));
}

TEST(ContinuityAssembly, ColumnSumsVanishAndAFlatFermiLevelCarriesNoFlux) {
  Resistor r;
  r.build(6, 3, 0.0, true, true);
  Mesh& m = r.d.sim.mesh;
  Systems& sys = r.d.sim.systems;
  // A potential with some shape, one electron quasi-Fermi level.
  for (int i = 1; i <= m.nnode; ++i) {
    sys.potential(i) = 0.1 + 0.05 * std::sin(3.0e4 * m.xnode(i) + 7.0e4 * m.ynode(i));
    sys.efn(i) = -0.02;
    sys.efp(i) = -0.02;
  }
  for (int carrier : {1, 2}) {
    carrier == 1 ? fillddn(r.d.sim, 0) : fillddp(r.d.sim, 1);
    const sprsmatrix& a = carrier == 1 ? sys.sprselectron : sys.sprshole;
    std::vector<double> colsum(m.nnode + 1, 0.0);
    double scale = 0.0;
    for (int q = 1; q <= a.len; ++q) {
      colsum[a.jcol(q)] += a.val2(q);
      scale = std::max(scale, std::abs(a.val2(q)));
    }
    for (int i = 1; i <= m.nnode; ++i) EXPECT_NEAR(colsum[i], 0.0, 1e-12 * scale) << i;
    // val2 times the Slotboom values of the flat level: zero in every row.
    Array1<double> u(m.nnode), y(m.nnode);
    for (int i = 1; i <= m.nnode; ++i) {
      const double v = sys.potential(i);
      u(i) = carrier == 1 ? std::exp((sys.efn(i) - v) / kT300)
                          : std::exp((v - 1.12 - sys.efp(i)) / kT300);
    }
    sprsax2_dp(r.d.console, a, u, y);
    double yscale = 0.0;
    for (int q = 1; q <= a.len; ++q) yscale = std::max(yscale, std::abs(a.val2(q) * u(a.jcol(q))));
    for (int i = 1; i <= m.nnode; ++i) EXPECT_NEAR(y(i), 0.0, 1e-12 * yscale) << i;
  }
}

TEST(ContinuityAssembly, FlatBandElementMatrixIsSymmetric) {
  Resistor r;
  r.build(4, 2, 0.0);
  const sprsmatrix& a = (fillddn(r.d.sim, 0), r.d.sim.systems.sprselectron);
  for (int q = 1; q <= a.len; ++q) {
    const int i = a.irow(q), j = a.jcol(q);
    double back = 0.0;
    for (int k = a.rowptr(j); k < a.rowptr(j + 1); ++k)
      if (a.jcol(k) == i) back = a.val2(k);
    EXPECT_NEAR(a.val2(q), back, 1e-12 * std::abs(a.val2(q)) + 1e-300);
  }
}

TEST(ContinuityContacts, ANodeInTwoContactsHoldsTheFirstValue) {
  // The corner node 1 lies on the left edge (source, 0 V) and on the bottom
  // edge (drain, 0.1 V). It holds the source value and counts for the
  // source current only: the result is that of the same device with the
  // corner taken off the bottom edge's list, and the currents cancel.
  auto solve = [](bool corner_in_both) {
    Resistor r;
    r.build(6, 3, 0.0);
    Mesh& m = r.d.sim.mesh;
    m.objectinfo(3, 2) = 0;  // right edge: no contact
    m.objectinfo(3, 3) = 4;  // bottom edge: drain
    r.d.sim.settings.vdrain = 0.1;
    r.d.sim.state.contfermimin = -0.1;
    if (!corner_in_both) trim_object(m, 3, 2, m.objectinfo(1, 3));
    ddsolve(r.d.sim);
    std::vector<double> efn;
    for (int i = 1; i <= m.nnode; ++i) efn.push_back(r.d.sim.systems.efn(i));
    return std::make_pair(efn, r.d.sim.state);
  };
  const auto both = solve(true), once = solve(false);
  EXPECT_NEAR(both.first[0], 0.0, 1e-12);  // the source level
  for (size_t i = 0; i < both.first.size(); ++i)
    EXPECT_NEAR(both.first[i], once.first[i], 1e-12) << i + 1;
  const double id = once.second.curndrain;
  EXPECT_NEAR(both.second.curndrain, id, 1e-9 * std::abs(id));
  EXPECT_NEAR(both.second.curnsource, once.second.curnsource, 1e-9 * std::abs(id));
  EXPECT_NEAR(both.second.curnsource + both.second.curndrain, 0.0, 1e-9 * std::abs(id));
}

TEST(ContinuityContacts, LevelsOfTheCodes) {
  test::Device d;
  d.build(test::BarShape{});
  Settings& s = d.sim.settings;
  State& st = d.sim.state;
  st.vgate = 1.0, st.constigoffset = 0.5, s.vshift = 0.25;
  s.vsource = 2.0, s.vdrain = 3.0, s.vbase = 4.0, s.vref = 5.0;
  const double gap = 1.2, vg = 1.75, vs = 2.25, vd = 3.25;
  const double none = 1e300;
  struct Case {
    int code;
    double el, ho;
  };
  const Case cases[] = {
      {2, -vg, -vg},         {21, -vg, -vg},         {27, -vg, -vg},  {22, none, -vg},
      {23, -vg, -vg - 0.6},  {24, -vg + 0.6, -vg},   {5, -vg, -vg},   {3, -vs, -vs},
      {37, -vs, -vs},        {33, -vs, -vs - 0.6},   {34, -vs + 0.6, -vs},
      {35, -vs, none},       {36, none, -vs},        {4, -vd, -vd},   {47, -vd, -vd},
      {45, -vd, none},       {46, none, -vd},        {6, -0.25, -0.25},
      {8, -4.25, -4.25},     {9, -5.25, -5.25},      {0, none, none}, {11, none, none},
      {12, none, none},      {98, none, none},
  };
  for (const Case& c : cases) {
    double level = 0.0;
    const bool el = continuity_contact_level(d.sim, c.code, 1, gap, level);
    EXPECT_EQ(el, c.el != none) << c.code;
    if (el) {
      EXPECT_DOUBLE_EQ(level, c.el) << c.code;
    }
    const bool ho = continuity_contact_level(d.sim, c.code, 2, gap, level);
    EXPECT_EQ(ho, c.ho != none) << c.code;
    if (ho) {
      EXPECT_DOUBLE_EQ(level, c.ho) << c.code;
    }
  }
}

TEST(TerminalCurrents, ANodeInTwoObjectsOfOneFamilyCountsOnce) {
  // The corner node 1 lies on the left edge (source) and on the first half
  // of the bottom edge (source too). The source current is that of the same
  // device with the corner taken off the bottom list, and with no generation
  // source and drain currents cancel.
  auto solve = [](int first) {
    Resistor r;
    r.build(6, 3, 0.02);
    Mesh& m = r.d.sim.mesh;
    m.objectinfo(3, 3) = 3;
    trim_object(m, 3, first, 3);
    ddsolve(r.d.sim);
    return r.d.sim.state;
  };
  const State both = solve(1), once = solve(2);
  EXPECT_NEAR(both.curnsource, once.curnsource, 1e-12 * std::abs(once.curnsource));
  EXPECT_NEAR(both.curnsource + both.curndrain, 0.0, 1e-9 * std::abs(both.curndrain));
}

TEST(TerminalCurrents, Families) {
  struct Case {
    int code, family;
  };
  const Case cases[] = {{3, 1},  {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 0}, {4, 2},
                        {45, 2}, {46, 2}, {47, 0}, {2, 3},  {21, 3}, {22, 3}, {23, 3},
                        {24, 3}, {27, 0}, {8, 4},  {9, 5},  {0, 6},  {5, 6},  {6, 6},
                        {11, 0}, {12, 0}, {98, 0}};
  for (const Case& c : cases) EXPECT_EQ(contact_family(c.code), c.family) << c.code;
}

TEST(SchottkyTerms, ThermionicEmissionOfAGateBoundary) {
  test::Device d;
  test::BarShape b;
  b.nx = 4, b.ny = 2, b.length = 4e-4, b.width = 1e-4, b.top = 11;
  d.build(b);
  Settings& s = d.sim.settings;
  s.schottky = 0.5;
  d.sim.state.vgate = 0.1;
  d.set_state([](double, double) { return 0.2; }, [](double, double) { return 0.0; },
              [](double, double) { return 0.0; });
  Systems& sys = d.sim.systems;
  sys.rhsbnd.fill(0.0);
  schottkytermn(d.sim, 0);
  const double j = 120.0 * 300.0 * 300.0 * std::exp(-0.5 / kT300) * std::expm1(0.1 / kT300);
  const double share = 0.5 * 1e-4 * j / kElementaryCharge;  // half of a 1 um edge
  // Top edge nodes: the two ends take one share, the inner nodes two.
  const int first = test::bar_node(b, 0, b.ny), inner = test::bar_node(b, 1, b.ny);
  EXPECT_NEAR(sys.rhsbnd(first), -share, 1e-12 * share);
  EXPECT_NEAR(sys.rhsbnd(inner), -2.0 * share, 1e-12 * share);
  EXPECT_EQ(sys.rhsbnd(test::bar_node(b, 1, 0)), 0.0);
  d.sim.state.vgate = 0.0;
  sys.rhsbnd.fill(0.0);
  schottkytermn(d.sim, 0);
  EXPECT_EQ(sys.rhsbnd(inner), 0.0);
  // The hole system gets no emission term.
  d.sim.state.vgate = 0.1;
  sys.rhsbnd.fill(0.0);
  schottkytermp(d.sim, 0);
  EXPECT_EQ(sys.rhsbnd(inner), 0.0);
  // A gate voltage whose emission does not fit a double stops the run.
  d.sim.state.vgate = 30.0;
  EXPECT_THROW(schottkytermn(d.sim, 0), RunStop);
  EXPECT_NE(d.console.str().find("Schottky emission of object 4"), std::string::npos);
}

// A band edge held 200 eV above its neighbour (an absurd barrier or bias)
// gives matrix entries beyond a double: the stop names the triangle's
// place, its drop and the largest drop, and the likely causes, not the mesh.
TEST(ContinuityStep, OverflowNamesThePlaceAndTheLikelyCause) {
  Resistor r;
  r.build(4, 1, 0.1);
  r.d.sim.systems.potential(test::bar_node(r.d.shape, 2, 1)) += 200.0;
  EXPECT_THROW(ddsolve(r.d.sim), RunStop);
  const std::string con = r.d.console.str();
  EXPECT_NE(con.find("continuity matrix of triangle "), std::string::npos) << con;
  EXPECT_NE(con.find(" um) does not fit a double:"), std::string::npos) << con;
  EXPECT_NE(con.find("the band edge drops by 200"), std::string::npos) << con;
  EXPECT_NE(con.find("the largest drop across a triangle is 200"), std::string::npos) << con;
  EXPECT_NE(con.find("is the likely cause"), std::string::npos) << con;
  EXPECT_EQ(con.find("refine the mesh"), std::string::npos) << con;
}

TEST(QuasiFermiLevels, BoundsAndRepairs) {
  test::Device d;
  test::BarShape b;
  b.nx = 1, b.ny = 1;
  d.build(b);
  Systems& sys = d.sim.systems;
  State& st = d.sim.state;
  for (int i = 1; i <= 4; ++i) sys.potential(i) = 0.5;
  st.contfermimin = -0.1;
  st.contfermimax = 0.2;
  // efn = 0.5 + kT ln u: above the bound, equal to it, below it, zero, negative.
  sys.slotn(1) = std::exp(-0.3 / kT300);
  sys.slotn(2) = std::exp(-0.6 / kT300);
  sys.slotn(3) = 0.0;
  sys.slotn(4) = -std::exp(-0.3 / kT300);
  efn_from_slotn(d.sim);
  EXPECT_NEAR(sys.efn(1), 0.2, 1e-12);
  EXPECT_NEAR(sys.efn(2), -0.1, 1e-12);
  EXPECT_EQ(sys.efn(3), -0.1);
  EXPECT_EQ(sys.slotn(3), 1e-300);
  EXPECT_NEAR(sys.efn(4), 0.2, 1e-12);
  EXPECT_EQ(d.sim.mesh.badnode(4), 0);
  EXPECT_EQ(d.sim.mesh.badnode(1), -1);
  EXPECT_NE(d.console.str().find(" error to solve the inverse"), std::string::npos);
  // One kT lower with the heat solved inside the iteration.
  d.sim.settings.heatiterative = true;
  sys.slotn(2) = std::exp(-0.7 / kT300);
  efn_from_slotn(d.sim);
  EXPECT_NEAR(sys.efn(2), -0.1 - kT300, 1e-12);
  // efp = 0.5 - 1.12 - kT ln v, bounded above by contfermimax, never below.
  sys.slotp(1) = std::exp(-1.0 / kT300);  // efp = 0.38 -> 0.2
  sys.slotp(2) = std::exp(1.0 / kT300);   // efp = -1.62
  sys.slotp(3) = std::exp(0.0);
  sys.slotp(4) = std::exp(0.0);
  efp_from_slotp(d.sim);
  EXPECT_NEAR(sys.efp(1), 0.2, 1e-12);
  EXPECT_NEAR(sys.efp(2), -1.62, 1e-12);
  // A solution that is not a number stops the run.
  sys.slotn(2) = std::nan("");
  EXPECT_THROW(efn_from_slotn(d.sim), RunStop);
}

// A continuity system the solver cannot solve (no mobility: a singular
// matrix) stops the run with the solver's lines, then the step's own.
TEST(ContinuityStep, AFailedSolveEndsWithTheStepsMessages) {
  for (bool usepardiso : {false, true}) {
    for (int carrier : {1, 2}) {
      Resistor r;
      r.build(4, 1, 0.1);
      r.d.sim.settings.usepardiso = usepardiso;
      r.d.sim.mesh.munelem.fill(0.0);
      r.d.sim.mesh.mupelem.fill(0.0);
      const std::string step = carrier == 1 ? "Efn" : "Efp";
      try {
        carrier == 1 ? ddsolve(r.d.sim) : ddsolvehole(r.d.sim);
        ADD_FAILURE() << "no stop";
      } catch (const RunStop& stop) {
        EXPECT_EQ(stop.status(), 1);
      }
      const std::string out = r.d.console.str();
      const std::string tail = " There is an error in solving " + step +
                               " inverse with lapck\n The program jumps out of calculating " +
                               step + "\n";
      ASSERT_GE(out.size(), tail.size()) << out;
      EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
      EXPECT_NE(out.find(" Linear system " + std::to_string(carrier + 1) + " is not solved"),
                std::string::npos)
          << out;
    }
  }
}

TEST(ContinuityAssembly, AnElementBeyondADoubleStops) {
  Resistor r;
  r.build(4, 1, 0.0);
  // A 40 eV band-edge step inside one triangle.
  r.d.sim.systems.potential(2) += 40.0;
  EXPECT_THROW(fillddn(r.d.sim, 0), RunStop);
  EXPECT_NE(r.d.console.str().find("continuity matrix of triangle 1"), std::string::npos);
  Resistor q;
  q.build(4, 1, 0.0);
  q.d.sim.systems.potential(3) = std::nan("");
  EXPECT_THROW(fillddp(q.d.sim, 1), RunStop);
  // A mobility fault of the same triangle comes first: the serial loop meets
  // the mobility before the matrix it scales.
  Resistor f;
  f.build(4, 1, 0.0);
  f.d.sim.settings.useemunfunc = true;
  f.d.sim.systems.potential(2) += 40.0;
  EXPECT_THROW(fillddn(f.d.sim, 0), RunStop);
  EXPECT_NE(f.d.console.str().find("libemufunc.so"), std::string::npos) << f.d.console.str();
  EXPECT_EQ(f.d.console.str().find("continuity matrix"), std::string::npos);
}

TEST(ContinuityAssembly, ThreadsAndSharedDensitySumsGiveTheSerialSystems) {
  // A mesh above the size at which the element loops go parallel. The
  // systems are assembled twice: on one thread after an assembly at another
  // potential (whose triangle density sums must not be reused), and on four
  // threads from scratch; both must be the same bit for bit.
  auto shaped = [](Resistor& r, double amplitude) {
    Mesh& m = r.d.sim.mesh;
    Systems& sys = r.d.sim.systems;
    for (int i = 1; i <= m.nnode; ++i)
      sys.potential(i) += amplitude * std::sin(3.0e4 * m.xnode(i) + 7.0e4 * m.ynode(i));
  };
  auto systems = [&](int threads, bool earlier) {
    Resistor r;
    r.build(96, 48, 0.3, true, true);
    const int old = omp_get_max_threads();
    omp_set_num_threads(threads);
    if (earlier) {
      const Array1<double> saved = r.d.sim.systems.potential;
      shaped(r, 0.08);
      fillddn(r.d.sim, 0);
      r.d.sim.systems.potential = saved;
    }
    shaped(r, 0.05);
    std::vector<double> v;
    for (int carrier : {1, 2}) {
      const std::vector<double> lumped = fill_continuity(r.d.sim, carrier).lumped;
      const sprsmatrix& a = carrier == 1 ? r.d.sim.systems.sprselectron : r.d.sim.systems.sprshole;
      for (int q = 1; q <= a.len; ++q) v.push_back(a.val(q));
      for (int i = 1; i <= r.d.sim.mesh.nnode; ++i) v.push_back(r.d.sim.systems.rhsvec(i));
      v.insert(v.end(), lumped.begin(), lumped.end());
    }
    omp_set_num_threads(old);
    EXPECT_GE(r.d.sim.mesh.nelem, 2 * kItemsPerThread);
    return v;
  };
  const std::vector<double> serial = systems(1, true), parallel = systems(4, false);
  ASSERT_EQ(serial.size(), parallel.size());
  for (size_t k = 0; k < serial.size(); ++k) ASSERT_EQ(serial[k], parallel[k]) << k;
}

}  // namespace
}  // namespace semitri
