// gmsh reader: format checks, element tags and types, groups, node
// entities, the breadth-first numbering, and the stops on damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mesh/gmsh_reader.hpp"
#include "mesh_test_support.hpp"

namespace semitri {
namespace {

using test::capture;
using test::count_lines_with;
using test::lines_of;
using test::msh_text;
using test::Outcome;
using test::TempFile;

// The 2 x 1 strip: nodes (0,0) (2,0) (2,1) (0,1) (1,0) (1,1); triangles
// (1,5,6) (1,6,4) of entity 7 and (5,2,3) (5,3,6) of entity 8.
const std::vector<std::pair<double, double>> kStripNodes = {{0, 0}, {2, 0}, {2, 1},
                                                            {0, 1}, {1, 0}, {1, 1}};
const std::vector<std::string> kStripTriangles = {"2 2 101 7 1 5 6", "2 2 101 7 1 6 4",
                                                  "2 2 102 8 5 2 3", "2 2 102 8 5 3 6"};

Outcome read_text(const std::string& text, GmshFile& g, const std::string& name = "t.msh") {
  TempFile f(name, text);
  return capture([&](std::ostream& os) { readgmsh(os, g, f.path()); });
}

std::vector<int> order_of(const GmshFile& g) {
  return std::vector<int>(g.gmshorder.vec().begin(), g.gmshorder.vec().end());
}

TEST(GmshReader, StripIsNumberedBreadthFirstFromTheFirstNode) {
  GmshFile g;
  const Outcome o = read_text(msh_text(kStripNodes, kStripTriangles), g);
  ASSERT_FALSE(o.stopped()) << o.console;
  // Neighbours 1:[5,6,4] 5:[1,6,2,3] 6:[1,5,4,3] ...
  EXPECT_EQ(order_of(g), (std::vector<int>{1, 5, 6, 4, 2, 3}));
  EXPECT_EQ(g.ngmshtri, 4);
  EXPECT_EQ(g.ngmshtrigroup, 2);
  EXPECT_EQ(g.gmshtristart, 1);
  EXPECT_DOUBLE_EQ(g.gmshnodex(2), 2.0);
  // Node 5 and 6 lie on triangles of both entities: the last one wins.
  EXPECT_EQ(g.gmshnodetag(1), 7);
  EXPECT_EQ(g.gmshnodetag(5), 8);
  EXPECT_EQ(g.gmshnodetag(6), 8);
  EXPECT_EQ(g.gmshnodetag(4), 7);
  EXPECT_EQ(lines_of(o.console),
            (std::vector<std::string>{" 6", " surfacenumber= 0 surfaceindex number= 2",
                                      " tetraelenum= 0 tetraelenum start= 5",
                                      " Volume type number= 0", " Here"}));
}

TEST(GmshReader, FormatVersionAndFileType) {
  struct Case {
    std::string format;
    bool accepted;
    std::string message;
  } cases[] = {
      {"2.2 0 8", true, ""},
      {"2 0 8", true, ""},
      {"4.1 0 8", false, " The gmsh mesh file format is larger than 2.2\n This format is not "
                         "compatible to the program. Please use gmsh 2.4.2 version. Program Stop\n"},
      {"3.0 0 8", false, " The gmsh mesh file format is larger than 2.2\n This format is not "
                         "compatible to the program. Please use gmsh 2.4.2 version. Program Stop\n"},
      {"2.2 1 8", false, "binary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    GmshFile g;
    const Outcome o = read_text(msh_text(kStripNodes, kStripTriangles, c.format), g);
    EXPECT_EQ(o.stopped(), !c.accepted) << o.console;
    if (c.accepted) continue;
    EXPECT_EQ(o.status, 1);
    if (c.message[0] == ' ') {
      // How to write the readable format on the first line, then the two
      // lines of the refusal.
      const size_t hint = o.console.find("; gmsh writes the format 2.2 with: gmsh -format msh22\n");
      EXPECT_EQ(o.console.rfind(" The file ", 0), 0u) << o.console;
      EXPECT_EQ(o.console.find('\n'), hint + 53) << o.console;
      EXPECT_EQ(o.console.substr(o.console.size() - c.message.size()), c.message) << o.console;
    } else
      EXPECT_NE(o.console.find(c.message), std::string::npos) << o.console;
  }
}

TEST(GmshReader, TagCountsAndOtherSectionsAndTypes) {
  // Lines with 2 and 3 tags, a PhysicalNames section, second-order and
  // quadrangle elements, points: read as if only the first-order lines and
  // triangles were there.
  std::string text = msh_text(kStripNodes, {"15 2 0 1 1", "1 3 201 21 0 1 5", "1 2 202 22 5 2",
                                            "8 2 0 23 1 5 2", "2 2 101 7 1 5 6",
                                            "2 3 101 7 0 1 6 4", "3 2 0 9 5 2 3 6",
                                            "9 2 0 9 1 2 3 4 5 6", "2 2 102 8 5 2 3",
                                            "2 2 102 8 5 3 6"});
  text.insert(text.find("$Nodes"),
              "$PhysicalNames\n2\n2 101 \"left\"\n2 102 \"right\"\n$EndPhysicalNames\n");
  GmshFile g;
  const Outcome o = read_text(text, g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshline, 2);
  EXPECT_EQ(g.ngmshtri, 4);
  EXPECT_EQ(g.ngmshlinegroup, 2);
  EXPECT_EQ(g.gmshlinegrouptag(1), 21);
  EXPECT_EQ(g.gmshlinegrouptag(2), 22);
  EXPECT_EQ(g.gmshelemnode(1, 2), 1);  // the 3-tag line
  EXPECT_EQ(g.gmshelemnode(2, 2), 5);
  EXPECT_EQ(g.gmshelemnode(3, 6), 4);  // the 3-tag triangle
  EXPECT_EQ(order_of(g), (std::vector<int>{1, 5, 6, 4, 2, 3}));
  // The quadrangle and the second-order elements break the triangle run.
  EXPECT_EQ(count_lines_with(o.console, "#212"), 1);
  // The two second-order elements are skipped with one warning naming the
  // first of them.
  EXPECT_EQ(count_lines_with(o.console, " warning, 2 element lines of types that are not read "
                                        "(the first, line 23 of "),
            1)
      << o.console;
  EXPECT_EQ(count_lines_with(o.console, ", has the type 8) are skipped"), 1) << o.console;
}

TEST(GmshReader, TriangleGroupsAndTheirWarning) {
  // Entities 7, 8, 7: three groups, contiguous, no warning.
  GmshFile g;
  Outcome o = read_text(msh_text(kStripNodes, {"2 2 1 7 1 5 6", "2 2 1 7 1 6 4",
                                               "2 2 1 8 5 2 3", "2 2 1 7 5 3 6"}),
                        g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshtrigroup, 3);
  EXPECT_EQ(g.gmshtrigroupsize(1), 2);
  EXPECT_EQ(count_lines_with(o.console, "#212"), 0);
  // A line element between the triangles of one entity: one warning.
  o = read_text(msh_text(kStripNodes, {"2 2 1 7 1 5 6", "1 2 1 3 1 5", "2 2 1 7 1 6 4",
                                       "2 2 1 8 5 2 3", "2 2 1 8 5 3 6"}),
                g);
  EXPECT_EQ(g.ngmshtrigroup, 2);
  EXPECT_EQ(lines_of(o.console).back(),
            " #212 surface number has some error in readin mesh file 1 2 1 4");
  // The triangles are still the four type-2 elements in file order.
  EXPECT_EQ(g.gmshtris, (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(order_of(g), (std::vector<int>{1, 5, 6, 4, 2, 3}));
}

TEST(GmshReader, TetrahedronGroupsArePrintedAndIgnored) {
  GmshFile g;
  const Outcome o = read_text(
      msh_text(kStripNodes, {"2 2 1 7 1 5 6", "2 2 1 7 1 6 4", "2 2 1 8 5 2 3", "2 2 1 8 5 3 6",
                             "4 2 0 40 1 2 3 4", "4 2 0 40 1 2 3 5", "4 2 0 41 1 2 3 6"}),
      g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshtet, 3);
  EXPECT_EQ(g.ngmshtetgroup, 2);
  const auto l = lines_of(o.console);
  EXPECT_EQ(l[2], " tetraelenum= 3 tetraelenum start= 5");
  EXPECT_EQ(l[3], " Volume type number= 2");
  EXPECT_EQ(l[4], " 40 40 5 4 5");
  EXPECT_EQ(l[5], " 41 41 7 4 7");
}

TEST(GmshReader, EveryTriangleNodeIsNumbered) {
  // Node 1 on no triangle (a point element only), and two separate pieces:
  // every used node gets a number, each piece breadth-first from its first
  // node, the pieces in file order.
  const std::vector<std::pair<double, double>> nodes = {{5, 5}, {0, 0}, {1, 0}, {0, 1},
                                                        {3, 0}, {4, 0}, {3, 1}, {4, 1}};
  GmshFile g;
  const Outcome o = read_text(
      msh_text(nodes, {"15 2 0 1 1", "2 2 0 2 2 3 4", "2 2 0 3 5 6 8", "2 2 0 3 5 8 7"}), g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(order_of(g), (std::vector<int>{-1, 1, 2, 3, 4, 5, 7, 6}));
  EXPECT_NE(o.console.find("pieces that share no node"), std::string::npos) << o.console;
}

TEST(GmshReader, NodeWithManyNeighboursAndALongFileName) {
  // A fan of 24 triangles around node 1: its 24 ring neighbours are
  // numbered 2..25 in the order the triangles give them.
  const int ring = 24;
  std::vector<std::pair<double, double>> nodes = {{0, 0}};
  std::vector<std::string> tris;
  for (int i = 0; i < ring; ++i) {
    const double a = 6.283185307179586 * i / ring;
    nodes.emplace_back(std::cos(a), std::sin(a));
    tris.push_back("2 2 0 1 1 " + std::to_string(2 + i) + " " +
                   std::to_string(2 + (i + 1) % ring));
  }
  const std::string name(90, 'n');
  GmshFile g;
  const Outcome o = read_text(msh_text(nodes, tris), g, name + ".msh");
  ASSERT_FALSE(o.stopped()) << o.console;
  for (int l = 1; l <= ring + 1; ++l) EXPECT_EQ(g.gmshorder(l), l);
}

TEST(GmshReader, RepeatedElementsAreKeptOnce) {
  // An element of two physical groups is written once per group.
  GmshFile g;
  const Outcome o = read_text(
      msh_text(kStripNodes, {"1 2 201 3 1 5", "1 2 202 3 1 5", "2 2 101 7 1 5 6",
                             "2 2 102 7 1 5 6", "2 2 101 7 1 6 4", "2 2 102 7 1 6 4",
                             "2 2 101 8 5 2 3", "2 2 101 8 5 3 6"}),
      g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshelem, 5);
  EXPECT_EQ(g.ngmshtri, 4);
  EXPECT_EQ(g.ngmshline, 1);
  EXPECT_EQ(g.ngmshtrigroup, 2);
  EXPECT_EQ(g.gmshtris, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(count_lines_with(o.console, "warning, 3 element lines repeat"), 1);
  EXPECT_EQ(count_lines_with(o.console, "#212"), 0);
}

TEST(GmshReader, DamagedFilesStopNamingTheFileAndLine) {
  const std::string strip = msh_text(kStripNodes, kStripTriangles);
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = strip;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  struct Case {
    std::string what, text, message;
  } cases[] = {
      // The reader's own line, then the line that names the file and line.
      {"triangle with 4 tags", replace("2 2 101 7 1 6 4", "2 4 101 7 0 0 1 6 4"),
       "Cannot read the file, stop 2! 2\n Error! Line 16 of the gmsh mesh file "},
      {"line with 1 tag", msh_text(kStripNodes, {"1 1 3 1 5", "2 2 1 7 1 5 6"}),
       "Cannot read the file, stop 1! 1\n Error! Line 15 of the gmsh mesh file "},
      {"no triangles (second order)",
       msh_text(kStripNodes, {"8 2 0 3 1 2 5", "9 2 0 7 1 2 3 5 6 4"}),
       "holds no 3-node triangles"},
      {"no elements section", strip.substr(0, strip.find("$Elements")),
       "holds no 3-node triangles"},
      {"element node out of range", replace("5 3 6", "5 3 9"), "line 18 of the gmsh"},
      {"node numbers out of order", replace("\n2 2 0 0", "\n3 2 0 0"), "line 7 of the gmsh"},
      {"unreadable coordinate", replace("2 2 0 0", "2 2.x 0 0"), "line 7 of the gmsh"},
      {"unreadable element", replace("2 2 101 7 1 6 4", "2 2 101 7 1 q 4"),
       "line 16 of the gmsh"},
      {"file ends inside the nodes", strip.substr(0, strip.find("4 0 1 0")),
       "ends inside its $Nodes section"},
      {"short element line", replace("2 2 101 7 1 6 4", "2 2 101 7 1 6"),
       "line 16 of the gmsh"},
      {"a node line more than its count", replace("$Nodes\n6\n", "$Nodes\n5\n"),
       "damaged.msh: a node line more than the count"},
      {"an element line more than its count", replace("$Elements\n4\n", "$Elements\n3\n"),
       "damaged.msh: an element line more than the count"},
      {"a count past the end of the file",
       replace("$Elements\n4\n", "$Elements\n2000000000\n"),
       "ends inside its $Elements section: it announces 2000000000 lines, the file holds 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GmshFile g;
    const Outcome o = read_text(c.text, g, "damaged.msh");
    EXPECT_EQ(o.status, 1) << o.console;
    if (c.message[0] == ' ') {
      EXPECT_EQ(lines_of(o.console).back() + "\n", c.message) << o.console;
    } else {
      EXPECT_NE(o.console.find(c.message), std::string::npos) << o.console;
      EXPECT_NE(o.console.find("damaged.msh"), std::string::npos) << o.console;
    }
  }
  GmshFile g;
  const Outcome o = capture([&](std::ostream& os) { readgmsh(os, g, "/no/such/file.msh"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find("/no/such/file.msh"), std::string::npos);
}

// Lines outside a section's own lines are skipped, also before the lines
// that close the sections: blank lines and remarks read as before; a line
// that reads fully as a further row is still refused (above).
TEST(GmshReader, BlankAndRemarkLinesBeforeTheSectionEndsAreSkipped) {
  const std::string strip = msh_text(kStripNodes, kStripTriangles);
  std::string t = strip;
  t.replace(t.find("$EndNodes"), 9, "\n   \nnodes end here: 6 of them\n$EndNodes");
  t.replace(t.find("$EndElements"), 12, "\n4 triangles\n$EndElements");
  GmshFile plain, g;
  ASSERT_FALSE(read_text(strip, plain).stopped());
  const Outcome o = read_text(t, g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshnode, 6);
  EXPECT_EQ(g.ngmshtri, 4);
  EXPECT_EQ(order_of(g), order_of(plain));
  EXPECT_EQ(g.gmshelemnode.vec(), plain.gmshelemnode.vec());

  // Blank lines between the rows of a section and before the element count:
  // the free-format reads pass over them; the elements keep their own lines.
  std::string b = strip;
  b.replace(b.find("\n2 2 0 0\n"), 9, "\n\n2 2 0 0\n");
  b.replace(b.find("$Elements\n4\n"), 12, "$Elements\n \n4\n");
  b.replace(b.find("\n3 2 2 102"), 10, "\n\t\n3 2 2 102");
  GmshFile h;
  const Outcome ob = read_text(b, h);
  ASSERT_FALSE(ob.stopped()) << ob.console;
  EXPECT_EQ(h.gmshnodex.vec(), plain.gmshnodex.vec());
  EXPECT_EQ(h.gmshelemnode.vec(), plain.gmshelemnode.vec());
  EXPECT_EQ(order_of(h), order_of(plain));
  const std::vector<std::string> lines = lines_of(b);
  EXPECT_EQ(lines[static_cast<size_t>(h.gmshelemline(3)) - 1], "3 2 2 102 8 5 2 3");
}

TEST(GmshReader, NodeCountIsTheFirstEightColumns) {
  std::string text = msh_text(kStripNodes, kStripTriangles);
  text.replace(text.find("$Nodes\n6\n"), 9, "$Nodes\n       6 extra\n");
  GmshFile g;
  const Outcome o = read_text(text, g);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(g.ngmshnode, 6);
}

TEST(GmshReader, FixturesAreNumberedAsOneBreadthFirstWalk) {
  for (const char* name : {"two_rect.msh", "hole.msh", "hole_cw.msh"}) {
    SCOPED_TRACE(name);
    GmshFile g;
    const Outcome o =
        capture([&](std::ostream& os) { readgmsh(os, g, test::fixture(name)); });
    ASSERT_FALSE(o.stopped()) << o.console;
    // The numbers of the used nodes are a permutation of 1..nused, and each
    // node after the first has a triangle neighbour numbered before it.
    std::vector<int> numbers;
    for (int l = 1; l <= g.ngmshnode; ++l)
      if (g.gmshorder(l) != -1) numbers.push_back(g.gmshorder(l));
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i], static_cast<int>(i) + 1);
    std::vector<int> smallest(static_cast<size_t>(g.ngmshnode) + 1, 1 << 30);
    for (int k : g.gmshtris)
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          smallest[g.gmshelemnode(i, k)] =
              std::min(smallest[g.gmshelemnode(i, k)], g.gmshorder(g.gmshelemnode(j, k)));
    for (int l = 1; l <= g.ngmshnode; ++l)
      if (g.gmshorder(l) > 1) {
        EXPECT_LT(smallest[l], g.gmshorder(l)) << "node " << l;
      }
    EXPECT_EQ(static_cast<int>(g.gmshtris.size()), g.ngmshtri);
    EXPECT_EQ(g.ngmshtrigroup, std::string(name) == "two_rect.msh" ? 2 : 1);
  }
}

}  // namespace
}  // namespace semitri
