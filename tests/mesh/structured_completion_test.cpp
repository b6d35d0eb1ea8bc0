// Completion of the structured mesh: the boundary objects in their walking
// order, removal of unused nodes, the object account, area contacts, the
// surface of the mesh, and the example setting files.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/structured/structured.hpp"
#include "mesh/structured_check.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::build_structured;
using test::mesh_faults;
using test::StructuredBuild;
using test::total_area;

// Reads just the filled part of the list: row 1 of objectinfo holds the node count, and entries
// past it are -1 filler, which mesh_faults checks separately. The order is kept, because the tests
// compare the walking order as well as the membership.
std::vector<int> object_nodes(const Mesh& m, int o) {
  std::vector<int> v;
  for (int k = 1; k <= m.objectinfo(1, o); ++k) v.push_back(m.objectnode(k, o));
  return v;
}

// Flattens the edges to first node, second node, first node, and so on, so one edge gives {6, 9}.
// An object without nodes carries an edge count of -1; the loop then does not run and the result
// is empty.
std::vector<int> object_edges(const Mesh& m, int o) {
  std::vector<int> v;
  for (int e = 1; e <= m.objectinfo(2, o); ++e) {
    v.push_back(m.objectedge(1, e, o));
    v.push_back(m.objectedge(2, e, o));
  }
  return v;
}

TEST(StructuredCompletion, ObjectsWalkTheBoundaryInOrder) {
  // 4 x 3 points on [0, 3] x [0, 2]; node numbers run along y, so the point
  // (ix, iy) is node 3 (ix - 1) + iy.
  StructuredBuild b;
  // The two lines under $xd give the x interval of contact 1, then of contact 2, and points on an
  // interval's end belong to it. Contact 1 takes x = 1 and 2 in row 3, nodes 3 * 1 + 3 = 6 and 3 *
  // 2 + 3 = 9. Contact 2 reaches to 1.5 and so takes x = 0 and 1 in row 1, nodes 1 and 4.
  build_structured(b,
                   "$xsecysecmaxob\n2 2 2\n$xnode\n0\n3\n$ynode\n0\n2\n$xdiv\n3\n$ydiv\n2\n"
                   "$xd\n1 2\n0 1.5\n$contact\n7\n8\n$bottomcontactnum\n1\n");
  ASSERT_EQ(b.status, -1) << b.console();
  const Mesh& m = b.mesh;
  EXPECT_EQ(mesh_faults(m), "");
  // The two contacts come first and the left and right sides follow them, which makes maxob + 2
  // objects.
  EXPECT_EQ(m.nobject, 4);
  using V = std::vector<int>;
  EXPECT_EQ(object_nodes(m, 1), (V{6, 9})) << "top contact, left to right";
  EXPECT_EQ(object_nodes(m, 2), (V{4, 1})) << "bottom contact, right to left";
  EXPECT_EQ(object_nodes(m, 3), (V{2, 3})) << "left side, bottom to top from row 2";
  EXPECT_EQ(object_nodes(m, 4), (V{12, 11})) << "right side, top to bottom down to row 2";
  EXPECT_EQ(object_edges(m, 1), (V{6, 9}));
  EXPECT_EQ(object_edges(m, 4), (V{12, 11}));
  // An object here is an open chain, so its two nodes give one edge.
  for (int o = 1; o <= 4; ++o) EXPECT_EQ(m.objectinfo(2, o), 1);
  EXPECT_EQ(m.objectinfo(3, 1), 7);
  EXPECT_EQ(m.objectinfo(3, 2), 8);
  EXPECT_EQ(m.objectinfo(3, 3), 1);
  EXPECT_EQ(m.objectinfo(3, 4), 1);
  EXPECT_EQ(m.objectedge(3, 1, 1), 0) << "row 3 is left to the parameter set-up";
  // Coordinates in cm.
  EXPECT_DOUBLE_EQ(m.xnode(12), 3e-4);
  // The setting file's lengths are scaled by 1e-4, so the 3 x 2 rectangle has an area of 6 * 1e-8
  // in the mesh.
  EXPECT_DOUBLE_EQ(m.ynode(12), 2e-4);
  EXPECT_NEAR(total_area(m), 6e-8, 1e-20);
  // The three rows of numbers are rows 1 to 3 of objectinfo with one column per object: nodes,
  // edges, type. The contact lines print three list entries, so a two-node object shows the -1
  // filler as its third.
  const std::string account =
      " Bottomcontactnum= 1\n"
      "total nodes =        12, total elements =        12, total objects =     4\n"
      " read in the mesh nodes\n"
      " read in the entities of triagular mesh\n"
      " Finish finding total surface!\n"
      " read in the object number\n"
      "      2      2      2      2\n"
      "      1      1      1      1\n"
      "      7      8      1      1\n"
      "The     1 Contact includes      2 nodes\n"
      "The first node number of    1th Contact are         6         9        -1\n"
      "The     2 Contact includes      2 nodes\n"
      "The first node number of    2th Contact are         4         1        -1\n"
      "The     3 Contact includes      2 nodes\n"
      "The first node number of    3th Contact are         2         3        -1\n"
      "The     4 Contact includes      2 nodes\n"
      "The first node number of    4th Contact are        12        11        -1\n"
      " Free temperary memory\n"
      " Finish mesh Setting! \n";
  const std::string con = b.console();
  // This has to be fatal: substr with npos as its start would throw instead of reporting a failed
  // check. The comparison after it runs to the end of the console text, so a line added or
  // reordered after this marker also fails the test.
  ASSERT_NE(con.find(" Bottomcontactnum="), std::string::npos);
  EXPECT_EQ(con.substr(con.find(" Bottomcontactnum=")), account);
}

