// The bound-state driver: the element matrices, the electron and hole
// solves by both eigensolvers on the oscillator, the result files and the
// failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "numerics/sprs_entry.hpp"
#include "quantum/arpack_driver.hpp"
#include "quantum/eigen_fixture.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::EigenRig;
using test::Oscillator;
using test::read_table;

std::vector<double> column(const std::vector<std::vector<double>>& t, size_t c) {
  std::vector<double> v;
  for (const auto& r : t) v.push_back(r.at(c));
  return v;
}

TEST(BoundStateAssembly, VertexMeansOfMassAndPotential) {
  // One triangle: masses and a potential that vary across it assemble to
  // the same matrices as their vertex means, and K 1 = 0 gives H 1 = Vm M 1.
  auto assemble = [](const double (&m)[3], const double (&v)[3], std::vector<double>& h,
                     std::vector<double>& mm) {
    EigenRig rig;
    test::make_mesh(rig.sim.mesh, {{0.0, 0.0}, {3e-7, 0.5e-7}, {1e-7, 2e-7}}, {{1, 2, 3}});
    test::set_up_systems(rig.sim.mesh, rig.sim.systems);
    for (int i = 1; i <= 3; ++i) {
      rig.sim.mesh.massnode(1, i) = m[i - 1];
      rig.sim.mesh.massnode(2, i) = 2 * m[i - 1];
      rig.sim.systems.potential(i) = v[i - 1];
    }
    rig.assemble_electrons();
    const sprsmatrix& a = rig.sim.systems.sprselectron;
    h.assign(a.val.vec().begin(), a.val.vec().end());
    mm.assign(a.val2.vec().begin(), a.val2.vec().end());
    return rig.sim.mesh.elemarea(1);
  };
  std::vector<double> h1, m1, h2, m2;
  const double area = assemble({0.1, 0.2, 0.6}, {0.0, 0.3, 0.6}, h1, m1);
  assemble({0.3, 0.3, 0.3}, {0.3, 0.3, 0.3}, h2, m2);
  ASSERT_EQ(h1.size(), 9u);
  double msum = 0.0;
  for (size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(h1[k], h2[k], 1e-12 * std::abs(h2[k])) << k;
    EXPECT_EQ(m1[k], m2[k]);
    msum += m1[k];
  }
  EXPECT_NEAR(msum, area, 1e-15 * area);
  for (int r = 0; r < 3; ++r) {  // rows of the 3 x 3 pattern, columns ascending
    double hrow = 0.0, mrow = 0.0;
    for (int c = 0; c < 3; ++c) {
      hrow += h1[3 * r + c];
      mrow += m1[3 * r + c];
      EXPECT_NEAR(h1[3 * r + c], h1[3 * c + r], 1e-12 * std::abs(h1[3 * r + c]));
    }
    EXPECT_NEAR(hrow, 0.3 * mrow, 1e-12 * std::abs(h1[4 * r]));
  }
}

// The oscillator for the electrons; the band gap G + k r^2 makes the hole
// problem evnode = gapnode - potential = G + k r^2 / 2 the same oscillator
// shifted by G. Ten states of each are kept.
struct OscillatorRun {
  EigenRig rig;
  Oscillator osc;
  static constexpr double gap = 1.5;
  OscillatorRun(bool usefeast, int cells) {
    osc.set_up(rig, cells, 4.0);
    Mesh& m = rig.sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      m.gapnode(i) = gap + 2.0 * rig.sim.systems.potential(i);
      rig.sim.systems.efn(i) = -0.1;
      rig.sim.systems.efp(i) = -1.2;
    }
    rig.sim.settings.usefeast = usefeast;
    rig.sim.settings.neigel = 10;
    rig.sim.settings.neighole = 10;
  }
};

// Levels of an HO state energy in units of hbar w (1 for the ground state).
int level_of(double e, double hw) { return static_cast<int>(std::lround(e / hw)); }

