// The region-geometry cards: rectangles, gmsh surfaces and lines, shape
// regions and sum windows, their order checks, row errors and echoes, and the
// geometry in cm after the deck.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::has;

// Five regions: gmsh surfaces 1 and 2, rectangles 3 and 4, shape 5 (code 5,
// a sine-bounded region). The deck stops at the missing $opertemp, after the
// unit conversion.
const char* kMixedDeck =
    "$totalregion\n5\n"
    "$gmshsurfparameter\n2\n7\n9\n"
    "$gmshlineboundary\n2\n11 2\n12, 3\n"
    "$triregionnumber\n1\n"
    "$triregiontype\n5 3 2.5\n"
    "$ranges\n"
    "0 1 1 0\n"
    "1 2.5 3 -0.5\n"
    "$triranges\n0.1 2 0.5 0 10 1\n";

// Regions are numbered in three blocks: gmsh surfaces first, then rectangles, then shapes at the
// end. With 5 in total, 2 surfaces and 1 shape, $ranges reads 5 - 2 - 1 = 2 rows. The values in cm
// can be checked only if the conversion has run, so the message that comes after it is required
// first.
TEST(GeometryCards, DeckGivesTheTablesInCm) {
  DeckFixture f;
  auto r = f.read(kMixedDeck);
  ASSERT_TRUE(has(r.console, "Error, you forgot to setup the operation temperature"))
      << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.ngmshsurf, 2);
  EXPECT_EQ(s.gmshsurfid(1), 7);
  EXPECT_EQ(s.gmshsurfid(2), 9);
  ASSERT_EQ(s.ngmshlinebnd, 2);
  EXPECT_EQ(s.gmshlinebnd(2), 12);
  EXPECT_EQ(s.gmshlinecode(2), 3);
  EXPECT_EQ(s.gmshlinework.extent(), 2);

  // Rows of $ranges belong to regions 3 and 4 only.
  const double want[5][4] = {
      {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1e-4, 1e-4, 0}, {1e-4, 2.5e-4, 3e-4, -0.5e-4}, {0, 0, 0, 0}};
  // The first index is the column, in the order xleft, xright, ytop, ybottom, and the second is
  // the region, both counted from 1. Lengths are typed in micrometres, so 2.5 becomes 2.5e-4.
  // Regions without a rectangle must read 0.
  for (int i = 1; i <= 5; ++i)
    for (int c = 1; c <= 4; ++c)
      EXPECT_DOUBLE_EQ(s.regionranges(c, i), want[i - 1][c - 1]) << i << " " << c;

  // The code-5 row 0.1 2 0.5 0 10 1: lengths to cm, the wave number per cm.
  ASSERT_EQ(s.ntriregion, 1);
  EXPECT_EQ(s.triregiontype(1), 5);
  EXPECT_EQ(s.triperiod(1), 3);
  EXPECT_DOUBLE_EQ(s.trispacing(1), 2.5e-4);
  const double pts[6] = {1e-5, 2e4, 5e-5, 0, 1e-3, 1e-4};
  // The list is flat, two values a point: k = 3 is coordinate 2 of point 2, the fourth number of
  // the row. k = 1 is the wave number, where 2 per micrometre grows to 2e4 per cm while the
  // lengths shrink.
  for (int k = 0; k < 6; ++k)
    EXPECT_DOUBLE_EQ(s.trirangepts(k % 2 + 1, k / 2 + 1, 1), pts[k]) << k;
}

// The echo shows the numbers as typed, before the conversion: 0.10, not 1e-5. The 4 in the read-in
// line is the total less the shapes, 5 - 1, so it also counts the two gmsh surfaces, for which
// $ranges has no rows.
TEST(GeometryCards, EchoLines) {
  DeckFixture f;
  auto r = f.read(kMixedDeck);
  for (const char* line : {
           "Triangular parameter region numbers are    1\n",
           "Triangular parameter type    5 period number=    3 spacing=   2.50000E+000\n",
           "Read in total    4 numbers\n",
           "      0.00       1.00       1.00       0.00\n",
           "      1.00       2.50       3.00      -0.50\n",
           "The region type is    5       0.10       2.00       0.50       0.00      10.00"
           "       1.00\n",
       })
    EXPECT_TRUE(has(r.console, line)) << line << "\n" << r.console;
}

