// Carrier densities of the line states, the quantum correction of the
// electron density on the cross-section lines, and the edges of the
// Schrodinger-Poisson loop.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "quantum/cross_section_lines.hpp"
#include "quantum/quantum_density.hpp"
#include "quantum/quantum_line_fixture.hpp"
#include "quantum/schrod.hpp"
#include "quantum/schrod_poisson.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

constexpr double kNm = 1e-7;
const double kD2 = kM0Line / kPiHbar2;  // 2D density of states of unit mass, eV^-1 cm^-2

// States of one line with a uniform mass: e(k) given, psi(j, k) a normalised
// sine of k half waves.
struct States {
  int n, nst;
  double dy;
  Array2<double> psi;
  Array1<double> e, m, ef, ns, dens;
  States(int points, int count, double spacing, double mass)
      : n(points), nst(count), dy(spacing), psi(points, count), e(count), m(points),
        ef(points), ns(points), dens(points) {
    m.fill(mass);
    for (int k = 1; k <= nst; ++k) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) {
        psi(j, k) = std::sin(M_PI * k * j / (n + 1));
        s += psi(j, k) * psi(j, k) * dy;
      }
      for (int j = 1; j <= n; ++j) psi(j, k) /= std::sqrt(s);
    }
  }
  void electrons(double t) { quantumdensityn(psi, e, nst, dy, n, ns, m, ef, dens, t); }
  void holes(double t) { quantumdensityp(psi, e, nst, dy, n, ns, m, ef, dens, t); }
  double integral() const {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += dens(j) * dy;
    return s;
  }
};

// The subband densities: the 2D density of states constant, the degenerate
// limit, a state far from the Fermi level, conservation of the sheet
// density, no overflow at low temperature, holes on the mirrored scale.
TEST(QuantumLineDensity, SubbandSheetDensities) {
  EXPECT_NEAR(kD2 / 4.1775e14, 1.0, 1e-4);
  const double kt = kBoltzmannEv * 300.0;
  {
    States st(20, 1, 0.5 * kNm, 0.3);
    st.e(1) = 0.0;
    st.ef.fill(10.0 * kt);
    st.electrons(300.0);
    EXPECT_NEAR(st.ns(1) / (0.3 * kD2 * 10.0 * kt), 1.0 + std::log1p(std::exp(-10.0)) / 10.0,
                1e-12);
    for (int j = 1; j <= st.n; ++j)
      EXPECT_NEAR(st.dens(j), st.ns(1) * st.psi(j, 1) * st.psi(j, 1), 1e-9 * st.dens(j));
  }
  {
    // Two states; the third lies 2 eV above the Fermi level and adds
    // nothing.
    States st(30, 3, 0.4 * kNm, 0.2);
    st.e(1) = -0.05;
    st.e(2) = 0.02;
    st.e(3) = 2.0;
    st.electrons(300.0);
    EXPECT_LT(st.ns(3), 1e-20);
    EXPECT_NEAR(st.integral(), st.ns(1) + st.ns(2), 1e-10 * st.ns(1));
    for (int j = st.nst + 1; j <= st.n; ++j) EXPECT_EQ(st.ns(j), 0.0);
    st.nst = 0;
    st.electrons(300.0);
    for (int j = 1; j <= st.n; ++j) EXPECT_EQ(st.dens(j) + st.ns(j), 0.0);
  }
  {
    // At 4 K a level 0.3 eV below the Fermi level puts exp(870) into the
    // occupation: the sheet density is the degenerate one.
    States st(10, 1, 1.0 * kNm, 1.0);
    st.e(1) = -0.3;
    st.ef.fill(0.0);
    st.electrons(4.0);
    ASSERT_TRUE(std::isfinite(st.ns(1)));
    EXPECT_NEAR(st.ns(1) / (kD2 * 0.3), 1.0, 1e-12);
    // Holes fill the states below the Fermi level on the electron scale.
    st.e(1) = 0.3;
    st.holes(4.0);
    EXPECT_NEAR(st.ns(1) / (kD2 * 0.3), 1.0, 1e-12);
    st.e(1) = -2.0;
    st.holes(300.0);
    EXPECT_LT(st.ns(1), 1e-20);
    for (int j = 1; j <= st.n; ++j) EXPECT_EQ(st.dens(j), 0.0);
  }
}

// The derivative that the Newton step of the loop takes for the quantum
// density: the change of the density with a common shift of the Fermi
// level at fixed states.
TEST(QuantumLineDensity, DerivativeAtFixedStates) {
  States st(25, 3, 0.5 * kNm, 0.25);
  st.e(1) = -0.04;
  st.e(2) = 0.01;
  st.e(3) = 0.09;
  for (int j = 1; j <= st.n; ++j) st.ef(j) = 0.002 * j;
  Array1<double> deriv(st.n);
  quantumdensityn_deriv(st.psi, st.e, st.nst, st.dy, st.n, st.m, st.ef, deriv, 300.0);
  const double h = 1e-5;
  Array1<double> up(st.n), down(st.n);
  for (int j = 1; j <= st.n; ++j) st.ef(j) += h;
  st.electrons(300.0);
  up = st.dens;
  for (int j = 1; j <= st.n; ++j) st.ef(j) -= 2 * h;
  st.electrons(300.0);
  down = st.dens;
  for (int j = 1; j <= st.n; ++j)
    EXPECT_NEAR(deriv(j), (up(j) - down(j)) / (2 * h), 1e-6 * deriv(j)) << j;
}

