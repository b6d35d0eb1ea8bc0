// The cavity-mode run: the pencil it assembles (symmetric, with a definite
// second matrix, also across regions), its modes against the closed form of
// a square cavity and against a fine mesh, and its stop when the solver
// keeps no mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "numerics/sprs_entry.hpp"
#include "quantum/cavity.hpp"
#include "quantum/eigen_fixture.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::EigenRig;

constexpr double kUm = 1e-4;

// cells x cells triangles pairs over a square of side `side` (cm) whose
// nodes right of x_split belong to region 2 (index n2), the others to
// region 1 (index n1); the wavelength cavitypar = lambda.
void cavity(EigenRig& rig, int cells, double side, double x_split, double n1, double n2,
            double lambda) {
  rig.mesh(cells, cells, side, side, 0.0, 0.0, 1.0, 1.0, 1.0);
  Mesh& m = rig.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) m.noderegion(i) = m.xnode(i) > x_split + 1e-12 ? 2 : 1;
  Settings& s = rig.sim.settings;
  s.cavitypar = lambda;
  s.cavityindex.allocate(2);
  s.cavityindex(1) = n1;
  s.cavityindex(2) = n2;
  s.outfilename = "cav";
}

// The second value array at (row, col), 0 outside the pattern.
double val2_at(const sprsmatrix& a, int row, int col) {
  for (int k = a.rowptr(row); k < a.rowptr(row + 1); ++k)
    if (a.jcol(k) == col) return a.val2(k);
  return 0.0;
}

// The modes of a cavity run in the present folder, from ".caval".
std::vector<double> run_modes(EigenRig& rig) {
  cavitysolve(rig.sim);
  std::vector<double> e;
  for (const auto& row : test::read_table("cav.caval")) e.push_back(row.at(0));
  return e;
}

TEST(Cavity, PencilIsSymmetricAndDefiniteAcrossRegions) {
  EigenRig rig;
  cavity(rig, 4, 1 * kUm, 0.5 * kUm, 3.5, 1.0, 1.0 * kUm);
  sprsmatrix& t = rig.sim.systems.sprselectron;
  clear_eigen_storage(rig.sim.systems);
  assemble_cavity(rig.console, rig.sim.settings, rig.sim.mesh, t);
  const Mesh& m = rig.sim.mesh;
  int across = 0;
  std::vector<double> t1(t.n + 1, 0.0), b1(t.n + 1, 0.0);
  for (int i = 1; i <= t.n; ++i)
    for (int k = t.rowptr(i); k < t.rowptr(i + 1); ++k) {
      const int j = t.jcol(k);
      t1[i] += t.val(k);
      b1[i] += t.val2(k);
      if (i == j) {
        EXPECT_GT(t.val2(k), 0.0);
        continue;
      }
      if (m.noderegion(i) != m.noderegion(j)) ++across;
      EXPECT_NEAR(t.val(k), sprsget(t, j, i), 1e-12 * std::abs(t.val(k)));
      EXPECT_NEAR(t.val2(k), val2_at(t, j, i), 1e-12 * std::abs(t.val2(k)));
    }
  EXPECT_GT(across, 0);
  // The stiffness has no row sum: the uniform field is the mode lambda = 1.
  for (int i = 1; i <= t.n; ++i) EXPECT_NEAR(t1[i], b1[i], 1e-9 * b1[i]) << i;
  // B is diagonally dominant with positive entries (each triangle adds A/6
  // on the diagonal and A/12 twice off it): positive definite, and the sum
  // of all its entries is the integral of k^2 over the device.
  const double twopi = 6.283185307179586;
  double total = 0.0, integral = 0.0;
  for (int i = 1; i <= t.n; ++i) total += b1[i];
  for (int e = 1; e <= m.nelem; ++e) {
    double k2 = 0.0;
    for (int v = 1; v <= 3; ++v)
      k2 += std::pow(twopi * rig.sim.settings.cavityindex(m.noderegion(m.elemnode(v, e))) /
                         rig.sim.settings.cavitypar,
                     2) / 3.0;
    integral += k2 * m.elemarea(e);
  }
  EXPECT_NEAR(total, integral, 1e-12 * integral);
}