// The contact spans x = 5 to 6 while the grid ends at x = 1. That is not an error: the run
// completes, the list holds only -1, and the edge count is nodes minus one, 0 - 1 = -1. Code that
// loops over edges must therefore accept a negative count.
TEST(StructuredCompletion, ObjectOutsideTheGridHasNoNode) {
  StructuredBuild b;
  build_structured(b,
                   "$xsecysecmaxob\n2 2 1\n$xnode\n0\n1\n$ynode\n0\n1\n$xdiv\n2\n$ydiv\n2\n"
                   "$xd\n5 6\n$contact\n3\n");
  ASSERT_EQ(b.status, -1) << b.console();
  EXPECT_EQ(b.mesh.objectinfo(1, 1), 0);
  EXPECT_EQ(b.mesh.objectinfo(2, 1), -1);
  EXPECT_NE(b.console().find("The first node number of    1th Contact are        -1        -1        -1"),
            std::string::npos);
  EXPECT_EQ(mesh_faults(b.mesh), "");
}

// Covers contacts whose neighbouring list entries are not always joined by a mesh edge. The edge
// count is then the number of neighbouring pairs less the pairs that share no triangle, and each
// such pair is reported on the console.
TEST(StructuredCompletion, TopContactOverAMesaAndAGrating) {
  // A mesa two rows high over 2 <= x <= 3 on a 5 x 6 grid of unit cells:
  // the top contact rises up column 3 and walks down column 4.
  const std::string mesa =
      "$xsecysecmaxob\n2 2 1\n$xnode\n0\n4\n$ynode\n0\n5\n$xdiv\n4\n$ydiv\n5\n$xd\n0 4\n"
      "$contact\n2\n$emptysection\n2\n-1 1.99 3.01 9\n3.01 9 3.01 9\n";
  // The empty rectangles stop 0.01 short of x = 2, x = 3 and y = 3, so grid points exactly on
  // those lines stay in the mesh without depending on how a tie is decided.
  StructuredBuild b;
  build_structured(b, mesa);
  ASSERT_EQ(b.status, -1) << b.console();
  EXPECT_EQ(mesh_faults(b.mesh), "");
  // Node numbers: columns of 6 (4 in the columns beside the mesa).
  std::vector<std::pair<double, double>> xy;
  for (int n : object_nodes(b.mesh, 1)) xy.push_back({b.mesh.xnode(n) * 1e4, b.mesh.ynode(n) * 1e4});
  // The foot points (2, 3) and (3, 3) are not in the walk: a rising column joins in above the top
  // of its lower neighbour, so (1, 3) is followed by (2, 4). Seven nodes form six pairs, and the
  // two steps at the feet leave 4 edges.
  const std::vector<std::pair<double, double>> want = {
      {0, 3}, {1, 3}, {2, 4}, {2, 5}, {3, 5}, {3, 4}, {4, 3}};
  // Fatal, because the loop below indexes both lists by the wanted length.
  ASSERT_EQ(xy.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(xy[k].first, want[k].first, 1e-12) << k;
    EXPECT_NEAR(xy[k].second, want[k].second, 1e-12) << k;
  }
  // The steps at the mesa's feet join nodes that share no triangle: those
  // two pairs get no edge.
  EXPECT_EQ(b.mesh.objectinfo(2, 1), 4);
  EXPECT_EQ(test::count_of(b.console(), "share no triangle"), 2) << b.console();

  // A grating: nine trenches down to the bottom row, which cut the device
  // into ten teeth. A top contact over it walks down and up every tooth; no
  // edge crosses a trench.
  const std::string grating =
      "$xsecysecmaxob\n2 2 1\n$xnode\n0\n30\n$ynode\n0\n5\n$xdiv\n30\n$ydiv\n5\n$xd\n0 30\n"
      "$contact\n2\n$emptyperiodshape\n1\n4 1.01 0.01 2.99 200 0 0 9 3\n";
  StructuredBuild g;
  build_structured(g, grating);
  ASSERT_EQ(g.status, -1) << g.console();
  EXPECT_EQ(mesh_faults(g.mesh), "");
  EXPECT_EQ(test::count_of(g.console(), "share no triangle"), 9);
  EXPECT_NE(g.console().find("* There are total  9 unused points."), std::string::npos)
      << "the trench bottoms hold no triangle";
  const int n = g.mesh.objectinfo(1, 1);
  // n nodes in a row form n - 1 neighbouring pairs, and one pair spans each of the nine trenches.
  // n is taken from the mesh, so this checks the relation between the counts rather than a fixed
  // length.
  EXPECT_EQ(g.mesh.objectinfo(2, 1), n - 1 - 9);
}

