// The recombination, impact-ionisation and lifetime cards: flags and
// per-region coefficients from the deck, their echoes, the order checks and
// the row-error stops.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::DeckResult;

// Status 1 alone proves little, since the order checks below also end with it. The decks here lack
// mandatory cards, so the message about the operation temperature is the sign that the reader got
// past the cards under test.
bool read_to_end(const DeckResult& r) {
  return r.status == 1 &&
         r.console.find("Error, you forgot to setup the operation temperature") !=
             std::string::npos;
}

// The console lines between the region-count echo and the end-of-deck stop.
std::string card_echo(const DeckResult& r) {
  std::string s = r.console;
  const auto p = s.find("parameter region No. is");
  // The + 1 drops the line break itself. With no line break after the marker, find gives npos,
  // npos + 1 wraps to 0 and the text is kept whole instead of substr going out of range.
  if (p != std::string::npos) s = s.substr(s.find('\n', p) + 1);
  const auto q = s.find(" Error, you forgot");
  // Nothing is cut when the end-of-deck message is absent, so a reader that stopped elsewhere
  // shows its own message in the failed comparison.
  return q == std::string::npos ? s : s.substr(0, q);
}

// Each switch is read in a deck of its own and must both change its flag from the default and
// print its line at the very start of the console. The two Shockley spellings share one flag and
// one line.
TEST(RecombinationCards, SwitchesAndTheirLines) {
  struct Case {
    const char* card;
    // A predicate lets the table also cover nodynarecombine, which is stored in the negative:
    // $ifdynarecombine has to turn it from true to false, and the lambda inverts it so that the
    // loop can treat all cards alike.
    std::function<bool(const Settings&)> set;
    const char* line;
  } cases[] = {
      {"$ifshockley", [](const Settings& s) { return s.ifshockley; },
       " Program will consider the Shockley Read Hall Recombination\n"},
      {"$ifschockley", [](const Settings& s) { return s.ifshockley; },
       " Program will consider the Shockley Read Hall Recombination\n"},
      {"$ifdynarecombine", [](const Settings& s) { return !s.nodynarecombine; },
       "Use dynamic recombination function \n"},
      {"$usenonRAugRasheat", [](const Settings& s) { return s.usenonraugrasheat; },
       " The program will use nonradiative and Auger recombination as the heat source\n"},
      {"$usedynataunrfunc", [](const Settings& s) { return s.usedynataunrfunc; },
       " The function of dyna taun and taup is activated. Be sure to run 2D-zorv-dyna.exe and "
       "compile libupdatetaunr\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    // Without this check before the read, a flag that is on by default would pass even if its card
    // did nothing.
    EXPECT_FALSE(c.set(f.sim.settings)) << c.card;
    // No $totalregion needed: these cards have no per-region data.
    auto r = f.read(std::string(c.card) + "\n");
    EXPECT_TRUE(c.set(f.sim.settings)) << c.card;
    // Only as many characters as the expected line has are compared, since the console may go on
    // with the stop for the missing cards.
    EXPECT_EQ(r.console.substr(0, std::string(c.line).size()), c.line) << c.card;
  }
  DeckFixture f;
  // Both spellings in one deck: the second must not switch the flag back off, and the flags
  // checked below must stay at their defaults.
  f.read("$ifshockley\n$ifschockley\n");
  EXPECT_TRUE(f.sim.settings.ifshockley);
  EXPECT_FALSE(f.sim.settings.recombine);
  EXPECT_FALSE(f.sim.settings.useauger);
  EXPECT_FALSE(f.sim.settings.ifimpaction);
  EXPECT_TRUE(f.sim.settings.nodynarecombine);
}

// The deck has two regions, so each card is followed by two rows. The remark after 1.1e-10 and the
// 9 after 4e-31 are surplus: a row gives up only the values its card needs and the rest is
// ignored.
TEST(RecombinationCards, PerRegionCoefficientsAndEchoes) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$recombine\n1.1e-10 remark\n2e-11\n"
      "$UseAuger\n3e-30\n4e-31, 9\n"
      "$ifimpact_ion\n7e5 1.23e6 1 1.6e6 2e6 1\n1 2 3 4 5 6\n");
  // An assertion, because the per-region tables read below may not exist if the reader stopped
  // early.
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.recombine);
  EXPECT_TRUE(s.useauger);
  EXPECT_TRUE(s.ifimpaction);
  EXPECT_EQ(s.radcoef(1), 1.1e-10);
  EXPECT_EQ(s.radcoef(2), 2e-11);
  EXPECT_EQ(s.augercoef(1), 3e-30);
  EXPECT_EQ(s.augercoef(2), 4e-31);
  // The first index is the position in the row and the second is the region, so the fourth value
  // of row 1, 1.6e6, is found at (4, 1).
  EXPECT_EQ(s.impactpar(1, 1), 7e5);   // a_n
  EXPECT_EQ(s.impactpar(2, 1), 1.23e6);  // b_n
  EXPECT_EQ(s.impactpar(4, 1), 1.6e6);   // a_p
  // Row 2 holds 1 to 6, so each value equals its own position and a swapped or shifted index shows
  // at once.
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(s.impactpar(c, 2), c);
  // Six lines per region for the impact coefficients.
  EXPECT_EQ(card_echo(r),
            "  1.10000E-010\n"
            "  2.00000E-011\n"
            "Auger Coefficient =   3.00000E-030\n"
            "Auger Coefficient =   4.00000E-031\n"
            "impact ionization rate consideration is turned on\n"
            "  7.00000E+005\n  1.23000E+006\n  1.00000E+000\n"
            "  1.60000E+006\n  2.00000E+006\n  1.00000E+000\n"
            "  1.00000E+000\n  2.00000E+000\n  3.00000E+000\n"
            "  4.00000E+000\n  5.00000E+000\n  6.00000E+000\n");
}

