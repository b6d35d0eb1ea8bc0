// The quantum, landscape, exciton and cavity cards: values into the
// settings, the wrapping exciton echo, the order and row checks, and the
// refusal of counts and lengths that leave a solver without a grid.
#include <gtest/gtest.h>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::has;
using test::row_message;

// This text shows that reading got past the last card, since the check for the mandatory
// temperature comes after the deck. Its absence means that a card stopped the run.
constexpr const char* kReadToEnd = "Error, you forgot to setup the operation temperature";

TEST(QuantumCards, EveryCardOfTheFamilyIsReadAndEchoed) {
  DeckFixture f;
  // Two card lines do not start with $: "xlandscapeDOS" and " landshiftEcv" are still taken as
  // cards, and their flags landscapedos and landshiftecv are expected to be true.
  auto r = f.read(
      "$totalregion\n2\n"
      "$call2Dexciton\n"
      "$2Dexcitonpar\n3\n1.0 1e9 1e-10\n2.0 5e8 0 7\n"
      "$solveeigenvalue\n"
      "$solveeigenbias\n0 1\n0.5 0.5\n"
      "$eigensetting\n10 20\n"
      "$usefeast\n"
      "$eigencalEl\n1.5 2.5 0.02\n"
      "$ifcalculategain\n45\n"
      "$ifgainwithpol\n1.5 0.5\n"
      "$useschrodn\n100 0 5e-5 2e-5\n"
      "$landscape2D\n"
      "xlandscapeDOS\n"
      " landshiftEcv\n0.1 -0.2\n"
      "$landwithlh\n"
      "$DOEreftoEc\n"
      "$DOEreftoU\n"
      "$solvecavitymode\n1.5e-4 0\n3.5\n1.0\n");
  // Asserted because the tables indexed below might not be allocated if reading had stopped early.
  ASSERT_TRUE(has(r.console, kReadToEnd)) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.call2dexciton);
  EXPECT_EQ(s.nexcitonpar, 3);
  // The table keeps 12 slots per region, the largest count the card accepts, although this card
  // uses 3 of them.
  ASSERT_EQ(s.excitonpar.extent(1), 12);
  ASSERT_EQ(s.excitonpar.extent(2), 2);
  EXPECT_DOUBLE_EQ(s.excitonpar(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(s.excitonpar(2, 1), 1e9);
  EXPECT_DOUBLE_EQ(s.excitonpar(3, 1), 1e-10);
  EXPECT_DOUBLE_EQ(s.excitonpar(1, 2), 2.0);
  EXPECT_DOUBLE_EQ(s.excitonpar(2, 2), 5e8);
  EXPECT_DOUBLE_EQ(s.excitonpar(4, 2), 0.0);  // only the first nexcitonpar values are taken
  EXPECT_TRUE(s.solveeigenvalue);
  EXPECT_TRUE(s.solveeigenbias);
  EXPECT_DOUBLE_EQ(s.eigbias[1], 0.0);
  EXPECT_DOUBLE_EQ(s.eigbias[2], 1.0);
  EXPECT_DOUBLE_EQ(s.eigbias[3], 0.5);
  EXPECT_DOUBLE_EQ(s.eigbias[4], 0.5);
  EXPECT_TRUE(s.eigensetting);
  EXPECT_EQ(s.neigel, 10);
  EXPECT_EQ(s.neighole, 20);
  EXPECT_TRUE(s.usefeast);
  EXPECT_DOUBLE_EQ(s.eigencalel[1], 1.5);
  EXPECT_DOUBLE_EQ(s.eigencalel[2], 2.5);
  EXPECT_DOUBLE_EQ(s.eigencalel[3], 0.02);
  EXPECT_TRUE(s.ifcalculategain);
  EXPECT_DOUBLE_EQ(s.qwwidth, 45.0);
  EXPECT_DOUBLE_EQ(s.gainpol1, 1.5);
  EXPECT_DOUBLE_EQ(s.gainpol2, 0.5);
  EXPECT_TRUE(s.useschrodn);
  // $outputwave has a flag of its own, which $useschrodn must leave off although both cards write
  // the same numbers.
  EXPECT_FALSE(s.outputwave);
  EXPECT_EQ(s.nschpoint, 100);
  // The card's values 2, 3, 4 go to schrodnpar(2), (1), (3).
  EXPECT_DOUBLE_EQ(s.schrodnpar[1], 5e-5);
  EXPECT_DOUBLE_EQ(s.schrodnpar[2], 0.0);
  EXPECT_DOUBLE_EQ(s.schrodnpar[3], 2e-5);
  EXPECT_TRUE(s.landscape2d);
  EXPECT_TRUE(s.landscapedos);
  EXPECT_TRUE(s.landshiftecv);
  EXPECT_DOUBLE_EQ(s.landshiftec, 0.1);
  EXPECT_DOUBLE_EQ(s.landshiftev, -0.2);
  EXPECT_TRUE(s.landwithlh);
  EXPECT_FALSE(s.doereftoec);  // the later $DOEreftoU wins
  EXPECT_TRUE(s.solvecavitymode);
  EXPECT_DOUBLE_EQ(s.cavitypar, 1.5e-4);
  // There is one index per region, taken from the lines after "1.5e-4 0".
  ASSERT_EQ(s.cavityindex.extent(), 2);
  EXPECT_DOUBLE_EQ(s.cavityindex(1), 3.5);
  EXPECT_DOUBLE_EQ(s.cavityindex(2), 1.0);

  // The fragments include the line breaks between neighbouring echoes, so they also fix the order
  // of the output. The sentence about 1/u as the DOS reference comes twice, once for the
  // landscapeDOS card and once for the landshiftEcv card.
  for (const char* line : {
           "\n  1.00000E+000   1.00000E+009   1.00000E-010\n"
           "  2.00000E+000   5.00000E+008   0.00000E+000\n",
           "\nThe program will solve the eigen value at the end of each bias\n"
           "The program will solve the eigen value at the end of each bias\n",
           "\n The QW width is  45 A\n",
           "\n  the light polarization x band structure prefactor is   1.5 0.5\n",
           "\n f2\n f1\n 100 0 5e-05 2e-05\n",
           "\n calculate the potential landscape 1/u\n",
           "\n calculate the potential landscape 1/u and use it as the relative DOS reference "
           "point\n calculate the potential landscape 1/u and use it as the relative DOS "
           "reference point\n",
           "\n calculate the potential landscape 1/u with light hole\n",
           "\n The position of DOE will be ref to Ec\n The position of DOE will be ref to 1/u\n",
           "\nsovling the cavity mode in the begin of the program\n  3.50000E+000\n"
           "  1.00000E+000\n",
       })
    EXPECT_TRUE(has(r.console, line)) << line << "\n---\n" << r.console;
}

TEST(QuantumCards, DefaultsWithoutTheCards) {
  DeckFixture f;
  // The run still stops for lack of the mandatory cards, but the settings can be read afterwards
  // and hold their defaults.
  f.read("$totalregion\n1\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.neigel, 40);
  EXPECT_EQ(s.neighole, 40);
  EXPECT_EQ(s.nschpoint, 50);
  EXPECT_EQ(s.qwwidth, 30.0);
  EXPECT_EQ(s.gainpol1, 1.0);
  EXPECT_EQ(s.gainpol2, 1.0);
  EXPECT_FALSE(s.solvecavitymode || s.call2dexciton || s.landscape2d || s.doereftoec);
}

// The first line holds up to four values and the later ones up to three, so twelve values break as
// 4, 3, 3 and 2. The later lines start with one more blank. With exactly four values no empty line
// may follow.
TEST(QuantumCards, ExcitonEchoWrapsFourThenThreeValuesPerLine) {
  struct Case {
    int count;
    std::string row;
    std::string echo;
  } cases[] = {
      {5, "1 2 3 4 5",
       "  1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000\n"
       "   5.00000E+000\n"},
      {12, "1 2 3 4 5 6 7 8 9 10 11 12",
       "  1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000\n"
       "   5.00000E+000   6.00000E+000   7.00000E+000\n"
       "   8.00000E+000   9.00000E+000   1.00000E+001\n"
       "   1.10000E+001   1.20000E+001\n"},
      {4, "1 2 3 4 99", "  1.00000E+000   2.00000E+000   3.00000E+000   4.00000E+000\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n1\n$2Dexcitonpar\n" + std::to_string(c.count) + "\n" +
                    c.row + "\n");
    // The start of the next message is joined to the echo, so surplus output after the last value,
    // such as the 99 of the third case, would fail.
    EXPECT_TRUE(has(r.console, "parameter region No. is    1\n" + c.echo + " Error, you forgot"))
        << c.count << "\n---\n" << r.console;
    // The rows count 1, 2, 3 and so on, so the last stored value equals the count.
    EXPECT_DOUBLE_EQ(f.sim.settings.excitonpar(c.count, 1), c.count);
  }
}

TEST(QuantumCards, OrderRowAndValueChecks) {
  struct Case {
    // A short exciton row is echoed before it is refused: "4 5" prints its missing third value as
    // 0, and the row error with the missed layer follows.
    std::string deck;
    // Under $solvecavitymode the row number tells the place of the error: none when a card line
    // stands where the wavelength is expected, 1 when the value line lacks its second number, and
    // 2 when a card line replaces the row of region 2.
    std::string message;
  } cases[] = {
      {"$2Dexcitonpar\n3\n1 2 3\n",
       "You must set the total region numbers before setting the 2Dexcitonpar, Program stop"},
      {"$solvecavitymode\n1.5e-4 0\n3.5\n",
       "You must set the total region numbers before setting the $solvecavitymode, Program "
       "stop"},
      // A count above 12 stops before any row is read (no echo line).
      {"$totalregion\n1\n$2Dexcitonpar\n13\n1 2 3\n",
       "parameter region No. is    1\n Too many parameters in the column for the command "
       "$2Dexcitonpar.\n The maximum is 12.\n"},
      // The exciton solve needs three values per region.
      {"$totalregion\n1\n$2Dexcitonpar\n2\n1 2\n",
       " Too few parameters in the column for the command $2Dexcitonpar.\n The minimum is 3.\n"},
      {"$totalregion\n2\n$2Dexcitonpar\n3\n1 2 3\n$usefeast\n",
       row_message("$2Dexcitonpar") + " 2\n"},
      {"$totalregion\n2\n$2Dexcitonpar\n3\n1 2 3\n4 5\n",
       "\n  4.00000E+000   5.00000E+000   0.00000E+000\n " + row_message("$2Dexcitonpar") +
           " 2\n The missed layer is  2\n"},
      {"$totalregion\n1\n$2Dexcitonpar\nthree\n1 2 3\n", row_message("$2Dexcitonpar") + " 1\n"},
      {"$totalregion\n1\n$landshiftEcv\n$usefeast\n", row_message("$landshiftEcv") + "\n"},
      {"$totalregion\n1\n$ifcalculategain\n$usefeast\n", row_message("$ifcalculategain") + "\n"},
      {"$totalregion\n1\n$ifgainwithpol\n1.5\n", row_message("$ifgainwithpol") + "\n"},
      {"$totalregion\n1\n$solvecavitymode\n$usefeast\n", row_message("$solvecavitymode") + "\n"},
      // A value line with only the wavelength stops at the first row.
      {"$totalregion\n1\n$solvecavitymode\n1.5e-4\n3.5\n",
       row_message("$solvecavitymode") + " 1\n"},
      {"$totalregion\n2\n$solvecavitymode\n1.5e-4 0\n3.5\n$usefeast\n",
       row_message("$solvecavitymode") + " 2\n"},
      {"$totalregion\n1\n$solvecavitymode\n1.5e-4 0\nglass\n",
       "program\n  1.00000E+000\n " + row_message("$solvecavitymode") + " 1\n The missed layer is  1\n"},
      {"$totalregion\n1\n$solvecavitymode\n0 0\n3.5\n",
       "Error in $solvecavitymode: the wavelength cavitypar = 0 must be positive"},
      {"$totalregion\n1\n$useschrodn\n1 0 5e-5 2e-5\n",
       "Error in $useschrodn: a cross-section line needs at least 2 points"},
      {"$totalregion\n1\n$outputwave\n50 0 0 2e-5\n",
       "Error in $outputwave: a cross-section line needs at least 2 points and a positive length"},
      {"$totalregion\n1\n$eigensetting\n0 20\n",
       "Error in $eigensetting: the state numbers 0 20 must be at least 1"},
  };
  // The two cross-section cases fail on different values: $useschrodn on its single point,
  // $outputwave on its third value, the length, which is 0.
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r.console, c.message)) << c.deck << "\n---\n" << r.console;
    EXPECT_FALSE(has(r.console, kReadToEnd)) << c.deck;
  }
}

// The later card overwrites the shared numbers, so 100 points become 20, while both flags stay on.
TEST(QuantumCards, OutputwaveSharesTheCrossSectionSettings) {
  DeckFixture f;
  f.read("$totalregion\n1\n$useschrodn\n100 0 5e-5 2e-5\n$outputwave\n20 1e-5 4e-5 1e-5\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.useschrodn);
  EXPECT_TRUE(s.outputwave);
  EXPECT_EQ(s.nschpoint, 20);
  // The values are reordered as for $useschrodn: the third one, 4e-5, goes to slot 1 and the
  // second, 1e-5, to slot 2.
  EXPECT_DOUBLE_EQ(s.schrodnpar[1], 4e-5);
  EXPECT_DOUBLE_EQ(s.schrodnpar[2], 1e-5);
  EXPECT_DOUBLE_EQ(s.schrodnpar[3], 1e-5);
}

}  // namespace
}  // namespace semitri