void expect_oscillator_files(const OscillatorRun& run, const std::string& prefix) {
  const double hw = run.osc.hw;
  const int n = run.rig.n();
  auto electrons = column(read_table(prefix + ".Eigen"), 0);
  auto holes = column(read_table(prefix + ".EigenP"), 0);
  ASSERT_EQ(electrons.size(), 10u);
  ASSERT_EQ(holes.size(), 10u);
  std::sort(electrons.begin(), electrons.end());
  std::sort(holes.begin(), holes.end(), std::greater<double>());
  const int levels[10] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4};
  for (int k = 0; k < 10; ++k) {
    EXPECT_NEAR(electrons[k] / (levels[k] * hw), 1.0, 0.01) << k;
    // Hole energies on the band scale: -(G + level hbar w).
    EXPECT_NEAR(-(holes[k] + OscillatorRun::gap) / (levels[k] * hw), 1.0, 0.01) << k;
  }
  // The normalised states, 10 values per node line.
  const auto wv = read_table(prefix + ".wv");
  const auto wvp = read_table(prefix + ".wvP");
  ASSERT_EQ(static_cast<int>(wv.size()), n);
  ASSERT_EQ(static_cast<int>(wvp.size()), n);
  EXPECT_EQ(wv[0].size(), 10u);
  // The pairs, holes fastest, with the averaged quasi-Fermi levels and the
  // overlaps: at most 1, 0 between states of opposite parity (the mesh is
  // mirror symmetric), about 1 between the two ground states.
  const auto ov = read_table(prefix + ".Eigen-overlap");
  ASSERT_EQ(ov.size(), 100u);
  for (size_t r = 0; r < ov.size(); ++r) {
    ASSERT_EQ(ov[r].size(), 7u);
    EXPECT_EQ(ov[r][0], static_cast<double>(r / 10 + 1));
    EXPECT_EQ(ov[r][1], static_cast<double>(r % 10 + 1));
    EXPECT_NEAR(ov[r][4], -0.1, 1e-9);
    EXPECT_NEAR(ov[r][5], -1.2, 1e-9);
    EXPECT_LE(ov[r][6], 1.0 + 1e-9);
    const int le = level_of(ov[r][2], hw);
    const int lh = level_of(-(ov[r][3] + OscillatorRun::gap), hw);
    if ((le + lh) % 2 == 1) {
      EXPECT_LT(ov[r][6], 1e-10) << "pair " << ov[r][0] << " " << ov[r][1];
    }
    if (le == 1 && lh == 1) {
      EXPECT_NEAR(ov[r][6], 1.0, 1e-4);
    }
  }
}

TEST(BoundStateSolve, ContourPathOnTheOscillator) {
  test::ScratchDir dir("bound-feast");
  OscillatorRun run(true, 60);
  boundstatesolve(run.rig.sim);
  const std::string out = run.rig.console.str();
  // The window [min V, max V] holds far more than 10 states: the lowest 10
  // are kept, and the run says so.
  EXPECT_TRUE(test::has(out, "Error info in feast electron eigen solver 3")) << out;
  EXPECT_TRUE(test::has(out, "eletron eigen value found  10  with error/warning message"));
  EXPECT_TRUE(test::has(out, "The energy window holds more than 10 states: the lowest 10"));
  EXPECT_TRUE(test::has(out, "hole eigen value found  10 "));
  EXPECT_EQ(run.rig.sim.boundstates.nelfound, 10);
  EXPECT_EQ(run.rig.sim.boundstates.nholefound, 10);
  EXPECT_FALSE(run.rig.sim.boundstates.wavel.allocated());
  expect_oscillator_files(run, "eig.vd0.000vg0.000vs0.000");
  // evnode keeps the hole problem's potential.
  const Systems& sys = run.rig.sim.systems;
  EXPECT_EQ(sys.evnode(5), run.rig.sim.mesh.gapnode(5) - sys.potential(5));
}

TEST(BoundStateSolve, ArnoldiPathOnTheOscillator) {
  test::ScratchDir dir("bound-arnoldi");
  OscillatorRun run(false, 60);
  boundstatesolve(run.rig.sim);
  const std::string out = run.rig.console.str();
  EXPECT_TRUE(test::has(out, "Reordering completed ... ")) << out;
  EXPECT_TRUE(test::has(out, "Factorization completed ... "));
  EXPECT_TRUE(test::has(out, "  The number of Ritz values requested is  30"));
  EXPECT_FALSE(test::has(out, "complex Ritz values"));
  EXPECT_EQ(run.rig.sim.boundstates.nelfound, 10);
  expect_oscillator_files(run, "eig.vd0.000vg0.000vs0.000");
}

TEST(BoundStateSolve, FlatPotentialKeepsNoStateAndWritesEmptyFiles) {
  // emin = emax: the eigensolver refuses the window; no state of an earlier
  // bias point survives, every file is empty (one empty line per node for
  // the state files) and the run goes on.
  test::ScratchDir dir("bound-flat");
  EigenRig rig;
  rig.mesh(6, 6, 1e-6, 1e-6, 0.0, 0.0, 0.1, 0.1, 0.5);
  rig.sim.settings.usefeast = true;
  rig.sim.settings.neigel = 4;
  rig.sim.settings.neighole = 4;
  rig.sim.boundstates.nelfound = 7;
  rig.sim.boundstates.nholefound = 7;
  boundstatesolve(rig.sim);
  const std::string out = rig.console.str();
  EXPECT_TRUE(test::has(out, "Error info in feast electron eigen solver 200")) << out;
  EXPECT_TRUE(test::has(out, "Error info in feast hole eigen solver 200"));
  EXPECT_TRUE(test::has(out, "no state is kept"));
  EXPECT_EQ(rig.sim.boundstates.nelfound, 0);
  EXPECT_EQ(rig.sim.boundstates.nholefound, 0);
  const std::string tag = "eig.vd0.000vg0.000vs0.000";
  EXPECT_EQ(dir.read(tag + ".Eigen"), "");
  EXPECT_EQ(dir.read(tag + ".EigenP"), "");
  EXPECT_EQ(dir.read(tag + ".Eigen-overlap"), "");
  EXPECT_EQ(dir.read(tag + ".wv"), std::string(49, '\n'));
  EXPECT_EQ(dir.read(tag + ".wvP"), std::string(49, '\n'));
}