TEST(StructuredCompletion, RaggedBoundaryBeyondTheListLengthStops) {
  // The same grating 99 rows deep: the top contact would need about 2000
  // nodes against room for 4 (31 + 100).
  StructuredBuild g;
  // The limit is 4 * (31 + 100) = 524. Ten teeth with two walls of about 99 rows need some 20 * 99
  // = 1980 nodes, so the list overflows.
  build_structured(g,
                   "$xsecysecmaxob\n2 2 1\n$xnode\n0\n30\n$ynode\n0\n99\n$xdiv\n30\n$ydiv\n99\n"
                   "$xd\n0 30\n$contact\n2\n$emptyperiodshape\n1\n4 1.01 0.01 2.99 200 0 0 9 3\n");
  // build_structured catches the RunStop and keeps its status. The mesh may be only partly built
  // at that point, so the test looks at nothing but the status and the console.
  EXPECT_EQ(g.status, 1);
  EXPECT_NE(g.console().find("Error! The node list of object 1 needs more than 524 nodes"),
            std::string::npos)
      << g.console();
}

TEST(StructuredCompletion, UnusedNodesAreRemoved) {
  // The top middle point stays a node, but both cells beside it lose their
  // triangle: it is removed and the numbering closes up.
  StructuredBuild b;
  // Of the 3 x 3 points the two rectangles take the upper corners, which leaves 7. Dropping the
  // unused top middle point gives 6 nodes, and the two lower cells give 2 * 2 = 4 triangles.
  build_structured(b,
                   "$xsecysecmaxob\n2 2 0\n$xnode\n0\n2\n$ynode\n0\n2\n$xdiv\n2\n$ydiv\n2\n"
                   "$contact\n$emptysection\n2\n-5 0.99 1.01 5\n1.01 5 1.01 5\n");
  ASSERT_EQ(b.status, -1) << b.console();
  // Also guards the renumbering: a triangle or object list still holding an old number could point
  // out of range or to a wrong node.
  EXPECT_EQ(mesh_faults(b.mesh), "");
  EXPECT_EQ(b.mesh.nnode, 6);
  EXPECT_NE(b.console().find(
                " *******************************warning*************************************\n"
                " *                                                                         *\n"
                " * There are total  1 unused points. These points are removed.  *\n"
                " *  Please check the mesh data if the removement is right                  *\n"
                " *                                                                         *\n"
                " ******************************warning**************************************\n"
                "total nodes =         6, total elements =         4, total objects =     2\n"),
            std::string::npos)
      << b.console();
  // The upper row at y = 2 must be gone, so no node lies above y = 1, which is 1e-4 in mesh units;
  // the 1e-18 allows for rounding.
  for (int i = 1; i <= b.mesh.nnode; ++i) EXPECT_LE(b.mesh.ynode(i), 1e-4 + 1e-18);
}

