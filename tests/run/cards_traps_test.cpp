// The trap cards: tables from the deck, the echo layouts (including the one
// that wraps onto a new line after twelve levels), the order checks and the
// row-error stops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::DeckResult;

// A deck read to its end stops only at the first mandatory card it lacks.
bool read_to_end(const DeckResult& r) {
  // The status is 1 for the refused decks too, so the text of the message has to be checked with
  // it.
  return r.status == 1 &&
         r.console.find("Error, you forgot to setup the operation temperature") !=
             std::string::npos;
}

// The console after the region-count echo.
std::string after_region_count(const std::string& console) {
  const auto p = console.find("parameter region No. is");
  // With no region-count echo, as when the deck stopped before it, the whole console is returned
  // and the comparison shows what was printed.
  if (p == std::string::npos) return console;
  return console.substr(console.find('\n', p) + 1);
}

// The console lines between the region-count echo and the end-of-deck stop.
std::string card_echo(const DeckResult& r) {
  std::string s = after_region_count(r.console);
  const auto p = s.find(" Error, you forgot");
  // The leading blank in the search text belongs to the stop line, so it is cut off with it and
  // the echo ends at its own line break.
  return p == std::string::npos ? s : s.substr(0, p);
}

// Builds the echo of n equal levels on one line: the blocks are joined by one blank with none at
// the end, so n = 3 gives the block three times with two blanks between them. For n below 2 the
// block comes back once.
std::string repeat_joined(const std::string& block, int n) {
  std::string s = block;
  for (int k = 2; k <= n; ++k) s += " " + block;
  return s;
}

// The sign of the density carries the kind of trap, so -5e15 has to be stored and echoed with its
// sign, and a density of 0 turns the region's trap off while its row must still be there.
TEST(TrapCards, DiscreteLevelsFromTheDeck) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n3\n"
      "$traps\n"
      "1e16 0.3 1 1e-9 1e-9\n"
      "0 0 1 1 1\n"
      "-5e15 0.6 2 1e-8 1e-7\n");
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.usetraps);
  EXPECT_EQ(s.ntraplevel, 1);
  // Here the region is the first index and the level the second, and both sizes are checked before
  // any element is read.
  ASSERT_EQ(s.trapdensity.extent(1), 3);  // region first
  ASSERT_EQ(s.trapdensity.extent(2), 1);
  EXPECT_EQ(s.trapdensity(1, 1), 1e16);   // donor-like
  EXPECT_EQ(s.trapdensity(2, 1), 0.0);    // no trap
  EXPECT_EQ(s.trapdensity(3, 1), -5e15);  // acceptor-like
  EXPECT_EQ(s.trapenergy(3, 1), 0.6);
  EXPECT_EQ(s.trapdegen(3, 1), 2.0);
  EXPECT_EQ(s.traptaun(3, 1), 1e-8);
  EXPECT_EQ(s.traptaup(3, 1), 1e-7);
  EXPECT_EQ(card_echo(r),
            " Use traps model\n"
            "  1.00000E+016    0.3  1.0   1.00000E-009   1.00000E-009\n"
            "  0.00000E+000    0.0  1.0   1.00000E+000   1.00000E+000\n"
            " -5.00000E+015    0.6  2.0   1.00000E-008   1.00000E-007\n");
  // The discrete card must leave the Gaussian model alone: flag off, no levels and no table
  // allocated.
  EXPECT_FALSE(s.gaussiantraps);
  EXPECT_EQ(s.ngausstrap, 0);
  EXPECT_FALSE(s.gtraptype.allocated());
}

// A slash ends a row early and the values not yet given keep their defaults; two commas with
// nothing between them skip one value. In "1e15,,, 1e-9 /" the energy and the degeneracy are
// skipped, 1e-9 becomes the electron lifetime and the slash leaves the hole lifetime at its
// default. Without the slash a short row is an error, as the stop tests below show.
TEST(TrapCards, ValuesLeftOutKeepTheirDefaults) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$usetraps\n"
      "1e16 0.3 /\n"
      "1e15,,, 1e-9 /\n"
      "$gaussiantraps\n1\n"
      "1 1e17 0.4 /\n"
      "2 1e17 0.4 ,,, 1e-6 /\n");
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.trapdegen(1, 1), 1.0);
  // The default lifetimes differ between the cards, 1e200 for discrete levels and 1e20 for
  // Gaussian ones, so the two can't share one constant.
  EXPECT_EQ(s.traptaun(1, 1), 1e200);
  EXPECT_EQ(s.traptaup(1, 1), 1e200);
  EXPECT_EQ(s.trapenergy(2, 1), 0.0);
  EXPECT_EQ(s.traptaun(2, 1), 1e-9);
  EXPECT_EQ(s.traptaup(2, 1), 1e200);
  EXPECT_EQ(s.gtraptype(1), 1);
  EXPECT_EQ(s.gtrapwidth(1, 1), 0.01);
  EXPECT_EQ(s.gtrapdegen(1, 1), 1.0);
  EXPECT_EQ(s.gtraptaun(1, 1), 1e20);
  EXPECT_EQ(s.gtraptaup(1, 1), 1e20);
  EXPECT_EQ(s.gtraptaun(2, 1), 1e-6);
  EXPECT_EQ(s.gtraptaup(2, 1), 1e20);
}

