// "Set mesh" reader: sections, numbering from 0, micrometres, object lists
// padded with -1, and the stops on damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_lines.hpp"
#include "mesh/gmsh_loader.hpp"
#include "mesh/mesh_check.hpp"
#include "mesh/setmesh.hpp"
#include "mesh_test_support.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

using test::capture;
using test::count_lines_with;
using test::lines_of;
using test::Outcome;
using test::TempFile;

// Runs the reader inside capture, so a RunStop thrown by it comes back as a status to compare
// instead of ending the test; m keeps whatever was filled in before the stop.
Outcome read_file(Mesh& m, const std::string& path) {
  return capture([&](std::ostream& os) { readsetmesh(os, m, path, 1, 0); });
}

// The scratch file is removed when this function returns, so the reader must be done with it by
// then. A test that needs the path afterwards, to match it in a message, creates its own TempFile
// and calls read_file.
Outcome read_text(Mesh& m, const std::string& text) {
  TempFile f("mesh.set", text);
  return read_file(m, f.path());
}

// A test-only writer of the layout: node lines in reverse order, comment
// lines between the sections, headers followed by further text.
std::string write_setmesh(const Mesh& m) {
  std::ostringstream s;
  char buf[100];
  // The counts header carries further text on its line, and a line that begins with # but names no
  // section follows the counts; the reader has to accept the first and pass over the second.
  s << "a mesh written by the test\n#totalnodes elements, then the counts\n"
    << m.nnode << ' ' << m.nelem << ' ' << m.nobject << "\n\n# coordinates follow\n";
  s << "#meshnodexy\n";
  // Node rows carry their own number, so they may come in any order; writing them backwards shows
  // that the reader places a row by that number and not by its position. The 17 digits give back
  // the same double when read, which leaves the scaling by 1e4 as the source of rounding.
  for (int i = m.nnode; i >= 1; --i) {
    std::snprintf(buf, sizeof buf, "%d %.17g %.17g\n", i - 1, m.xnode(i) * 1e4, m.ynode(i) * 1e4);
    s << buf;
  }
  s << "#meshelementind\n";
  // Triangle rows have no number: their order in the file is the triangle number. The comma before
  // the third vertex checks that it separates values as a blank does.
  for (int e = 1; e <= m.nelem; ++e)
    s << m.elemnode(1, e) - 1 << ' ' << m.elemnode(2, e) - 1 << ", " << m.elemnode(3, e) - 1
      << "\n";
  s << "objects\n#objectnumber\n";
  // Each of the three rows runs across the objects: node counts, then edge counts, then type
  // codes. The column of an object in these rows ties it to its lists further down.
  for (int row = 1; row <= 3; ++row) {
    for (int k = 1; k <= m.nobject; ++k) s << m.objectinfo(row, k) << ' ';
    s << "\n";
  }
  // The edges follow the three rows without a header, object after object, so their number comes
  // from row 2 alone. Looping to that count also keeps the unused entries of the array out of the
  // file.
  for (int k = 1; k <= m.nobject; ++k)
    for (int j = 1; j <= m.objectinfo(2, k); ++j)
      s << m.objectedge(1, j, k) - 1 << ' ' << m.objectedge(2, j, k) - 1 << "\n";
  s << "#objectnode\n";
  // Stops at the object's own count, because a padded entry of -1 would be written as -2, which is
  // no node number.
  for (int k = 1; k <= m.nobject; ++k)
    for (int d = 1; d <= m.objectinfo(1, k); ++d) s << m.objectnode(d, k) - 1 << "\n";
  s << "end of the file\n";
  return s.str();
}

