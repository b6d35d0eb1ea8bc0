// Structured node grid and triangulation: the placement order of the node
// numbers, the two triangles of a full cell, the kept-triangle rule at the
// near-corner points, the one triangle of a cell that lost a corner, and the
// snapping and pulling of nodes at empty regions.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mesh/structured/structured.hpp"
#include "mesh/structured_check.hpp"

namespace semitri {
namespace {

using test::build_structured;
using test::StructuredBuild;
using test::Upto;

// A grid of (nx + 1) x (ny + 1) points over [0, w] x [0, h], one object.
std::string grid_file(int nx, int ny, double w, double h, const std::string& extra = "") {
  return "$xsecysecmaxob\n2 2 1\n$xnode\n0\n" + std::to_string(w) + "\n$ynode\n0\n" +
         std::to_string(h) + "\n$xdiv\n" + std::to_string(nx) + "\n$ydiv\n" +
         std::to_string(ny) + "\n$xd\n0 " + std::to_string(w) + "\n$contact\n2\n" + extra;
}

std::vector<std::array<int, 3>> triangles(const StructuredMesh& sm) {
  std::vector<std::array<int, 3>> t;
  for (int k = 1; k <= sm.ngentri; ++k) t.push_back({sm.gentri(1, k), sm.gentri(2, k), sm.gentri(3, k)});
  return t;
}

TEST(StructuredGrid, NumbersRunAlongTheShorterDirection) {
  using T = std::vector<std::array<int, 3>>;
  {
    StructuredBuild b;  // 3 x 2 points: numbers run along y
    build_structured(b, grid_file(2, 1, 2, 1), Upto::grid);
    ASSERT_EQ(b.status, -1) << b.console();
    const int want[3][2] = {{0, 1}, {2, 3}, {4, 5}};
    for (int ix = 1; ix <= 3; ++ix)
      for (int iy = 1; iy <= 2; ++iy) EXPECT_EQ(b.sm.gridnode(ix, iy), want[ix - 1][iy - 1]);
    EXPECT_EQ(triangles(b.sm), (T{{0, 2, 3}, {3, 1, 0}, {2, 4, 5}, {5, 3, 2}}));
  }
  {
    StructuredBuild b;  // 2 x 3 points: numbers run along x
    build_structured(b, grid_file(1, 2, 1, 2), Upto::grid);
    ASSERT_EQ(b.status, -1) << b.console();
    const int want[2][3] = {{0, 2, 4}, {1, 3, 5}};
    for (int ix = 1; ix <= 2; ++ix)
      for (int iy = 1; iy <= 3; ++iy) EXPECT_EQ(b.sm.gridnode(ix, iy), want[ix - 1][iy - 1]);
    EXPECT_EQ(triangles(b.sm), (T{{0, 1, 3}, {3, 2, 0}, {2, 3, 5}, {5, 4, 2}}));
  }
  {
    StructuredBuild b;  // equal counts: along y; every cell gives two triangles
    build_structured(b, grid_file(4, 4, 1, 1), Upto::grid);
    EXPECT_EQ(b.sm.gridnode(1, 2), 1);
    EXPECT_EQ(b.sm.ngennode, 25);
    EXPECT_EQ(b.sm.ngentri, 2 * 4 * 4);
  }
}

TEST(StructuredGrid, FullCellDropsOnlyTheTriangleWithANearCornerPointInside) {
  // A small circle around 0.6 A + 0.2 (B + D) of the unit cell: the centroids
  // of both triangles and the other five near-corner points lie outside.
  StructuredBuild b;
  build_structured(b, grid_file(1, 1, 1, 1, "$emptyshape\n1\n2 0.4 0.2 0.05 0 0 0\n"), Upto::grid);
  ASSERT_EQ(b.status, -1) << b.console();
  EXPECT_EQ(b.sm.ngennode, 4);
  EXPECT_EQ(triangles(b.sm), (std::vector<std::array<int, 3>>{{3, 1, 0}})) << "(D, C, A) only";
  // The same circle around 0.6 D + 0.2 (A + C) drops (D, C, A) instead.
  StructuredBuild c;
  build_structured(c, grid_file(1, 1, 1, 1, "$emptyshape\n1\n2 0.6 0.8 0.05 0 0 0\n"), Upto::grid);
  EXPECT_EQ(triangles(c.sm), (std::vector<std::array<int, 3>>{{0, 2, 3}})) << "(A, B, D) only";
}

TEST(StructuredGrid, CellThatLostOneCornerKeepsTheOtherThree) {
  // Two thin bars through the top right grid point (2, 2) hold it inside on
  // every snapping walk; the centroid of (A, B, C) of its cell is outside.
  StructuredBuild b;
  build_structured(b,
                   grid_file(2, 2, 2, 2, "$emptysection\n2\n1.01 3 1.9 2.1\n1.9 2.1 1.01 3\n"),
                   Upto::grid);
  ASSERT_EQ(b.status, -1) << b.console();
  EXPECT_EQ(b.sm.gridnode(3, 3), -1);
  EXPECT_EQ(b.sm.ngennode, 8);
  const auto t = triangles(b.sm);
  ASSERT_FALSE(t.empty());
  const std::array<int, 3> abc{b.sm.gridnode(2, 2), b.sm.gridnode(3, 2), b.sm.gridnode(2, 3)};
  EXPECT_EQ(t.back(), abc);
  EXPECT_EQ(b.sm.ngentri, 7);
}

TEST(StructuredGrid, SnappedPointBecomesANodeAtItsNewPosition) {
  // The middle column lies inside the section; its right neighbours are
  // outside, so each point slides right to the section's edge.
  StructuredBuild b;
  build_structured(b, grid_file(2, 1, 2, 1, "$emptysection\n1\n0.5 1.2 -1 2\n"), Upto::grid);
  ASSERT_EQ(b.status, -1) << b.console();
  for (int iy = 1; iy <= 2; ++iy) {
    EXPECT_NE(b.sm.gridnode(2, iy), -1);
    EXPECT_NEAR(b.sm.gridxy(1, 2, iy), 1.2, 1e-12);
    EXPECT_EQ(b.sm.gridxy(2, 2, iy), iy - 1.0);
  }
  EXPECT_EQ(b.sm.ngennode, 6);
  EXPECT_EQ(b.sm.ngentri, 2) << "the cell over the section keeps no triangle";
}

TEST(StructuredGrid, CornersArePulledTowardALostSide) {
  {
    // The upper corners lie in a wide section whose lower edge is 0.01 above
    // the lower corners: they cannot be snapped, no triangle is made, and the
    // lower corners' first pull test, 0.05 higher, is inside.
    StructuredBuild b;
    build_structured(b, grid_file(1, 1, 1, 1, "$emptysection\n1\n-5 5 0.01 5\n"), Upto::grid);
    ASSERT_EQ(b.status, -1) << b.console();
    EXPECT_EQ(b.sm.ngennode, 2);
    EXPECT_EQ(b.sm.ngentri, 0);
    EXPECT_EQ(b.sm.gridxy(2, 1, 1), 0.0);
    EXPECT_EQ(b.sm.gridxy(2, 2, 1), 0.0);
  }
  {
    // A free strip 0.045 < y < 0.055 that the snapping walks (steps of 0.02)
    // miss: the lower corners move up by one pull step of 0.05 and stop at
    // the next, inside.
    StructuredBuild b;
    build_structured(b, grid_file(1, 1, 1, 1, "$emptysection\n2\n-5 5 0.01 0.045\n-5 5 0.055 5\n"),
                     Upto::grid);
    ASSERT_EQ(b.status, -1) << b.console();
    EXPECT_EQ(b.sm.ngennode, 2);
    EXPECT_NEAR(b.sm.gridxy(2, 1, 1), 0.05, 1e-15);
    EXPECT_NEAR(b.sm.gridxy(2, 2, 1), 0.05, 1e-15);
    EXPECT_EQ(b.sm.gridxy(1, 2, 1), 1.0) << "a pull along y leaves x";
  }
}

TEST(StructuredGrid, OneGridLineGivesNoCells) {
  StructuredBuild b;
  build_structured(b,
                   "$xsecysecmaxob\n1 2 0\n$xnode\n0\n$ynode\n0\n1\n$xdiv\n$ydiv\n2\n"
                   "$contact\n",
                   Upto::complete);
  EXPECT_EQ(b.sm.ngentri, 0);
  EXPECT_EQ(b.status, 1) << "an empty mesh stops the run";
  EXPECT_NE(b.console().find("Error! The structured mesh has no triangle"), std::string::npos)
      << b.console();
}

}  // namespace
}  // namespace semitri
