// The transient and ion-migration cards: segment and ion tables, the echo
// lines, the order and row checks, and the refusal of segments, steps and
// intervals that would leave the time-dependent runs without a step.
#include <gtest/gtest.h>

#include "common/constants.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::has;
using test::row_message;

// The stop for the first mandatory card that decks with a region count lack here. Finding it means
// that the cards before it were accepted; the value checks also use its absence as proof of an
// early stop.
constexpr const char* kReadToEnd = "Error, you forgot to setup the operation temperature";

// One deck holds the whole family, so the cards are also shown to work one after another. The
// blank in " savetimestep2D" stands where the other cards have the dollar sign, and the card must
// still be recognised.
TEST(TransientCards, EveryCardOfTheFamilyIsReadAndEchoed) {
  DeckFixture f;
  // The line after $Withionmove gives two stages and the snapshot number 5. Then come one row per
  // stage, one row with the species number and the signs, and one row per region with a density
  // and a mobility for each species. The region rows therefore depend on both $totalregion and the
  // species number read just before.
  auto r = f.read(
      "$totalregion\n2\n"
      "$solvetimestep2D\n2\n1 2 1e-9 1e-7 0.5\n2 4 1e-10 1e-6 1.0 0.2 1e6 0\n"
      " savetimestep2D\n10\n"
      "$timewithtrapdetrap\n"
      "$Withionmove\n2 5\n1 1e-3 1e-6\n2 1e-3 1e-6 0 1 1e-4\n2 0.995 -1\n"
      "1 1e17 1e-6 1e16 2e-6\n2 -7 0 7 7\n"
      "$IonMovewithPoisson\n"
      "$ionmovewithpatdt\n1e-5\n");
  ASSERT_TRUE(has(r.console, kReadToEnd)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.solvetimestep2d);
  // The segment tables are indexed up to 2 below, so a wrong count must end the test here.
  ASSERT_EQ(s.ntimeseg, 2);
  EXPECT_EQ(s.timesegwave(1), 1);
  EXPECT_EQ(s.timesegtarget(1), 2);
  EXPECT_DOUBLE_EQ(s.timesegdt(1), 1e-9);
  EXPECT_DOUBLE_EQ(s.timesegdur(1), 1e-7);
  EXPECT_DOUBLE_EQ(s.timesegoffset(1), 0.5);
  EXPECT_EQ(s.timesegwave(2), 2);
  EXPECT_EQ(s.timesegtarget(2), 4);
  EXPECT_DOUBLE_EQ(s.timesegdt(2), 1e-10);
  EXPECT_DOUBLE_EQ(s.timesegdur(2), 1e-6);
  EXPECT_DOUBLE_EQ(s.timesegoffset(2), 1.0);
  // Only a segment whose type uses an amplitude, a frequency and a phase has these in its row;
  // segment 2 is of type 2 and gives all three.
  EXPECT_DOUBLE_EQ(s.timesegamp(2), 0.2);
  EXPECT_DOUBLE_EQ(s.timesegfreq(2), 1e6);
  EXPECT_DOUBLE_EQ(s.timesegphase(2), 0.0);
  // The first segment is of type 1, so the sweeps before the transient keep their full light.
  EXPECT_EQ(s.lightscale, 1.0);
  EXPECT_TRUE(s.savetimestep2d);
  EXPECT_EQ(s.savetimestep, 10);
  EXPECT_TRUE(s.timewithtrapdetrap);

  EXPECT_TRUE(s.withionmove);
  EXPECT_TRUE(s.ionmovewithpoisson);
  EXPECT_DOUBLE_EQ(s.ionpatdt, 1e-5);
  ASSERT_EQ(s.nionstage, 2);
  EXPECT_EQ(s.ionmovepar2, 5);
  EXPECT_EQ(s.ionstagetype(1), 1);
  EXPECT_DOUBLE_EQ(s.ionstagedur(1), 1e-3);
  EXPECT_DOUBLE_EQ(s.ionstagedt(1), 1e-6);
  EXPECT_EQ(s.ionstagetype(2), 2);
  // Here the value's position comes first and the stage second: (1, 2) to (3, 2) are the 0, 1 and
  // 1e-4 that end the row of stage 2. The region tables further down have the region first.
  EXPECT_DOUBLE_EQ(s.ionstagepar(1, 2), 0.0);
  EXPECT_DOUBLE_EQ(s.ionstagepar(2, 2), 1.0);
  EXPECT_DOUBLE_EQ(s.ionstagepar(3, 2), 1e-4);
  // Ten voltage steps, one every 100 time steps; 200 steps per snapshot.
  EXPECT_EQ(count_steps(s.ionstagedur(2) / s.ionstagepar(3, 2)), 10);
  // 1e-4 / 1e-6 need not be exactly 100 in doubles, so the check goes through count_steps to a
  // whole number instead of comparing the bare ratio.
  EXPECT_EQ(count_steps(s.ionstagepar(3, 2) / s.ionstagedt(2)), 100);
  // 1e-3 / 1e-6 gives 1000 steps, and 1000 over the 5 snapshots leaves 200 with no remainder.
  EXPECT_EQ(count_steps(s.ionstagedur(1) / s.ionstagedt(1)) / s.ionmovepar2, 200);
  ASSERT_EQ(s.nionspecies, 2);
  EXPECT_EQ(s.ionsign(1), 1.0);  // 0.995 becomes exactly +1
  EXPECT_EQ(s.ionsign(2), -1.0);
  EXPECT_EQ(s.ionregtype(1), 1);
  EXPECT_DOUBLE_EQ(s.ionregpar1(1, 1), 1e17);
  EXPECT_DOUBLE_EQ(s.ionregpar2(1, 1), 1e-6);
  // The second index is the species: 1e16 and 2e-6 are the second pair in the row of region 1.
  EXPECT_DOUBLE_EQ(s.ionregpar1(1, 2), 1e16);
  EXPECT_DOUBLE_EQ(s.ionregpar2(1, 2), 2e-6);
  EXPECT_EQ(s.ionregtype(2), 2);  // type 2 reads the same values as type 1
  EXPECT_EQ(s.ionregpar1(2, 1), -7.0);  // the set-up takes the absolute density
  EXPECT_EQ(s.ionregpar2(2, 1), 0.0);   // a zero mobility holds the ions in place
  EXPECT_EQ(s.ionregpar2(2, 2), 7.0);

  // Each string has to appear in one piece, so the lines within it must follow one another
  // directly and in this order, while other output may stand between the strings. The line about
  // the coupled solver is expected twice in a row, ahead of the Delta T line.
  for (const char* line : {
           "\n calculate the 2D timestep problem\n"
           " time step terms 1 1 1e-09 1e-07 0.5\n"
           " time step terms 2 2 4 1e-10 1e-06 1 0.2 1e+06 0\n",
           "\n Save times step\n Save times step 10\n",
           "\n  The program will consider the trap and detrap behavior in the time dependent "
           "solver! \n",
           "\n The program will activate the time dependent ion movement\n"
           " Type=    1   1.00000E+017   1.00000E-006   1.00000E+016   2.00000E-006\n"
           " Type=    2  -7.00000E+000   0.00000E+000   7.00000E+000   7.00000E+000\n"
           " Time dependent Ion Drift-diffusion solver coupled with Poisson and DD\n"
           " Time dependent Ion Drift-diffusion solver coupled with Poisson and DD\n"
           " Ion move program with Run Poisson equation at Delta T= 1e-05\n",
       })
    EXPECT_TRUE(has(r.console, line)) << line << "\n---\n" << r.console;
}