TEST(SetMesh, RoundTripOfAGmshMesh) {
  Mesh a;
  GmshBoundaryRows rows{{6, 11}, {3, 12}};
  std::ostringstream os;
  loadgmshmesh(os, a, test::fixture("two_rect.msh"), rows, 1, 0);
  // Uneven object lists: the second object loses its last two nodes.
  a.objectinfo(1, 2) -= 2;
  // The dropped entries must hold the -1 that the reader uses as padding, since the whole
  // objectnode arrays are compared below, unused entries included.
  a.objectnode(5, 2) = a.objectnode(4, 2) = -1;

  Mesh b;
  const Outcome o = read_text(b, write_setmesh(a));
  // Asserted, as are the counts after it, because the loop below indexes the arrays of b with the
  // node count of a.
  ASSERT_FALSE(o.stopped()) << o.console;
  ASSERT_EQ(b.nnode, a.nnode);
  ASSERT_EQ(b.nelem, a.nelem);
  ASSERT_EQ(b.nobject, 2);
  EXPECT_EQ(b.totalnode, a.nnode);
  for (int i = 1; i <= a.nnode; ++i) {
    // The coordinates went through a multiplication by 1e4 and back, so the last bits may differ.
    // The tolerance is 2e-19, a few units in the last place for a coordinate of 2e-4.
    EXPECT_NEAR(b.xnode(i), a.xnode(i), 1e-15 * 2e-4);
    EXPECT_NEAR(b.ynode(i), a.ynode(i), 1e-15 * 2e-4);
  }
  EXPECT_EQ(b.elemnode.vec(), a.elemnode.vec());
  EXPECT_EQ(b.objectinfo.vec(), a.objectinfo.vec());
  EXPECT_EQ(b.objectedge.vec(), a.objectedge.vec());
  EXPECT_EQ(b.objectnode.vec(), a.objectnode.vec());
  // The size of flbp follows from the longest node list and the object count, so equal sizes show
  // that the reader found the same longest list after the second one was cut.
  EXPECT_EQ(b.flbp.size(), a.flbp.size());
  EXPECT_EQ(count_lines_with(o.console, "warning"), 0);
  EXPECT_TRUE(check_mesh(b).empty());
}

// A unit square of two triangles with its node rows in reverse. Object 1 has the nodes 0 and 1 and
// the edge 0-1; object 2 has the nodes 1, 2 and 3 and no edge. The tests below edit this text by
// searching for pieces of it and expect fixed line numbers and character counts, so a change here
// affects them too.
const char* const kSmall =
    "#totalnodes elements\n"
    "4 2 2\n"
    "#meshnodexy\n"
    "3 0 1\n"
    "2 1 1\n"
    "1 1,0\n"
    "0 0 0\n"
    "#meshelementind\n"
    "0 1 2\n"
    "0 2 3\n"
    "#objectnumber\n"
    "2 3\n"
    "1 0\n"
    "5 6\n"
    "0 1\n"
    "#objectnode\n"
    "0\n"
    "1\n"
    "1\n"
    "2\n"
    "3\n";

TEST(SetMesh, SmallFileWithItsConsole) {
  Mesh m;
  const Outcome o = read_text(m, kSmall);
  ASSERT_FALSE(o.stopped()) << o.console;
  // The whole console is compared, line by line. Node numbers are printed counted from 1, and the
  // shorter list of object 1 shows its padding as -1.
  EXPECT_EQ(lines_of(o.console),
            (std::vector<std::string>{
                "total nodes =      4, total elements =      2, total objects =   2",
                " read in the mesh nodes", " read in the entities of triagular mesh",
                " read in the object number", "     2     3", "     1     0", "     5     6",
                " 2", " 1 2 -1", " 3", " 2 3 4", " here"}));
  EXPECT_EQ(m.xnode(2), 1e-4);
  EXPECT_EQ(m.ynode(4), 1e-4);
  EXPECT_EQ(m.xnode(1), 0.0);
  EXPECT_EQ(m.elemnode.vec(), (std::vector<int>{1, 2, 3, 1, 3, 4}));
  // The first index runs fastest, so the vector holds one object after the other: 2 nodes, 1 edge,
  // code 5, then 3 nodes, 0 edges, code 6. In the file the same numbers stand row by row.
  EXPECT_EQ(m.objectinfo.vec(), (std::vector<int>{2, 1, 5, 3, 0, 6}));
  EXPECT_EQ(m.objectedge.extent(2), 1);
  EXPECT_EQ(m.objectedge(1, 1, 1), 1);
  EXPECT_EQ(m.objectedge(2, 1, 1), 2);
  // Unused edge entries stay 0, unlike unused node entries, which are -1; code that looks for the
  // end of a list must not mix the two up.
  EXPECT_EQ(m.objectedge(1, 1, 2), 0);
  // Lists padded with -1 up to the longest.
  EXPECT_EQ(m.objectnode.vec(), (std::vector<int>{1, 2, -1, 2, 3, 4}));
  // The 3 is the longest node list and the last 2 the number of objects.
  EXPECT_EQ(m.flbp.size(), 2LL * 30 * 3 * 2);
  EXPECT_TRUE(check_mesh(m).empty());
}

