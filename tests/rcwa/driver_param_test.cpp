// The RCWA parameter file: card matching, value lines, the failure
// messages, the refusals of files that would size tables wrongly or leave
// the stack undefined, and a writer/reader round trip.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "rcwa/driver_fixture.hpp"

namespace semitri {
namespace {

using test::kSmallStack;
using test::read_param_text;

// The small stack with one piece of text replaced.
std::string with(const std::string& from, const std::string& to) {
  // Works on a copy, so the shared stack stays intact for the other rows. Only the first match is
  // replaced, so a piece of text that occurs more than once needs its card word in front of it to
  // hit the right place.
  std::string s = kSmallStack;
  const auto at = s.find(from);
  // EXPECT instead of ASSERT, because ASSERT's bare return does not compile in a function that
  // returns a string. The test is marked failed and goes on with the unchanged stack; the guard
  // below keeps replace from throwing on npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// Each row overwrites case.par in one scratch folder, reads it and runs the stack checks, then
// compares the stop status and the end of the console. The card positions in the expected messages
// hang on the layout of kSmallStack: it has 56 lines, so a card appended to it is reported at 57.
// Adding or removing a line there shifts these numbers.
TEST(RcwaParamFile, FixtureTable) {
  test::ScratchDir dir("rcwa-param");
  struct Case {
    const char* what;
    std::string text;
    int status;        // -1: read and checked
    // Written without its last line end, which the comparison adds. An accepted file ends with the
    // wavelength count, hence " 2" in those rows. For example "4 7 8, remark" is taken as 4
    // layers, the rest of the line is ignored, and the run still closes with 2.
    std::string tail;  // the end of the console
  } cases[] = {
      {"comments only", "remark\n\n$ nothing\n$rcwatotallayer\n4\n", 1,
       " Error! The RCWA parameter file case.par has no $RCWAtotallayer card"},
      {"a value line that is a card", with("$RCWAwidth\n400\n", "$RCWAwidth\n$RCWAperiod\n"), 1,
       " read width failed!\n Error in the value lines of $RCWAwidth (card at line 17 of the RCWA parameter file "
       "case.par)"},
      {"an integer card with a decimal point", with("$RCWAfourier\n1\n", "$RCWAfourier\n1.0\n"),
       1, " read lambdafourier failed!\n Error in the value lines of $RCWAfourier (card at line 6 of the RCWA parameter "
          "file case.par)"},
      {"extra values and text after the card word",
       with("$RCWAtotallayer\n4\n", "$RCWAtotallayer layers\n4 7 8, remark\n"), -1, " 2"},
      {"a table value left out by a slash", with("3.5 3.4\n", "3.5 /\n"), 1,
       " read RCWArefractiveindexreal failed!\n Error in the value lines of $RCWArefractiveindexreal (card at line 31 of the RCWA "
       "parameter file case.par)"},
      {"a short table line", with("3.5 3.4\n", "3.5\n"), 1,
       " read RCWArefractiveindexreal failed!\n Error in the value lines of $RCWArefractiveindexreal (card at line 31 of the RCWA "
       "parameter file case.par)"},
      {"a thickness line that is a card", with("500\n300\n", "$RCWAperiod\n300\n"), 1,
       " read thickness failed!\n Error in the value lines of $RCWAthickness (card at line 12 of the RCWA parameter "
       "file case.par)"},
      {"a source word run on into another word",
       with("$RCWAsourceintensereal\n", "$RCWAsourceintenserealX\n"), 1,
       " Error! The RCWA parameter file case.par has no $RCWAsourceintensereal card"},
      {"the last value line missing", kSmallStack.substr(0, kSmallStack.size() - 6), 1,
       " read RCWArcaa failed!\n Error in the value lines of $RCWArcaa (card at line 55 of the RCWA parameter file "
       "case.par)"},
      // Every result file is named from this base: a blank one is refused.
      {"a blank base name", with("$RCWArcaa\nsmall\n", "$RCWArcaa\n    \n"), 1,
       " read RCWArcaa failed!\n Error! The value line of $RCWArcaa (card at line 55 of the "
       "RCWA parameter file case.par) is blank: the result files need a base name"},
      {"no line end after the last value", kSmallStack.substr(0, kSmallStack.size() - 1), -1,
       " 2"},
      {"a list card twice", kSmallStack + "$RCWAangle2\n1 2\n", 1,
       " Error! $RCWAangle2 is given twice (line 57 of the RCWA parameter file case.par)"},
      {"a sized card before its count",
       "$RCWAlamdalength\n1\n$RCWArefractiveindexreal\n1\n$RCWAtotallayer\n1\n", 1,
       " Error! $RCWArefractiveindexreal at line 3 comes before $RCWAtotallayer, which gives "
       "its size"},
      {"a count changed after its tables", kSmallStack + "$RCWAlamdalength\n3\n", 1,
       " Error! $RCWAlamdalength at line 57 changes the count from 2 to 3 after $RCWAlamda2 "
       "was read with it"},
      {"a count repeated unchanged", kSmallStack + "$RCWAlamdalength\n2\n", -1, " 2"},
      {"no extinction table",
       with("$RCWArefractiveindeximage\n0 0\n0.1 0.05\n0 0\n0 0\n", ""), 1,
       " Error! The RCWA parameter file case.par has no $RCWArefractiveindeximage or "
       "$RCWAabsorption2 card for the extinction of the layers"},
      {"an oxide table without its absorption",
       kSmallStack + "$RCWAoxide2\n600\n$RCWAoxidedielectric\n1 1\n1 1\n1 1\n1 1\n", 1,
       " Error! The RCWA parameter file case.par has no $RCWAoxideabsorption card, which "
       "$RCWAoxidedielectric needs"},
      // The stack checks.
      {"three layers", with("$RCWAtotallayer\n4\n", "$RCWAtotallayer\n3\n"), 1,
       " Error! $RCWAtotallayer is 3, but the stack needs at least 4 layers: the top layer, the "
       "source layer, a layer below it and the bottom layer (RCWA parameter file case.par)"},
      {"a layer without thickness", with("500\n300\n", "500\n0\n"), 1,
       " Error! $RCWAthickness gives layer 3 the thickness 0, but every layer needs a positive "
       "thickness (RCWA parameter file case.par)"},
      {"zone 1 wider than the period", with("$RCWAwidth\n400\n", "$RCWAwidth\n1200\n"), 1,
       " Error! the zone widths must satisfy 0 <= $RCWAwidth <= $RCWAperiod with a positive "
       "period; they are 1200 and 1000 (RCWA parameter file case.par)"},
      {"zone 2 inside zone 1",
       kSmallStack + "$RCWAoxide2\n300\n$RCWAoxidedielectric\n1 1\n1 1\n1 1\n1 1\n"
                     "$RCWAoxideabsorption\n0 0\n0 0\n0 0\n0 0\n",
       1,
       " Error! the zone widths must satisfy 0 <= $RCWAwidth <= $RCWAoxide2 <= $RCWAperiod "
       "with a positive period; they are 400, 300 and 1000 (RCWA parameter file case.par)"},
      {"the cavity down to the layer above the bottom",
       with("$RCWAcavityend\n2\n", "$RCWAcavityend\n3\n"), 1,
       " Error! $RCWAcavityend is 3, but the last cavity layer must lie between layer 2 and "
       "layer 2 (two above the bottom layer) (RCWA parameter file case.par)"},
      {"the cavity from layer 0", with("$RCWAcavitystart\n2\n", "$RCWAcavitystart\n0\n"), 1,
       " Error! $RCWAcavitystart is 0, but the first cavity layer must lie between layer 1 and "
       "layer 3 (RCWA parameter file case.par)"},
      {"the source in the top layer",
       with("$RCWAsourceposition\n2\n", "$RCWAsourceposition\n1\n"), 1,
       " Error! $RCWAsourceposition puts the source in layer 1, but it must lie between layer "
       "2 and the last cavity layer 2 of $RCWAcavityend (RCWA parameter file case.par)"},
      {"a wavelength of 0", with("500 600\n", "500 0\n"), 1,
       " Error! $RCWAlamda2 gives wavelength 2 as 0 nm, but every wavelength must be positive "
       "(RCWA parameter file case.par)"},
      {"a negative Fourier order", with("$RCWAfourier\n1\n", "$RCWAfourier\n-1\n"), 1,
       " Error! $RCWAfourier is -1, a negative count (RCWA parameter file case.par)"},
  };
  for (const Case& c : cases) {
    const test::ParamRead r = read_param_text(c.text);
    // Non-fatal checks, so one wrong row does not hide the rows after it; the label and the
    // console tell which one failed.
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.console;
    EXPECT_TRUE(r.console.ends_with(c.tail + "\n")) << c.what << "\n" << r.console;
  }
}

// The absorption card is appended after $RCWArcaa, whose echo is followed by the success line. The
// expected text therefore has the absorption echo after "successfully": reading goes on to the end
// of the file and does not stop at the base name.
TEST(RcwaParamFile, CardsEchoAndValues) {
  test::ScratchDir dir("rcwa-param-echo");
  // Two kinds of surplus text must do no harm here: the words after $RCWAangle2, and the 9 that
  // follows the two wavelengths' values in the first absorption row.
  const test::ParamRead r = read_param_text(
      with("$RCWAangle2\n", "$RCWAangle2 of the two angles\n") +
      "$RCWAabsorption2\n1e4 1e4, 9\n2e4 2e4\n0 0\n0 0\n");
  // Fatal, because after a stop inside the reader r.p is still default constructed and the element
  // reads below would have no data behind them.
  ASSERT_EQ(r.status, -1) << r.console;
  // Every card's echo in file order (none for the extinction table), then
  // the order and the wavelength count.
  const std::string echo =
      " Here\n read RCWAtotallayer\n read RCWAlamdalength\n read RCWAfourier\n"
      " read RCWAanglelength\n read RCWAangle2\n read RCWAthickness\n read RCWAwidth\n"
      " read RCWAperiod\n read RCWAsourcelength\n read RCWAsourceposition\n"
      " read RCWAsourceintensereal\n read RCWAsourceintenseimage\n read RCWAlamda2\n"
      " read RCWArefractiveindexreal\n read RCWAdielectric\n read RCWAdielecabsorption\n"
      " read RCWAcavitystart\n read RCWAcavityend\n read RCWArcaa\n"
      " Read RCWA input successfully\n read RCWAabsorption2\n 1\n 2\n";
  // The whole console is compared, not just its end, so an additional, missing or reordered line
  // fails. The closing 1 and 2 are the Fourier order and the wavelength count of the small stack.
  EXPECT_EQ(r.console, echo);
  const RcwaParams& p = r.p;
  EXPECT_EQ(p.angle2(1), -10.0);
  EXPECT_EQ(p.thickness(4), 2000.0);
  // Tables are indexed by layer, then wavelength, both from 1: the second row of the card is "3.5
  // 3.4", so (2, 2) is 3.4.
  EXPECT_EQ(p.refractiveindexreal(2, 2), 3.4);
  // The extinction table keeps its own values even though an absorption table is given as well.
  EXPECT_EQ(p.refractiveindeximage(2, 1), 0.1);
  EXPECT_EQ(p.absorption2(1, 2), 1e4);
  EXPECT_TRUE(p.absorptionflag);
  EXPECT_FALSE(p.oxideflag);
  EXPECT_EQ(p.rcwaoutname, "small");
}

// Calls the reader directly, since read_param_text would first create the file it reads.
TEST(RcwaParamFile, MissingFile) {
  test::ScratchDir dir("rcwa-param-missing");
  // Declared outside the try block so that the text printed before the stop can still be compared
  // after the catch.
  std::ostringstream out;
  try {
    read_rcwa_params(out, "absent.par");
    // Reached only if the reader returns normally, which would mean that a missing file was
    // accepted.
    FAIL();
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status(), 1);
  }
  EXPECT_EQ(out.str(),
            " Here\n Open Input File Fails\n Error! Cannot open the RCWA parameter file absent.par\n");
}

// Writes random values with rcwa_file_text and expects the reader to give back exactly the same
// ones. The writer prints 17 significant digits, enough to restore a double bit for bit, so the
// comparisons need no tolerance. The fixed seed makes a failure repeatable.
TEST(RcwaParamFile, WriterReaderRoundTrip) {
  test::ScratchDir dir("rcwa-param-trip");
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(-3.0, 3.0);
  RcwaParams p;
  // The five counts all differ (5, 3, 4, 2, 6), so a card stored in the wrong count, or a table
  // sized by the wrong one, shows up.
  p.totallayer = 5;
  p.lamdalength = 3;
  p.anglelength = 4;
  p.sourcelength = 2;
  p.fourier = 6;
  p.cavitystart = 2;
  p.cavityend = 3;
  p.width = 123.456789;
  p.oxide2 = 234.5;
  p.period = 987.654321;
  // The leading blanks belong to the name and must survive the reading.
  p.rcwaoutname = "  lead blanks kept";
  // Both flags must be on, or the writer leaves out the absorption and oxide tables and they go
  // untested.
  p.absorptionflag = p.oxideflag = true;
  auto fill1 = [&](Array<double, 1>& a, int n) {
    a.allocate(n);
    for (int i = 1; i <= n; ++i) a(i) = u(gen) * 1e3;
  };
  // Fills the flat storage directly; the order of the draws does not matter, because the
  // comparison below is flat too.
  auto fill2 = [&](Array<double, 2>& a) {
    a.allocate(p.totallayer, p.lamdalength);
    for (double& x : a.vec()) x = u(gen);
  };
  fill1(p.angle2, 4);
  // The intensity lists have one entry per angle (4), not one per source position (2).
  fill1(p.sourceintensereal, 4);
  fill1(p.sourceintenseimage, 4);
  fill1(p.thickness, 5);
  fill1(p.lamda2, 3);
  p.sourceposition.allocate(2);
  p.sourceposition(1) = 3;
  // A negative layer number checks that the sign survives; the stack checks would refuse it.
  p.sourceposition(2) = -4;
  for (auto* t : {&p.refractiveindexreal, &p.refractiveindeximage, &p.absorption2,
                  &p.dielecreal, &p.dielecabsorption, &p.oxidedielectric, &p.oxideabsorption})
    fill2(*t);

  // The stack checks are switched off, because the random thicknesses and wavelengths can be
  // negative and would be refused. Only the reading itself is under test.
  const test::ParamRead r = read_param_text(test::rcwa_file_text(p), false);
  ASSERT_EQ(r.status, -1) << r.console;
  const RcwaParams& q = r.p;
  EXPECT_EQ(q.totallayer, p.totallayer);
  EXPECT_EQ(q.lamdalength, p.lamdalength);
  EXPECT_EQ(q.anglelength, p.anglelength);
  EXPECT_EQ(q.sourcelength, p.sourcelength);
  EXPECT_EQ(q.fourier, p.fourier);
  EXPECT_EQ(q.cavitystart, p.cavitystart);
  EXPECT_EQ(q.cavityend, p.cavityend);
  EXPECT_EQ(q.width, p.width);
  EXPECT_EQ(q.oxide2, p.oxide2);
  EXPECT_EQ(q.period, p.period);
  EXPECT_EQ(q.rcwaoutname, p.rcwaoutname);
  // The file holds no line for either flag: the reader has to set them from the presence of the
  // optional tables.
  EXPECT_EQ(q.absorptionflag, p.absorptionflag);
  EXPECT_EQ(q.oxideflag, p.oxideflag);
  EXPECT_EQ(q.sourceposition.vec(), p.sourceposition.vec());
  // Only the first pair spells out its type; the list's element type is deduced from it and the
  // other braces convert to it. Pointers avoid copying the arrays.
  for (auto [a, b] : {std::pair{&q.angle2, &p.angle2}, {&q.sourceintensereal, &p.sourceintensereal},
                      {&q.sourceintenseimage, &p.sourceintenseimage}, {&q.thickness, &p.thickness},
                      {&q.lamda2, &p.lamda2}})
    EXPECT_EQ(a->vec(), b->vec());
  for (auto [a, b] :
       {std::pair{&q.refractiveindexreal, &p.refractiveindexreal},
        {&q.refractiveindeximage, &p.refractiveindeximage}, {&q.absorption2, &p.absorption2},
        {&q.dielecreal, &p.dielecreal}, {&q.dielecabsorption, &p.dielecabsorption},
        {&q.oxidedielectric, &p.oxidedielectric}, {&q.oxideabsorption, &p.oxideabsorption}}) {
    // Equal flat data alone would not pin the shape, since 15 values also fit 3 by 5; the first
    // extent must be the layer count.
    EXPECT_EQ(a->extent(1), 5);
    EXPECT_EQ(a->vec(), b->vec());
  }
}

// A zone 1 without width holds no source and no incident light (the side
// kernels' tables would be 0/0): refused at the card, with or without a
// cladding zone around it.
TEST(RcwaParamFile, SourceZoneOfWidthZeroIsRefused) {
  test::ScratchDir dir("rcwa-param-width");
  const std::string tail =
      " Error! $RCWAwidth is 0, but the source spreads over zone 1 and needs a positive width "
      "(RCWA parameter file case.par)\n";
  // A zone 2 of 300 keeps the widths in order (0 <= 0 <= 300 <= 1000), so the ordering check has
  // nothing to refuse and the message must come from the separate rule for a zero width.
  const std::string cladding =
      "$RCWAoxide2\n300\n$RCWAoxidedielectric\n1 1\n1 1\n1 1\n1 1\n"
      "$RCWAoxideabsorption\n0 0\n0 0\n0 0\n0 0\n";
  for (const std::string& text :
       {with("$RCWAwidth\n400\n", "$RCWAwidth\n0\n"),
        with("$RCWAwidth\n400\n", "$RCWAwidth\n0.0\n") + cladding}) {
    const test::ParamRead r = read_param_text(text);
    EXPECT_EQ(r.status, 1) << r.console;
    EXPECT_TRUE(r.console.ends_with(tail)) << r.console;
  }
  // The counterpart: a tiny but positive width passes, so the limit is zero itself and not some
  // smallest sensible width.
  EXPECT_EQ(read_param_text(with("$RCWAwidth\n400\n", "$RCWAwidth\n1e-3\n")).status, -1);
}

}  // namespace
}  // namespace semitri