// The type decides how many values a row needs and what they mean. Types 1 and 4 end with the
// offset. Types 2 and 3 add amplitude, frequency and phase. Types 5, 6 and 8 have no amplitude, so
// their sixth value is the frequency: in "5 2 1e-9 1e-7 0.1 1e6 0.3" the 1e6 must land in freq and
// amp must stay 0.
TEST(TransientCards, WaveformTypesTakeTheirOwnValues) {
  struct Case {
    std::string row;
    int wave, target;
    double dt, dur, offset, amp, freq, phase;
    // The echo starts with the segment number, here 1, and then the type. Type 1 leaves out the
    // target: the row "1 2 1e-9 1e-7 0.5 9 9" prints 1 1 1e-09, without the 2 and without the
    // surplus nines.
    std::string echo;
  } cases[] = {
      {"1 2 1e-9 1e-7 0.5 9 9", 1, 2, 1e-9, 1e-7, 0.5, 0, 0, 0, " 1 1 1e-09 1e-07 0.5\n"},
      {"2 4 1e-9 1e-7 1 0.2 1e6 0.5", 2, 4, 1e-9, 1e-7, 1, 0.2, 1e6, 0.5,
       " 1 2 4 1e-09 1e-07 1 0.2 1e+06 0.5\n"},
      {"3 21 1e-9 1e-7 0 2 1e6 0", 3, 21, 1e-9, 1e-7, 0, 2, 1e6, 0,
       " 1 3 21 1e-09 1e-07 0 2 1e+06 0\n"},
      {"4 3 1e-9 1e-7 0.1", 4, 3, 1e-9, 1e-7, 0.1, 0, 0, 0, " 1 4 3 1e-09 1e-07 0.1\n"},
      {"5 2 1e-9 1e-7 0.1 1e6 0.3", 5, 2, 1e-9, 1e-7, 0.1, 0, 1e6, 0.3,
       " 1 5 2 1e-09 1e-07 0.1 1e+06 0.3\n"},
      {"6 5 1e-9 1e-7 0.1 1e6 0.3", 6, 5, 1e-9, 1e-7, 0.1, 0, 1e6, 0.3,
       " 1 6 5 1e-09 1e-07 0.1 1e+06 0.3\n"},
      {"8 2 1e-9 1e-7 0.1 1e6 0.3", 8, 2, 1e-9, 1e-7, 0.1, 0, 1e6, 0.3,
       " 1 8 2 1e-09 1e-07 0.1 1e+06 0.3\n"},
      // A segment of no duration: one step when it starts the transient.
      {"1 4 1e-9 0 0.3", 1, 4, 1e-9, 0, 0.3, 0, 0, 0, " 1 1 1e-09 0 0.3\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n1\n$solvetimestep2D\n1\n" + c.row + "\n");
    ASSERT_TRUE(has(r.console, kReadToEnd)) << c.row << "\n---\n" << r.console;
    const Settings& s = f.sim.settings;
    EXPECT_EQ(s.timesegwave(1), c.wave) << c.row;
    EXPECT_EQ(s.timesegtarget(1), c.target) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegdt(1), c.dt) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegdur(1), c.dur) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegoffset(1), c.offset) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegamp(1), c.amp) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegfreq(1), c.freq) << c.row;
    EXPECT_DOUBLE_EQ(s.timesegphase(1), c.phase) << c.row;
    EXPECT_TRUE(has(r.console, " time step terms" + c.echo)) << c.row << "\n---\n" << r.console;
    // Only a first segment of type 7 or 8 darkens the sweeps before the transient.
    EXPECT_EQ(s.lightscale, c.wave == 8 ? 0.0 : 1.0) << c.row;
  }
  // This deck and the next hold the same two rows in opposite order, so nothing but the position
  // of the type 7 segment can account for the different light scale.
  DeckFixture second;
  second.read("$totalregion\n1\n$solvetimestep2D\n2\n1 2 1e-9 1e-7 0\n7 2 1e-9 1e-7 0 1e6 0\n");
  EXPECT_EQ(second.sim.settings.lightscale, 1.0);
  DeckFixture first;
  first.read("$totalregion\n1\n$solvetimestep2D\n2\n7 2 1e-9 1e-7 0 1e6 0\n1 2 1e-9 1e-7 0\n");
  EXPECT_EQ(first.sim.settings.lightscale, 0.0);
}