TEST(SetMesh, ObjectsWithoutNodesAndNodesWithoutLines) {
  // Node 3 (2 in the file) is on no triangle and at (0, 0). The second
  // object has no node and no edge: its column stays -1.
  Mesh m;
  const Outcome o = read_text(m,
                              "#totalnodes elements\n4 1 2\n#meshnodexy\n0 1 1\n1 3 3\n2 0 0\n"
                              "3 4 5\n#meshelementind\n0 1 3\n#objectnumber\n2 0\n1 0\n1 1\n0 1\n"
                              "#objectnode\n0\n1\n");
  ASSERT_FALSE(o.stopped()) << o.console;
  // Compared within a few units in the last place, because 3 micrometres scaled to 3e-4 need not
  // match the literal bit for bit.
  EXPECT_DOUBLE_EQ(m.xnode(2), 3e-4);
  EXPECT_EQ(m.xnode(3), 0.0);
  EXPECT_EQ(m.ynode(3), 0.0);
  EXPECT_EQ(m.objectnode(1, 2), -1);
  EXPECT_EQ(m.objectnode(2, 2), -1);
  // The longest list here has two nodes, yet three entries are printed: the third lies past the
  // array and shows as -1.
  EXPECT_EQ(count_lines_with(o.console, " -1 -1 -1"), 1);
  // The unnamed node is on no triangle either.
  EXPECT_EQ(count_lines_with(o.console, "warning, 1 nodes of the Set mesh file are on no triangle"),
            1);
  // The reader lets an unused node pass with a warning, while check_mesh with its default options
  // reports it; the same mesh passes once that demand is switched off.
  MeshCheckOptions opt;
  opt.every_node_used = false;
  EXPECT_TRUE(check_mesh(m, opt).empty());
  EXPECT_FALSE(check_mesh(m).empty());
}

TEST(SetMesh, NoObjects) {
  Mesh m;
  // With an object count of 0 the file may leave out both object sections. The object arrays are
  // still allocated, so their extents can be asked for.
  const Outcome o = read_text(
      m, "#totalnodes elements\n3 1 0\n#meshnodexy\n0 0 0\n1 1 0\n2 0 1\n#meshelementind\n0 1 2\n");
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(m.nobject, 0);
  EXPECT_TRUE(m.objectnode.allocated());
  EXPECT_TRUE(m.objectedge.allocated());
  EXPECT_TRUE(check_mesh(m).empty());
}

// Replaces the first occurrence in kSmall, so the piece must be long enough to hit the intended
// line. A piece that does not occur makes replace throw std::out_of_range.
std::string with(const std::string& from, const std::string& to) {
  std::string t = kSmall;
  t.replace(t.find(from), from.size(), to);
  return t;
}

