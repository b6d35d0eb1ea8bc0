// The mobility-model cards: the flag matrix, the per-region model tables,
// and the d-v and e-v profile files read back from disk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::DeckResult;
using test::ScratchDir;

std::string fixture(const std::string& name) {
  return std::string(SEMITRI_SOURCE_DIR) + "/tests/run/files/" + name;
}

bool has(const DeckResult& r, const std::string& text) {
  return r.console.find(text) != std::string::npos;
}

// The deck was read to its end: the first mandatory check after
// $totalregion stops it.
bool read_through(const DeckResult& r) {
  // Both parts are needed: a card that stops the deck also returns status 1, so the status alone
  // would not tell a refused card from a deck read to its end.
  return r.status == 1 && has(r, "Error, you forgot to setup the operation temperature");
}

// The closing "4 1" is the row count and the file type.
const std::string kEvProfile = "$useevprofile\n" + fixture("ev_type1.txt") + "\n4 1\n";
// The two temperatures come first, then one file per temperature in the same order, then the row
// count 3 and the file type 2 for both files.
const std::string kEvVersusT = "$useevversusT\n2\n300\n400\n" + fixture("ev_300K.txt") + "\n" +
                               fixture("ev_400K.txt") + "\n3 2\n";

// Gives one digit per flag in the order of the list, so "100100000" means useevprofile and
// useemunfunc. The expected strings of the flag matrix depend on this order.
std::string flags(const MobilitySettings& s) {
  std::string f;
  for (bool b : {s.useevprofile, s.useevversust, s.useemufunc, s.useemunfunc, s.useemupfunc,
                 s.usedvprofile, s.usefieldmufunc, s.usemutfactor, s.usemubydopet})
    f += b ? '1' : '0';
  return f;
}

