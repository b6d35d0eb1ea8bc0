// gmsh loader: the system's mesh from gmsh files, in cm, in the reader's
// numbering, with entity numbers and one object per boundary row.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mesh/gmsh_loader.hpp"
#include "mesh/mesh_check.hpp"
#include "mesh_test_support.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

using test::capture;
using test::count_lines_with;
using test::doubled_area;
using test::fixture;
using test::lines_of;
using test::msh_text;
using test::Outcome;
using test::TempFile;

Outcome load(Mesh& m, const std::string& path, GmshBoundaryRows& rows) {
  return capture([&](std::ostream& os) { loadgmshmesh(os, m, path, rows, 1, 0); });
}

std::string problems_of(const Mesh& m, MeshCheckOptions opt = {}) {
  std::string s;
  for (const std::string& p : check_mesh(m, opt)) s += p + "\n";
  return s;
}

// Sum of the triangle areas per surface entity, cm^2.
std::map<int, double> area_by_surface(const Mesh& m) {
  std::map<int, double> a;
  for (int e = 1; e <= m.nelem; ++e) a[m.elemsurface(e)] += std::abs(doubled_area(m, e)) / 2;
  return a;
}

double edge_length(const Mesh& m, int j, int k) {
  const int p = m.objectedge(1, j, k), q = m.objectedge(2, j, k);
  return std::hypot(m.xnode(p) - m.xnode(q), m.ynode(p) - m.ynode(q));
}

TEST(GmshLoader, StripKeepsTheReaderNumberingAndTheVertexOrder) {
  const std::vector<std::pair<double, double>> nodes = {{0, 0}, {2, 0}, {2, 1},
                                                        {0, 1}, {1, 0}, {1, 1}};
  TempFile f("strip.msh", msh_text(nodes, {"1 2 201 9 4 1", "2 2 101 7 1 5 6", "2 2 101 7 1 6 4",
                                           "2 2 102 8 5 2 3", "2 2 102 8 5 3 6"}));
  Mesh m;
  GmshBoundaryRows rows{{9, 4}};
  const Outcome o = load(m, f.path(), rows);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(m.nnode, 6);
  EXPECT_EQ(m.totalnode, 6);
  EXPECT_EQ(m.nelem, 4);
  EXPECT_EQ(m.nobject, 1);
  const int want[4][3] = {{1, 2, 3}, {1, 3, 4}, {2, 5, 6}, {2, 6, 3}};
  for (int e = 1; e <= 4; ++e)
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(m.elemnode(i, e), want[e - 1][i - 1]) << e << i;
  // File node 5 (1, 0) becomes node 2; micrometres become cm.
  EXPECT_DOUBLE_EQ(m.xnode(2), 1e-4);
  EXPECT_DOUBLE_EQ(m.ynode(2), 0.0);
  EXPECT_DOUBLE_EQ(m.xnode(5), 2e-4);
  EXPECT_EQ(m.elemsurface(1), 7);
  EXPECT_EQ(m.elemsurface(4), 8);
  EXPECT_EQ(m.nodesurface(1), 7);
  EXPECT_EQ(m.nodesurface(2), 8);
  // The boundary row: file nodes 4, 1 are system nodes 4, 1.
  EXPECT_EQ(m.objectinfo(1, 1), 2);
  EXPECT_EQ(m.objectinfo(2, 1), 1);
  EXPECT_EQ(m.objectinfo(3, 1), 4);
  EXPECT_EQ(m.objectedge(1, 1, 1), 4);
  EXPECT_EQ(m.objectedge(2, 1, 1), 1);
  EXPECT_EQ(m.objectedge(3, 1, 1), 0);
  EXPECT_EQ(m.objectnode(1, 1), 4);
  EXPECT_EQ(m.objectnode(2, 1), 1);
  EXPECT_EQ(rows.gmshlinework(1), 1);
  EXPECT_EQ(m.flbp.size(), 2LL * 30 * 2 * 1);
  EXPECT_EQ(problems_of(m), "");
  EXPECT_EQ(lines_of(o.console), (std::vector<std::string>{
                      " 6",
                      " surfacenumber= 0 surfaceindex number= 2",
                      " tetraelenum= 0 tetraelenum start= 6",
                      " Volume type number= 0",
                      " Here",
                      " read in the mesh nodes",
                      " read in the entities of triagular mesh",
                      " read in the object number",
                      "      2",
                      "      1",
                      "      4",
                      "The     1 Contact includes      2 nodes",
                      "The first node number of    1th Contact are         4         1        -1",
                  }));
}

