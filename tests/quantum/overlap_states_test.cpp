// The electron-hole overlaps: normalisation by the vertex rule, the bounds
// of the overlaps, the quasi-Fermi level averages, zero states and the
// layouts of the rewritten state files.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "quantum/eigen_fixture.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::EigenRig;

// A rig whose state arrays hold nel electron and nho hole columns.
void allocate_states(EigenRig& rig, int nel, int nho) {
  BoundStates& bs = rig.sim.boundstates;
  const int n = rig.n();
  bs.eigenel.allocate(nel);
  bs.eigenhole.allocate(nho);
  bs.wavel.allocate(n, nel);
  bs.wavhole.allocate(n, nho);
  bs.efnstate.allocate(nel);
  bs.efpstate.allocate(nho);
  bs.ehoverlap.allocate(nel, nho);
  bs.nelfound = nel;
  bs.nholefound = nho;
}

TEST(Overlaps, OneTriangleNormalisesToOneOverRootArea) {
  test::ScratchDir dir("overlap-one");
  EigenRig rig;
  test::make_mesh(rig.sim.mesh, {{0.0, 0.0}, {2e-4, 0.0}, {0.0, 3e-4}}, {{1, 2, 3}});
  test::set_up_systems(rig.sim.mesh, rig.sim.systems);
  rig.sim.settings.outfilename = "eig";
  rig.sim.state.biastag = "vd0.000vg0.000vs0.000";
  allocate_states(rig, 1, 1);
  BoundStates& bs = rig.sim.boundstates;
  for (int i = 1; i <= 3; ++i) {
    bs.wavel(i, 1) = 1.0;
    bs.wavhole(i, 1) = -2.0;  // the same state with the opposite sign
    rig.sim.systems.efn(i) = 0.1 * i;
    rig.sim.systems.efp(i) = -0.3;
  }
  calculateelspec(rig.sim);
  const double area = rig.sim.mesh.elemarea(1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(bs.wavel(i, 1), 1.0 / std::sqrt(area), 1e-12 / std::sqrt(area));
    EXPECT_NEAR(bs.wavhole(i, 1), -1.0 / std::sqrt(area), 1e-12 / std::sqrt(area));
  }
  EXPECT_NEAR(bs.efnstate(1), 0.2, 1e-15);  // the mean of 0.1, 0.2, 0.3
  EXPECT_NEAR(bs.efpstate(1), -0.3, 1e-15);
  EXPECT_NEAR(bs.ehoverlap(1, 1), -1.0, 1e-14);
  // The file holds the magnitude.
  const std::string ov = dir.read("eig.vd0.000vg0.000vs0.000.Eigen-overlap");
  EXPECT_EQ(ov.substr(0, 10), "   1    1 ");
  EXPECT_NE(ov.find("  1.00000E+000\n"), std::string::npos) << ov;
}

TEST(Overlaps, BoundedByOneAndLinesHold101Values) {
  // Random states: Cauchy-Schwarz bounds every overlap by 1, identical
  // states give exactly 1; 120 electron states take 101 + 19 values a line.
  test::ScratchDir dir("overlap-bound");
  EigenRig rig;
  rig.mesh(4, 3, 1e-6, 1e-6, 0.0, 0.0, 0.1, 0.1, 0.5);
  allocate_states(rig, 120, 3);
  BoundStates& bs = rig.sim.boundstates;
  std::mt19937_64 gen(3);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = rig.n();
  for (int k = 1; k <= 120; ++k)
    for (int i = 1; i <= n; ++i) bs.wavel(i, k) = u(gen);
  for (int l = 1; l <= 3; ++l)
    for (int i = 1; i <= n; ++i) bs.wavhole(i, l) = u(gen);
  for (int i = 1; i <= n; ++i) bs.wavhole(i, 3) = 5.0 * bs.wavel(i, 7);
  calculateelspec(rig.sim);
  for (int k = 1; k <= 120; ++k)
    for (int l = 1; l <= 3; ++l) EXPECT_LE(std::abs(bs.ehoverlap(k, l)), 1.0 + 1e-14);
  EXPECT_NEAR(bs.ehoverlap(7, 3), 1.0, 1e-14);
  std::istringstream wv(dir.read("eig.vd0.000vg0.000vs0.000.wv"));
  int lines = 0;
  for (std::string line; std::getline(wv, line); ++lines) {
    std::istringstream l(line);
    int values = 0;
    for (std::string w; l >> w;) ++values;
    EXPECT_EQ(values, lines % 2 == 0 ? 101 : 19) << lines;
  }
  EXPECT_EQ(lines, 2 * n);
}

TEST(Overlaps, AZeroStateWritesZerosNotNaN) {
  test::ScratchDir dir("overlap-zero");
  EigenRig rig;
  rig.mesh(2, 2, 1e-6, 1e-6, 0.0, 0.0, 0.1, 0.1, 0.5);
  allocate_states(rig, 2, 1);
  BoundStates& bs = rig.sim.boundstates;
  for (int i = 1; i <= rig.n(); ++i) {
    bs.wavel(i, 1) = 1.0;  // column 2 stays zero
    bs.wavhole(i, 1) = 1.0;
  }
  calculateelspec(rig.sim);
  EXPECT_TRUE(test::has(rig.console.str(), "Warning! electron state 2 has no norm"));
  EXPECT_EQ(bs.ehoverlap(2, 1), 0.0);
  for (const char* f : {".wv", ".Eigen-overlap"}) {
    const std::string text = dir.read(std::string("eig.vd0.000vg0.000vs0.000") + f);
    EXPECT_EQ(text.find("NaN"), std::string::npos) << f;
    EXPECT_EQ(text.find("Inf"), std::string::npos) << f;
    EXPECT_EQ(text.find("*"), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace semitri