TEST(BoundStateSolve, ArnoldiSizesFollowTheMesh) {
  // 49 nodes cannot hold 61 Arnoldi vectors: the sizes shrink to the mesh
  // and the lowest states are those of the box, c (p pi / L)^2 + c (q pi / L)^2.
  test::ScratchDir dir("bound-small");
  EigenRig rig;
  const double len = 20e-7, mass = 0.1;
  rig.mesh(6, 6, len, len, 0.0, 0.0, mass, mass, mass);
  const double c = test::kinetic(mass), e1 = c * std::pow(M_PI / len, 2);
  rig.potential([&](double x, double) { return -0.01 * e1 * x / len; });  // emin < 0 < e
  rig.assemble_electrons();
  arpackelectron(rig.sim, 0.0, 2.5 * e1, -0.02 * e1);
  const std::string out = rig.console.str();
  EXPECT_TRUE(test::has(out, "The Arnoldi sizes are reduced to the mesh of 49 nodes: nev = 30 , ncv = 49"))
      << out;
  const auto e = column(read_table("eig.vd0.000vg0.000vs0.000.Eigen"), 0);
  // In the window: the ground state near 0, two near e1, one near 2 e1.
  ASSERT_EQ(e.size(), 4u) << out;
  std::vector<double> s = e;
  std::sort(s.begin(), s.end());
  EXPECT_NEAR(s[1] / e1, 1.0, 0.08);
  EXPECT_NEAR(s[3] / (2 * e1), 1.0, 0.08);
  EXPECT_EQ(rig.sim.boundstates.nelfound, 4);
  EXPECT_TRUE(test::has(out, "  The total bound states is 4"));
}

TEST(BoundStateSolve, ArnoldiAnisotropicMassesSplitTheLevels) {
  // The oscillator of the layer test with mx = 0.067 in x and my = 0.268 in
  // y: hwx (p + 1/2) + 0.75 hwx (q + 1/2). Swapped masses would put the
  // ground state 14 % higher.
  test::ScratchDir dir("bound-arnoldi-aniso");
  EigenRig rig;
  Oscillator osc;
  osc.my = 4 * osc.mx;
  osc.ky_over_kx = 2.25;
  osc.set_up(rig, 60, 4.0);
  rig.assemble_electrons();
  rig.sim.settings.eigensetting = true;
  rig.sim.settings.neigel = 8;
  arpackelectron(rig.sim, 0.0, 2.75 * osc.hw, 0.0);
  const BoundStates& bs = rig.sim.boundstates;
  ASSERT_EQ(bs.nelfound, 5) << rig.console.str();
  std::vector<double> e;
  for (int k = 1; k <= bs.nelfound; ++k) e.push_back(bs.eigenel(k));
  std::sort(e.begin(), e.end());
  const std::vector<double> want = osc.levels(5);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(e[k] / want[k], 1.0, 0.01) << k;
}

// Operators that are not symmetric, in the first value array of a 49-node
// mesh with M = I: what the Arnoldi driver keeps of their Ritz values.
struct SkewRig {
  EigenRig rig;
  sprsmatrix& a;
  SkewRig() : a(rig.sim.systems.sprselectron) {
    rig.mesh(6, 6, 1e-6, 1e-6, 0.0, 0.0, 0.1, 0.1, 0.1);
    clear_eigen_storage(rig.sim.systems);
    for (int i = 1; i <= a.n; ++i) {
      sprsadd(rig.console, i, i, a, 1.0 + 0.1 * i);
      sprsadd2(rig.console, i, i, a, 1.0);
    }
    rig.sim.settings.eigensetting = true;
    rig.sim.boundstates.nelfound = 7;  // a stale count of an earlier point
  }
  void set(int i, int j, double v) { a.val(sprsfind(a, i, j)) = v; }
};