TEST(MobilityCards, FlagMatrixOfCardSequences) {
  // Columns: useevprofile useevversust useemufunc useemunfunc useemupfunc
  //          usedvprofile usefieldmufunc usemutfactor usemubydopet
  const std::string dv = "$usedvprofile\n" + fixture("dv_profile.txt") + "\n0 1e-4 0\n";
  const std::string field = "$usefieldmufunc\n1 100 0.01 50 0.02\n";
  const std::string tfactor = "$usemuTfactor\n0\n";
  const std::string dope = "$usemubydopeT\n0\n";
  // The order of the cards matters, and not symmetrically. $useevprofile leaves an earlier
  // $useemunfunc on, while a later $useemunfunc turns the profile off. $useemupfunc clears an
  // earlier $useemufunc, but in the reverse order both stay. The two e-v cards replace each other.
  // $useconstantmu leaves the last four flags alone.
  struct Case {
    std::string cards;
    const char* expect;
  } cases[] = {
      {"", "000000000"},
      {kEvProfile, "100000000"},
      {kEvProfile + "$useconstantmu\n", "000000000"},
      {"$useemunfunc\n" + kEvProfile, "100100000"},
      {kEvProfile + "$useemunfunc\n", "000100000"},
      {kEvProfile + "$useemupfunc\n", "000010000"},
      {"$useemufunc\n$useemupfunc\n", "000010000"},
      {"$useemupfunc\n$useemufunc\n", "001010000"},
      {kEvProfile + kEvVersusT, "010000000"},
      {kEvVersusT + kEvProfile, "100000000"},
      {"$useemufunc\n" + kEvProfile, "100000000"},
      {kEvVersusT + "$useemuTfunc\n", "001000000"},
      {"$useemuTfunc\n$useconstantmu\n", "000000000"},
      {dv + field + tfactor + dope + kEvProfile + "$useconstantmu\n", "000001111"},
      {dv + field + tfactor + dope + "$useemunfunc\n$useemupfunc\n", "000111111"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r = f.read("$totalregion\n1\n" + c.cards);
    EXPECT_TRUE(read_through(r)) << c.cards << r.console;
    EXPECT_EQ(flags(f.sim.settings), c.expect) << c.cards;
  }
}

// $useemuTfunc and $useemufunc set the same flag, as the matrix above shows, so the echo is what
// tells them apart.
TEST(MobilityCards, FlagCardsEchoTheirOwnWord) {
  DeckFixture f;
  const auto r = f.read(
      "$totalregion\n1\n$useemuTfunc\n$useemufunc\n$useemunfunc\n$useemupfunc\n$useconstantmu\n");
  EXPECT_TRUE(has(r, "\n $useemuTfunc\n $useemufunc\n $useemunfunc\n $useemupfunc\n"
                     " $useconstantmu\n"))
      << r.console;
}

// Region 1 has code 1 with four coefficients, region 2 the bare code 0, and region 3 code 21 with
// commas as separators.
TEST(MobilityCards, FieldMobilityRowsAndEcho) {
  DeckFixture f;
  const auto r = f.read("$totalregion\n3\n$usefieldmufunc\n1 100 0.01 50 0.02\n0\n21,2e3,1e-3,1e3,2e-3\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const MobilitySettings& s = f.sim.settings;
  EXPECT_TRUE(s.usefieldmufunc);
  EXPECT_EQ(s.fieldmutype(1), 1);
  EXPECT_EQ(s.fieldmutype(2), 0);
  EXPECT_EQ(s.fieldmutype(3), 21);
  EXPECT_EQ(s.fieldmupar(2, 1), 0.01);
  EXPECT_EQ(s.fieldmupar(4, 3), 2e-3);
  EXPECT_EQ(s.fieldmupar(1, 2), 0.0);
  EXPECT_EQ(s.fieldmupar.extent(1), 8);
  // This echo writes mantissas below one, 0.10000E+03 for 100, unlike the 3.00000E+002 form that
  // $usemuTfactor prints.
  EXPECT_TRUE(has(r, "\nuse field dependent munp   1 layer,    1  0.10000E+03  0.10000E-01"
                     "  0.50000E+02  0.20000E-01\n"))
      << r.console;
  EXPECT_TRUE(has(r, "use field dependent munp   3 layer,   21  0.20000E+04"));
  // A region without a field code gets no echo, only a warning.
  EXPECT_FALSE(has(r, "munp   2 layer"));
  EXPECT_TRUE(has(r, "Warning: $usefieldmufunc region 2 has the type code 0"));
}

// The first two messages end in row 2 because their decks give a good row with code 0 first. The
// third has no number: the mode line belongs to no region, and the mode 3 case appends the row
// itself.
TEST(MobilityCards, RegionTableStops) {
  const std::string fieldmsg =
      "Error! The program has not finished reading $usefieldmufunc. Usually you may missed "
      "some layer data 2";
  const std::string dopemsg =
      "Error! The program has not finished reading $usemubydopeT. Usually you may missed some "
      "layer data 2";
  const std::string tmsg =
      "Error! The program has not finished reading $usemuTfactor. Usually you may missed some "
      "layer data";
  // The code fixes how many values a row needs. Under $usemubydopeT, "1 1 1 1 1 1" is code 1 with
  // five coefficients and counts as short, while "1 1 1 0 1 1 1" has six and gets as far as the
  // check of c3.
  struct Case {
    std::string deck;
    std::string message;
  } cases[] = {
      {"$usefieldmufunc\n1 1 1 1 1\n",
       "You must set the total region numbers before setting the $usemunpfunc, Program stop"},
      {"$usemubydopeT\n0\n",
       "You must set the total region numbers before setting the $usemubydopeT, Program stop"},
      // A card line where a row is expected, a short row and a value that
      // cannot be converted all name the card and the row.
      {"$totalregion\n2\n$usefieldmufunc\n0\n$useconstantmu\n", fieldmsg},
      {"$totalregion\n2\n$usefieldmufunc\n0\n1 100 0.01\n", fieldmsg},
      {"$totalregion\n2\n$usefieldmufunc\n0\n1 100 x 1 1\n", fieldmsg},
      {"$totalregion\n2\n$usemubydopeT\n0\n$useconstantmu\n", dopemsg},
      {"$totalregion\n2\n$usemubydopeT\n0\n1 1 1 1 1 1\n", dopemsg},
      {"$totalregion\n2\n$usemuTfactor\n$useconstantmu\n", tmsg},
      {"$totalregion\n2\n$usemuTfactor\n1 300\n", tmsg},
      {"$totalregion\n2\n$usemuTfactor\n3\n1 2 3 4\n1 2 3\n", tmsg + " 2"},
      // Coefficients that a later division uses are refused.
      {"$totalregion\n1\n$usemuTfactor\n1 0 1.5\n",
       "Error in $usemuTfactor: the reference temperature c1 = 0 K must be positive"},
      {"$totalregion\n1\n$usemuTfactor\n2 300 1.5 -1 2\n", "the reference temperature c3 = -1"},
      {"$totalregion\n1\n$usemubydopeT\n1 1 1 0 1 1 1\n",
       "Error in $usemubydopeT: region 1, code 1: the coefficient c3 = 0 divides"},
      {"$totalregion\n1\n$usemubydopeT\n31 1 1 1 1 1 1 1 1 1 1 0 1\n", "the coefficient c11 = 0"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r = f.read(c.deck);
    EXPECT_EQ(r.status, 1) << c.deck;
    EXPECT_TRUE(has(r, c.message)) << c.deck << "\n" << r.console;
    // The absence of this text shows that the card itself stopped the run, not the later check for
    // mandatory cards, which also ends with status 1.
    EXPECT_FALSE(has(r, "forgot to setup")) << c.deck;
  }
}

// Mode 1 takes two values and mode 2 four, both on the line of the mode. Mode 3 reads four values
// from a separate line for each region, stored in a table of its own.
TEST(MobilityCards, TemperatureFactorModes) {
  {
    DeckFixture f;
    const auto r = f.read("$totalregion\n1\n$usemuTfactor\n1 300 1.5\n");
    ASSERT_TRUE(read_through(r)) << r.console;
    const MobilitySettings& s = f.sim.settings;
    EXPECT_TRUE(s.usemutfactor);
    EXPECT_EQ(s.Tmode, 1);
    EXPECT_EQ(s.mutfactor.extent(), 8);
    EXPECT_EQ(s.mutfactor(1), 300.0);
    EXPECT_EQ(s.mutfactor(2), 1.5);
    EXPECT_TRUE(has(r, " Using mu with T factor\nTmode=   1  3.00000E+002   1.50000E+000\n"))
        << r.console;
  }
  {
    DeckFixture f;
    const auto r = f.read("$totalregion\n1\n$usemuTfactor\n2 300 1.5 250 -0.5\n");
    ASSERT_TRUE(read_through(r)) << r.console;
    // The check for positive values concerns the reference temperatures in slots 1 and 3, so -0.5
    // in slot 4 is accepted.
    EXPECT_EQ(f.sim.settings.mutfactor(4), -0.5);
    EXPECT_TRUE(has(r, "Tmode=   2  3.00000E+002   1.50000E+000   2.50000E+002  -5.00000E-001\n"));
  }
  {
    DeckFixture f;
    const auto r = f.read("$totalregion\n2\n$usemuTfactor\n3\n1 2 3 4\n5 6 7 8\n");
    ASSERT_TRUE(read_through(r)) << r.console;
    EXPECT_EQ(f.sim.settings.Tmode, 3);
    EXPECT_EQ(f.sim.settings.mutfactorregion(3, 2), 7.0);
    EXPECT_TRUE(has(r, "\n  5.00000E+000   6.00000E+000   7.00000E+000   8.00000E+000\n"));
  }
}

// Code 2 takes eight coefficients, so the 99 is dropped. Code 0 takes none, so both fives are
// dropped.
TEST(MobilityCards, DopingTemperatureRows) {
  DeckFixture f;
  const auto r = f.read("$totalregion\n2\n$usemubydopeT\n2 50 1400 1e17 0.7 45 480 2e17 0.7 99\n0 5 5\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const MobilitySettings& s = f.sim.settings;
  EXPECT_TRUE(s.usemubydopet);
  EXPECT_EQ(s.mubydopetype(1), 2);
  EXPECT_EQ(s.mubydopepar(2, 1), 1400.0);
  EXPECT_EQ(s.mubydopepar(7, 1), 2e17);
  EXPECT_EQ(s.mubydopepar(9, 1), 0.0);  // beyond the code's 8 coefficients
  EXPECT_EQ(s.mubydopetype(2), 0);
  EXPECT_EQ(s.mubydopepar(1, 2), 0.0);
  EXPECT_TRUE(has(r, "\nmobility by func rate consideration is turned on\n    2  5.00000E+001"))
      << r.console;
  // A region with code 0 still gets an echo line here, unlike under $usefieldmufunc.
  EXPECT_TRUE(has(r, "\n    0\n"));
}

// ------------------------------------------------------------ profile files

// Writes an e-v file of the given fields and velocities.
void write_ev(const std::string& name, const std::vector<double>& field,
              const std::vector<double>& vel) {
  // The loop runs over field and indexes both vectors, so vel must be at least as long.
  std::ofstream out(name);
  char buf[80];
  for (size_t i = 0; i < field.size(); ++i) {
    // Seventeen significant digits bring a double back bit for bit when it is read, which the
    // exact comparisons in EvFileRoundTrip rely on.
    std::snprintf(buf, sizeof buf, "%.17g %.17g\n", field[i], vel[i]);
    out << buf;
  }
}

TEST(MobilityProfiles, EvFileRoundTrip) {
  ScratchDir dir("evround");
  std::vector<double> field, vel;
  // The fields run 1000, 6000 and so on to 196000 with the constant step 5000 that file type 2
  // requires, while the velocity rises towards 1e7. The fields are whole numbers, so the step
  // comes out exactly.
  for (int r = 0; r < 40; ++r) {
    field.push_back(1000.0 + 5000.0 * r);
    vel.push_back(1e7 * (1.0 - std::exp(-field.back() / 3e4)));
  }
  write_ev("uniform.txt", field, vel);
  // Two segments: steps 100 up to row 3, then 1000.
  write_ev("split.txt", {100, 200, 300, 1300, 2300}, {1e5, 2e5, 3e5, 1e6, 1.5e6});

  DeckFixture f;
  // The second card replaces the file, count, type, table and first step of the first card. What
  // it does not set, the split row 3 and the second step 1000, stays from the type 3 card.
  const auto r = f.read("$totalregion\n1\n$useevprofile\nsplit.txt\n5 3\n3\n"
                        "$useevprofile\nuniform.txt\n40 2\n");
  ASSERT_TRUE(read_through(r)) << r.console;
  const MobilitySettings& s = f.sim.settings;
  EXPECT_TRUE(s.useevprofile);
  EXPECT_EQ(s.evfile, "uniform.txt");
  EXPECT_EQ(s.evnpoint, 40);
  EXPECT_EQ(s.evfiletype, 2);
  EXPECT_EQ(s.evsplitrow, 3);
  EXPECT_EQ(s.evstep1, 5000.0);
  EXPECT_EQ(s.evstep2, 1000.0);  // from the type-3 card: type 2 leaves it
  // Asserted because the loop reads up to column 40, and the table of the first card had just 5
  // columns.
  ASSERT_EQ(s.evtable.extent(2), 40);
  for (int k = 1; k <= 40; ++k) {
    EXPECT_EQ(s.evtable(1, k), field[size_t(k - 1)]);
    EXPECT_EQ(s.evtable(2, k), vel[size_t(k - 1)]);
    // The files hold two columns; the third row of the table is derived on reading as velocity
    // over field, the mobility.
    EXPECT_EQ(s.evtable(3, k), vel[size_t(k - 1)] / field[size_t(k - 1)]);
  }
  EXPECT_TRUE(has(r, " using e-v profile : " + pad("uniform.txt", 200) + "\n"));
}

// ok.txt has the step 1000 and other.txt the step 1500, both evenly spaced, so other.txt is at
// fault just when paired with ok.txt. In uneven.txt the step changes from 1000 to 1500 at the last
// row.
TEST(MobilityProfiles, EvCardStops) {
  ScratchDir dir("evstops");
  write_ev("ok.txt", {1000, 2000, 3000}, {1e6, 1.9e6, 2.7e6});
  write_ev("uneven.txt", {1000, 2000, 3500}, {1e6, 1.9e6, 2.7e6});
  write_ev("falling.txt", {1000, 3000, 2000}, {1e6, 1.9e6, 2.7e6});
  write_ev("other.txt", {1000, 2500, 4000}, {1e6, 1.9e6, 2.7e6});
  // The split row is checked against the row count before missing rows are noticed: split row 31
  // with 30 rows gives this message although ok.txt has three rows. A table of one row with split
  // row 1 is refused too.
  const std::string split = "readpar error in readin evprofile, filetype=3";
  struct Case {
    std::string cards;
    std::string message;
  } cases[] = {
      {"$useevprofile\nok.txt\n30 3\n31\n", split},
      {"$useevprofile\nok.txt\n1 3\n1\n", split},
      {"$useevprofile\nmissing.txt\n3 1\n",
       "Error! Cannot find the ev file assigned $useevprofile " + pad("missing.txt", 200) + "\n"},
      {"$useevversusT\n2\n300\n400\nok.txt\nmissing.txt\n3 1\n",
       "Error! Cannot find the ev file assigned $useevversusT " + pad("missing.txt", 200)},
      {"$useevprofile\nok.txt\n3 5\n", "Error in $useevprofile: the e-v file type 5 is not 1"},
      {"$useevprofile\nok.txt\n1 2\n", "file type 2 needs at least 2 rows"},
      {"$useevprofile\nok.txt\n0 1\n", "the e-v table needs at least 1 row"},
      {"$useevprofile\nok.txt\n3 3\n0\n", "the split row must be at least 1"},
      {"$useevprofile\n" + fixture("ev_zero_field.txt") + "\n3 1\n",
       "the first field 0 V/cm must be positive"},
      {"$useevprofile\nfalling.txt\n3 1\n", "the fields must increase, row 3"},
      {"$useevprofile\nok.txt\n4 1\n", "cannot read row 4 of 4 (field, velocity)"},
      {"$useevprofile\nuneven.txt\n3 2\n", "differs from the step 1000 of a uniformly spaced file"},
      {"$useevversusT\n2\n300\n300\nok.txt\nok.txt\n3 1\n",
       "Error in $useevversusT: the temperatures must increase, temperature 2"},
      {"$useevversusT\n0\n", "the number of temperatures 0 is below 1"},
      {"$useevversusT\n2\n300\n400\nok.txt\nother.txt\n3 3\n2\n",
       "uniformly spaced files must share their field column"},
      // The end of the deck inside the card.
      {"$useevprofile\nok.txt\n3\n", "Error reading the input deck at line"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    const auto r = f.read("$totalregion\n1\n" + c.cards);
    EXPECT_EQ(r.status, 1) << c.cards;
    EXPECT_TRUE(has(r, c.message)) << c.cards << "\n" << r.console;
    EXPECT_FALSE(has(r, "forgot to setup")) << c.cards;
  }
}

TEST(MobilityProfiles, EvTablesPerTemperature) {
  DeckFixture f;
  const auto r = f.read("$totalregion\n1\n" + kEvVersusT);
  ASSERT_TRUE(read_through(r)) << r.console;
  const MobilitySettings& s = f.sim.settings;
  EXPECT_TRUE(s.useevversust);
  EXPECT_EQ(s.evtcount, 2);
  EXPECT_EQ(s.evttemp(2), 400.0);
  EXPECT_EQ(s.evtfile(2), fixture("ev_400K.txt"));
  EXPECT_EQ(s.evstep1, 1000.0);
  EXPECT_EQ(s.evttable.extent(2), 3);
  // The indices are quantity (1 field, 2 velocity, 3 mobility), row and temperature, so (2, 3, 2)
  // is the velocity in the third row of the 400 K file.
  EXPECT_EQ(s.evttable(2, 1, 1), 1.0e6);
  EXPECT_EQ(s.evttable(2, 3, 2), 2.1e6);
  EXPECT_EQ(s.evttable(3, 3, 2), 2.1e6 / 3000.0);
  EXPECT_TRUE(has(r, " using e-v profileT : " + pad(fixture("ev_300K.txt"), 200) + "\n" +
                         " using e-v profileT : " + pad(fixture("ev_400K.txt"), 200) + "\n"));
}

TEST(MobilityProfiles, DvFileRoundTripAndStops) {
  {
    DeckFixture f;
    const std::string name = fixture("dv_profile.txt");
    // The three numbers after the file name are start, end and origin. The origin may lie before
    // the start, as 0.5e-5 does here.
    const auto r = f.read("$totalregion\n1\n$usedvprofile\n" + name + "\n1e-5, 3e-5, 0.5e-5\n");
    ASSERT_TRUE(read_through(r)) << r.console;
    const MobilitySettings& s = f.sim.settings;
    EXPECT_TRUE(s.usedvprofile);
    EXPECT_EQ(s.dvstart, 1e-5);
    EXPECT_EQ(s.dvend, 3e-5);
    EXPECT_EQ(s.dvorigin, 0.5e-5);
    ASSERT_EQ(s.ndvprofile, 4);
    EXPECT_EQ(s.dvprofile.extent(1), 4);
    // Here the point is the first index and the quantity the second, the reverse of evtable.
    EXPECT_EQ(s.dvprofile(2, 1), 1.0e-5);
    EXPECT_EQ(s.dvprofile(3, 2), 4.0e3);
    EXPECT_EQ(s.dvprofile(4, 3), 4.0e6);
    EXPECT_TRUE(has(r, " using d-v profile : " + pad(name, 200) + " 1e-05   3e-05   5e-06\n"))
        << r.console;
  }
  ScratchDir dir("dvstops");
  // A d-v file starts with its point count, followed by one line per point with the distance first
  // and the field second. This one promises 3 points and holds 2.
  dir.write("short.txt", "3\n0 1e3 1e6\n1e-5 2e3 2e6\n");
  dir.write("zero.txt", "2\n0 1e3 1e6\n1e-5 0 2e6\n");
  dir.write("back.txt", "2\n1e-5 1e3 1e6\n0 2e3 2e6\n");
  dir.write("nocount.txt", "many\n");
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"missing.txt",
       "Error! Cannot find the file assigned by $usedvprofile " + pad("missing.txt", 200)},
      {"short.txt", "Error in $usedvprofile: cannot read point 3 of 3"},
      {"zero.txt", "the field of point 2 is zero in the file zero.txt"},
      {"back.txt", "the distances must increase, point 2"},
      {"nocount.txt", "cannot read the point count"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    // The number line is the same in each case, so the differing messages come from the files.
    const auto r = f.read("$totalregion\n1\n$usedvprofile\n" + c.file + "\n0 1 0\n");
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_TRUE(has(r, c.message)) << c.file << "\n" << r.console;
  }
}

}  // namespace
}  // namespace semitri
