// The heat cards: values into the settings, the echo layouts, the order and
// row checks, and the refusal of values that leave the heat runs without a
// step, a save interval, a power count or a temperature above 0 K to start
// from.
#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::has;

// A deck read to its end stops at the first mandatory card it lacks.
constexpr const char* kReadToEnd = "Error, you forgot to setup the operation temperature";

TEST(HeatCards, EveryCardOfTheFamilyIsReadAndEchoed) {
  DeckFixture f;
  auto r = f.read(
      "$totalregion\n2\n"
      "$thermaldiff\n1.5 1.6\n0.2, 1.7  remark\n"
      "$heatiterative\n"
      "$timeevolve\n"
      "$usechannelaveT\n0 1e-4\n5e-5 0\n"
      "$heatsolvebyt  second spelling\n1e-9\n100\n300.0\n10 99\n"
      "$heatbndistance\n0.5\n"
      "$maxTlimit\n500\n"
      "$heatsource\n0.1 1.0 0.3\n");
  ASSERT_TRUE(has(r.console, kReadToEnd)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.thermaldiff);
  EXPECT_DOUBLE_EQ(s.thermalcond(1), 1.5);
  EXPECT_DOUBLE_EQ(s.thermalcond(2), 0.2);
  EXPECT_DOUBLE_EQ(s.heatcapacity(1), 1.6);
  EXPECT_DOUBLE_EQ(s.heatcapacity(2), 1.7);
  EXPECT_TRUE(s.heatiterative);
  EXPECT_TRUE(s.timeevolve);
  EXPECT_TRUE(s.usechannelavet);
  EXPECT_DOUBLE_EQ(s.chanavewin[1], 0.0);
  EXPECT_DOUBLE_EQ(s.chanavewin[2], 1e-4);
  EXPECT_DOUBLE_EQ(s.chanavewin[3], 5e-5);
  EXPECT_DOUBLE_EQ(s.chanavewin[4], 0.0);
  EXPECT_TRUE(s.heatsolvebytime);
  EXPECT_DOUBLE_EQ(s.heattstep, 1e-9);
  EXPECT_EQ(s.heatnsteps, 100);
  EXPECT_DOUBLE_EQ(s.heattinit, 300.0);
  EXPECT_EQ(s.heatsavenum, 10);
  EXPECT_DOUBLE_EQ(s.heatbndistance, 0.5);
  EXPECT_DOUBLE_EQ(s.maxtlimit, 500.0);
  EXPECT_TRUE(s.heatsource);
  EXPECT_DOUBLE_EQ(s.heatpowerstart, 0.1);
  EXPECT_DOUBLE_EQ(s.heatpowerstop, 1.0);
  EXPECT_DOUBLE_EQ(s.heatpowerstep, 0.3);
  EXPECT_EQ(count_steps((s.heatpowerstop - s.heatpowerstart + s.heatpowerstep) /
                        s.heatpowerstep),
            4);

  for (const char* line : {
           "\n  1.50000E+000   1.60000E+000\n  2.00000E-001   1.70000E+000\n",
           "\nSolve the heat in each iterative step\n",
           "\n Use the time evolve mode\n",
           "\n Use the average channel temperature mode\n",
           "\nt step size = 0.000 t step number =    100 inital temperature =   300.0savenum"
           "    10\n",
           "\n Heat absorbing boundary distance 0.5\n",
           "\n Setting the maximum temperature to be  500 to avoid thermal run away\n",
           "\n The power density are  0.1 (W/cm) to 1 With Step 0.3\n",
       })
    EXPECT_TRUE(has(r.console, line)) << line << "\n---\n" << r.console;
}

TEST(HeatCards, DefaultsWithoutTheCards) {
  DeckFixture f;
  f.read("$totalregion\n3\n");
  const Settings& s = f.sim.settings;
  EXPECT_FALSE(s.thermaldiff || s.heatsource || s.heatsolvebytime || s.heatiterative);
  EXPECT_EQ(s.maxtlimit, 800.0);
  EXPECT_EQ(s.heatbndistance, 1.0);
  EXPECT_EQ(s.heatsavenum, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(s.thermalcond(i), 1.0) << i;
    EXPECT_EQ(s.heatcapacity(i), 1.0) << i;  // every region, not only the last
  }
}

TEST(HeatCards, ThermaldiffShortRowEchoesThenStopsAndLeavesTheFlagOff) {
  DeckFixture f;
  auto r = f.read("$totalregion\n2\n$thermaldiff\n1.5 1.6\n0.2\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(f.sim.settings.thermaldiff);
  EXPECT_DOUBLE_EQ(f.sim.settings.thermalcond(2), 0.2);
  // The echo of the short row shows what the table held (the preset 1.0).
  EXPECT_TRUE(has(r.console,
                  "  2.00000E-001   1.00000E+000\n"
                  " Error! The program has not finished reading $thermaldiff. Usually you may "
                  "missed some layer data 2\n"))
      << r.console;
}

TEST(HeatCards, OrderRowAndReadChecks) {
  struct Case {
    std::string deck;
    std::string message;
  } cases[] = {
      {"$thermaldiff\n1 1\n",
       "You must set the total region numbers before setting the thermaldiff, Program stop"},
      {"$totalregion\n2\n$thermaldiff\n1 1\n$heatiterative\n",
       "Error! The program has not finished reading $thermaldiff. Usually you may missed some "
       "layer data 2"},
      {"$totalregion\n1\n$thermaldiff\n1 x\n",
       "Error! The program has not finished reading $thermaldiff. Usually you may missed some "
       "layer data 1"},
      {"$totalregion\n1\n$thermaldiff\n", "Error reading the input deck at line 4"},
      {"$maxTlimit\nhot\n", "Error reading the input deck at line 2 (card $maxTlimit)"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r.console, c.message)) << c.deck << "\n---\n" << r.console;
  }
}

