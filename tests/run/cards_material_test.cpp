// The material-parameter cards: $parameters with its checks and echo, alloy
// codes, random seeding regions, polarization, affinity, and their order
// checks and row errors.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::has;

// A silicon-like row: doping, dopant energy, gap, permittivities x and z,
// offset ratio, four masses, fixed charge, mobilities, lifetimes.
const std::vector<std::string> kSilicon = {"1e18", "0.05", "1.12", "11.7", "11.7",
                                           "0.5",  "0.98", "0.19", "0.49", "0.16",
                                           "0",    "1400", "450",  "1e-7", "1e-7"};

// The column counts from 1, as on the card, and 0 leaves the row as given. The vector is taken by
// value, so replacing an entry does not touch kSilicon: row_of(kSilicon, 8, "0") sets v[7] and
// turns the mass 0.19 into 0. The column must not exceed the size of v, since the write is
// unchecked.
std::string row_of(std::vector<std::string> v, int column = 0, const std::string& value = "") {
  if (column > 0) v[column - 1] = value;
  std::string r;
  for (const auto& x : v) r += x + " ";
  return r + "\n";
}

// Region 1 is written with blanks and region 2 with commas, so both separators are exercised.
// Region 2 also has different permittivities in x and z, 12.9 and 13.1; the equal pair of region 1
// could not show a swap of the two.
TEST(ParametersCard, RowIsStoredEchoedAndPermittivityInFPerCm) {
  DeckFixture f;
  auto r = f.read("$totalregion\n2\n$parameters\n" + row_of(kSilicon) +
                  "-2e17,0.045,1.42,12.9,13.1,0.6,0.067,0.07,0.5,0.08,1e10,8000,400,2e-9,3e-9\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.doping(1), 1e18);
  EXPECT_EQ(s.bandgap(1), 1.12);
  // Bitwise the product of the relative permittivity and 8.85e-14.
  EXPECT_EQ(s.dielectric(1, 1), 11.7 * 8.85e-14);
  // The first index is the axis, 1 for x and 2 for z, and the second is the region.
  EXPECT_EQ(s.dielectric(2, 2), 13.1 * 8.85e-14);
  // The masses are columns 7 to 10 of the row and take the first index 1 to 4: column 8 of region
  // 1 holds 0.19, column 10 of region 2 holds 0.08.
  EXPECT_EQ(s.effmass(2, 1), 0.19);
  EXPECT_EQ(s.effmass(4, 2), 0.08);
  EXPECT_EQ(s.fixedcharge(2), 1e10);
  EXPECT_EQ(s.mun(2), 8000.0);
  EXPECT_EQ(s.mup(1), 450.0);
  EXPECT_EQ(s.taun(2), 2e-9);
  EXPECT_EQ(s.taup(2), 3e-9);
  EXPECT_EQ(s.doping(2), -2e17);
  EXPECT_EQ(s.offsetratio(2), 0.6);
  // The echo shows the relative permittivities and the dopant energy 0.05
  // with one decimal.
  EXPECT_TRUE(has(r.console,
                  "  1.00000E+018    0.1   1.120  11.700  11.700 0.5000  0.980  0.190  0.490  "
                  "0.160   0.00000E+000 1400.000  450.000   1.00000E-007   1.00000E-007\n"))
      << r.console;
}

// A case spoils one column of an otherwise valid row, so the expected message can be traced to
// that column.
TEST(ParametersCard, ChecksInOrder) {
  struct Case {
    int column;
    const char* value;
    const char* message;  // nullptr: the row passes
  } cases[] = {
      {7, "0", "th The electron effective mass should be larger than 0"},
      {8, "0", "th The electron effective mass should be larger than 0"},
      {9, "-0.1", "th The heavy effective mass should be larger than 0"},
      {10, "0", "th The light hole effective mass should be larger than 0"},
      {14, "1e-20", "th The taun should be larger than 1.0e-20, and positive"},
      {14, "2e-20", nullptr},
      {15, "1e-20", "th The taup should be larger than 1.0e-20, and positive"},
      {4, "0", "th The dielectric constant x should be larger than 0"},
      {5, "-1", "th The dielectric constant z should be larger than 0"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    // Region 2 fails; region 1 has passed.
    auto r = f.read("$totalregion\n2\n$parameters\n" + row_of(kSilicon) +
                    row_of(kSilicon, c.column, c.value));
    // The limit 1e-20 itself is refused, while 2e-20 passes. The expected 2e-20 is written out
    // below, so another passing case would need its own value here.
    if (c.message == nullptr) {
      EXPECT_FALSE(has(r.console, "should be larger")) << r.console;
      EXPECT_EQ(f.sim.settings.taun(2), 2e-20);
    } else {
      EXPECT_EQ(r.status, 1);
      // The number in the message is the failing region, so a 2 also proves that the silicon row
      // of region 1 was accepted.
      EXPECT_TRUE(has(r.console, std::string(" In the  2 ") + c.message + "\n"))
          << c.column << "\n" << r.console;
    }
  }
  // Masses, lifetimes and permittivities all wrong: the electron message
  // comes first and alone.
  DeckFixture f;
  auto r = f.read("$totalregion\n1\n$parameters\n" +
                  row_of({"0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "1", "1", "0",
                          "0"}));
  EXPECT_TRUE(has(r.console, "th The electron effective mass")) << r.console;
  EXPECT_FALSE(has(r.console, "th The heavy")) << r.console;
}

// The decks have no $totalregion, and these cards need its count to know how many regions they
// describe. The expected stop must come out although a line of numbers follows the card.
TEST(MaterialCards, OrderChecks) {
  struct Case {
    const char* card;
    const char* message;
  } cases[] = {
      {"$parameters", "You must set the total region numbers before setting the ranges, Program stop"},
      {"$DoEalloyfluc",
       "You must set the total region numbers before setting the ranges, Program stop"},
      {"$RandomizedR",
       "You must set the total region numbers before setting the $RandomizedR, Program stop"},
      {"$polcharge",
       "You must set the total region numbers before setting the polarization, Program stop"},
      {"$affinity",
       "You must set the total region numbers before setting the affinity, Program stop"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(std::string(c.card) + "\n1 2 3\n");
    EXPECT_EQ(r.status, 1) << c.card;
    EXPECT_TRUE(has(r.console, std::string(" ") + c.message + "\n")) << r.console;
  }
}

// The number that ends the message is the failing row, counted from 1: a good first row and a bad
// second one give 2. A row that is short, blank or not convertible adds the line with the missed
// layer. A card line in place of a row does not, except under $DoEalloyfluc.
TEST(MaterialCards, RowErrors) {
  const std::string re = " Error! The program has not finished reading ";
  const std::string tail = ". Usually you may missed some layer data ";
  struct Case {
    std::string deck;
    std::string message;
    bool missed_layer;  // form 3: the second line "The missed layer is " n
  } cases[] = {
      {"$totalregion\n2\n$parameters\n" + row_of(kSilicon) + "$polcharge\n",
       re + "$parameters" + tail + "2\n", false},
      {"$totalregion\n2\n$parameters\n" + row_of(kSilicon) + "1e18 0.05 1.12\n",
       re + "$parameters" + tail + "2\n", true},
      {"$totalregion\n1\n$parameters\n1e18 0.05 gap\n", re + "$parameters" + tail + "1\n", true},
      {"$totalregion\n2\n$polcharge\n1 2\n3\n", re + "$polcharge" + tail + "2\n", true},
      {"$totalregion\n2\n$polcharge\n1 2\n$affinity\n", re + "$polcharge" + tail + "2\n", false},
      {"$totalregion\n1\n$affinity\n\n", re + "$affinity" + tail + "1\n", true},
      {"$totalregion\n2\n$affinity\n4.05\n$parameters\n", re + "$affinity" + tail + "2\n", false},
      // Alloy rows: a short row, a card line in place of a row, the end of
      // the deck; all the card's own message with the missed layer.
      {"$totalregion\n1\n$DoEalloyfluc\n3 0.1\n", re + "$DoEalloyfluc" + tail + "1\n", true},
      {"$totalregion\n2\n$DoEalloyfluc\n0\n$parameters\n", re + "$DoEalloyfluc" + tail + "2\n",
       true},
      {"$totalregion\n2\n$DoEalloyfluc\n0\n", re + "$DoEalloyfluc" + tail + "2\n", true},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r.console, c.message)) << c.deck << "\n" << r.console;
    // Compared for equality, so an unwanted second line fails a case just as a missing one does.
    EXPECT_EQ(has(r.console, "The missed layer is "), c.missed_layer) << c.deck << r.console;
  }
}

// A deck that ends short of its region rows says how many it has, and a
// doping beyond what a solid holds is told at its row.
TEST(MaterialCards, ShortTablesAndImplausibleDopingAreTold) {
  // Each table of one row per region names its own card.
  const struct {
    // The last number in the message counts the rows the deck holds, with the singular for 1 row
    // and the plural for 0 and 3.
    std::string deck, message;
  } shorts[] = {
      {"$totalregion\n4\n$parameters\n" + row_of(kSilicon) + row_of(kSilicon) +
           row_of(kSilicon),
       " Error! $parameters needs one row per region, 4 rows for $totalregion 4, and the deck "
       "ends after 3 rows\n"},
      {"$totalregion\n3\n$polcharge\n0 0\n",
       " Error! $polcharge needs one row per region, 3 rows for $totalregion 3, and the deck "
       "ends after 1 row\n"},
      {"$totalregion\n2\n$affinity\n",
       " Error! $affinity needs one row per region, 2 rows for $totalregion 2, and the deck ends "
       "after 0 rows\n"},
  };
  for (const auto& c : shorts)
    EXPECT_TRUE(test::stops_with(DeckFixture().read(c.deck), c.message)) << c.deck;
  DeckFixture g;
  // The doping 1e25 in column 1 of row 2 draws a warning, not a stop: reading goes on to the end
  // of the deck, where the missing mandatory cards give the "forgot" message.
  auto w = g.read("$totalregion\n2\n$parameters\n" + row_of(kSilicon) + row_of(kSilicon, 1, "1e25"));
  EXPECT_TRUE(has(w.console, " Error, you forgot to setup the ")) << w.console;
  EXPECT_TRUE(has(w.console, " Warning: $parameters row 2: the doping 1e+25 cm^-3 is above "
                             "1e22 cm^-3"))
      << w.console;
  // Row 1 has 1e18, below the limit of 1e22, and must stay without a warning.
  EXPECT_FALSE(has(g.console.str(), "row 1: the doping"));
}

// The code at the start of a row decides how many of the values after it are stored. Surplus
// values are dropped: "2 0.1 0.2 0.3" keeps 0.1 alone, and "0 5" keeps nothing.
TEST(AlloyCard, CodesTakeTheirParameterCounts) {
  struct Case {
    std::string row;
    int code;
    int nreals;  // parameters stored from the row
    // For code 32 this is a fragment with the sixth and seventh values on one line, which shows
    // that its echo does not break after six values as that of code 41 does.
    std::string echo;
  } cases[] = {
      {"2 0.1 0.2 0.3", 2, 1, "   2   1.00000E-001\n"},
      {"3 0.1 0.2 0.3", 3, 2, "   3   1.00000E-001   2.00000E-001\n"},
      {"21 1 2 3 4", 21, 3, "  21   1.00000E+000   2.00000E+000   3.00000E+000\n"},
      {"12 1 2 3 4 5 6 7", 12, 6, "  12   1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000   "
                                 "5.00000E+000   6.00000E+000\n"},
      {"32 1 2 3 4 5 6 7 8 9 10 11 12", 32, 12, "6.00000E+000   7.00000E+000"},
      // Code 41: six values on the line of the code, the last two below.
      {"41 1 2 3 4 5 6 7 8", 41, 8,
       "  41   1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000   5.00000E+000   "
       "6.00000E+000\n  7.00000E+000   8.00000E+000\n"},
      {"7", 7, 0, "   7\n"},
      {"0 5", 0, 0, "   0\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n1\n$DoEalloyfluc\n" + c.row + "\n");
    const Settings& s = f.sim.settings;
    EXPECT_TRUE(s.doealloyfluc);
    EXPECT_EQ(s.alloytype(1), c.code);
    // The loop covers all twelve slots, so dropped values must have left zeros. The rows of codes
    // 2 and 3 hold tenths, the longer rows their own positions. Exact comparison works because 0.1
    // * 2 is the double 0.2; a third tenth would fail, since 0.1 * 3 is not the double 0.3.
    for (int j = 1; j <= 12; ++j)
      EXPECT_EQ(s.alloypar(j, 1), j <= c.nreals ? (c.code < 10 ? 0.1 * j : double(j))
                                                : 0.0)
          << c.row << " parameter " << j;
    EXPECT_TRUE(has(r.console, c.echo)) << c.row << "\n" << r.console;
  }
}

// The first card gives six values for region 1, the second takes one. If the slots were not
// cleared in between, values of the first card would still stand behind the 0.5.
TEST(AlloyCard, SecondCardWithShorterCodeLeavesNoStaleParameters) {
  DeckFixture f;
  f.read("$totalregion\n1\n$DoEalloyfluc\n31 1 2 3 4 5 6\n$DoEalloyfluc\n2 0.5\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.alloytype(1), 2);
  EXPECT_EQ(s.alloypar(1, 1), 0.5);
  for (int j = 2; j <= 12; ++j) EXPECT_EQ(s.alloypar(j, 1), 0.0) << j;
}

// The first line gives 2 maps, 3 candidate regions and the seed 77; its second value is not
// checked here. The next line lists the candidates 2, 3 and 4, and then comes one line per map
// with its region, its type and its parameters.
TEST(RandomCard, TablesSeedAndRegionChecks) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n4\n"
      "$RandomizedR\n2 0 3 77\n2 3 4\n"
      "1 1 0.01 0 0.02 -0.5 0.25\n"
      "3 5 9 9 9\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.randomizedr);
  EXPECT_TRUE(has(r.console, " Some region will be a random seeding region\n"));
  // Asserted because the reads below index tables that are sized by these counts.
  ASSERT_EQ(s.nrandomregion, 2);
  ASSERT_EQ(s.randompar, 3);
  EXPECT_EQ(s.randomseed, 77);
  EXPECT_EQ(s.randomregionlist(3), 4);
  EXPECT_EQ(s.randommapint(1, 1), 1);
  EXPECT_EQ(s.randommapint(2, 1), 1);
  EXPECT_EQ(s.randommappar(3, 1), 0.02);
  EXPECT_EQ(s.randommappar(5, 1), 0.25);
  // Map type 5 takes no parameters from its line.
  EXPECT_EQ(s.randommapint(1, 2), 3);
  EXPECT_EQ(s.randommappar(1, 2), 0.0);
  // The flag table has one entry per map. The other two are 5 and 20 long, although the first
  // map's line fills just 2 and 5 of them.
  EXPECT_EQ(s.randommapflag.extent(), 2);
  EXPECT_EQ(s.randommapint.extent(1), 5);
  EXPECT_EQ(s.randommappar.extent(1), 20);
  // The generator starts from the deck's seed.
  std::mt19937_64 want(77);
  // This takes the first number from the generator, so it would also fail if reading the card had
  // already drawn one.
  EXPECT_EQ(f.sim.rng(), want());

  // Region numbers read from the rows must lie in 1..ntotalregion.
  struct Case {
    // With three regions, 4 lies above the range, and 0 and -1 lie below it. The last deck fails
    // on its sixth line, where map type 1 finds two parameters instead of the five given in the
    // deck above.
    const char* deck;
    const char* message;
  } cases[] = {
      {"$totalregion\n3\n$RandomizedR\n1 0 2 5\n1 4\n1 0\n",
       " Error in $RandomizedR, candidate 2: region 4 is not between 1 and 3 , Program stop\n"},
      {"$totalregion\n3\n$RandomizedR\n1 0 2 5\n1 0\n1 0\n",
       " Error in $RandomizedR, candidate 2: region 0 is not between 1 and 3 , Program stop\n"},
      {"$totalregion\n3\n$RandomizedR\n2 0 1 5\n2\n1 4\n-1 4\n",
       " Error in $RandomizedR, map 2: region -1 is not between 1 and 3 , Program stop\n"},
      {"$totalregion\n3\n$RandomizedR\n1 0 0 5\n\n1 4\n",
       " Error in $RandomizedR, the candidate region list is empty, Program stop\n"},
      // No row-error message of its own: a short line is a read error.
      {"$totalregion\n3\n$RandomizedR\n1 0 2 5\n1 2\n1 1 0.1 0.2\n",
       " Error reading the input deck at line 6 (card $RandomizedR)\n"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(test::stops_with(DeckFixture().read(c.deck), c.message)) << c.deck;
}

// The first index of polcharge is the column and the second the region: polcharge(2, 1) is the
// -2e12 of the first row.
TEST(MaterialCards, PolarizationAffinityAndModuleSwitch) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$polcharge\n1e13 -2e12\n0, 5e12\n"
      "$affinity\n4.05\n3.9\n"
      "$assignparbyfunc\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.polcharge(1, 1), 1e13);
  EXPECT_EQ(s.polcharge(2, 1), -2e12);
  EXPECT_EQ(s.polcharge(2, 2), 5e12);
  EXPECT_TRUE(s.affinity);
  EXPECT_EQ(s.affinityreg(2), 3.9);
  EXPECT_TRUE(s.assignparbyfunc);
  for (const char* line : {"  1.00000E+013  -2.00000E+012\n", "  0.00000E+000   5.00000E+012\n",
                           "  4.05000E+000\n",
                           " The program will modify the parameters by the external func "
                           "libmodpar.so\n"})
    EXPECT_TRUE(has(r.console, line)) << line << "\n" << r.console;

  // Without the card every region's polarization is 0 and affinity is off.
  DeckFixture g;
  // This read stops for lack of the mandatory cards, but $totalregion has by then sized the
  // tables, so region 2 can be indexed.
  g.read("$totalregion\n2\n");
  EXPECT_EQ(g.sim.settings.polcharge(1, 2), 0.0);
  EXPECT_FALSE(g.sim.settings.affinity);
}

}  // namespace
}  // namespace semitri
