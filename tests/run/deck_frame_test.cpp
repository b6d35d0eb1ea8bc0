// The deck frame: card matching, the card loop's statuses and the
// end-of-deck steps in their order.
#include <gtest/gtest.h>

#include "common/console.hpp"
#include "run/card_table.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;

std::string line70(const std::string& s) { return pad(s, 70); }

TEST(CardMatching, RulesOfTheCardWords) {
  struct Case {
    const char* line;
    const char* card;  // nullptr: no card
  } cases[] = {
      {"$gatebias", "$gatebias"},
      {"$gatebias  remark after the word", "$gatebias"},
      {" $gatebias", nullptr},                       // leading blank
      {"$GateBias", nullptr},                        // other capitals
      {"$heatsolvebytXYZ", "$heatsolvebytime"},      // 13-character prefix
      {"xlandscape2D", "$landscape2D"},              // compared from column 2
      {" solvetimestep2D", "$solvetimestep2D"},
      {"$UseAuger", "$UseAuger"},
      {"$UseAuger  remark", nullptr},                // remark before column 20
      {"$UseAuger          remark", "$UseAuger"},    // remark from column 20
      {"$traps", "$usetraps"},                       // second spelling
      {"$ifshockley", "$ifschockley"},
      {"$totalregion", "$totalregion"},
  };
  for (const auto& c : cases) {
    const CardEntry* e = find_card(line70(c.line));
    if (c.card == nullptr) {
      EXPECT_EQ(e, nullptr) << c.line;
    } else {
      ASSERT_NE(e, nullptr) << c.line;
      EXPECT_STREQ(e->word, c.card) << c.line;
    }
  }
}

TEST(CardMatching, EveryCardWordReachesItsOwnHandler) {
  for (const auto& e : card_table()) {
    const CardEntry* found = find_card(line70(e.word));
    ASSERT_NE(found, nullptr) << e.word;
    EXPECT_EQ(found, &e) << e.word << " is caught by " << found->word;
    if (e.alias[0] != '\0') {
      EXPECT_EQ(find_card(line70(e.alias)), &e) << e.alias;
    }
  }
}