TEST(StructuredCompletion, AreaContactsClaimBoundaryStrictlyInside) {
  // 5 x 3 points on [0, 4] x [0, 2]. Contact 1 covers the top row between
  // x = 0.5 and 3.5; contact 2 overlaps its right part and wins there;
  // contact 3's rectangle edge runs through boundary nodes, which it does not
  // claim; contact 4 has no rectangle.
  StructuredBuild b;
  // An $areacontact line gives the type, the rectangle count and then x and y limits, where the
  // larger y may come first. With maxob = 0 the two sides are objects 1 and 2, so the area
  // contacts are objects 3 to 6.
  build_structured(b,
                   "$xsecysecmaxob\n2 2 0\n$xnode\n0\n4\n$ynode\n0\n2\n$xdiv\n4\n$ydiv\n2\n"
                   "$contact\n$areacontact\n4\n11 1 0.5 3.5 2.5 1.5\n12 1 2.5 4.5 2.5 1.5\n"
                   "13 1 0 4 0.5 -1\n14 2\n");
  ASSERT_EQ(b.status, -1) << b.console();
  const Mesh& m = b.mesh;
  EXPECT_EQ(mesh_faults(m), "");
  EXPECT_EQ(m.nobject, 6);
  EXPECT_NE(b.console().find("total objects =     2"), std::string::npos) << "maxob + 2 shown";
  // Scales back to the setting file's unit and rounds to nine decimals, so that the vectors can be
  // compared exactly despite the rounding of the unit conversion.
  auto xs = [&](int o) {
    std::vector<double> v;
    for (int n : object_nodes(m, o)) v.push_back(std::round(m.xnode(n) * 1e4 * 1e9) / 1e9);
    return v;
  };
  EXPECT_EQ(xs(3), (std::vector<double>{1, 2})) << "the later contact takes x = 3";
  EXPECT_EQ(xs(4), (std::vector<double>{3, 4}));
  // The bottom corners x = 0 and x = 4 lie on the rectangle's outline, so only the three nodes
  // between them are claimed.
  EXPECT_EQ(xs(5), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(m.objectinfo(1, 6), 0);
  for (int o = 3; o <= 6; ++o) EXPECT_EQ(m.objectinfo(3, o), 8 + o);
  // Object 3 lists the nodes at x = 1 and 2 but has the edges 1-2 and 2-3, since x = 3 is still
  // inside its rectangle. An area contact's edges can thus use nodes that are listed under another
  // object.
  EXPECT_EQ(m.objectinfo(2, 3), 2) << "edges are claimed by their ends' position, not owner";
  EXPECT_EQ(m.objectinfo(2, 4), 1);
  EXPECT_EQ(m.objectinfo(2, 5), 2);
  // The warning counts among the area contacts: number 4 here is object 6.
  EXPECT_NE(b.console().find(" warning, the area contact 4 holds no boundary node of the mesh\n"
                             " Finish assigning the area contact\n"),
            std::string::npos);
}

TEST(StructuredCompletion, SurfaceOfHandMeshes) {
  // Builds a mesh directly, without the generator. The arrays are 0-based and the mesh accessors
  // 1-based, hence the + 1 on the indices; the triangle corners are already node numbers and are
  // copied unchanged.
  auto hand = [](std::vector<std::array<double, 2>> xy, std::vector<std::array<int, 3>> t) {
    Mesh m;
    allocatemesh(m, static_cast<int>(xy.size()), static_cast<int>(t.size()), 0, 1, 0);
    for (size_t i = 0; i < xy.size(); ++i) {
      m.xnode(static_cast<int>(i) + 1) = xy[i][0];
      m.ynode(static_cast<int>(i) + 1) = xy[i][1];
    }
    for (size_t k = 0; k < t.size(); ++k)
      for (int j = 0; j < 3; ++j) m.elemnode(j + 1, static_cast<int>(k) + 1) = t[k][j];
    return m;
  };
  {
    StructuredMesh sm;
    std::ostringstream out;
    const Mesh m = hand({{0, 0}, {1, 0}, {0, 1}}, {{2, 3, 1}});
    findsurface(sm, m, out);
    EXPECT_EQ(sm.nbndedge, 3);
    // Edges come out by corner pairs 1-2, 1-3, 2-3 and keep the triangle's corner order, so the
    // second is {2, 1} and not sorted. Nodes are listed as first met, 2, 3, 1, which makes the
    // third one node 1.
    const int want[3][2] = {{2, 3}, {2, 1}, {3, 1}};
    for (int e = 1; e <= 3; ++e) {
      EXPECT_EQ(sm.bndedge(1, e), want[e - 1][0]);
      EXPECT_EQ(sm.bndedge(2, e), want[e - 1][1]);
    }
    EXPECT_EQ(sm.nbndnode, 3);
    EXPECT_EQ(sm.bndnode(1, 3), 1);
    EXPECT_EQ(out.str(), " warning, element number  1  in the mesh is isolated! \n");
  }
  {
    StructuredMesh sm;
    std::ostringstream out;
    findsurface(sm, hand({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 2, 3}, {3, 4, 1}}), out);
    // Two triangles have six sides, but the diagonal 1-3 belongs to both and so is not surface: 6
    // - 2 = 4. Sharing that side also means neither triangle is reported as isolated.
    EXPECT_EQ(sm.nbndedge, 4);
    EXPECT_EQ(sm.nbndnode, 4);
    EXPECT_EQ(out.str(), "");
  }
  // A fan of n triangles around node 1.
  auto fan = [&](int n) {
    std::vector<std::array<double, 2>> xy{{0, 0}};
    std::vector<std::array<int, 3>> t;
    // n triangles need n + 1 rim points, and rim point k is node k + 2 because the centre is node
    // 1. At 0.1 rad per step even 31 triangles span only 3.1 rad, so the fan stays open and does
    // not overlap itself.
    for (int k = 0; k <= n; ++k) xy.push_back({std::cos(0.1 * k), std::sin(0.1 * k)});
    for (int k = 0; k < n; ++k) t.push_back({1, k + 2, k + 3});
    return hand(xy, t);
  };
  // Both sides of the limit: 30 triangles around a node pass silently, 31 stop the run with status
  // 1.
  for (int n : {30, 31}) {
    StructuredMesh sm;
    sm.meshsettingname = "fan.set";
    std::ostringstream out;
    int status = -1;
    try {
      findsurface(sm, fan(n), out);
    } catch (const RunStop& s) {
      status = s.status();
    }
    EXPECT_EQ(status, n == 30 ? -1 : 1) << n;
    EXPECT_EQ(out.str(), n == 30 ? ""
                                 : " Find surface error, more than 30 neighbor for 1 node, stop\n"
                                   " Node 1 of the structured mesh of the setting file fan.set "
                                   "lies in more than 30 triangles\n");
  }
}