// The second and third decks hold the same two cards in opposite order and neither may warn. The
// check therefore can't be made when $UseAuger is read; it has to wait until the whole deck is
// known.
TEST(RecombinationCards, AugerWithoutRecombineIsReportedAtTheEndOfTheDeck) {
  const std::string warning = "Warning: $UseAuger is given without $recombine";
  struct Case {
    const char* deck;
    bool warned;
  } cases[] = {
      {"$totalregion\n1\n$UseAuger\n1e-30\n", true},
      {"$totalregion\n1\n$recombine\n1e-10\n$UseAuger\n1e-30\n", false},
      {"$totalregion\n1\n$UseAuger\n1e-30\n$recombine\n1e-10\n", false},
  };
  for (auto& c : cases) {
    DeckFixture f;
    // The mandatory cards are added so that reading doesn't end at the first one missing, before
    // the warning can appear.
    auto r = f.read(c.deck + test::kMandatoryCards + "$gmshsurfparameter\n1\n1\n");
    EXPECT_TRUE(f.sim.settings.useauger);
    // Comparing two booleans checks both ways: the warning must be there in the first case and
    // must be absent in the other two.
    EXPECT_EQ(r.console.find(warning) != std::string::npos, c.warned) << c.deck << r.console;
  }
}

// Lifetime functions: each code takes its own number of coefficients from
// the row and echoes exactly those.
TEST(RecombinationCards, LifetimeFunctionRows) {
  // The rows carry more values than some codes use. Code 1 takes three, so 7 and 8 in the first
  // row must not be stored; codes 0 and 99 take none; code 241 takes twelve and leaves out the 13.
  struct Case {
    const char* row;
    int code;
    std::vector<double> stored;  // c1, c2, ... (the rest stays 0)
    // A null pointer means that only the header line of the echo is checked for this row.
    const char* echo;
  } cases[] = {
      {"1 1e-9 1.5 300 7 8", 1, {1e-9, 1.5, 300},
       "    1  1.00000E-009   1.50000E+000   3.00000E+002\n"},
      {"0 5 6 7", 0, {}, "    0\n"},
      {"99 5 6 7", 99, {}, "   99\n"},
      {"2 1e-9 2e-9 1.5 2.5 300", 2, {1e-9, 2e-9, 1.5, 2.5, 300}, nullptr},
      {"4 1e-9 1e-6 1e17 1 2e-9 3e-6 1e17 1", 4, {1e-9, 1e-6, 1e17, 1, 2e-9, 3e-6, 1e17, 1},
       nullptr},
      {"31 1e-9 1e-6 1e17 0.5", 31, {1e-9, 1e-6, 1e17, 0.5}, nullptr},
      {"241 1 2 3 4 5 6 7 8 9 10 11 12 13", 241, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       nullptr},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(std::string("$totalregion\n1\n$usetaunrbyfunc\n") + c.row + "\n");
    ASSERT_TRUE(read_to_end(r)) << c.row << "\n" << r.console;
    const Settings& s = f.sim.settings;
    EXPECT_TRUE(s.usetaunrbyfunc);
    // The table has 20 places per region whatever the code is. The loop below indexes all of them,
    // so a wrong size must end the test here.
    ASSERT_EQ(s.taunrfuncpar.extent(1), 20);
    EXPECT_EQ(s.taunrfunctype(1), c.code) << c.row;
    for (int k = 1; k <= 20; ++k) {
      // Past the stored coefficients the expected value is 0. For code 1 that means c1 to c3 come
      // from the row and c4 to c20 must be 0, which shows that surplus values were not kept.
      const double want = k <= static_cast<int>(c.stored.size()) ? c.stored[k - 1] : 0.0;
      EXPECT_EQ(s.taunrfuncpar(k, 1), want) << c.row << " c" << k;
    }
    // The first echo line is the same for each code; what follows it is the row's own echo,
    // compared as a whole where one is given.
    const std::string echo = card_echo(r);
    EXPECT_EQ(echo.substr(0, echo.find('\n') + 1),
              "taunr by func rate consideration is turned on\n");
    if (c.echo != nullptr) {
      EXPECT_EQ(echo.substr(echo.find('\n') + 1), c.echo) << c.row;
    }
  }
  // Without the card the table is not even allocated, so code that uses it has to check the flag
  // or the allocation first.
  DeckFixture f;
  f.read("$totalregion\n1\n");
  EXPECT_FALSE(f.sim.settings.taunrfunctype.allocated());
}