// A segment of no known type prints its message and the reading goes on
// with the next segment and the next card.
TEST(TransientCards, AnUnknownSegmentTypeIsReportedAndSkipped) {
  test::DeckFixture f;
  // Segments 1 and 3 have unknown types. The third row also has a word where a number belongs,
  // which must not cause a row error, since the type is refused before the other values matter.
  // The $errors card behind it shows that the reader is still in step with the deck.
  const auto r = f.read("$solvetimestep2D\n3\n9 2 1e-9 1e-7 0\n1 2 1e-9 1e-7 0\n0 x\n"
                        "$errors\n1e-4\n");
  EXPECT_EQ(r.status, 1);
  // The expected text joins the message for segment 1 to the echo of segment 2, so nothing may be
  // printed for segment 1 after its message.
  EXPECT_TRUE(has(r.console, "error, in solve $solvetimestep2D, steptype is not well "
                             "defined.\n time step terms 2 1"))
      << r.console;
  EXPECT_TRUE(has(r.console, "defined.\n Error tolerance = ")) << r.console;
  // The deck has no $totalregion, so the final stop is the one for the region number and not the
  // one for the temperature.
  EXPECT_TRUE(has(r.console, "Error, you forgot to setup the total region number")) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.timesegwave(1), 9);
  // The refused segment keeps its place and its type 9 in the table but its time step stays 0, so
  // the segments after it are not renumbered.
  EXPECT_EQ(s.timesegdt(1), 0.0);
  EXPECT_EQ(s.timesegdt(2), 1e-9);
  EXPECT_EQ(s.convtol, 1e-4);
}

