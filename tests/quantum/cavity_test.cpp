// The cavity-mode run: the operator it assembles, and the run itself, which
// the eigensolver refuses (its second matrix is zero), leaving empty files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "numerics/sprs_entry.hpp"
#include "quantum/cavity.hpp"
#include "quantum/eigen_fixture.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::EigenRig;

// A 4 x 2 cell rectangle whose right half (x > 0.5 um) is region 2.
void two_regions(EigenRig& rig) {
  rig.mesh(4, 2, 1e-4, 0.5e-4, 0.0, 0.0, 1.0, 1.0, 1.0);
  Mesh& m = rig.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) m.noderegion(i) = m.xnode(i) > 0.5e-4 + 1e-12 ? 2 : 1;
  Settings& s = rig.sim.settings;
  s.cavitypar = 1.0e-4;
  s.cavityindex.allocate(2);
  s.cavityindex(1) = 3.5;
  s.cavityindex(2) = 1.0;
  s.neigel = 4;
}

TEST(Cavity, OperatorIsSymmetricOnlyInsideOneRegion) {
  EigenRig rig;
  two_regions(rig);
  sprsmatrix& t = rig.sim.systems.sprselectron;
  clear_eigen_storage(rig.sim.systems);
  assemble_cavity(rig.console, rig.sim.settings, rig.sim.mesh, t);
  const Mesh& m = rig.sim.mesh;
  int across = 0;
  for (int i = 1; i <= t.n; ++i)
    for (int k = t.rowptr(i); k < t.rowptr(i + 1); ++k) {
      const int j = t.jcol(k);
      if (i == j) continue;
      const double tij = t.val(k), tji = sprsget(t, j, i);
      if (m.noderegion(i) == m.noderegion(j)) {
        EXPECT_NEAR(tij, tji, 1e-12 * std::abs(tij));
      } else {
        ++across;
        EXPECT_GT(std::abs(tij - tji), 1e-3 * std::abs(tij));
      }
    }
  EXPECT_GT(across, 0);
  for (int k = 1; k <= t.len; ++k) EXPECT_EQ(t.val2(k), 0.0);
}

TEST(Cavity, RunKeepsNoModeAndWritesEmptyFiles) {
  test::ScratchDir dir("cavity-run");
  EigenRig rig;
  two_regions(rig);
  rig.sim.settings.outfilename = "cav";
  cavitysolve(rig.sim);
  const std::string out = rig.console.str();
  EXPECT_TRUE(test::has(out, " Start to solve cavity mode!\n")) << out;
  EXPECT_TRUE(test::has(out, " Error info in feast cavity eigen solver -3\n"));
  EXPECT_TRUE(test::has(out, "not positive definite: no mode is computed"));
  EXPECT_TRUE(test::has(out, "seconds to run (cavity)."));
  EXPECT_EQ(dir.read("cav.caval"), "");
  EXPECT_EQ(dir.read("cav.cavTE"), std::string(rig.n(), '\n'));
  EXPECT_FALSE(rig.sim.boundstates.eigenel.allocated());
}

TEST(Cavity, DeckRunEndsWithItsMessage) {
  test::ScratchDir dir("cavity-deck");
  const std::filesystem::path src =
      std::filesystem::path(SEMITRI_SOURCE_DIR) / "examples" / "resistor" / "resistor.set";
  std::filesystem::copy_file(src, dir.path() / "resistor.set");
  dir.write("cavity.inp",
            "$totalregion\n1\n$Schottky\n0.8\n$opertemp\n300\n$gatebias\n0 0 0.1\n"
            "$drainbias\n0 0 0.1\n$sourcebias\n0\n$infile\nresistor.set\n2\n"
            "$outfile\ncavity\n$ranges\n0.0 1.0 5.0 0.0\n$parameters\n"
            "1e15 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
            "$solvecavitymode\n1.3e-4 0\n3.5\n");
  std::string console;
  EXPECT_EQ(test::run_binary("cavity.inp", console), 0) << console;
  EXPECT_TRUE(test::has(console, " finish cavity mode solving! Program stop")) << console;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "cavity.caval"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "cavity.cavTE"));
}

}  // namespace
}  // namespace semitri