// The states and density of one line of n points from y = 35 nm down in
// steps of dy, profile v(j), unit mass, Fermi level 0.05 eV.
struct LineSolution {
  int nst = 200;
  Array1<double> e, ns{200}, dens;
  Array2<double> psi;
  LineSolution(int n, double dy, const std::function<double(int)>& v) : dens(n) {
    Array1<double> m(n), pot(n), ef(n);
    m.fill(1.0);
    ef.fill(0.05);
    for (int j = 1; j <= n; ++j) pot(j) = v(j);
    schrod(n, m, pot, psi, e, nst, dy, 1);
    quantumdensityn(psi, e, nst, dy, n, ns, m, ef, dens, 300.0);
  }
  double sheet() const {
    double s = 0.0;
    for (int k = 1; k <= nst; ++k) s += ns(k);
    return s;
  }
};

// A y-only well on columns numbered out of y order: every line, the
// repeated anchor's line too, gives the 1D solution of its grid; nodes on
// grid points take the grid density exactly, nodes off the grid keep 0;
// qdens(2) holds the highest state on the external scale; the side file
// holds the line count and one record per line.
TEST(QuantumLine, CorrectionOnEveryLineMatchesTheLineProblem) {
  std::vector<double> ys;
  for (int r = 0; r <= 80; ++r) ys.push_back(0.5 * kNm * r);
  test::LineMesh lm({0.0, 1e-5, 2e-5}, ys, 2, {0, 1, 2, 1});
  Simulation& sim = lm.sim;
  sim.settings.vshift = 0.1;
  auto well = [](double y) { return std::abs(y - 20 * kNm) < 5 * kNm - 1e-12 ? 0.0 : 0.5; };
  lm.fields([&](double, double y) { return well(y) - 0.1; }, 0.05 - 0.1);
  lm.grid(61, 35 * kNm, 30 * kNm, 15 * kNm);
  test::ScratchDir dir("quantum-line");
  calwave2(sim, 0.0, 0.0, 0.0);

  // The line problem of the grid.
  const double dy = 0.5 * kNm;
  const LineSolution ref(61, dy, [&](int j) { return well(35 * kNm - (j - 1) * dy); });
  ASSERT_GT(ref.nst, 2);
  const Array1<double>& dens = ref.dens;
  const Array1<double>& e = ref.e;
  const int nst = ref.nst;

  const Mesh& mesh = sim.mesh;
  for (size_t c = 0; c < 3; ++c)
    for (int r = 0; r <= 80; ++r) {
      const int node = lm.column[c][static_cast<size_t>(r)];
      if (r < 10 || r > 70) {
        EXPECT_EQ(mesh.qdens(1, node), 0.0);
        EXPECT_EQ(mesh.qdens(2, node), 0.0);
        EXPECT_EQ(sim.xsection.qdensderiv(node), 0.0);
        continue;
      }
      // Grid and node coordinates agree to rounding: exact hits or brackets
      // of vanishing width.
      EXPECT_NEAR(mesh.qdens(1, node), dens(71 - r), 1e-9 * dens(71 - r) + 1e-30) << c << " " << r;
      EXPECT_EQ(mesh.qdens(2, node), e(nst));
      EXPECT_GT(sim.xsection.qdensderiv(node), 0.0);
    }
  std::ifstream side("fort.12");
  int count = 0;
  side >> count;
  EXPECT_EQ(count, 4);
  double x, ec;
  for (double xl : {0.0, 0.1, 0.2, 0.1}) {
    side >> x >> ec;
    EXPECT_NEAR(x, xl, 1e-12);
    EXPECT_EQ(ec, 0.0);  // the probe depth of 15 nm lies in the well at y = 20 nm
  }
  EXPECT_FALSE(side >> x);

  // A grid that does not fall on the nodes: the mapped density conserves
  // the sheet density to the accuracy of the interpolation.
  lm.grid(41, 35 * kNm, 30 * kNm, 0.0);
  calwave2(sim, 0.0, 0.0, 0.0);
  double sheet = 0.0;
  for (int r = 0; r < 80; ++r)
    sheet += 0.5 * dy *
             (mesh.qdens(1, lm.column[0][static_cast<size_t>(r)]) +
              mesh.qdens(1, lm.column[0][static_cast<size_t>(r + 1)]));
  // The line problem of that grid, on the node profile interpolated
  // linearly between the nodes.
  const double dy2 = 0.75 * kNm;
  const LineSolution ref2(41, dy2, [&](int j) {
    const double y = 35 * kNm - (j - 1) * dy2;
    const int below = static_cast<int>(std::floor(y / (0.5 * kNm) + 1e-9));
    const double t = y / (0.5 * kNm) - below;
    return (1 - t) * well(below * 0.5 * kNm) + t * well((below + 1) * 0.5 * kNm);
  });
  const double total = ref2.sheet();
  EXPECT_NEAR(sheet / total, 1.0, 0.01);
  // The side file goes on from the records of the first call.
  std::ifstream again("fort.12");
  int lines = 0;
  for (std::string l; std::getline(again, l);) ++lines;
  EXPECT_EQ(lines, 10);
}