// The type code sets the row length, so the type has to be known before the row is read: code 44
// takes eight values, four x y pairs, and code 1 takes six. Six values are thus a full row for one
// and a short row for the other.
TEST(GeometryCards, QuadrilateralTakesEightValues) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n$triregionnumber\n2\n$triregiontype\n44 1 0\n1 1 0\n"
      "$triranges\n0 0 1 0 0 1 1 1\n0 3 2 0 0 2\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(has(r.console,
                  "The region type is   44       0.00       0.00       1.00       0.00       0.00"
                  "       1.00       1.00       1.00\n"))
      << r.console;
  EXPECT_DOUBLE_EQ(s.trirangepts(1, 4, 1), 1e-4);
  EXPECT_DOUBLE_EQ(s.trirangepts(2, 4, 1), 1e-4);
  // The second row, 0 3 2 0 0 2, holds the points (0,3), (2,0) and (0,2), so x of point 2 is 2,
  // stored as 2e-4.
  EXPECT_DOUBLE_EQ(s.trirangepts(1, 2, 2), 2e-4);
  EXPECT_EQ(s.trirangepts(1, 4, 2), 0.0);  // a triangle has no fourth point
  EXPECT_DOUBLE_EQ(s.trirangepts(2, 1, 2), 3e-4);  // only sine codes take a wave number
  // A code-44 row with six values is short: the card's row error.
  DeckFixture g;
  auto e = g.read("$totalregion\n1\n$triregionnumber\n1\n$triregiontype\n44 1 0\n"
                  "$triranges\n0 0 1 0 0 1\n");
  EXPECT_EQ(e.status, 1);
  EXPECT_TRUE(has(e.console, "Error! The program has not finished reading $triranges. Usually you "
                             "may missed some layer data 1\n"))
      << e.console;
}

