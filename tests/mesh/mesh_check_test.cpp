// Mesh check: each kind of damage to a sound mesh is reported.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "mesh/mesh_check.hpp"
#include "mesh/setmesh.hpp"
#include "mesh_test_support.hpp"

namespace semitri {
namespace {

using test::capture;
using test::TempFile;

// Unit square of two triangles of surface 1 and one triangle of surface 2
// beside it, clockwise (a surface of its own orientation); one object along
// the left side.
Mesh sound_mesh() {
  TempFile f("check.set",
             "#totalnodes elements\n6 3 1\n#meshnodexy\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n4 2 0\n"
             "5 2 1\n#meshelementind\n0 1 2\n0 2 3\n1 5 4\n#objectnumber\n2\n1\n1\n3 0\n"
             "#objectnode\n3\n0\n");
  Mesh m;
  std::ostringstream os;
  readsetmesh(os, m, f.path(), 1, 0);
  m.elemsurface(1) = m.elemsurface(2) = 1;
  m.elemsurface(3) = 2;
  return m;
}

TEST(MeshCheck, SoundMeshPasses) { EXPECT_TRUE(check_mesh(sound_mesh()).empty()); }

TEST(MeshCheck, EachDamageIsReported) {
  struct Case {
    std::string what;
    std::function<void(Mesh&)> damage;
    std::string report;
  } cases[] = {
      {"node out of range", [](Mesh& m) { m.elemnode(2, 1) = 7; }, "outside 1..6"},
      {"unnumbered node", [](Mesh& m) { m.elemnode(3, 3) = -1; }, "outside 1..6"},
      {"node on no triangle", [](Mesh& m) { m.elemnode(3, 3) = 3; }, "node 5 is a vertex of no"},
      {"zero area", [](Mesh& m) { m.xnode(3) = 0.5e-4, m.ynode(3) = 0; }, "zero area"},
      {"flipped triangle",
       [](Mesh& m) { std::swap(m.elemnode(2, 2), m.elemnode(3, 2)); },
       "triangle 2 of surface 1 is oriented against"},
      {"edge not on the mesh", [](Mesh& m) { m.objectedge(2, 1, 1) = 2; },
       "edge 1 (4, 2) is not an edge of the mesh"},
      {"list longer than its entries", [](Mesh& m) { m.objectnode(2, 1) = -1; },
       "node 2 of 2 is -1"},
      {"entry past the list",
       [](Mesh& m) {
         m.objectinfo(1, 1) = 1;
       },
       "holds node 1 at entry 2, past the end"},
      {"length beyond the array", [](Mesh& m) { m.objectinfo(2, 1) = 2; },
       "claims 2 edges, its array holds 1"},
      {"counts differ", [](Mesh& m) { m.totalnode = 5; }, "differ from totalnode"},
      {"coordinate not finite", [](Mesh& m) { m.ynode(2) = std::nan(""); },
       "node 2 has the coordinates"},
      // Node 4 moved across the diagonal: triangle 2 turns over onto triangle 1.
      {"folded", [](Mesh& m) { m.xnode(4) = 0.9e-4, m.ynode(4) = 0.2e-4; },
       "triangles 1 and 2 lie on one side of their shared edge (1, 3)"},
      {"third triangle on an edge",
       [](Mesh& m) { m.elemnode(1, 3) = 1, m.elemnode(2, 3) = 3, m.elemnode(3, 3) = 5; },
       "the mesh folds over itself"},
      // Node 6 moved into the square: triangle 3 lies over triangles 1 and 2
      // without sharing a side with them, so no side folds.
      {"overlap without a shared side", [](Mesh& m) { m.xnode(6) = 0.5e-4, m.ynode(6) = 0.8e-4; },
       "the triangles do not tile the device: their areas add up to 1.4 um^2, the boundary "
       "edges enclose 1.26667 um^2; at (0.75, 0.533333) um triangle 1 (line 11 of the file) "
       "with the corners (0, 0) (1, 0) (1, 1) um and triangle 3 (line 13 of the file) with the "
       "corners (1, 0) (0.5, 0.8) (2, 0) um overlap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m = sound_mesh();
    c.damage(m);
    const std::vector<std::string> p = check_mesh(m);
    std::string all;
    for (const std::string& l : p) all += l + "\n";
    EXPECT_NE(all.find(c.report), std::string::npos) << all;
  }
}

// The check of every run: a mesh of mixed orientation within a surface runs
// with a warning, a folded one stops naming its file, an object code that no
// equation reads is a warning in a mesh file and a stop in the structured
// generator.
TEST(MeshCheck, RunCheckWarnsOnMixedOrientationAndStopsOnAFold) {
  Mesh mixed = sound_mesh();
  std::swap(mixed.elemnode(2, 2), mixed.elemnode(3, 2));
  const test::Outcome w =
      capture([&](std::ostream& os) { check_run_mesh(os, mixed, 3, "d.msh  "); });
  EXPECT_FALSE(w.stopped()) << w.console;
  EXPECT_EQ(w.console, " Warning! The mesh from the gmsh file d.msh has 1 triangles oriented "
                       "against the first triangle of their surface, the first is triangle 2; "
                       "the run goes on\n");

  Mesh folded = sound_mesh();
  folded.xnode(4) = 0.9e-4, folded.ynode(4) = 0.2e-4;
  const test::Outcome f =
      capture([&](std::ostream& os) { check_run_mesh(os, folded, 3, "d.msh"); });
  EXPECT_EQ(f.status, 1);
  EXPECT_NE(f.console.find("Error! The mesh from the gmsh file d.msh is not consistent:"),
            std::string::npos);
  EXPECT_EQ(test::lines_of(f.console).back(),
            " The mesh from the gmsh file d.msh cannot be used; the run stops");

  Mesh coded = sound_mesh();
  coded.objectinfo(3, 1) = 7;  // an anchor code
  EXPECT_EQ(capture([&](std::ostream& os) { check_run_mesh(os, coded, 1, "a.set"); }).console, "");
  coded.objectinfo(3, 1) = 10;
  const test::Outcome g = capture([&](std::ostream& os) { check_run_mesh(os, coded, 3, "d.msh"); });
  EXPECT_FALSE(g.stopped());
  EXPECT_EQ(g.console, " Warning! The object 1 (row 1 of $gmshlineboundary) of the gmsh file "
                       "d.msh has the type code 10, which no equation reads: the object is no "
                       "contact and no thermal boundary; the run goes on\n");
  const test::Outcome t = capture([&](std::ostream& os) { check_run_mesh(os, coded, 1, "a.set"); });
  EXPECT_FALSE(t.stopped());
  EXPECT_NE(t.console.find("(row 3 of #objectnumber) of the Set mesh file a.set has the type "
                           "code 10"),
            std::string::npos);
  const test::Outcome c = capture([&](std::ostream& os) { check_run_mesh(os, coded, 2, "s.set"); });
  EXPECT_EQ(c.status, 1);
  EXPECT_EQ(c.console, " Error! The object 1 ($contact entry 1 of the mesh setting file) of the "
                       "structured generator (setting file s.set) has the type code 10, which "
                       "is no contact or boundary code\n");
}

// The unit cells of an n by n grid (micrometres, shifted by `offset` in x
// and y) for which `keep` holds, each cut along its rising diagonal; the
// nodes of cells left out stay in the mesh unused.
Mesh grid_mesh(int n, double offset, const std::function<bool(int, int)>& keep) {
  std::vector<std::array<int, 3>> tri;
  auto node = [&](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      if (keep(i, j)) {
        tri.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
        tri.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
      }
  Mesh m;
  allocatemesh(m, (n + 1) * (n + 1), static_cast<int>(tri.size()), 0, 1, 0);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      m.xnode(node(i, j)) = (offset + i) * 1e-4;
      m.ynode(node(i, j)) = (offset + j) * 1e-4;
    }
  for (size_t e = 0; e < tri.size(); ++e)
    for (int v = 0; v < 3; ++v) m.elemnode(v + 1, static_cast<int>(e) + 1) = tri[e][v];
  return m;
}

// The tiling test takes the area that the boundary edges enclose, holes
// left out: devices with voids (an island in one of them), non-convex ones,
// one far from the origin and one with a sliver on its boundary pass; a
// triangle stretched across a void over the triangles beyond it does not.
TEST(MeshCheck, ValidDevicesWithVoidsTileAndAnOverlapAcrossAVoidDoesNot) {
  MeshCheckOptions opt;
  opt.every_node_used = false;
  auto frame = [](int i, int j) { return !(i >= 2 && i <= 4 && j >= 2 && j <= 4); };
  auto island = [](int i, int j) { return !(i >= 1 && i <= 5 && j >= 1 && j <= 5) || (i == 3 && j == 3); };
  auto comb = [](int i, int j) { return j == 0 || i % 2 == 0; };
  auto two_voids = [](int i, int j) { return !((i == 1 || i == 5) && j >= 1 && j <= 5); };
  struct Case {
    const char* what;
    Mesh mesh;
  } cases[] = {
      {"a frame", grid_mesh(7, 0.0, frame)},
      {"a frame with an island in its void", grid_mesh(7, 0.0, island)},
      {"a comb", grid_mesh(7, 0.0, comb)},
      {"two voids", grid_mesh(7, 0.0, two_voids)},
      {"a frame 1 cm from the origin", grid_mesh(7, 1e4, frame)},
      {"a frame 1 m from the origin", grid_mesh(7, 1e6, frame)},
  };
  for (const Case& c : cases) EXPECT_EQ(check_mesh(c.mesh, opt), std::vector<std::string>{}) << c.what;

  // A sliver along the bottom of a square: its fourth node lies 1e-7 um
  // above the bottom side.
  Mesh sliver;
  allocatemesh(sliver, 5, 4, 0, 1, 0);
  const double xy[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 1e-7}};
  for (int i = 1; i <= 5; ++i) sliver.xnode(i) = xy[i - 1][0] * 1e-4, sliver.ynode(i) = xy[i - 1][1] * 1e-4;
  const int corners[4][3] = {{1, 2, 5}, {1, 5, 4}, {5, 2, 3}, {5, 3, 4}};
  for (int e = 1; e <= 4; ++e)
    for (int v = 1; v <= 3; ++v) sliver.elemnode(v, e) = corners[e - 1][v - 1];
  EXPECT_EQ(check_mesh(sliver), std::vector<std::string>{});

  // The lower triangle of the cell left of the void, (0, 2) (1, 2) (1, 3),
  // takes the node (7, 2) for (1, 2): it covers a strip of the void and the
  // cells right of it, and shares its diagonal with its own cell's upper
  // triangle from the same side as before, so no side folds.
  Mesh over = grid_mesh(7, 1e4, frame);
  const int lower = 31;  // cell (1, 2) is the 16th cell kept
  ASSERT_EQ(over.elemnode(2, lower), 2 * 8 + 2 + 1);
  over.elemnode(2, lower) = 2 * 8 + 7 + 1;
  const std::vector<std::string> p = check_mesh(over, opt);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].rfind("the triangles do not tile the device: their areas add up to", 0), 0u) << p[0];
}

TEST(MeshCheck, OptionsAndTheStop) {
  Mesh m = sound_mesh();
  m.elemnode(3, 3) = 3;  // node 5 unused
  std::swap(m.elemnode(2, 2), m.elemnode(3, 2));
  MeshCheckOptions lax;
  lax.every_node_used = false;
  lax.consistent_orientation = false;
  EXPECT_TRUE(check_mesh(m, lax).empty());
  EXPECT_EQ(check_mesh(m).size(), 2u);
  EXPECT_EQ(check_mesh(m, {}, 1).size(), 1u);

  const test::Outcome o =
      capture([&](std::ostream& os) { require_sound_mesh(os, m, {}, "the test"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console.rfind(" Error! The mesh from the test is not consistent:\n", 0), 0u);
  EXPECT_EQ(test::lines_of(o.console).size(), 4u);
}

}  // namespace
}  // namespace semitri