TEST(TransientCards, OrderRowAndValueChecks) {
  const std::string ion_head = "$totalregion\n1\n$Withionmove\n";
  // Several rows sit just past a limit. With steps of 1e-6, a stage of 1e-5 holds 10 steps, too
  // few for 20 snapshots. A sign of 1.02 is refused although 0.995 was accepted above. The voltage
  // steps 1e-7 and 1e-2 lie on either side of the allowed range from 1e-6 to 1e-3. In the
  // resolution case, segment 2 starts at 9.9999999e-11 s, where adding 1e-27 is less than half the
  // gap between doubles and would leave the time unchanged.
  struct Case {
    std::string deck;
    // A piece of the console is enough, so some messages are given only up to the part that tells
    // them apart. $IonMovewithPoisson and $ionmovewithpatdt share one text when $Withionmove has
    // not been read.
    std::string message;
  } cases[] = {
      {"$Withionmove\n1 1\n1 1e-3 1e-6\n1 1\n1 1e17 1e-6\n",
       "You must set the total region numbers before setting the ranges, Program stop"},
      {"$totalregion\n1\n$IonMovewithPoisson\n",
       "Program called $IonMovewithPoisson, but it did not call $Withionmove\n"
       " Not enough parameters. Program stop\n"},
      {"$totalregion\n1\n$ionmovewithpatdt\n1e-9\n",
       "Program called $IonMovewithPoisson, but it did not call $Withionmove\n"
       " Not enough parameters. Program stop\n"},
      // Segments.
      {"$solvetimestep2D\n$usefeast\n", row_message("$solvetimestep2D") + "\n"},
      {"$solvetimestep2D\ntwo\n1 2 1e-9 1e-7 0\n", row_message("$solvetimestep2D") + "\n"},
      {"$solvetimestep2D\n1\n2 4 1e-10 1e-6 1.0 0.2\n", row_message("$solvetimestep2D") + " 1\n"},
      {"$solvetimestep2D\n1\n1 2 1e-9 soon 0\n", row_message("$solvetimestep2D") + " 1\n"},
      {"$solvetimestep2D\n2\n1 2 1e-9 1e-7 0\n$usefeast\n",
       row_message("$solvetimestep2D") + " 2\n"},
      {"$solvetimestep2D\n1\n1 2 0 1e-7 0\n",
       "Error in $solvetimestep2D: the time step of segment 1 is 0"},
      {"$solvetimestep2D\n1\n5 2 -1e-9 1e-7 0 1e6 0\n",
       "Error in $solvetimestep2D: the time step of segment 1 is -1e-09"},
      // A step that the time cannot resolve at its segment's start (about
      // 1e-10 s, where the doubles lie 1.3e-26 s apart).
      {"$solvetimestep2D\n2\n1 4 5e-11 0.99999999e-10 0.0\n1 4 1e-27 2e-18 0.0\n",
       "Error in $solvetimestep2D: the time step of segment 2 is 1e-27 , below the resolution of "
       "the time at the segment's start ( 9.9999999e-11 s, where a step must be at least "
       "1.2924697071141057e-26 s), Program stop"},
      {"$savetimestep2D\n$usefeast\n", row_message("$savetimestep2D") + "\n"},
      {"$savetimestep2D\n\n", row_message("$savetimestep2D") + "\n"},
      {"$savetimestep2D\n0\n", "Error in $savetimestep2D: the save interval savetimestep = 0"},
      // Ion migration.
      {ion_head + "1 1\n1 1e-3 1e-6\n1 0.5\n1 1e17 1e-6\n",
       "The sign of ion type can only be either +1.0 or -1.0, Program stop"},
      {ion_head + "1 1\n1 1e-3 1e-6\n1 1.02\n1 1e17 1e-6\n",
       "The sign of ion type can only be either +1.0 or -1.0, Program stop"},
      {ion_head + "1 1\n1 1e-3 1e-6\n1 1\n", "The missed layer is  1\n"},
      {ion_head + "1 1\n1 1e-3 1e-6\n1 1\n1 1e17\n",
       row_message("$Withionmove") + " 1\n The missed layer is  1\n"},
      {ion_head + "1 1\n1 1e-3 1e-6\n1 1\n1 dense 1e-6\n", "Error reading the input deck at line 7 (card $Withionmove)"},
      {ion_head + "1\n", row_message("$Withionmove") + "\n"},
      {ion_head + "-1 1\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: the stage number -1 is negative, Program stop"},
      {ion_head + "1 1\n1 1e-3 1e-6\n-2 1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: the species number -2 is negative, Program stop"},
      {ion_head + "1 0\n1 1e-3 1e-6\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: the snapshot number ionmovepar2 = 0 must be at least 1"},
      {ion_head + "1 1\n4 1e-3 1e-6\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: stage 1 has the type 4, only 1, 2 and 3 are defined"},
      {ion_head + "1 1\n1 1e-3 0\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: stage 1, the time step must be positive"},
      {ion_head + "1 1\n1 1e-7 1e-6\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: stage 1, the duration must hold at least one time step"},
      {ion_head + "1 20\n1 1e-5 1e-6\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: stage 1, the stage is too short for 20 snapshots"},
      {ion_head + "1 1\n3 1e-3 1e-6 0 1 0\n1 1\n1 1e17 1e-6\n",
       "Error in $Withionmove: stage 1, the time between two voltage steps must lie between"},
      {ion_head + "1 1\n2 1e-3 1e-6 0 1 1e-7\n1 1\n1 1e17 1e-6\n",
       "the time between two voltage steps must lie between the time step and the duration"},
      {ion_head + "1 1\n2 1e-3 1e-6 0 1 1e-2\n1 1\n1 1e17 1e-6\n",
       "the time between two voltage steps must lie between the time step and the duration"},
      {ion_head + "1 1\n1 1e-3 1e-6\n1 1\n3 1e17 1e-6\n",
       "Error in $Withionmove: region 1 has the type 3, only 1 and 2 are defined"},
      {ion_head + "1 1\n1 1e-3 1e-6\n2 1 -1\n1 1e17 1e-6 1e17 -2e-6\n",
       "Error in $Withionmove: region 1, species 2 has the ion mobility -2e-06, it must not be "
       "negative"},
      {"$IonMovewithPatDt\nsoon\n", "Error reading the input deck at line 2 (card $IonMovewithPatDt)"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    // A deck that is read to its end also gives status 1, so the message below is what shows that
    // the right check fired.
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r.console, c.message)) << c.deck << "\n---\n" << r.console;
    // This matters for the decks that set a region count: there it rules out a reader that prints
    // the error and then carries on. Decks without the count would end with another message
    // anyway.
    EXPECT_FALSE(has(r.console, kReadToEnd)) << c.deck;
  }
}

}  // namespace
}  // namespace semitri