// Each card stands before $totalregion. The per-region tables can't be sized yet, so the reader
// must stop at the card although the count follows later in the same deck.
TEST(RecombinationCards, OrderChecks) {
  struct Case {
    const char* card;
    const char* what;
  } cases[] = {
      {"$recombine\n1\n", "recombine coefficient"},
      {"$UseAuger\n1\n", "Auger coefficient"},
      {"$ifimpact_ion\n1 1 1 1 1 1\n", "impact ionization rate"},
      {"$Ifimpact_ion\n1 1 1 1 1 1\n", "impact ionization rate"},
      {"$usetaunrbyfunc\n0\n", "$usetaunrbyfunc"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(std::string(c.card) + "$totalregion\n1\n");
    EXPECT_EQ(r.status, 1) << c.card;
    // The whole console is compared, so nothing may be echoed before the stop.
    EXPECT_EQ(r.console, std::string(" You must set the total region numbers before setting the ") +
                             c.what + ", Program stop\n")
        << c.card;
  }
}

// Two kinds of row error are told apart. A card in place of a row stops before that row is echoed,
// while a row with too few or unreadable values is echoed first, with 0 in the unread places: "1 2
// 3 4 5" prints 5 and then 0 before the message. Coefficients that are complete but not allowed
// have messages that name the region and the coefficient, such as c11 for the eleventh value after
// code 241.
TEST(RecombinationCards, StopsWithTheCardsMessages) {
  const std::string re = " Error! The program has not finished reading ";
  const std::string tail = ". Usually you may missed some layer data";
  struct Case {
    const char* name;
    std::string deck;      // after "$totalregion\n2\n"
    std::string expected;  // the last lines of the console
  } cases[] = {
      {"$recombine: a card in place of row 2", "$recombine\n1e-10\n$UseAuger\n1\n1\n",
       re + "$recombine" + tail + " 2\n"},
      {"$recombine: an empty row, after its echo", "$recombine\n\n",
       "  0.00000E+000\n" + re + "$recombine" + tail + " 1\n The missed layer is  1\n"},
      {"$UseAuger: a value that is not a number", "$UseAuger\n1e-30\nC\n",
       "Auger Coefficient =   0.00000E+000\n" + re + "$UseAuger" + tail +
           " 2\n The missed layer is  2\n"},
      {"$UseAuger: a card in place of a row", "$UseAuger\n$recombine\n",
       re + "$UseAuger" + tail + " 1\n"},
      {"$ifimpact_ion: five values, after the echo", "$ifimpact_ion\n1 2 3 4 5\n",
       "  5.00000E+000\n  0.00000E+000\n" + re + "$ifimpact_ion" + tail + " 1\n"},
      {"$Ifimpact_ion: a card in place of a row", "$Ifimpact_ion\n1 2 3 4 5 6\n$recombine\n",
       re + "$ifimpact_ion" + tail + " 2\n"},
      {"$usetaunrbyfunc: code 24 with eleven coefficients",
       "$usetaunrbyfunc\n0\n24 1 2 3 4 5 6 7 8 9 10 11\n",
       "   24  1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000   5.00000E+000"
       "   6.00000E+000   7.00000E+000   8.00000E+000   9.00000E+000   1.00000E+001"
       "   1.10000E+001   0.00000E+000\n" +
           re + "$usetaunrbyfunc" + tail + " 2\n"},
      {"$usetaunrbyfunc: a code that is not a number", "$usetaunrbyfunc\nsrh\n",
       "    0\n" + re + "$usetaunrbyfunc" + tail + " 1\n"},
      {"$usetaunrbyfunc: a card in place of a row", "$usetaunrbyfunc\n$recombine\n",
       re + "$usetaunrbyfunc" + tail + " 1\n"},
      {"$usetaunrbyfunc: a zero reference temperature", "$usetaunrbyfunc\n1 1e-9 1.5 0\n",
       " In $usetaunrbyfunc, region 1 (type 1): c3, the reference temperature, should be "
       "larger than 0, Program stop\n"},
      {"$usetaunrbyfunc: a zero high-density lifetime", "$usetaunrbyfunc\n0\n3 0 1e-6 1e17 1\n",
       " In $usetaunrbyfunc, region 2 (type 3): c1, the high-density lifetime, should be "
       "larger than 0, Program stop\n"},
      {"$usetaunrbyfunc: a negative hole reference density",
       "$usetaunrbyfunc\n41 1e-9 1e-6 1e17 1 1e-9 1e-6 -1e17 1\n",
       " In $usetaunrbyfunc, region 1 (type 41): c7, the reference density, should be "
       "larger than 0, Program stop\n"},
      {"$usetaunrbyfunc: the second reference temperature of code 241",
       "$usetaunrbyfunc\n241 1e-9 1e-6 1e17 1 300 1 1e-9 1e-6 1e17 1 0 1\n",
       " In $usetaunrbyfunc, region 1 (type 241): c11, the reference temperature, should be "
       "larger than 0, Program stop\n"},
      {"$ifimpact_ion: a negative critical field", "$ifimpact_ion\n1 2 3 4 -5 6\n",
       " In $ifimpact_ion, region 1: b_p should not be negative, Program stop\n"},
      {"the deck ends inside the rows", "$recombine\n1e-10\n",
       " Error reading the input deck at line 5 (card $recombine)\n"},
  };
  for (const auto& c : cases) {
    // A new fixture for each deck keeps the flags and tables of one case out of the next.
    DeckFixture f;
    auto r = f.read("$totalregion\n2\n" + c.deck);
    EXPECT_TRUE(test::stops_ending_with(r, c.expected)) << c.name;
  }
}

// A repeated card is allowed and the last one wins. Region 1 has code 1 in the first
// $usetaunrbyfunc and code 0 in the second. Code 0 stores no coefficients, so the old 1e-9 would
// survive if the table were reused instead of made anew.
TEST(RecombinationCards, RepeatedCardsOverwriteAndReplace) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$recombine\n1\n2\n$recombine\n3\n4\n"
      "$usetaunrbyfunc\n1 1e-9 1 300\n1 1e-9 1 300\n"
      "$usetaunrbyfunc\n0\n3 1e-9 1e-6 1e17 1\n");
  ASSERT_TRUE(read_to_end(r)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.radcoef(1), 3.0);
  EXPECT_EQ(s.radcoef(2), 4.0);
  EXPECT_EQ(s.taunrfunctype(1), 0);
  EXPECT_EQ(s.taunrfuncpar(1, 1), 0.0);  // the second card's fresh table
  EXPECT_EQ(s.taunrfunctype(2), 3);
  EXPECT_EQ(s.taunrfuncpar(4, 2), 1.0);
}

}  // namespace
}  // namespace semitri