TEST(BoundStateSolve, ArnoldiKeepsOnlyRealRitzValues) {
  {
    // The block [[0.5, 1], [-1, 0.5]] on nodes 1 and 2 gives 0.5 +- i, the
    // two values of smallest real part; of the four requested only 1.3 and
    // 1.4 are states.
    test::ScratchDir dir("arnoldi-complex");
    SkewRig r;
    r.set(1, 1, 0.5);
    r.set(2, 2, 0.5);
    r.set(1, 2, 1.0);
    r.set(2, 1, -1.0);
    r.rig.sim.settings.neigel = 4;
    arpackelectron(r.rig.sim, 0.0, 100.0, 0.0);
    const std::string out = r.rig.console.str();
    EXPECT_TRUE(test::has(out, "returned 2 complex Ritz values: they are not states")) << out;
    auto e = column(read_table("eig.vd0.000vg0.000vs0.000.Eigen"), 0);
    std::sort(e.begin(), e.end());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_NEAR(e[0], 1.3, 1e-5);
    EXPECT_NEAR(e[1], 1.4, 1e-5);
    EXPECT_EQ(r.rig.sim.boundstates.nelfound, 2);
  }
  {
    // A Jordan block of order 7 at 1 on nodes 1 to 7: its defective value
    // never converges to the tolerance, so the iteration stops at its limit
    // of 2000 updates, says so, and keeps no state.
    test::ScratchDir dir("arnoldi-limit");
    SkewRig r;
    for (int i = 1; i <= 7; ++i) {
      r.set(i, i, 1.0);
      if (i < 7) r.set(i, i + 1, 1.0);
    }
    r.rig.sim.settings.neigel = 1;
    arpackelectron(r.rig.sim, 0.0, 100.0, 0.0);
    const std::string out = r.rig.console.str();
    EXPECT_TRUE(test::has(out, "stopped at its limit of 2000 update iterations")) << out;
    EXPECT_TRUE(test::has(out, "  The total bound states is 0\n"));
    EXPECT_EQ(r.rig.sim.boundstates.nelfound, 0);
  }
}

TEST(BoundStateSolve, ReleaseOfAnUnfactorisedHandleSolvesNothing) {
  // The release call after an iteration that failed before its first
  // product: nothing to solve with, the solution stays zero, no stop.
  std::ostringstream out;
  const double a[] = {2.0, 1.0};
  const int ia[] = {1, 2, 3}, ja[] = {1, 2};
  const double b[] = {1.0, 1.0};
  double x[] = {7.0, 7.0};
  ApplyInverseHandle handle;
  applyinverse2(out, 2, a, x, b, ia, ja, -1, handle);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 0.0);
  EXPECT_FALSE(handle.factors.factorised());
  // Factorised, the same call solves once more and then releases.
  applyinverse(out, 2, a, x, b, ia, ja, 0, handle);
  EXPECT_TRUE(handle.factors.factorised());
  applyinverse2(out, 2, a, x, b, ia, ja, -1, handle);
  EXPECT_DOUBLE_EQ(x[0], 0.5);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  EXPECT_FALSE(handle.factors.factorised());
}

TEST(BoundStateSolve, BiasWindowPicksTheSweepPoints) {
  // Gate and drain each at 0 and 0.1 V; the window asks for gates in
  // [0.05, 0.15] and drains in [0, 0] (bounds included): of the four points
  // only vg = 0.1, vd = 0 solves its bound states and writes their files.
  test::ScratchDir dir("bound-window");
  std::filesystem::copy_file(
      std::filesystem::path(SEMITRI_SOURCE_DIR) / "examples" / "resistor" / "resistor.set",
      dir.path() / "resistor.set");
  dir.write("window.inp",
            "$totalregion\n1\n$Schottky\n0.8\n$opertemp\n300\n$gatebias\n0.0 0.1 0.1\n"
            "$drainbias\n0.0 0.1 0.1\n$sourcebias\n0.0\n$infile\nresistor.set\n2\n"
            "$outfile\nwin\n$iffermiboltzman\n$ranges\n0.0 1.0 5.0 0.0\n$parameters\n"
            "1e15 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
            "$solveeigenvalue\n$usefeast\n$eigensetting\n4 4\n"
            "$solveeigenbias\n0.05 0.15 0.0 0.0\n");
  std::string console;
  ASSERT_EQ(test::run_binary("window.inp", console), 0) << console;
  for (const char* tag : {"vd0.000vg0.000vs0.000", "vd0.000vg0.100vs0.000",
                          "vd0.100vg0.000vs0.000", "vd0.100vg0.100vs0.000"}) {
    const std::string base = std::string("win.") + tag;
    const bool solved = std::string(tag) == "vd0.000vg0.100vs0.000";
    EXPECT_TRUE(std::filesystem::exists(base + ".fet")) << tag;
    for (const char* suffix : {".Eigen", ".EigenP", ".Eigen-overlap", ".wv", ".wvP"})
      EXPECT_EQ(std::filesystem::exists(base + suffix), solved) << tag << suffix;
  }
}

}  // namespace
}  // namespace semitri
