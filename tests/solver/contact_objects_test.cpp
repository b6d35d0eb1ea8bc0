// A contact object that holds no mesh node of its own would carry no contact
// condition and read a current of 0 while the run ends as a success: the
// sweep refuses it at its start, naming the object, its code and where it was
// expected, for every mesh source.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

// The resistor example's setting file with its $xd rows replaced.
std::string resistor_set(const std::string& xd_rows, bool with_bottom = true) {
  std::string s = test::file_text(std::filesystem::path(SEMITRI_SOURCE_DIR) / "examples" /
                                  "resistor" / "resistor.set");
  s = std::regex_replace(s, std::regex("\\$xd\n0\\.0 1\\.0\n0\\.0 1\\.0\n"), "$xd\n" + xd_rows);
  if (!with_bottom) s = s.substr(0, s.find("$bottomcontactnum"));
  return s;
}

// A 1 x 5 um square of two triangles in the "Set mesh" layout: object 1 the
// bottom side (source), object 2 a drain code with no node.
const char* kSetMesh =
    "#totalnodes elements\n4 2 2\n#meshnodexy\n0 0 0\n1 1 0\n2 1 5\n3 0 5\n"
    "#meshelementind\n0 1 2\n0 2 3\n#objectnumber\n2 0\n1 0\n3 4\n0 1\n#objectnode\n0\n1\n";

TEST(ContactObjects, EveryContactNeedsANodeOfItsOwn) {
  struct Case {
    const char* what;
    std::string set;         // the resistor's setting file, or empty
    std::string deck_extra;  // appended to the deck
    std::string message;
  } cases[] = {
      {"a structured contact outside the device", resistor_set("2.0 3.0\n0.0 1.0\n"), "",
       "Error! The contact object 1 (code 4, $xd row 1 of resistor.set: x from 2 to 3 um on "
       "the top boundary) holds no mesh node"},
      {"two structured contacts on the same nodes", resistor_set("0.0 1.0\n0.0 1.0\n", false),
       "",
       "Error! The contact object 2 (code 3, $xd row 2 of resistor.set: x from 0 to 1 um on "
       "the top boundary): all its 5 nodes belong to the contact object 1 (code 4, $xd row 1 "
       "of resistor.set: x from 0 to 1 um on the top boundary) before it"},
      {"a Set mesh object without nodes", "",
       "$infile\nsquare.mesh\n1\n",
       "Error! The contact object 2 (code 4, object 2 of the Set mesh file square.mesh) holds "
       "no mesh node"},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir("contact-objects");
    test::copy_example(dir, "resistor");
    if (!c.set.empty()) dir.write("resistor.set", c.set);
    dir.write("square.mesh", kSetMesh);
    std::ofstream(dir.path() / "resistor.inp", std::ios::app) << c.deck_extra;
    std::string console;
    EXPECT_EQ(test::run_binary("resistor.inp", console), 1) << c.what << "\n" << console;
    EXPECT_TRUE(test::has(console, c.message)) << c.what << "\n" << console;
    EXPECT_TRUE(dir.read("resistor.iv").empty()) << c.what;
  }
}

// The pn diode on its gmsh mesh with a third boundary row on the curve of the
// first: its nodes are all held by the first row's contact.
TEST(ContactObjects, GmshRowOnAnEarlierContactsCurve) {
  test::ScratchDir dir("contact-objects-gmsh");
  test::copy_example(dir, "pn-diode");
  std::string deck = dir.read("pn-diode.inp");
  const std::string rows = "$gmshlineboundary\n2\n6 3\n3 4\n";
  ASSERT_NE(deck.find(rows), std::string::npos);
  deck.replace(deck.find(rows), rows.size(), "$gmshlineboundary\n3\n6 3\n3 4\n6 4\n");
  dir.write("pn-diode.inp", deck);
  std::string console;
  EXPECT_EQ(test::run_binary("pn-diode.inp", console), 1) << console;
  EXPECT_TRUE(test::has(console, "Error! The contact object 3 (code 4, $gmshlineboundary row 3 "
                                 "(gmsh curve 6 of pn-diode.msh)): all its"))
      << console;
  EXPECT_TRUE(test::has(console, "belong to the contact object 1 (code 3, $gmshlineboundary "
                                 "row 1 (gmsh curve 6 of pn-diode.msh)) before it"))
      << console;
}

}  // namespace
}  // namespace semitri