// A 1 x 1 um square of index 3.5 at 1.5 um: lambda = 1 + pi^2 (p^2 + q^2) /
// (k L)^2 with the wall condition of the run (zero normal derivative).
TEST(Cavity, SquareModesFollowTheClosedForm) {
  test::ScratchDir dir("cavity-square");
  EigenRig rig;
  const double side = 1 * kUm, lambda = 1.5 * kUm, index = 3.5;
  cavity(rig, 50, side, 2 * side, index, index, lambda);
  const std::vector<double> e = run_modes(rig);
  const double kl = 6.283185307179586 * index / lambda * side;
  std::vector<double> exact;
  for (int p = 0; p < 10; ++p)
    for (int q = 0; q < 10; ++q) {
      const double v = 1.0 + M_PI * M_PI * (p * p + q * q) / (kl * kl);
      if (v <= 2.0) exact.push_back(v);
    }
  std::sort(exact.begin(), exact.end());
  ASSERT_EQ(e.size(), exact.size());  // 22 modes up to resonance
  EXPECT_TRUE(test::has(rig.console.str(), " Cavity eigen value found  22\n")) << rig.console.str();
  for (size_t k = 0; k < e.size(); ++k) {
    EXPECT_NEAR(e[k], exact[k], 5e-3 * exact[k]) << k;
    // The wave-number part (k_mode/k)^2 itself within 1 % (0.03 % for the
    // lowest modes, 0.9 % for the highest), so that a scale error of either
    // matrix cannot hide behind the leading 1.
    if (k > 0) {
      EXPECT_NEAR(e[k] - 1.0, exact[k] - 1.0, 1e-2 * (exact[k] - 1.0)) << k;
    }
    // The scheme converges from above (the file holds six digits).
    EXPECT_GE(e[k], exact[k] - 1e-5) << k;
  }
  EXPECT_NEAR(e[0], 1.0, 1e-9);
  // ".cavTE": one line per node, one value per mode.
  const auto te = test::read_table("cav.cavTE");
  ASSERT_EQ(te.size(), size_t(rig.n()));
  for (const auto& row : te) ASSERT_EQ(row.size(), e.size());
}

// Half of the square at index 3.5, the other half at 1: the lowest modes
// refine towards those of a fine mesh.
TEST(Cavity, TwoRegionModesRefineTowardsAFineMesh) {
  test::ScratchDir dir("cavity-two-regions");
  auto modes = [](int cells) {
    EigenRig rig;
    cavity(rig, cells, 1 * kUm, 0.5 * kUm, 3.5, 1.0, 1.5 * kUm);
    std::vector<double> e = run_modes(rig);
    e.resize(std::min<size_t>(e.size(), 8));
    return e;
  };
  const std::vector<double> fine = modes(96);
  ASSERT_EQ(fine.size(), 8u);
  double previous = 1e300;
  for (int cells : {12, 24, 48}) {
    const std::vector<double> e = modes(cells);
    ASSERT_EQ(e.size(), fine.size()) << cells;
    double worst = 0.0;
    for (size_t k = 0; k < e.size(); ++k) worst = std::max(worst, std::abs(e[k] - fine[k]));
    EXPECT_LT(worst, 0.6 * previous) << cells;
    previous = worst;
  }
  EXPECT_LT(previous, 1e-2);
}

// A solve that keeps no mode stops the run (status 1) and writes no file:
// a region without wave number leaves the second matrix singular, and a
// subspace larger than the mesh is refused.
TEST(Cavity, FailedSolveStopsWithoutFiles) {
  struct Case {
    double n2;
    int neigel;
    const char* says;
  };
  for (const Case& c : {Case{0.0, 4, "-3\n"}, Case{1.0, 100, "201\n"}}) {
    test::ScratchDir dir("cavity-fail");
    EigenRig rig;
    cavity(rig, 4, 1 * kUm, 0.5 * kUm, 3.5, c.n2, 1.0 * kUm);
    rig.sim.settings.neigel = c.neigel;
    try {
      cavitysolve(rig.sim);
      FAIL() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
    const std::string out = rig.console.str();
    EXPECT_TRUE(test::has(out, " Error info in feast cavity eigen solver " + std::string(c.says)))
        << out;
    EXPECT_TRUE(test::has(out, "no cavity file is written, Program stop")) << out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cav.caval"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "cav.cavTE"));
  }
}

TEST(Cavity, DeckRunEndsWithItsMessage) {
  const char* deck =
      "$totalregion\n1\n$Schottky\n0.8\n$opertemp\n300\n$gatebias\n0 0 0.1\n"
      "$drainbias\n0 0 0.1\n$sourcebias\n0\n$infile\nresistor.set\n2\n"
      "$outfile\ncavity\n$ranges\n0.0 1.0 5.0 0.0\n$parameters\n"
      "1e15 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
      "$solvecavitymode\n1.3e-4 0\n";
  const std::filesystem::path src =
      std::filesystem::path(SEMITRI_SOURCE_DIR) / "examples" / "resistor" / "resistor.set";
  // The deck with an index of 3.5 ends normally with its result files; with
  // an index of 0 it stops at the card.
  const struct {
    const char *dir, *index;
    int status;
    const char* message;
  } cases[] = {
      {"cavity-deck", "3.5\n", 0, " finish cavity mode solving! Program stop"},
      {"cavity-deck-index", "0.0\n", 1, "Error in $solvecavitymode: the refractive index"},
  };
  for (const auto& c : cases) {
    test::ScratchDir dir(c.dir);
    std::filesystem::copy_file(src, dir.path() / "resistor.set");
    dir.write("cavity.inp", std::string(deck) + c.index);
    std::string console;
    EXPECT_EQ(test::run_binary("cavity.inp", console), c.status) << console;
    EXPECT_TRUE(test::has(console, c.message)) << console;
    if (c.status == 0) {
      EXPECT_FALSE(dir.read("cavity.caval").empty());
      EXPECT_TRUE(std::filesystem::exists(dir.path() / "cavity.cavTE"));
    }
  }
}

}  // namespace
}  // namespace semitri