// ------------------------------------------------------------ examples

struct Example {
  // Must be declared before sim: members are constructed in declaration order, and sim is handed
  // this stream.
  std::ostringstream out;
  Simulation sim{out, 1};
  int status = -1;
  // Runs the program's own mesh stage on an example file. A RunStop becomes a status, so the test
  // can assert on it and print the console; -1 means the stage ran to its end.
  explicit Example(const std::string& file) {
    sim.settings.meshfilename = std::string(SEMITRI_SOURCE_DIR) + "/examples/structured/" + file;
    try {
      meshgeneration(sim);
    } catch (const RunStop& s) {
      status = s.status();
    }
  }
};

TEST(StructuredCompletion, ExamplePnDiode) {
  Example e("pn_diode.set");
  ASSERT_EQ(e.status, -1) << e.out.str();
  const Mesh& m = e.sim.mesh;
  EXPECT_EQ(mesh_faults(m), "");
  // 41 x 9 points enclose 40 x 8 cells of two triangles each. The sides start at row 2, so nine
  // rows give them 8 nodes.
  EXPECT_EQ(m.nnode, 41 * 9);
  EXPECT_EQ(m.nelem, 2 * 40 * 8);
  EXPECT_NEAR(total_area(m), 0.2e-8, 1e-20);
  EXPECT_EQ(m.objectinfo(1, 1), 9);
  EXPECT_EQ(m.objectinfo(1, 2), 9);
  EXPECT_EQ(m.objectinfo(1, 3), 8);
  EXPECT_EQ(m.objectinfo(1, 4), 8);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(m.ynode(m.objectnode(k, 1)), 0.2e-4);
    EXPECT_LE(m.xnode(m.objectnode(k, 1)), 0.2e-4 + 1e-18);
    EXPECT_GE(m.xnode(m.objectnode(k, 2)), 0.8e-4 - 1e-18);
  }
}