TEST(SetMesh, DamagedFilesStopNamingTheSectionAndLine) {
  struct Case {
    std::string what, text;
    // The end of the expected console, with @ for the path. Two cases give the least size a file
    // can have: 302 list nodes of 2 characters and one edge of 4 make 608, less the last line end
    // 607. The file holds 145, the 143 of kSmall and two added digits.
    std::vector<std::string> last_lines;
  } cases[] = {
      {"bad coordinate", with("2 1 1", "2 1 x1"),
       {" Error reading specification file. Please recheck.",
        " Set mesh file @, section #meshnodexy, line 5: a value of node row 2 cannot be read"}},
      {"bad count", with("4 2 2", "4 2 two"),
       {" Error reading specification file. Please recheck.",
        " Set mesh file @, section #totalnodes elements, line 2: a value of the row of the "
        "counts cannot be read"}},
      {"node line out of range", with("3 0 1", "4 0 1"),
       {" Error! Set mesh file @, section #meshnodexy, line 4: node number 4 is outside 0..3"}},
      {"triangle node out of range", with("0 2 3", "0 2 -1"),
       {" Error! Set mesh file @, section #meshelementind, line 10: node number -1 is outside "
        "0..3"}},
      {"edge node out of range", with("5 6\n0 1", "5 6\n0 7"),
       {" Error! Set mesh file @, section #objectnumber, line 15: node number 7 is outside 0..3"}},
      {"object node out of range", with("2\n3\n", "2\n30\n"),
       {" Error! Set mesh file @, section #objectnode, line 21: node number 30 is outside 0..3"}},
      {"too many nodes", with("4 2 2", "400000001 2 2"),
       {"total nodes = ******, total elements =      2, total objects =   2",
        " Error! totalnode is larger than maxnode  400000000",
        " Set mesh file @, section #totalnodes elements, line 2: the node count 400000001 is "
        "above 400000000"}},
      {"negative count", with("4 2 2", "4 -2 2"),
       {" Error! Set mesh file @, section #totalnodes elements, line 2: a negative count"}},
      {"ends inside a section", with("2\n3\n", ""),
       {" Error! The Set mesh file @ ends inside the section #objectnode, in node 2 of object 2"}},
      {"section before the counts", "#meshnodexy\n" + std::string(kSmall),
       {" Error! Set mesh file @, line 1: the section #meshnodexy comes before #totalnodes "
        "elements"}},
      {"object nodes before object numbers",
       with("#objectnumber\n2 3\n1 0\n5 6\n0 1\n#objectnode\n", "#objectnode\n"),
       {" Error! Set mesh file @, line 11: the section #objectnode comes before #objectnumber"}},
      {"a section twice", with("#meshelementind", "#meshnodexy\n0 0 0\n#meshelementind"),
       {" Error! Set mesh file @, line 8: a second section #meshnodexy"}},
      {"header in other letter case", with("#meshelementind", "#MeshElementInd"),
       {" Error! The Set mesh file @ has no section #meshelementind"}},
      {"node line given twice", with("1 1,0", "2 1,0"),
       {" Error! Set mesh file @, section #meshnodexy, line 6: node 2 is given a second time"}},
      // A row takes its values from as many lines as it needs: a value left
      // out is seen where the last row of the section runs into the next
      // header.
      {"coordinate left out", with("2 1 1", "2 1"),
       {" Error! Set mesh file @, section #meshnodexy, line 8: node row 4 runs into this line, "
        "which opens a section, before its 3 values are read (a value is missing)"}},
      {"null coordinate", with("2 1 1", "2,,1"),
       {" Error! Set mesh file @, section #meshnodexy, line 5: node row 2 holds fewer than 3 "
        "numbers (a value left out, empty or not finite)"}},
      {"vertex left out", with("0 2 3", "0 2"),
       {" Error! Set mesh file @, section #meshelementind, line 11: triangle row 2 runs into "
        "this line, which opens a section, before its 3 values are read (a value is missing)"}},
      {"a node number with a fraction", with("0 2 3", "0 1.5 3"),
       {" Error! Set mesh file @, section #meshelementind, line 10: value 2 of triangle row 2, "
        "1.5, is no whole number of the integer range"}},
      {"an object count beyond the file", with("4 2 2", "4 2 1000000000"),
       {" Error! Set mesh file @, section #totalnodes elements, line 2: the 4 nodes, 2 "
        "triangles and 1000000000 objects need at least 6000000035 characters of rows, the "
        "file holds 152"}},
      {"object lists beyond the file", with("2 3\n1 0", "2 300\n1 0"),
       {" Error! Set mesh file @, section #objectnumber, line 14: the node and edge lists of "
        "the 2 objects need at least 607 characters of rows, the file holds 145"}},
      {"triangle given twice", with("0 2 3", "2 1 0"),
       {" Error! Set mesh file @, section #meshelementind, line 10: the triangle of line 9 is "
        "given a second time"}},
      {"count row too short", with("#objectnumber\n2 3", "#objectnumber\n2"),
       {" Error! Set mesh file @, section #objectnumber, line 16: edge 1 of object 1 runs into "
        "this line, which opens a section, before its 2 values are read (a value is missing)"}},
      {"a node row more than declared", with("0 0 0\n", "0 0 0\n4 2 2\n"),
       {" Error! Set mesh file @, section #meshnodexy, line 8: a row more than the counts of "
        "#totalnodes elements and #objectnumber declare"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m;
    TempFile f("damaged.set", c.text);
    const Outcome o = read_file(m, f.path());
    EXPECT_EQ(o.status, 1) << o.console;
    const std::vector<std::string> l = lines_of(o.console);
    // Without this many lines, l.end() - want.size() below would point before the start of the
    // vector.
    ASSERT_GE(l.size(), c.last_lines.size()) << o.console;
    std::vector<std::string> want = c.last_lines;
    for (std::string& w : want)
      if (w.find('@') != std::string::npos) w.replace(w.find('@'), 1, f.path());
    // Compares the tail alone, so progress lines printed before the stop do not matter.
    EXPECT_EQ(std::vector<std::string>(l.end() - want.size(), l.end()), want);
  }
}

// The reader's tolerance: a row may run over several lines (the counts on
// three lines, a long object row split in two), a remark between sections
// may begin with a digit, and an object code that no equation reads is
// taken as it stands. The file reads as the one-line-per-row file does.
TEST(SetMesh, WrappedRowsAndRemarksThatBeginWithADigit) {
  Mesh plain;
  ASSERT_FALSE(read_text(plain, kSmall).stopped());
  auto swap_in = [](std::string& text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
  };
  std::string t = with("4 2 2\n", "4\n2\n 2\n");
  swap_in(t, "#objectnumber\n2 3\n", "#objectnumber\n2\n3\n");
  // Neither this remark nor the one added at the end may count as a surplus row, though both begin
  // with a digit. A surplus line of plain numbers, as in the damage table, does stop the run.
  swap_in(t, "#meshelementind", "2nd section: triangles\n#meshelementind");
  swap_in(t, "5 6\n", "5 10\n");
  t += "3 remarks after the last section\n";
  Mesh m;
  const Outcome o = read_text(m, t);
  ASSERT_FALSE(o.stopped()) << o.console;
  EXPECT_EQ(m.elemnode.vec(), plain.elemnode.vec());
  EXPECT_EQ(m.xnode.vec(), plain.xnode.vec());
  EXPECT_EQ(m.objectnode.vec(), plain.objectnode.vec());
  EXPECT_EQ(m.objectedge.vec(), plain.objectedge.vec());
  EXPECT_EQ(m.objectinfo(1, 2), 3);
  EXPECT_EQ(m.objectinfo(3, 2), 10);
  // The line of each triangle, for the messages of the mesh check.
  EXPECT_EQ(m.elemfileline.vec(), (std::vector<int>{12, 13}));
}

// A line past the cap (a file without line ends) and a device given as a
// mesh stop with a message instead of growing memory without bound.
TEST(SetMesh, OverlongLinesAndDevicesStop) {
  Mesh m;
  // One character above the cap, the shortest line that must be refused.
  TempFile f("long.set", "#totalnodes elements\n" + std::string(kMaxLineLength + 1, '1'));
  const Outcome o = read_file(m, f.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find("Error! Line 2 of the file Set mesh " + f.path() +
                           " is longer than 1048576 characters"),
            std::string::npos)
      << o.console.substr(0, 300);
  Mesh d;
  // This device opens and delivers zero bytes without end or line break, so it has to be turned
  // away when opened, not while reading.
  const Outcome z = read_file(d, "/dev/zero");
  EXPECT_EQ(z.status, 1);
  EXPECT_NE(z.console.find("Open Input Mesh File Fails"), std::string::npos);
}

TEST(SetMesh, MissingOrUnopenableFile) {
  Mesh m;
  // The blanks after the name are not part of the path, and the message shows it without them.
  Outcome o = read_file(m, "/no/such/mesh.set   ");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "  Cannot find the Set mesh file /no/such/mesh.set\n");
  const std::string dir = ::testing::TempDir();
  o = read_file(m, dir);
  EXPECT_EQ(o.status, 1);
  std::string name = dir;
  // This message prints the name padded with blanks to 200 characters, unlike the one for a
  // missing file.
  name.resize(200, ' ');
  EXPECT_EQ(o.console, " Open Input Mesh File Fails " + name + "\n");
}

TEST(SetMesh, StageReadsTheDeckSettings) {
  TempFile f("stage.set", kSmall);
  std::ostringstream console;
  Simulation sim(console);
  sim.settings.meshfilename = f.path();
  // A value other than 0 shows that the setting reaches the allocation: trapmemsave has one column
  // for 0 as well as for 1, but three here.
  sim.settings.ntrapmemsweep = 3;
  readsetmesh(sim);
  EXPECT_EQ(sim.mesh.nnode, 4);
  EXPECT_EQ(sim.mesh.trapmemsave.extent(2), 3);
  EXPECT_EQ(sim.mesh.objectnode(3, 2), 4);
}

}  // namespace
}  // namespace semitri