// $usemultitraps after $traps replaces the one-level table by a three-level one, so ntraplevel
// goes from 1 to 3 and no value of the first card may remain. Each row holds the levels one after
// another, five values each.
TEST(TrapCards, MultiLevelRowsAndRepeatedCards) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$traps\n1 0.1 1 1 1\n2 0.2 1 1 1\n"
      "$usemultitraps\n3\n"
      "11 0.11 1 1e-9 2e-9  12 0.12 2 3e-9 4e-9  13 0.13 3 5e-9 6e-9\n"
      "21 0.21 1 1 1  22 0.22 1 1 1  23 0.23 1 1 1 remark\n");
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.usetraps);
  EXPECT_EQ(s.ntraplevel, 3);
  ASSERT_EQ(s.trapdensity.extent(1), 2);
  ASSERT_EQ(s.trapdensity.extent(2), 3);
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 3; ++k) {
      // The deck's densities are made from the indices, so region 2, level 3 must hold 23 and a
      // swapped pair of indices would be seen.
      EXPECT_EQ(s.trapdensity(i, k), 10 * i + k) << i << " " << k;
      // 0.1 * i + 0.01 * k is computed and can differ in the last bits from the number read from
      // the deck, hence the comparison with a tolerance.
      EXPECT_DOUBLE_EQ(s.trapenergy(i, k), 0.1 * i + 0.01 * k) << i << " " << k;
    }
  EXPECT_EQ(s.trapdegen(1, 2), 2.0);
  EXPECT_EQ(s.traptaun(1, 3), 5e-9);
  EXPECT_EQ(s.traptaup(1, 3), 6e-9);
}

// A count of 0 levels: empty tables, each region's row read and ignored, the
// traps model on, and the cards after it read as usual.
TEST(TrapCards, ZeroLevelsAreAccepted) {
  DeckFixture f;
  auto r = f.read("$totalregion\n2\n$multitraps\n0\n1e16 0.3 1 1e-9 1e-9\nanything\n$errors\n1e-4\n");
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.usetraps);
  EXPECT_EQ(s.ntraplevel, 0);
  EXPECT_EQ(s.trapdensity.extent(2), 0);
  // The $errors card is reached only if exactly one row per region was passed over. The word
  // "anything" shows that the contents of those rows are not parsed.
  EXPECT_EQ(s.convtol, 1e-4);
}

// The echo layouts of every trap card; with more than twelve discrete levels
// the line wraps and the thirteenth level starts a new line.
TEST(TrapCards, EchoLayouts) {
  // One level as deck text; the blank at its end lets the copies be strung together into a row.
  const std::string level = "1 .25 1 1 2 ";
  std::string row13;
  for (int k = 1; k <= 12; ++k) row13 += level;
  // The last level has a density and an energy of its own, so the echo and the table show where
  // the thirteenth level went.
  row13 += "13 .5 1 1 2";
  // The same level as echoed by a multi-level card, with three decimals for the energy. The layout
  // depends on the number of levels and not on the card, so $multitraps with one level prints one
  // decimal, as $traps does.
  const std::string block = "  1.00000E+000    0.250  1.0   1.00000E+000   2.00000E+000";
  // The twelve-level case is given the thirteen-level row on purpose: the surplus level must be
  // neither echoed nor wrapped. In the first Gaussian case 0.35 prints as 0.3 and 0.05 as 0.1,
  // because the nearest doubles lie just below 0.35 and just above 0.05.
  struct Case {
    const char* name;
    std::string card;
    std::string echo;
  } cases[] = {
      {"one level of $multitraps: one decimal", "$multitraps\n1\n1e16 0.345 1 1e-9 2e-9\n",
       "  1.00000E+016    0.3  1.0   1.00000E-009   2.00000E-009\n"},
      {"two levels of $multitraps: three decimals", "$multitraps\n2\n1 .25 1 1 2 1 .25 1 1 2\n",
       block + " " + block + "\n"},
      {"twelve levels fill one line", "$multitraps\n12\n" + row13 + "\n",
       repeat_joined(block, 12) + "\n"},
      {"the thirteenth level wraps", "$multitraps\n13\n" + row13 + "\n",
       repeat_joined(block, 12) + "\n" +
           "  1.30000E+001    0.500  1.0   1.00000E+000   2.00000E+000\n"},
      {"one Gaussian level shows the type", "$gaussiantraps\n1\n11 -1e17 0.35 0.05 2 1e-9 1e-8\n",
       "  11  -1.00000E+017    0.3  0.1   2.00000E+000   1.00000E-009   1.00000E-008\n"},
      {"two Gaussian levels: twelve values, no type",
       "$gaussiantraps\n2\n2 1e17 0.4 0.1 1 1e-9 1e-9 3e16 0.7 0.2 2 1e-8 1e-7\n",
       "  1.00000E+017    0.4  0.1   1.00000E+000   1.00000E-009   1.00000E-009"
       "   3.00000E+016    0.7  0.2   2.00000E+000   1.00000E-008   1.00000E-007\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n1\n" + c.card);
    ASSERT_TRUE(read_to_end(r)) << c.name << "\n" << r.console;
    EXPECT_EQ(card_echo(r), c.echo) << c.name;
  }
  // The wrap belongs to the echo only, so levels 12 and 13 are looked up in the table to show that
  // they were stored side by side.
  DeckFixture f;
  auto r = f.read("$totalregion\n1\n$multitraps\n13\n" + row13 + "\n");
  EXPECT_EQ(f.sim.settings.trapdensity(1, 12), 1.0);
  EXPECT_EQ(f.sim.settings.trapdensity(1, 13), 13.0);
  EXPECT_EQ(f.sim.settings.trapenergy(1, 13), 0.5);
}