// The counts come first because later cards derive from them how many rows to read and which
// regions the rows belong to. With 2 regions and 3 shapes the first shape would be region 2 - 3 +
// 1 = 0; with 3 regions, 2 surfaces and 2 shapes, -1 rows would be left for $ranges. A count that
// arrives after the rows is refused, as they were already assigned.
TEST(GeometryCards, OrderChecks) {
  struct Case {
    const char* deck;
    const char* message;
  } cases[] = {
      {"$ranges\n0 1 1 0\n",
       " You must set the total region numbers before setting the ranges, Program stop\n"},
      {"$totalregion\n1\n$ranges\n0 1 1 0\n$triregionnumber\n1\n",
       "  You must set the triagular regions number before setting $ranges, Program Stop\n"},
      {"$totalregion\n1\n$triregiontype\n1 1 0\n",
       "  You must set the triangular regions number before setting $triregiontype , Program "
       "Stop\n"},
      {"$totalregion\n1\n$triregionnumber\n1\n$triranges\n0 0 1 0 0 1\n$triregiontype\n1 1 0\n",
       "  You must set the triangular type before setting $triranges , Program Stop\n"},
      {"$triranges\n0 0 1 0 0 1\n",
       " You must set the total region numbers and  triangular region numbers before setting the "
       "triangular ranges, Program stop\n"},
      {"$totalregion\n1\n$triranges\n0 0 1 0 0 1\n",
       " You must set the triangular region numbers before setting the ranges, Program stop\n"},
      // gmsh surfaces after the rectangles would overlap them.
      {"$totalregion\n2\n$ranges\n0 1 1 0\n0 1 2 1\n$gmshsurfparameter\n1\n4\n",
       "  You must set the gmsh surface number before setting $ranges, Program Stop\n"},
      // Window sums need the region count.
      {"$assignsumrange\n1\n0 1 1 0\n",
       " You must set the total region numbers before setting the $assignsumrange, Program "
       "stop\n"},
      // Shape regions would get numbers below 1.
      {"$totalregion\n2\n$triregionnumber\n3\n",
       " The triangular region numbers 3 are more than the total region numbers 2 , Program "
       "Stop\n"},
      // gmsh and shape regions leave no room for the rectangles.
      {"$totalregion\n3\n$gmshsurfparameter\n2\n1\n2\n$triregionnumber\n2\n$ranges\n",
       " In $ranges setting, the gmsh regions 2 and the triangular regions 2 do not fit in the "
       "total region number 3 , Program stop!\n"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(test::stops_with(DeckFixture().read(c.deck), c.message)) << c.deck;
}

// A shape count given before the total is not refused but has no effect: ntriregion ends as 0 and
// $ranges reads three rows. Had the 2 been kept, $ranges would have taken 3 - 2 = 1 row.
TEST(GeometryCards, TriregionnumberBeforeTotalregionIsLost) {
  DeckFixture f;
  auto r = f.read("$triregionnumber\n2\n$totalregion\n3\n$ranges\n0 1 1 0\n0 1 2 1\n0 1 3 2\n");
  EXPECT_EQ(f.sim.settings.ntriregion, 0);
  EXPECT_TRUE(has(r.console, "Read in total    3 numbers\n"));
  EXPECT_DOUBLE_EQ(f.sim.settings.regionranges(3, 3), 3e-4);
}

// Equal limits are refused like reversed ones: ytop and ybottom both 1, or xleft and xright both
// 2. In the shape row 0 0 1 1 0 0 it is points 1 and 3 that coincide. A card line or the end of
// the deck in place of a row gives the row error, with the number of the row that is missing.
TEST(GeometryCards, RowChecksAndRowErrors) {
  const std::string re = "Error! The program has not finished reading ";
  const std::string tail = ". Usually you may missed some layer data";
  struct Case {
    std::string deck;
    std::string message;
    bool missed_layer;  // form 3: "The missed layer is " follows
  } cases[] = {
      {"$totalregion\n1\n$ranges\n0 2 1 1\n",
       " In $ranges setting,  1 th region, the ytop is smaller than y bottom, Program stop! \n",
       false},
      {"$totalregion\n1\n$ranges\n2 2 1 0\n",
       " In $ranges setting,  1 th region, the xleft is larger than x right, Program stop! \n",
       false},
      {"$totalregion\n2\n$ranges\n0 1 1 0\n0 1 1\n", " " + re + "$ranges" + tail + " 2\n", true},
      {"$totalregion\n2\n$ranges\n0 1 1 0\n0 1 x 0\n", " " + re + "$ranges" + tail + " 2\n", true},
      {"$totalregion\n2\n$ranges\n0 1 1 0\n$parameters\n", " " + re + "$ranges" + tail + " 2\n",
       false},
      {"$totalregion\n1\n$triregionnumber\n1\n$triranges\n0 0 1 1 0 0\n",
       " In $triranges setting,  1 th region, the two points are indentical, Program stop!\n",
       false},
      {"$totalregion\n1\n$triregionnumber\n1\n$triregiontype\n1 2\n",
       " " + re + "$triregiontype" + tail + " 1\n", false},
      {"$totalregion\n1\n$triregionnumber\n1\n$triregiontype\n",
       " " + re + "$triregiontype" + tail + " 1\n", false},
      {"$gmshsurfparameter\n2\n3\n", " " + re + "$gmshsurfparameter" + tail + " 2\n", false},
      {"$gmshsurfparameter\n2\n3\n$totalregion\n",
       " " + re + "$gmshsurfparameter" + tail + " 2\n", false},
      {"$gmshlineboundary\n1\n5 one\n", " " + re + "$gmshlineboundary" + tail + " 1\n", false},
      {"$gmshlineboundary\n2\n5 1\n6\n", " " + re + "$gmshlineboundary" + tail + " 2\n", false},
      {"$totalregion\n1\n$assignsumrange\n2\n0 1e-4 1e-4 0\n1e-4 0 1e-4 0\n",
       " Setting $assignsumrange region 2 error, xleft is smaller than xright\n", false},
      {"$totalregion\n1\n$assignsumrange\n1\n0 1e-4 0 0\n",
       " Setting $assignsumrange region 1 error, ytop is smaller than ybottom\n", false},
      // A window that cannot be read is reported, not hidden by the next one.
      {"$totalregion\n1\n$assignsumrange\n2\n0 1e-4 top 0\n0 1e-4 1e-4 0\n",
       " " + re + "$assignsumrange" + tail + " 1\n", false},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r.console, c.message)) << c.deck << "\n" << r.console;
    // Compared both ways, so a missed-layer line where none is due fails as well. In these cases
    // it follows a $ranges row that is short or unreadable, not one replaced by the next card.
    EXPECT_EQ(has(r.console, "The missed layer is "), c.missed_layer) << c.deck;
  }
}