// A thousand lines: the line count that opens the side file takes the
// columns it needs.
TEST(QuantumLine, SideFileCountOfAThousandLines) {
  std::vector<double> xs;
  std::vector<int> anchors;
  for (int c = 0; c < 1000; ++c) {
    xs.push_back(1e-6 * c);
    anchors.push_back(c);
  }
  test::LineMesh lm(xs, {0.0, kNm, 2 * kNm}, 2, anchors);
  lm.fields([](double, double) { return 0.2; }, 0.0);
  lm.grid(3, 2 * kNm, 2 * kNm, 0.0);
  test::ScratchDir dir("quantum-line-many");
  calwave2(lm.sim, 0.0, 0.0, 0.0);
  std::ifstream side("fort.12");
  int count = 0;
  side >> count;
  EXPECT_EQ(count, 1000);
  int records = 0;
  for (double x, ec; side >> x >> ec;) ++records;
  EXPECT_EQ(records, 1000);
}

// A grid point above the top node of a column stops the run; so does a
// probe depth off the line (the deck reader checks it, see the MOS deck
// tests).
TEST(QuantumLine, GridOutsideTheColumnsStops) {
  std::vector<double> ys;
  for (int r = 0; r <= 10; ++r) ys.push_back(kNm * r);
  test::LineMesh lm({0.0}, ys, 2, {0});
  Simulation& sim = lm.sim;
  lm.fields([](double, double) { return 0.0; }, 0.0);
  test::ScratchDir dir("quantum-line-stop");
  lm.grid(11, 11 * kNm, 10 * kNm, 0.0);
  try {
    calwave2(sim, 0.0, 0.0, 0.0);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_TRUE(test::has(lm.console.str(), "Out of range in input array"));
  EXPECT_TRUE(test::has(lm.console.str(),
                        "error out of range when interoplate v,Ef,and m0 in calwave2, program stop"));

  for (double depth : {11 * kNm, -1 * kNm}) {
    lm.grid(11, 10 * kNm, 10 * kNm, depth);
    try {
      check_probe_depth(sim);
      FAIL() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
  }
  EXPECT_TRUE(test::has(lm.console.str(), "Error in $useschrodn: the probe depth"));
  lm.grid(11, 10 * kNm, 10 * kNm, 10 * kNm);
  check_probe_depth(sim);
}

// The loop makes no step with a tolerance of 1 or more, nor when the bias
// point has used its iteration budget; the second says so and counts the
// point as unconverged, once.
TEST(QuantumLine, LoopWithoutSteps) {
  std::vector<double> ys{0.0, kNm, 2 * kNm};
  test::LineMesh lm({0.0}, ys, 2, {0});
  Simulation& sim = lm.sim;
  lm.grid(3, 2 * kNm, 2 * kNm, 0.0);
  sim.settings.maxiter = 10;
  test::ScratchDir dir("quantum-loop");
  double err = 0.0, damp = 0.5;
  int iter = 3;
  sim.state.converged = true;
  schrodpoisson(sim, err, 0.0, 0.0, 0.0, 1.0, iter, damp);
  EXPECT_EQ(err, 1.0);
  EXPECT_EQ(iter, 3);
  EXPECT_FALSE(sim.xsection.quantumdensity);
  EXPECT_TRUE(lm.console.str().empty());
  EXPECT_TRUE(sim.state.converged);
  iter = 20;
  schrodpoisson(sim, err, 0.0, 0.0, 0.0, 1e-5, iter, damp);
  EXPECT_EQ(err, 1.0);
  EXPECT_EQ(iter, 20);
  EXPECT_EQ(damp, 0.5);
  EXPECT_FALSE(sim.xsection.quantumdensity);
  EXPECT_TRUE(test::has(lm.console.str(), "Schrodinger-Poisson loop stopped at the iteration limit"));
  EXPECT_FALSE(std::filesystem::exists("fort.12"));
  EXPECT_FALSE(sim.state.converged);
  ASSERT_EQ(sim.state.unconvergedpoints.size(), 1u);
  // The count that ran to the loop's own limit, twice maxiter.
  EXPECT_EQ(sim.state.unconvergedpoints[0].iterations, 20);
  EXPECT_EQ(sim.state.unconvergedpoints[0].stage, "of the Schrodinger-Poisson loop");
  schrodpoisson(sim, err, 0.0, 0.0, 0.0, 1e-5, iter, damp);
  EXPECT_EQ(sim.state.unconvergedpoints.size(), 1u);
}

}  // namespace
}  // namespace semitri