// The trap tables are sized by the region count, so a card that comes before $totalregion has to
// stop even though the count follows. The $multitraps pair has a message of its own, while
// $gaussiantraps uses that of $traps.
TEST(TrapCards, OrderChecks) {
  struct Case {
    const char* card;
    const char* message;
  } cases[] = {
      {"$traps\n1 0 1 1 1\n",
       "You must set the total region numbers before setting the traps, Program stop"},
      {"$usetraps\n1 0 1 1 1\n",
       "You must set the total region numbers before setting the traps, Program stop"},
      {"$multitraps\n1\n1 0 1 1 1\n",
       "You must set the total region numbers before setting the multi traps, Program stop"},
      {"$usemultitraps\n1\n1 0 1 1 1\n",
       "You must set the total region numbers before setting the multi traps, Program stop"},
      {"$gaussiantraps\n1\n1 0 0 0.1 1 1 1\n",
       "You must set the total region numbers before setting the traps, Program stop"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(std::string(c.card) + "$totalregion\n1\n");
    EXPECT_EQ(r.status, 1) << c.card;
    EXPECT_EQ(r.console, std::string(" ") + c.message + "\n") << c.card;
    // The stop must come before the card turns the discrete traps model on.
    EXPECT_FALSE(f.sim.settings.usetraps);
  }
}

// Stops inside the cards: the row errors in their forms (the echo of a row
// comes before the stop for its values), the count checks, and the refused
// values of a level that is switched on.
TEST(TrapCards, StopsWithTheCardsMessages) {
  const std::string re = "Error! The program has not finished reading ";
  const std::string tail = ". Usually you may missed some layer data";
  std::string long_row = "1e16 0.3 1 1e-9";
  // Pads with blanks to exactly 200 characters, so the fifth value starts at the 201st. The reader
  // then sees only four values, the hole lifetime keeps its default of 1e200 in the echo, and the
  // row counts as short.
  long_row.resize(200, ' ');
  long_row += "1e-9";
  // The name in a message is not always the name in the deck: rows of $multitraps are reported
  // under $traps, and values refused after $traps are reported under $usetraps. The number after a
  // row error is the region whose row failed. A refused value names region and level, and levels
  // that are off are passed over: with "0 0 1 0 0" in region 1, the zero lifetime reported is that
  // of region 2.
  struct Case {
    const char* name;
    std::string deck;  // after "$totalregion\n2\n"
    std::string expected;  // the last lines of the console
  } cases[] = {
      {"a discrete row with four values: echo, then forms (iii)",
       "$traps\n1e16 0.3 1 1e-9 1e-9\n1e16 0.3 1 1e-9\n",
       "  1.00000E+016    0.3  1.0   1.00000E-009   1.00000E+200\n"
       " " + re + "$traps or $usetraps" + tail + " 2\n The missed layer is  2\n"},
      {"a value that is not a number", "$usetraps\n1e16 0.3 one 1e-9 1e-9\n",
       "  1.00000E+016    0.3  1.0   1.00000E+200   1.00000E+200\n"
       " " + re + "$traps or $usetraps" + tail + " 1\n The missed layer is  1\n"},
      {"a card where row 2 is expected", "$traps\n1e16 0.3 1 1e-9 1e-9\n$recombine\n1\n1\n",
       " " + re + "$traps" + tail + " 2\n"},
      {"$multitraps rows name $traps", "$multitraps\n2\n$traps\n",
       " " + re + "$traps" + tail + " 1\n"},
      {"a card in place of the count of $multitraps", "$multitraps\n$traps\n",
       " " + re + "$multitraps" + tail + "\n"},
      {"an empty count line of $multitraps", "$multitraps\n\n1 0 1 1 1\n",
       " " + re + "$multitraps" + tail + "\n"},
      {"a count that is not a number: the first row check", "$multitraps\nthree\n1 0 1 1 1\n",
       " " + re + "$traps" + tail + " 1\n"},
      {"a card in place of the count of $gaussiantraps", "$gaussiantraps\n$traps\n",
       " " + re + "$gaussiantraps" + tail + "\n"},
      {"three Gaussian levels: no row is read", "$gaussiantraps\n3\n1 1e16 0.3\n",
       " error number of gaussiantrap levels\n Error in $gaussiantraps (deck line 4): the level "
       "number 3 must be 1 or 2\n"},
      {"a short Gaussian row", "$gaussiantraps\n1\n1 1e16 0.3 0.1 1 1e-9\n",
       "   1   1.00000E+016    0.3  0.1   1.00000E+000   1.00000E-009   1.00000E+020\n"
       " " + re + "$gaussiantraps or Usually you may missed some layer data 1\n"
       " The missed layer is  1\n"},
      {"a card where a Gaussian row is expected", "$gaussiantraps\n2\n$usetraps\n",
       " " + re + "$gaussiantraps" + tail + " 1\n"},
      {"values beyond the 200th character are not seen", "$traps\n" + long_row + "\n",
       "  1.00000E+016    0.3  1.0   1.00000E-009   1.00000E+200\n"
       " Only the first 200 characters of a row are read; row 1 fills them all\n"
       " " + re + "$traps or $usetraps" + tail + " 1\n The missed layer is  1\n"},
      {"negative trap levels are refused", "$usemultitraps\n-2\n\n\n",
       " In $multitraps, the number of trap levels is -2; it should be at least 0, Program stop\n"},
      {"a zero electron lifetime of a trap that is on", "$traps\n0 0 1 0 0\n1e16 0.3 1 0 1e-9\n",
       "  1.00000E+016    0.3  1.0   0.00000E+000   1.00000E-009\n"
       " In $usetraps, region 2, level 1: the electron lifetime should be larger than 0, "
       "Program stop\n"},
      {"a negative hole lifetime on level 2", "$multitraps\n2\n0 0 1 1 1 1e15 0.2 1 1e-9 -1e-9\n",
       " In $multitraps, region 1, level 2: the hole lifetime should be larger than 0, "
       "Program stop\n"},
      {"a zero degeneracy of a trap that is on", "$traps\n-1e16 0.3 0 1e-9 1e-9\n",
       " In $usetraps, region 1, level 1: the degeneracy factor should be larger than 0, "
       "Program stop\n"},
      {"a Gaussian table with a negative degeneracy", "$gaussiantraps\n1\n2 0 0.3 0.1 -1 0 0\n",
       " In $gaussiantraps, region 1, level 1: the degeneracy factor should be larger than 0, "
       "Program stop\n"},
      {"a zero Gaussian lifetime of a level that is on",
       "$gaussiantraps\n2\n0 0 0 0 0 0 0 1e16 0.3 0.1 1 1e-9 0\n",
       " In $gaussiantraps, region 1, level 2: the hole lifetime should be larger than 0, "
       "Program stop\n"},
      {"the deck ends inside the rows", "$traps\n1e16 0.3 1 1e-9 1e-9\n",
       " Error reading the input deck at line 5 (card $usetraps)\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n2\n" + c.deck);
    EXPECT_TRUE(test::stops_ending_with(r, c.expected)) << c.name;
  }
}

// The checks of degeneracy and lifetimes apply to levels in use. A Gaussian row of type 2 with
// zero density still has its degeneracy checked, as a case above shows, so there it is the type 0
// and not the density that lets the -1 pass.
TEST(TrapCards, LevelsThatAreOffAreNotChecked) {
  DeckFixture f;
  // Zero density: lifetimes and degeneracy of zero are harmless. A Gaussian
  // type without a table (0) ignores the first level's degeneracy too.
  auto r = f.read(
      "$totalregion\n2\n"
      "$traps\n0 0 0 0 0\n0 0 1 -1 1\n"
      "$gaussiantraps\n1\n0 0 0 0 -1 0 0\n12 1e16 0.3 0.1 1 1e-9 1e-9\n");
  EXPECT_TRUE(read_to_end(r)) << r.console;
  // The second Gaussian row was stored, so the reader went on past the odd values of the first.
  EXPECT_EQ(f.sim.settings.gtraptype(2), 12);
}

}  // namespace
}  // namespace semitri