TEST(StructuredCompletion, ExampleMosfet) {
  Example e("mosfet.set");
  ASSERT_EQ(e.status, -1) << e.out.str();
  const Mesh& m = e.sim.mesh;
  EXPECT_EQ(mesh_faults(m), "");
  EXPECT_EQ(m.nobject, 5);
  // A body of 1.0 x 0.5 plus the 0.4 x 0.02 oxide on top of it, 0.508 in the setting file's unit
  // squared.
  EXPECT_NEAR(total_area(m), (1.0 * 0.5 + 0.4 * 0.02) * 1e-8, 1e-20);
  // Source and drain lie on the silicon surface, the gate on the oxide.
  auto on = [&](int o, double y) {
    for (int k = 1; k <= m.objectinfo(1, o); ++k)
      if (std::abs(m.ynode(m.objectnode(k, o)) - y * 1e-4) > 1e-16) return false;
    // An object without nodes would pass the loop unchecked, so it counts as a failure here.
    return m.objectinfo(1, o) > 0;
  };
  EXPECT_TRUE(on(1, 0.5));
  EXPECT_TRUE(on(3, 0.5));
  EXPECT_DOUBLE_EQ(m.ynode(m.objectnode(1, 2)), 0.52e-4);
  EXPECT_EQ(m.objectinfo(3, 2), 2);
  // Among other things this shows that no unused point had to be removed, since that notice
  // contains the word.
  EXPECT_EQ(e.out.str().find("warning"), std::string::npos) << e.out.str();
}

TEST(StructuredCompletion, ExampleHoleWithDeformedTop) {
  Example e("hole_wavy.set");
  ASSERT_EQ(e.status, -1) << e.out.str();
  const Mesh& m = e.sim.mesh;
  EXPECT_EQ(mesh_faults(m), "");
  const double hole = 3.14159265358979 * 0.2 * 0.2;
  // The sine completes whole periods over the device width and adds no net area, so only the hole
  // is subtracted from 2.0. The grid follows the circle only roughly, hence the tolerance of 2 %
  // of the hole's area.
  EXPECT_NEAR(total_area(m) * 1e8, 2.0 - hole, 0.02 * hole);
  // The top follows the sine; the bottom contact stays flat.
  const int top = 1, bottom = 2;
  ASSERT_EQ(m.objectinfo(1, top), 41);
  for (int k = 1; k <= 41; ++k) {
    const double x = m.xnode(m.objectnode(k, top)) * 1e4;
    // The factor is 2 pi rounded to single precision. It differs from the double value by about
    // 1.7e-7, which at x near 2 shifts the height by up to 0.05 * 2 * 1.7e-7 = 1.7e-8, far beyond
    // the 1e-12 allowed.
    EXPECT_NEAR(m.ynode(m.objectnode(k, top)) * 1e4,
                0.05 * std::sin(6.2831854820251465 * x) + 1.0, 1e-12);
    EXPECT_EQ(m.ynode(m.objectnode(k, bottom)), 0.0);
  }
  // The void's surface is the area contact: nodes on a ring around it.
  const int area = 5;
  EXPECT_EQ(m.objectinfo(3, area), 3);
  ASSERT_GT(m.objectinfo(1, area), 12);
  for (int k = 1; k <= m.objectinfo(1, area); ++k) {
    const int n = m.objectnode(k, area);
    // Distance from the hole's centre (1.0, 0.4), whose radius is 0.2; the nodes may lie a little
    // inside the circle and somewhat further outside it.
    const double r = std::hypot(m.xnode(n) * 1e4 - 1.0, m.ynode(n) * 1e4 - 0.4);
    EXPECT_GT(r, 0.19);
    EXPECT_LT(r, 0.27);
  }
  // A closed ring has as many edges as nodes and an open chain one fewer, so a single gap in a
  // simple ring would fail this.
  EXPECT_GE(m.objectinfo(2, area), m.objectinfo(1, area)) << "the ring is closed";
}

}  // namespace
}  // namespace semitri
