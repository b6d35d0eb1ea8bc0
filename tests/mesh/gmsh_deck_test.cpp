// A deck naming a gmsh mesh: the boundary rows of the deck become the mesh
// objects, with their codes, and the mesh comes out in cm and sound.
#include <gtest/gtest.h>

#include "mesh/mesh_check.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

TEST(GmshDeck, BoundaryRowsOfTheDeckBecomeMeshObjects) {
  const std::string msh = std::string(SEMITRI_SOURCE_DIR) + "/tests/mesh/files/two_rect.msh";
  test::DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n$gmshsurfparameter\n2\n1\n2\n"
      "$gmshlineboundary\n2\n6 3\n3 4\n"
      "$parameters\n"
      "1e17 0.05 1.12 11.7 11.7 0.5 0.98 0.19 0.49 0.16 0 1400 450 1e-7 1e-7\n"
      "-1e17 0.05 1.12 11.7 11.7 0.5 0.98 0.19 0.49 0.16 0 1400 450 1e-7 1e-7\n"
      "$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 1\n$drainbias\n0 0 1\n"
      "$sourcebias\n0\n$infile\n" + msh + "\n3\n$outfile\nout\n");
  ASSERT_EQ(r.status, -1) << r.console;
  try {
    loadgmshmesh(f.sim);
  } catch (const RunStop&) {
    FAIL() << f.console.str();
  }
  const Mesh& m = f.sim.mesh;
  ASSERT_EQ(m.nobject, 2);
  EXPECT_EQ(m.objectinfo(3, 1), 3);
  EXPECT_EQ(m.objectinfo(3, 2), 4);
  // The left contact (curve 6) lies at x = 0, the right one (curve 3) at x = 2 um.
  for (int k = 1; k <= m.objectinfo(1, 1); ++k)
    EXPECT_NEAR(m.xnode(m.objectnode(k, 1)), 0.0, 1e-12);
  for (int k = 1; k <= m.objectinfo(1, 2); ++k)
    EXPECT_NEAR(m.xnode(m.objectnode(k, 2)), 2e-4, 1e-12);
  EXPECT_TRUE(check_mesh(m).empty());
}

}  // namespace
}  // namespace semitri