TEST(GmshLoader, TwoRectanglesWithContactsOnTwoSides) {
  Mesh m;
  GmshBoundaryRows rows{{6, 11}, {3, 12}};
  const Outcome o = load(m, fixture("two_rect.msh"), rows);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(count_lines_with(o.console, "warning"), 0);
  EXPECT_EQ(problems_of(m), "");
  // The elementary ids (1, 2), not the physical ones (101, 102).
  const std::map<int, double> area = area_by_surface(m);
  ASSERT_EQ(area.size(), 2u);
  EXPECT_NEAR(area.at(1), 1e-8, 1e-20);
  EXPECT_NEAR(area.at(2), 1e-8, 1e-20);
  for (int e = 1; e <= m.nelem; ++e) EXPECT_GT(doubled_area(m, e), 0) << e;
  // The file's first node, (0, 0), is a triangle vertex: it is node 1.
  EXPECT_EQ(m.xnode(1), 0.0);
  EXPECT_EQ(m.ynode(1), 0.0);
  // Each contact: a chain of n + 1 collinear nodes from the curve's start
  // point, edges joining consecutive chain nodes, total length 1 um.
  const double side_x[3] = {0, 0.0, 2e-4};
  const double start_y[3] = {0, 1e-4, 0.0};
  for (int b = 1; b <= 2; ++b) {
    SCOPED_TRACE(b);
    const int nseg = m.objectinfo(2, b);
    EXPECT_EQ(nseg, 4);
    EXPECT_EQ(m.objectinfo(1, b), nseg + 1);
    EXPECT_EQ(m.objectinfo(3, b), 10 + b);
    EXPECT_EQ(m.ynode(m.objectnode(1, b)), start_y[b]);
    double length = 0;
    for (int j = 1; j <= nseg; ++j) {
      length += edge_length(m, j, b);
      EXPECT_EQ(m.objectedge(1, j, b), m.objectnode(j, b));
      EXPECT_EQ(m.objectedge(2, j, b), m.objectnode(j + 1, b));
    }
    EXPECT_NEAR(length, 1e-4, 1e-16);
    for (int d = 1; d <= nseg + 1; ++d) EXPECT_EQ(m.xnode(m.objectnode(d, b)), side_x[b]);
  }
  // Interface nodes carry the entity whose triangles come last: surface 2.
  int interface = 0;
  for (int n = 1; n <= m.nnode; ++n)
    if (std::abs(m.xnode(n) - 1e-4) < 1e-12) {
      ++interface;
      EXPECT_EQ(m.nodesurface(n), 2) << n;
    }
  EXPECT_EQ(interface, 5);
}

// Area of the polygon of a hole, from the hole's boundary edges and its
// centre (cm).
double hole_polygon_area(const Mesh& m, int b, double cx, double cy) {
  double a = 0;
  for (int j = 1; j <= m.objectinfo(2, b); ++j) {
    const int p = m.objectedge(1, j, b), q = m.objectedge(2, j, b);
    a += std::abs((m.xnode(p) - cx) * (m.ynode(q) - cy) - (m.xnode(q) - cx) * (m.ynode(p) - cy)) /
         2;
  }
  return a;
}

TEST(GmshLoader, ClosedHoleCurveClaimsOnlyTheNodesOfItsChain) {
  Mesh m;
  GmshBoundaryRows rows{{5, 3}, {7, 1}};
  const Outcome o = load(m, fixture("hole.msh"), rows);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(problems_of(m), "");
  // The hole: one closed curve of n segments holds n nodes, all at the
  // radius, none of them -1 within the list.
  const int n = m.objectinfo(2, 1);
  EXPECT_EQ(n, 11);
  EXPECT_EQ(m.objectinfo(1, 1), n);
  std::set<int> distinct;
  for (int d = 1; d <= n; ++d) {
    const int v = m.objectnode(d, 1);
    ASSERT_GE(v, 1);
    distinct.insert(v);
    EXPECT_NEAR(std::hypot(m.xnode(v) - 2e-4, m.ynode(v) - 1e-4), 0.5e-4, 1e-12);
  }
  EXPECT_EQ(static_cast<int>(distinct.size()), n);
  // The left side, an open curve: n + 1 nodes, padded with -1 after them.
  EXPECT_EQ(m.objectinfo(1, 2), m.objectinfo(2, 2) + 1);
  for (int d = m.objectinfo(1, 2) + 1; d <= m.objectnode.extent(1); ++d)
    EXPECT_EQ(m.objectnode(d, 2), -1);
  // Area: the rectangle less the polygon of the hole.
  double total = 0;
  for (int e = 1; e <= m.nelem; ++e) {
    EXPECT_GT(doubled_area(m, e), 0);
    total += doubled_area(m, e) / 2;
  }
  EXPECT_NEAR(total, 8e-8 - hole_polygon_area(m, 1, 2e-4, 1e-4), 1e-20);
  EXPECT_EQ(count_lines_with(o.console, "Contact includes     11 nodes"), 1);
}

