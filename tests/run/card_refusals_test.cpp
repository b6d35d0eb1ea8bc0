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
      {"$solvetimestep2D\n1\n1 4 1e-9 0 0.5\n", "Error in $solvetimestep2D: segment"},
      {"$solvetimestep2D\n1\n1 4 1e-20 1 0.5\n", "which give no valid step count"},
      {"$heatsolvebytime\n1e-9 -5 300 1\n", "Error in $heatsolvebytime: the step number"},
      {"$maxTlimit\n0\n", "Error in $maxTlimit"},
      {"$eigencalEl\n1 1 0\n", "Error in $eigencalEl: the broadening width"},
      {"$ifcalculategain\n0\n", "Error in $ifcalculategain: the QW width"},
      {"$totalregion\n1\n$call2Dexciton\n", "Error, $call2Dexciton needs the table of $2Dexcitonpar"},
  };
  for (const auto& c : cases) {
    test::DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_NE(r.console.find(c.message), std::string::npos) << c.deck << "\n" << r.console;
  }
}

}  // namespace
}  // namespace semitri