TEST(HeatCards, ValuesThatLeaveARunWithoutStepsAreRefusedAtTheCard) {
  struct Case {
    std::string values;
    bool refused;
    std::string message;
  } cases[] = {
      {"$heatsolvebytime\n0 100 300 10\n", true, "the time step heattstep = 0 must be positive"},
      {"$heatsolvebytime\n-1e-9 100 300 10\n", true, "heattstep = -1e-09 must be positive"},
      {"$heatsolvebytime\n1e-9 100 0 10\n", true, "the initial temperature heattinit = 0 K must"},
      {"$heatsolvebytime\n1e-9 100 -300 10\n", true, "heattinit = -300 K must be positive"},
      {"$heatsolvebytime\n1e-9 100 300 0\n", true, "the save number heatsavenum = 0 must lie"},
      {"$heatsolvebytime\n1e-9 100 300 101\n", true, "heatsavenum = 101 must lie between 1"},
      {"$heatsolvebytime\n1e-9 100 300 100\n", false, ""},
      // Fewer than 11 steps save every step: the save number is not used.
      {"$heatsolvebytime\n1e-9 5 300 0\n", false, ""},
      {"$heatsource\n0.1 1.0 0\n", true, "Error in $heatsource: the power step 0"},
      {"$heatsource\n0.1 1.0 -0.3\n", true, "Error in $heatsource: the power step -0.3"},
      {"$heatsource\n1.0 0.1 -0.3\n", false, ""},
      {"$heatsource\n0.5 0.5 0.1\n", false, ""},
      // Every power names its files by its F6.1 tag: powers that share a tag
      // would overwrite each other's files.
      {"$heatsource\n0 0.1 0.01\n", true,
       "the powers 0 and 0.01 (W/cm) give the same file tag \"heat   0.0\""},
      {"$heatsource\n10000 10001 1\n", true, "give the same file tag \"heat******\""},
      {"$heatsource\n0.2 0.6 0.2\n", false, ""},
      {"$heatbndistance\n0\n", true, "Error in $heatbndistance: the distance must be positive"},
      {"$heatbndistance\n-2\n", true, "Error in $heatbndistance"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n1\n" + c.values);
    if (c.refused) {
      EXPECT_EQ(r.status, 1) << c.values;
      EXPECT_TRUE(has(r.console, c.message)) << c.values << "\n---\n" << r.console;
      EXPECT_FALSE(has(r.console, kReadToEnd)) << c.values;
    } else {
      EXPECT_TRUE(has(r.console, kReadToEnd)) << c.values << "\n---\n" << r.console;
    }
  }
}

TEST(HeatCards, BiasPointsWhoseHeatFilesByTimeShareATagAreRefusedAtTheDeck) {
  // The heat files by time after each bias point are named by the point's
  // voltages in F4.1 and F3.1 fields: the whole sweep is known at the end of
  // the deck, before any point is solved.
  const std::string head =
      "$totalregion\n1\n$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 0.1\n"
      "$sourcebias\n0\n$infile\nmesh.set\n2\n$outfile\nout\n$ranges\n0 1 5 0\n"
      "$parameters\n1e16 0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0 1000 400 1e-7 1e-7\n"
      "$thermaldiff\n0.01 1.66\n";
  struct Case {
    std::string cards;
    std::string message;  // empty: the deck is read to its end
  } cases[] = {
      {"$drainbias\n0 0.2 0.05\n$heatsolvebytime\n1e-9 5 300 1\n",
       "the bias points (Vd, Vg, Vs) = (0.05, 0, 0) and (0.1, 0, 0) give the same heat file tag "
       "\"vd 0.1vg 0.0vs0.0\""},
      // The electro-thermal evolution names its files by the same tag.
      {"$drainbias\n0 0.2 0.05\n$heatsolvebytime\n1e-9 5 300 1\n$timeevolve\n$heatiterative\n",
       "give the same heat file tag"},
      {"$drainbias\n0 0.2 0.1\n$heatsolvebytime\n1e-9 5 300 1\n", ""},
      // Without heat by time, or with $timeevolve alone, no such file is
      // written.
      {"$drainbias\n0 0.2 0.05\n", ""},
      {"$drainbias\n0 0.2 0.05\n$heatsolvebytime\n1e-9 5 300 1\n$timeevolve\n", ""},
      // A later pass of the trap-memory sweep that comes back to a point.
      {"$drainbias\n0 0.2 0.1\n$heatsolvebytime\n1e-9 5 300 1\n"
       "$Trapmemorymode\n1 1 0\n4 0.2 0 -0.1\n",
       "the bias point (Vd, Vg, Vs) = (0.2, 0, 0) comes again in a later pass"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(head + c.cards);
    if (c.message.empty()) {
      EXPECT_EQ(r.status, -1) << c.cards << "\n---\n" << r.console;
    } else {
      EXPECT_EQ(r.status, 1) << c.cards;
      EXPECT_TRUE(has(r.console, c.message)) << c.cards << "\n---\n" << r.console;
    }
  }
}

}  // namespace
}  // namespace semitri