TEST(GmshLoader, ClockwiseMeshWithoutPhysicalGroupsAndAnOrphanFirstNode) {
  // Without physical groups gmsh writes every point; file node 1 is the
  // circle centre, on no triangle: dropped with one warning, and the other
  // nodes still all numbered.
  Mesh m;
  GmshBoundaryRows rows{{1, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 2}};
  const Outcome o = load(m, fixture("hole_cw.msh"), rows);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(count_lines_with(o.console, "warning, node("), 1);
  EXPECT_EQ(count_lines_with(o.console,
                             " warning, node( 1 ), is not use in the trimesh. Mesh is from gmsh, "
                             "the point will be tried to removed. Please becareful about the "
                             "result"),
            1);
  EXPECT_EQ(m.nnode, 140);
  EXPECT_EQ(problems_of(m), "");
  // Drawn clockwise: every doubled area negative.
  double hole = 0, total = 0;
  for (int e = 1; e <= m.nelem; ++e) {
    EXPECT_LT(doubled_area(m, e), 0) << e;
    total += -doubled_area(m, e) / 2;
  }
  for (int b = 2; b <= 5; ++b) hole += hole_polygon_area(m, b, 2e-4, 1e-4);
  EXPECT_NEAR(total, 8e-8 - hole, 1e-20);
  // The left side runs upwards from (0, 0).
  EXPECT_EQ(m.ynode(m.objectnode(1, 1)), 0.0);
  EXPECT_EQ(m.ynode(m.objectnode(m.objectinfo(1, 1), 1)), 2e-4);
}

TEST(GmshLoader, ElementsOfTwoPhysicalGroupsAreKeptOnce) {
  Mesh m;
  GmshBoundaryRows rows{{1, 5}, {2, 6}};
  const Outcome o = load(m, fixture("square_two_groups.msh"), rows);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(count_lines_with(o.console, " warning, 16 element lines repeat"), 1);
  EXPECT_EQ(m.nelem, 14);
  EXPECT_NEAR(area_by_surface(m).at(1), 1e-8, 1e-20);
  for (int b = 1; b <= 2; ++b) {
    EXPECT_EQ(m.objectinfo(2, b), 2);
    EXPECT_EQ(m.objectinfo(1, b), 3);
  }
  EXPECT_EQ(problems_of(m), "");
}