// The four values of a window may run over two lines, as the first one does, and commas are
// accepted. They are typed in cm, unlike those of $ranges, so they are compared exactly, with no
// conversion factor.
TEST(GeometryCards, SumWindowsStayInCm) {
  DeckFixture f;
  auto r = f.read("$totalregion\n3\n$assignsumrange\n2\n0 1e-4\n 1e-4 0\n2e-4, 3e-4, 5e-5, -5e-5\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.assignsumrange);
  ASSERT_EQ(s.nsumrange, 2);
  EXPECT_EQ(s.sumxright(1), 1e-4);
  EXPECT_EQ(s.sumytop(1), 1e-4);
  EXPECT_EQ(s.sumxleft(2), 2e-4);
  EXPECT_EQ(s.sumybottom(2), -5e-5);
  // Sized by the 3 regions, not by the 2 windows.
  EXPECT_EQ(s.winsumtrap.extent(), 3);
  EXPECT_TRUE(has(r.console, "Assign summation range=  2\n")) << r.console;
  EXPECT_TRUE(has(r.console, "The sum region range (  1)=  0.00000E+000   1.00000E-004   "
                             "1.00000E-004   0.00000E+000\n"))
      << r.console;
}

TEST(GeometryCards, GmshDeviceFixture) {
  std::ifstream in(std::string(SEMITRI_SOURCE_DIR) + "/tests/run/decks/gmsh_device.inp");
  ASSERT_TRUE(in) << "fixture deck missing";
  std::stringstream deck;
  deck << in.rdbuf();
  DeckFixture f;
  auto r = f.read(deck.str());
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.ngmshsurf, 2);
  EXPECT_EQ(s.gmshsurfid(2), 2);
  EXPECT_EQ(s.ngmshlinebnd, 3);
  EXPECT_EQ(s.gmshlinecode(3), 4);
  EXPECT_EQ(s.ntriregion, 1);
  EXPECT_EQ(s.triregiontype(1), 4);
  EXPECT_DOUBLE_EQ(s.polcharge(1, 3), 1e13);
  EXPECT_FALSE(has(r.console, "forgot to setup the ranges")) << r.console;
  // While some card of the deck is not built yet, the deck stops there,
  // before the conversion to cm; otherwise it is read to its end.
  const bool to_end = !has(r.console, "is not available in this build");
  // Status -1 marks a deck that was read to its end with no mandatory card missing; a stop gives
  // 1.
  if (to_end) {
    EXPECT_EQ(r.status, -1) << r.console;
  }
  // An early stop leaves the values as typed, so the factor is 1 and 0.3 is expected as it stands;
  // after a full read it is 3e-5.
  const double unit = to_end ? 1e-4 : 1.0;
  EXPECT_DOUBLE_EQ(s.trirangepts(1, 2, 1), 0.3 * unit);
  EXPECT_DOUBLE_EQ(s.trispacing(1), 0.5 * unit);
}

}  // namespace
}  // namespace semitri
