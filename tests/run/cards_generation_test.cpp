// The optical-generation cards: region rates, the generation-file card, the
// analytic profiles and the carrier restriction.
#include <gtest/gtest.h>

#include <string>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::DeckResult;

bool has(const DeckResult& r, const std::string& text) {
  return r.console.find(text) != std::string::npos;
}

// The decks of this file leave out the mandatory $opertemp card, so a deck whose cards were
// accepted still ends with status 1, at the check after the last card. A card that stops the run
// gives status 1 too, which is why the message is tested with it.
bool read_through(const DeckResult& r) {
  return r.status == 1 && has(r, "Error, you forgot to setup the operation temperature");
}

TEST(GenerationCards, RegionRatesAreReadAndEchoed) {
  DeckFixture f;
  // $generation takes one row for each region of $totalregion, here three. The second row shows
  // that a zero rate is accepted, the third that text after the number is ignored.
  const auto r = f.read("$totalregion\n3\n$generation\n1e21\n0\n5e20 remark\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const GenerationSettings& s = f.sim.settings;
  EXPECT_TRUE(s.generation);
  EXPECT_FALSE(s.usegenfunc);
  EXPECT_EQ(f.sim.settings.genrate(1), 1e21);
  EXPECT_EQ(f.sim.settings.genrate(2), 0.0);
  EXPECT_EQ(f.sim.settings.genrate(3), 5e20);
  EXPECT_TRUE(has(r, " Generation rate consideration is turned on\n  1.00000E+021\n"
                     "  0.00000E+000\n  5.00000E+020\n"))
      << r.console;
}

// Neither card turns the generation itself on, and the second does not clear the first: with both
// in the deck both flags are true and generation stays false.
TEST(GenerationCards, CarrierRestrictionLeavesGenerationOff) {
  DeckFixture f;
  const auto r = f.read("$totalregion\n1\n$only_ele_gen\n$only_hole_gen\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const GenerationSettings& s = f.sim.settings;
  EXPECT_TRUE(s.onlyelegen);
  EXPECT_TRUE(s.onlyholegen);
  EXPECT_FALSE(s.generation);
  EXPECT_TRUE(has(r, " Generation only considering electrons. Warning: current will not be "
                     "consistent and system may not be neutral\n"));
  EXPECT_TRUE(has(r, " Generation only considering holes. Warning:"));
}

// The flags overlap: $usegenspecfunc and $usespecgen also set usegenfunc, while $usegenfile leaves
// it false. A true usegenfunc therefore does not tell which of the three cards was in the deck.
TEST(GenerationCards, SourceCardsSetTheirFlags) {
  struct Case {
    const char* cards;
    bool usegenfunc, usegenfile, usegenspecfunc, usespecgen;
    const char* echo;
  } cases[] = {
      {"$usegenfunc\n", true, false, false, false,
       " Generation rate consideration is turned on, Using plugin generation rate funcion\n"},
      {"$usegenspecfunc\n", true, false, true, false,
       " Generation rate consideration is turned on, Using plugin generation rate funcion\n"},
      {"$usegenfile\ngen.txt\n1 2.0 5.5e-7\n", false, true, false, false,
       " Generation rate consideration is turned on, generation rate file\n 1 2 5.5e-07\n"},
      {"$usespecgen\n1\n1 1e21 1 1e-4 2e-4 5e-4 0\n", true, false, false, true,
       " Generation rate, Using predesigngeneration func\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r = f.read(std::string("$totalregion\n1\n") + c.cards);
    ASSERT_TRUE(read_through(r)) << c.cards << r.console;
    const GenerationSettings& s = f.sim.settings;
    EXPECT_TRUE(s.generation) << c.cards;
    EXPECT_EQ(s.usegenfunc, c.usegenfunc) << c.cards;
    EXPECT_EQ(s.usegenfile, c.usegenfile) << c.cards;
    EXPECT_EQ(s.usegenspecfunc, c.usegenspecfunc) << c.cards;
    EXPECT_EQ(s.usespecgen, c.usespecgen) << c.cards;
    EXPECT_TRUE(has(r, c.echo)) << c.cards << r.console;
  }
}

// The first number decides how many of the following ones are kept: two for type 1, four for type
// 2, none for type 3. Surplus numbers are ignored, not an error, and unused slots stay 0.
TEST(GenerationCards, FileTypeLineTakesTheValuesOfItsType) {
  struct Case {
    const char* line;
    int gentype;
    double v1, v2, v3, v4;
  } cases[] = {
      {"1 2.0 5.5e-7", 1, 2.0, 5.5e-7, 0.0, 0.0},
      {"1 2.0 5.5e-7 8 9", 1, 2.0, 5.5e-7, 0.0, 0.0},  // type 1 takes two values
      {"2 1.0 4.5e-7 0.5 1.0", 2, 1.0, 4.5e-7, 0.5, 1.0},
      {"3 1 2", 3, 0.0, 0.0, 0.0, 0.0},  // no file: the region rates stay
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r =
        f.read(std::string("$totalregion\n1\n$usegenfile\n profile.txt  \n") + c.line + "\n");
    ASSERT_TRUE(read_through(r)) << c.line << r.console;
    const GenerationSettings& s = f.sim.settings;
    // The trailing blanks of the name line are cut but the leading one is kept, so indenting the
    // name in a deck changes the stored string.
    EXPECT_EQ(s.genfile, " profile.txt");
    EXPECT_EQ(s.gentype, c.gentype);
    EXPECT_EQ(s.genvalues[1], c.v1);
    EXPECT_EQ(s.genvalues[2], c.v2);
    EXPECT_EQ(s.genvalues[3], c.v3);
    EXPECT_EQ(s.genvalues[4], c.v4);
  }
}

// A row is the type followed by six parameters, separated by blanks or commas. In the second row
// the leading 3 is the type and the closing 1e-4 is parameter 6.
TEST(GenerationCards, AnalyticProfileRowAndEcho) {
  DeckFixture f;
  const auto r = f.read(
      "$totalregion\n1\n$usespecgen\n2\n1 1e21 1 1e-4 2e-4 5e-4 0\n3,2,0.5,1e-5,3e-5,0,1e-4\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const GenerationSettings& s = f.sim.settings;
  ASSERT_EQ(s.nspecgen, 2);
  EXPECT_EQ(s.specgentype(1), 1);
  EXPECT_EQ(s.specgenpar1(1), 1e21);
  EXPECT_EQ(s.specgenpar3(1), 1e-4);
  EXPECT_EQ(s.specgenpar5(1), 5e-4);
  EXPECT_EQ(s.specgentype(2), 3);
  EXPECT_EQ(s.specgenpar6(2), 1e-4);
  // Each profile is echoed as seven lines, the type first and printed as a real number. The eighth
  // line expected here, 3.00000E+000, is the type of profile 2, so nothing may be printed between
  // the profiles.
  EXPECT_TRUE(has(r, "\n  1.00000E+000\n  1.00000E+021\n  1.00000E+000\n  1.00000E-004\n"
                     "  2.00000E-004\n  5.00000E-004\n  0.00000E+000\n  3.00000E+000\n"))
      << r.console;
}

// The number after a row message is the row that failed: one good row of two gives 2. In
// $generation, a card line in place of a row is reported without the missed-layer line, while
// unreadable text or a blank line adds it. $usespecgen gives no number when its count line is
// missing, since no row was begun.
TEST(GenerationCards, StopsOfTheGenerationCards) {
  const std::string genrow =
      "Error! The program has not finished reading $generation. Usually you may missed some "
      "layer data";
  const std::string specrow =
      "Error! The program has not finished reading $usespecgen. Usually you may missed some "
      "layer data";
  struct Case {
    std::string deck;
    std::string message;
    std::string absent;  // a text that must not be printed
  } cases[] = {
      {"$generation\n1e21\n",
       "You must set the total region numbers before setting the generation rate, Program stop",
       "1.00000E+021"},
      {"$totalregion\n2\n$generation\n1e21\n$usegenfunc\n", genrow + " 2\n",
       "The missed layer is"},
      {"$totalregion\n2\n$generation\n1e21\nlots\n", genrow + " 2\n The missed layer is  2\n",
       "Using plugin"},
      {"$totalregion\n2\n$generation\n1e21\n\n", genrow + " 2\n The missed layer is  2\n", "~"},
      {"$totalregion\n1\n$usegenfile\ngen.txt\n$usegenfunc\n",
       "Error! The program has not finished reading '$usegenfile. Usually you may missed some "
       "layer data\n",
       "Using plugin"},
      {"$totalregion\n1\n$usegenfile\ngen.txt\n1 2.0\n", "reading '$usegenfile. Usually", "~"},
      {"$totalregion\n1\n$usegenfile\ngen.txt\n1 2.0 0\n",
       "Error in $usegenfile: the wavelength 0 m must be positive", "~"},
      {"$totalregion\n1\n$usespecgen\n$usegenfunc\n", specrow + "\n", "Using plugin"},
      {"$totalregion\n1\n$usespecgen\n0\n", "error number of $usespecgen region number", "~"},
      {"$totalregion\n1\n$usespecgen\n2\n1 1 1 1 1 0 0\n$usegenfunc\n", specrow + " 2\n", "~"},
      {"$totalregion\n1\n$usespecgen\n1\n4 1 1 1 1 1 1\n",
       "Error! unknown type setting $usespecgen in function 1\n", "1.00000E+000"},
      {"$totalregion\n1\n$usespecgen\n1\n2 1 1 1 1 1\n", specrow + " 1\n", "~"},
      {"$totalregion\n1\n$usespecgen\n1\n2 1 1 0 1 1 1\n",
       "Error in $usespecgen: profile 1: the lengths p3 = 0 and p4 = 1 cm must be positive", "~"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r, c.message)) << c.deck << "\n" << r.console;
    // The absent text catches a stop that comes too late: 1.00000E+021 would mean that the rate
    // was echoed before the region count was checked, and "Using plugin" that the card after the
    // broken one was still carried out. Cases with nothing to exclude use ~.
    EXPECT_FALSE(has(r, c.absent)) << c.deck << "\n" << r.console;
    EXPECT_FALSE(has(r, "forgot to setup")) << c.deck;
  }
}

}  // namespace
}  // namespace semitri