TEST(GmshLoader, BoundaryRowCases) {
  // The strip with boundary curves: 3 along the bottom, written in two runs
  // with curve 4 between them; 5, a closed loop around the first triangle;
  // 6, two segments that do not join.
  const std::vector<std::pair<double, double>> nodes = {{0, 0}, {2, 0}, {2, 1}, {0, 1},
                                                        {1, 0}, {1, 1}, {9, 9}};
  const std::vector<std::string> tris = {"2 2 0 7 1 5 6", "2 2 0 7 1 6 4", "2 2 0 8 5 2 3",
                                         "2 2 0 8 5 3 6"};
  auto file = [&](std::vector<std::string> lines) {
    lines.insert(lines.end(), tris.begin(), tris.end());
    return msh_text(nodes, lines);
  };
  const std::string text = file({"1 2 0 3 1 5", "1 2 0 4 2 3", "1 2 0 3 5 2", "1 2 0 5 1 5",
                                 "1 2 0 5 5 6", "1 2 0 5 6 1", "1 2 0 6 1 5", "1 2 0 6 3 6",
                                 "1 2 0 10 2 7"});
  TempFile f("rows.msh", text);

  {  // The curve in two runs: both runs make the object, in file order.
    Mesh m;
    GmshBoundaryRows rows{{3, 1}, {5, 2}, {4, 3}};
    const Outcome o = load(m, f.path(), rows);
    ASSERT_FALSE(o.stopped()) << o.console;
    EXPECT_EQ(rows.gmshlinework(1), 3);  // the last group of the curve
    EXPECT_EQ(m.objectinfo(1, 1), 3);
    EXPECT_EQ(m.objectinfo(2, 1), 2);
    EXPECT_EQ(m.objectnode(1, 1), 1);  // file nodes 1, 5, 2
    EXPECT_EQ(m.objectnode(2, 1), 2);
    EXPECT_EQ(m.objectnode(3, 1), 5);
    // The closed loop: three segments, three nodes.
    EXPECT_EQ(m.objectinfo(1, 2), 3);
    EXPECT_EQ(m.objectinfo(2, 2), 3);
    EXPECT_EQ(m.objectinfo(3, 3), 3);
    EXPECT_EQ(count_lines_with(o.console, "warning, node( 7 )"), 1);
    EXPECT_EQ(problems_of(m), "");
  }
  {  // No rows: no objects, the heading and three empty rows.
    Mesh m;
    GmshBoundaryRows rows;
    const Outcome o = load(m, f.path(), rows);
    ASSERT_FALSE(o.stopped()) << o.console;
    EXPECT_EQ(m.nobject, 0);
    EXPECT_EQ(m.objectinfo.size(), 0);
    EXPECT_EQ(m.objectnode.extent(2), 0);
    EXPECT_TRUE(m.objectnode.allocated());
    const auto l = lines_of(o.console);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(l.end() - 4, l.end()),
              (std::vector<std::string>{" read in the object number", "", "", ""}));
    EXPECT_EQ(problems_of(m), "");
  }
  {  // A row whose curve has no line elements: an empty object that keeps
     // the row's code, a warning naming the row, and the run goes on.
    Mesh m;
    GmshBoundaryRows rows{{3, 1}, {42, 4}};
    const Outcome o = load(m, f.path(), rows);
    ASSERT_FALSE(o.stopped()) << o.console;
    EXPECT_EQ(count_lines_with(o.console, " Warning! $gmshlineboundary row 2 (gmsh curve 42) "
                                          "matches no line elements of the gmsh mesh file " +
                                              f.path() +
                                              ": its object holds no node and no edge; the "
                                              "run goes on"),
              1);
    EXPECT_EQ(m.objectinfo(1, 2), 0);
    EXPECT_EQ(m.objectinfo(2, 2), 0);
    EXPECT_EQ(m.objectinfo(3, 2), 4);
    EXPECT_EQ(rows.gmshlinework(2), 0);
    EXPECT_EQ(problems_of(m), "");
  }
  struct Stop {
    std::pair<int, int> row;
    std::vector<std::string> last_lines;
  } stops[] = {
      {{6, 1},
       {" error, ncount > boundary node number",
        " the segments of $gmshlineboundary row 2 (gmsh curve 6) do not form one chain"}},
      {{10, 1},
       {" Error! $gmshlineboundary row 2 (gmsh curve 10): the line element at line 24 of " +
        f.path() + " ends at node 7, which is on no triangle"}},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.row.first);
    Mesh m;
    GmshBoundaryRows rows{{3, 1}, s.row};
    const Outcome o = load(m, f.path(), rows);
    EXPECT_EQ(o.status, 1);
    const auto l = lines_of(o.console);
    ASSERT_GE(l.size(), s.last_lines.size());
    EXPECT_EQ(std::vector<std::string>(l.end() - s.last_lines.size(), l.end()), s.last_lines);
  }
}

TEST(GmshLoader, StageReadsTheDeckSettings) {
  std::ostringstream console;
  Simulation sim(console);
  sim.settings.meshtype = 3;
  sim.settings.meshfilename = fixture("two_rect.msh");
  sim.settings.ntraplevel = 2;
  loadgmshmesh(sim);
  EXPECT_EQ(sim.mesh.nelem, 86);
  EXPECT_EQ(sim.mesh.nobject, 0);
  EXPECT_EQ(sim.mesh.trapnode1.extent(1), 2);
  EXPECT_EQ(problems_of(sim.mesh), "");
}

// The way to write a readable file comes first, then the system's two lines.
TEST(GmshLoader, FormatFourStopsWithTheHintThenTheTwoLines) {
  TempFile f("v4.msh", "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n");
  Mesh m;
  GmshBoundaryRows rows;
  const Outcome o = load(m, f.path(), rows);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console,
            " The file " + f.path() + " has the format version 4; gmsh writes the format 2.2 "
            "with: gmsh -format msh22\n The gmsh mesh file format is larger than 2.2\n This "
            "format is not compatible to the program. Please use gmsh 2.4.2 version. Program "
            "Stop\n");
}

}  // namespace
}  // namespace semitri