// A line with "$" in column 1 that is no card gets one warning naming its
// line and word, and the reading goes on: a misspelt model card is not
// silently skipped. Lines that are cards (second spellings included), and
// remarks that do not start with "$" in column 1, get none (a card word
// after a blank has a warning of its own, below).
TEST(DeckFrame, UnknownDollarLinesAreReportedAndSkipped) {
  DeckFixture f;
  const std::string deck =
      "A remark line\n"
      "$ifshockly   a misspelt card\n"
      "$ifshockley\n"
      " $gatebias   a blank first: a remark\n"
      "$UseAuger  remark before column 20\n"
      "$totalregion\n1\n"
      "$recombine\n1e-10\n"
      "$Recombine\n"
      "xlandscape2D\n"
      "$ifimpact\tremark after a tab\n";
  const auto r = f.read(deck);
  EXPECT_EQ(r.status, 1) << r.console;  // the mandatory cards are missing
  EXPECT_TRUE(test::has(r.console, " Warning: deck line 2 begins with \"$ifshockly\", which is "
                                       "no card word; the line is skipped"))
      << r.console;
  // The Auger card is a card word; the remark beside it is what is wrong.
  EXPECT_TRUE(test::has(r.console, "deck line 5 begins with \"$UseAuger\", which is read as a "
                                   "card only when columns 10 to 19 are blank; the line is "
                                   "skipped"));
  EXPECT_TRUE(test::has(r.console, "deck line 10 begins with \"$Recombine\""));
  EXPECT_TRUE(test::has(r.console, "deck line 12 begins with \"$ifimpact\", which is no card"));
  size_t warnings = 0;
  for (size_t p = r.console.find("; the line is skipped"); p != std::string::npos;
       p = r.console.find("; the line is skipped", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 4u) << r.console;
  EXPECT_TRUE(test::has(r.console, "deck line 4 holds \"$gatebias\" after a blank or tab"));
  // The cards around the skipped lines are read.
  EXPECT_TRUE(f.sim.settings.ifshockley);
  EXPECT_TRUE(f.sim.settings.recombine);
  EXPECT_TRUE(f.sim.settings.landscape2d);
  EXPECT_FALSE(f.sim.settings.useauger);
}

// A card word after blanks or a tab is a remark, not a card: the line gets a
// warning naming its line and the word as written, the card is not read and
// the reading goes on. Indented words that are no card, and the cards whose
// word is compared from column 2 (column 1 may hold a blank), get none.
TEST(DeckFrame, CardWordsAfterABlankOrTabAreReportedAndSkipped) {
  DeckFixture f;
  const std::string deck =
      "$totalregion\n1\n"
      "  $ifschockley\n"                 // line 3: blanks
      "\t$recombine  remark\n1e-10\n"  // line 4: a tab (the value line is a remark too)
      " \t $traps\n"                    // line 6: an alias, blank and tab
      "   $landscape2D\n"                // line 7: compared from column 2, but column 2 is blank
      "   $notacard\n"                   // an indented remark
      "    remark text\n"
      " solvetimestep2D\n"              // a card: column 1 may hold any character
      "1\n1 2 1e-9 1e-8 0.5\n"
      "$ifimpact_ion\n7e5 1.2e6 1 1.5e6 2e6 1\n";
  const auto r = f.read(deck);
  EXPECT_EQ(r.status, 1) << r.console;  // the mandatory cards are missing
  const std::string tail =
      "\" after a blank or tab; a card word counts only from column 1, so the line is a remark "
      "and is skipped";
  for (const auto& [line, word] : {std::pair{3, "$ifschockley"}, std::pair{4, "$recombine"},
                                   std::pair{6, "$traps"}, std::pair{7, "$landscape2D"}})
    EXPECT_TRUE(test::has(r.console, " Warning: deck line " + std::to_string(line) +
                                         " holds \"" + word + tail))
        << line << "\n" << r.console;
  size_t warnings = 0;
  for (size_t p = r.console.find("Warning: deck line"); p != std::string::npos;
       p = r.console.find("Warning: deck line", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 4u) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_FALSE(s.ifshockley);
  EXPECT_FALSE(s.recombine);
  EXPECT_FALSE(s.usetraps);
  EXPECT_FALSE(s.landscape2d);
  // The cards after the remarks are read.
  EXPECT_TRUE(s.solvetimestep2d);
  EXPECT_TRUE(s.ifimpaction);
}

TEST(DeckFrame, EndOfDeckStopsInOrder) {
  struct Case {
    std::string deck;
    int status;
    std::string message;
  } cases[] = {
      {"", 1, "Error, you forgot to setup the total region number"},
      {"$totalregion\n2\n", 1, "Error, you forgot to setup the operation temperature"},
      // The RCWA-only run comes before the read-error stop; without a
      // parameter file it stops.
      {"$only2DRCWA\n$errors\nmany\n", 1, "the deck names none"},
      // A value line missing in the middle: the next card line is read as the
      // value, and the rest of the deck is never read.
      {"$errors\n$totalregion\n2\n", 1, "Error reading specification file. Please recheck."},
      {"$maxiterations\nmany\n", 1, "Error reading specification file. Please recheck."},
      // Regions that are all gmsh surfaces need no $ranges, but they take
      // their materials from $parameters all the same.
      {"$totalregion\n1\n$gmshsurfparameter\n1\n1\n" + test::kMandatoryCards, 1,
       "Error, you forgot to setup the parameters"},
      {"$totalregion\n1\n$gmshsurfparameter\n1\n1\n" + test::kMandatoryCards +
           "$parameters\n1e16 0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0 1000 400 1e-7 1e-7\n",
       -1, "output file is out"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, c.status) << c.deck;
    EXPECT_NE(r.console.find(c.message), std::string::npos) << c.deck << "\n" << r.console;
  }
}

TEST(DeckFrame, FileAndSolverCardsAreReadAndEchoed) {
  DeckFixture f;
  auto r = f.read(
      "remark lines are skipped\n"
      "$totalregion\n3\n"
      "$errors\n1.0D-6\n"
      "$maxiterations\n100.0\n"
      "$xend\n1e-4 0.5e-4\n"
      "$infile\nmesh.msh\n3\n"
      "$outfile\nresult\n"
      "$usepardiso\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.ntotalregion, 3);
  EXPECT_DOUBLE_EQ(s.convtol, 1e-6);
  EXPECT_EQ(s.maxiter, 100);
  EXPECT_DOUBLE_EQ(s.xend[1], 1e-4);
  EXPECT_EQ(s.meshfilename, "mesh.msh");
  EXPECT_EQ(s.meshtype, 3);
  EXPECT_EQ(s.outfilename, "result");
  EXPECT_TRUE(s.usepardiso);
  EXPECT_NE(r.console.find("parameter region No. is    3\n"), std::string::npos);
  EXPECT_NE(r.console.find("Error in $xend, xend(1) (Left) should be smaller"),
            std::string::npos);
  EXPECT_EQ(s.thermalcond(3), 1.0);
  EXPECT_EQ(s.heatcapacity(1), 1.0);
}

}  // namespace
}  // namespace semitri
