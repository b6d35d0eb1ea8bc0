// Values that a later division, loop or table lookup could not use are
// refused where the deck gives them.
#include <gtest/gtest.h>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

TEST(CardRefusals, UnusableValuesStopWithAMessageNamingTheCard) {
  struct Case {
    const char* deck;
    const char* message;
  } cases[] = {
      {"$solvetimestep2D\n-3\n", "Error in $solvetimestep2D: the segment number"},
      {"$solvetimestep2D\n1\n1 4 1e-9 -1e-9 0.5\n",
       "Error in $solvetimestep2D: segment 1 has the duration -1e-09 and the time step 1e-09"},
      {"$solvetimestep2D\n1\n1 4 1e-20 1 0.5\n", "which give no valid step count"},
      {"$heatsolvebytime\n1e-9 -5 300 1\n", "Error in $heatsolvebytime: the step number"},
      {"$maxTlimit\n0\n", "Error in $maxTlimit"},
      {"$eigencalEl\n1 1 -0.01\n", "Error in $eigencalEl: the broadening width"},
      {"$eigencalEl\n1 0 0.02\n", "Error in $eigencalEl: the second value must not be 0"},
      {"$ifcalculategain\n0\n", "Error in $ifcalculategain: the QW width"},
      {"$totalregion\n1\n$gmshsurfparameter\n1\n1\n$call2Dexciton\n",
       "Error, $call2Dexciton needs the table of $2Dexcitonpar"},
      {"$totalregion\n2\n$totalregion\n3\n", "Error, $totalregion is given a second time"},
      {"$totalregion\n0\n", "Error, the total region number must lie between 1 and"},
      {"$totalregion\n2000000000\n", "Error, the total region number must lie between 1 and"},
      // The gmsh surfaces are regions of the total: a larger count is refused
      // at its card, before any row is read or any table made.
      {"$totalregion\n2\n$gmshsurfparameter\n3\n1\n2\n3\n",
       "Error in $gmshsurfparameter (deck line 4): the gmsh surface number 3 is larger than the "
       "total region number 2, Program stop"},
      {"$totalregion\n2\n$gmshsurfparameter\n2147483647\n1\n2\n",
       "the gmsh surface number 2147483647 is larger than the total region number 2"},
      {"$totalregion\n2\n$gmshsurfparameter\n1\n1\n$triregionnumber\n2\n",
       "do not fit in the total region number 2"},
      {"$totalregion\n2\n$gmshsurfparameter\n1\n1\n$triregionnumber\n1\n",
       "Error, you forgot to setup the $triranges"},
      {"$totalregion\n2\n$errors\nNaN\n", "Error reading specification file. Please recheck."},
      {"$useconstIg\n0 0 1 0.1 1e-3\n", "the target gate current must not be 0"},
      {"$totalregion\n2\n$Trapmemorymode\n1 100 0\n", "at most 99"},
      // Solver controls that cannot work: the loop would never stop early,
      // or never run.
      {"$errors\n-1e-5\n",
       "Error in $errors (deck line 2): the error tolerance should be larger than 0, Program stop"},
      {"$errors\n0\n", "Error in $errors (deck line 2): the error tolerance should be larger"},
      {"$maxiterations\n0\n",
       "Error in $maxiterations (deck line 2): the iteration limit should be at least 1"},
      {"$opertemp\n6000\n", "Error in $opertemp, the operation temperature should be at most "
                            "5000 K, Program stop"},
      // Negative counts at the count cards.
      {"$totalregion\n2\n$gmshlineboundary\n-1\n",
       "Error in $gmshlineboundary (deck line 4): the count -1 is negative, Program stop"},
      {"$totalregion\n2\n$gmshsurfparameter\n-3\n",
       "Error in $gmshsurfparameter (deck line 4): the count -3 is negative, Program stop"},
      {"$totalregion\n2\n$triregionnumber\n-1\n",
       "Error in $triregionnumber (deck line 4): the count -1 is negative, Program stop"},
      // A blank name, or the next card taken as the name.
      {"$outfile\n   \n",
       "Error in $outfile (deck line 2): the line of the output base name is blank"},
      {"$outfile\n$opertemp\n300\n",
       "Error in $outfile (deck line 2): the line of the output base name holds the card "
       "$opertemp"},
  };
  for (const auto& c : cases) {
    test::DeckFixture f;
    auto r = f.read(c.deck + test::kMandatoryCards);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_NE(r.console.find(c.message), std::string::npos) << c.deck << "\n" << r.console;
  }
}

// The end-of-deck checks come in their order: a value that cannot be read
// first (naming the card and its line), then the mandatory cards, then the
// checks of the card combinations.
TEST(CardRefusals, EndOfDeckChecksComeInOrder) {
  struct Case {
    std::string deck;
    std::string last;  // the last console line
  } cases[] = {
      {"$totalregion\n1\n$call2Dexciton\n",
       "Error, you forgot to setup the operation temperature\n The deck has no card $opertemp\n"},
      {"$totalregion\n2\n$gmshsurfparameter\n2\n1\n2\n$opertemp\n300\n",
       "Error, you forgot to setup the gate Schottky barrier\n The deck has no card $Schottky\n"},
      {"$totalregion\n2\n$opertemp\nInf\n", "A value of the card $opertemp cannot be read, "
                                               "at or before deck line 4\n"},
      {"$totalregion\n2\n$errors\nnan\n$opertemp\n300\n",
       "A value of the card $errors cannot be read, at or before deck line 4\n"},
      {"$totalregion\n2\n" + test::kMandatoryCards + "$errors\n",
       "Error! The deck ends inside the card $errors (last line 18): its values are missing\n"},
      {"$totalregion\n2\n" + test::kMandatoryCards + "$outfile\n",
       "Error in $outfile (deck line 18): the deck ends before the line of the output base "
       "name, Program stop\n"},
  };
  for (const auto& c : cases) {
    test::DeckFixture f;
    EXPECT_TRUE(test::stops_ending_with(f.read(c.deck), c.last)) << c.deck;
  }
}

TEST(CardRefusals, ADirectoryIsNoDeck) {
  test::ScratchDir dir("deck-dir");
  std::filesystem::create_directory(dir.path() / "deck.inp");
  std::string console;
  EXPECT_EQ(test::run_binary("deck.inp", console), 1);
  EXPECT_NE(console.find(" Open deck.inp File Fails"), std::string::npos) << console;
}

}  // namespace
}  // namespace semitri
