// The RCWA result files: the fixed fields as a Fortran run-time writes
// them, the names, order and layouts of the twelve files, and the stop when
// a file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_results.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

// Checks the RCWA result writer at two levels: single values through format_record, and whole runs
// through write_rcwa_results. The run builder fills each array so that most entries reveal their
// own indices, and the tests compare the written text with those patterns, so a swapped index or
// loop order shows up as a wrong number. Base names are relative and the files are read back from
// the scratch directory, so a ScratchDir must exist before anything is written. Failure cases
// catch RunStop and compare the console text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  // A final newline adds no empty element, so the vector's size is the number of lines.
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(w);
  return v;
}

// Width decides between digits and stars after rounding: 99999.9994 gives 99999.999, which fills
// nine columns, while 99999.9996 rounds to 100000.000, needs ten and becomes nine stars. In the D
// layout a three-digit exponent takes the place of the letter, so 1e-101, which is 0.100 times ten
// to the -100, prints as 0.100-100.
TEST(RcwaResults, FieldsAsTheRunTimeWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* layout;
    double value;
    const char* text;
  } cases[] = {
      {"(F9.3)", 0.5, "    0.500"},
      {"(F9.3)", -0.0004, "   -0.000"},
      {"(F9.3)", 12.34567, "   12.346"},
      {"(F9.3)", 99999.9994, "99999.999"},
      {"(F9.3)", 99999.9996, "*********"},
      {"(F9.3)", -9999.9994, "-9999.999"},
      {"(F9.3)", -9999.9996, "*********"},
      {"(F9.3)", std::nan(""), "      NaN"},
      {"(F9.3)", inf, " Infinity"},
      {"(F9.3)", -inf, "-Infinity"},
      {"(F9.3)", -0.0, "   -0.000"},
      {"(F9.3)", 2.0005, "    2.001"},  // the double lies above 2.0005
      {"(F15.3)", -500.0, "       -500.000"},
      {"(F15.3)", 99999999999.9994, "99999999999.999"},
      {"(F15.3)", 1e11, "***************"},
      {"(D24.3)", 12345.6, "               0.123D+05"},
      {"(D24.3)", -0.00098765, "              -0.988D-03"},
      {"(D24.3)", 0.0, "               0.000D+00"},
      {"(D24.3)", 1e-101, "               0.100-100"},
      {"(D24.3)", 2.5e300, "               0.250+301"},
      // Rounding that carries into the exponent, also into a third digit.
      {"(D24.3)", 999.6, "               0.100D+04"},
      {"(D24.3)", 9.9996e99, "               0.100+101"},
      {"(D24.3)", -0.0, "              -0.000D+00"},
      {"(D24.3)", 1e-320, "               0.100-319"},
      {"(ES9.2)", 1.234e6, " 1.23E+06"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_record(c.layout, {c.value}), std::string(c.text) + "\n")
        << c.layout << " " << c.value;
  }
}

// A run with every result set to a pattern that tells its entries apart.
RcwaRun synthetic(int W, int A, int S) {
  RcwaRun r;
  RcwaParams& p = r.p;
  p.lamdalength = W;
  p.anglelength = A;
  r.totalslice = S;
  r.base = "case";
  p.lamda2.allocate(W);
  p.angle2.allocate(A);
  r.qfactor.allocate(W);
  r.peak.allocate(W);
  for (int w = 1; w <= W; ++w) {
    p.lamda2(w) = 400.0 + w;
    r.qfactor(w) = 10.0 * w;
    r.peak(w) = 0.5 * w;
  }
  for (int a = 1; a <= A; ++a) p.angle2(a) = a - 1.0;
  for (Array<double, 2>* t : {&r.topreflect, &r.botreflect, &r.toptransmit, &r.bottransmit}) {
    // These tables are indexed wavelength first; entry (2, 1) is 2.001.
    t->allocate(W, A);
    for (int w = 1; w <= W; ++w)
      for (int a = 1; a <= A; ++a) (*t)(w, a) = w + a * 1e-3;
  }
  // The emission tables are indexed angle first, the reverse of the four above. The minus sign
  // tells bottom from top: botemission(1, 2) is -0.201.
  r.topemission.allocate(A, W);
  r.botemission.allocate(A, W);
  for (int w = 1; w <= W; ++w)
    for (int a = 1; a <= A; ++a) {
      r.topemission(a, w) = 0.1 * w + 1e-3 * a;
      r.botemission(a, w) = -0.1 * w - 1e-3 * a;
    }
  r.coefield.allocate(S, 201, W);
  // The constant imaginary part exposes a writer that takes the modulus: entry (1, 1, 1) must
  // print as 101.001, not 101.243.
  for (int w = 1; w <= W; ++w)
    for (int j = 1; j <= 201; ++j)
      for (int i = 1; i <= S; ++i) r.coefield(i, j, w) = {w * 100.0 + i + j * 1e-3, 7.0};
  r.xgrid.allocate(201);
  for (int j = 1; j <= 201; ++j) r.xgrid(j) = -500.0 + 5.0 * (j - 1);
  r.zslice.allocate(S);
  for (int i = 1; i <= S; ++i) r.zslice(i) = 2.0 * i;
  // Values near 1e-20 would print as zero in F9.3, so this table needs the exponent layout.
  r.farfield.allocate(361, W);
  for (int i = 1; i <= 361; ++i)
    for (int w = 1; w <= W; ++w) r.farfield(i, w) = 1e-20 * i * w;
  return r;
}

TEST(RcwaResults, TwelveFilesAndTheirLayouts) {
  test::ScratchDir dir("rcwa-results");
  const RcwaRun r = synthetic(2, 1, 10);
  std::ostringstream out;
  write_rcwa_results(out, r);
  // A successful write leaves the console stream empty.
  EXPECT_EQ(out.str(), "");
  const auto names = rcwa_result_names("case");
  // Here k counts files from 1, while the name list counts from 0.
  auto file = [&](int k) { return lines_of(dir.read(names[k - 1])); };

  EXPECT_EQ(dir.read("case_rcwa2d.dat"), "  401.000    10.000     0.500\n  402.000    20.000     1.000\n");
  EXPECT_EQ(dir.read("case_rcwatopreflectivity.dat"), "    1.001\n    2.001\n");
  for (int k = 3; k <= 5; ++k) EXPECT_EQ(file(k).size(), 2u) << names[k - 1];
  EXPECT_EQ(dir.read("case_rcwabottomemmision.dat"), "   -0.101\n   -0.201\n");
  // The real map: lateral point fastest, then slice, then wavelength.
  const auto ef = file(6);
  // 2 wavelengths times 10 slices times 201 lateral points, one value per line.
  ASSERT_EQ(ef.size(), 4020u);
  EXPECT_EQ(ef[0], "  101.001");
  EXPECT_EQ(ef[201], "  102.001");  // line 202: point 1 of slice 2
  EXPECT_EQ(ef[2010], "  201.001");  // wavelength 2
  const auto x = file(9);
  ASSERT_EQ(x.size(), 201u);
  EXPECT_EQ(x[0], "       -500.000");
  EXPECT_EQ(x[200], "        500.000");
  EXPECT_EQ(file(10).size(), 10u);
  EXPECT_EQ(file(10)[9], "   20.000");
  EXPECT_EQ(dir.read("case_degree.dat"), "    0.000\n");
  const auto far = file(12);
  ASSERT_EQ(far.size(), 361u);
  // One line per direction and one 24-column field per wavelength: 361 * 2 * 1e-20 gives
  // 0.722D-17.
  EXPECT_EQ(far[360], "               0.361D-17                0.722D-17");
  EXPECT_EQ(names[11], "case_farfield.dat");
}

TEST(RcwaResults, EdgeCounts) {
  test::ScratchDir dir("rcwa-results-edges");
  // 1000 angles: every table line goes on after 843 values.
  RcwaRun r = synthetic(1, 1000, 2);
  // A quality factor F9.3 cannot hold keeps its nine columns.
  r.qfactor(1) = 1.234e6;
  write_rcwa_results(std::cout, r);
  const auto top = lines_of(dir.read("case_rcwatopemmision.dat"));
  // The 1000 values split into 843 and 157.
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(words_of(top[0]).size(), 843u);
  EXPECT_EQ(words_of(top[1]).size(), 157u);
  // 1234000.000 would need eleven columns, so the field switches to the ES9.2 form.
  EXPECT_EQ(dir.read("case_rcwa2d.dat"), "  401.000  1.23E+06     0.500\n");

  // No angle: one empty line per wavelength; no wavelength: 361 empty lines.
  write_rcwa_results(std::cout, synthetic(2, 0, 2));
  EXPECT_EQ(dir.read("case_rcwatoptransmission.dat"), "\n\n");
  EXPECT_EQ(dir.read("case_degree.dat"), "");
  // The base name is the same as in the write before, so the empty file expected next also shows
  // that old content is replaced.
  write_rcwa_results(std::cout, synthetic(0, 3, 2));
  EXPECT_EQ(dir.read("case_rcwa2d.dat"), "");
  EXPECT_EQ(dir.read("case_farfield.dat"), std::string(361, '\n'));
}

TEST(RcwaResults, LongBaseNamesStayWholeAndApart) {
  test::ScratchDir dir("rcwa-results-names");
  RcwaRun r = synthetic(1, 1, 1);
  // Cutting names to a short fixed length would drop the suffixes and make the files overwrite
  // each other.
  r.base = std::string(190, 'b');
  write_rcwa_results(std::cout, r);
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    files.insert(e.path().filename().string());
  EXPECT_EQ(files.size(), 12u);
  for (const auto& n : rcwa_result_names(r.base)) EXPECT_TRUE(files.count(n)) << n;
}

// The console of a write that must stop the run with status 1.
std::string failed_write(const RcwaRun& r) {
  std::ostringstream out;
  // Stays 0 when nothing is thrown, so a write that wrongly succeeds fails the status check below.
  int status = 0;
  try {
    write_rcwa_results(out, r);
  } catch (const RunStop& s) {
    status = s.status();
  }
  EXPECT_EQ(status, 1);
  return out.str();
}

TEST(RcwaResults, FileThatCannotBeWrittenStopsTheRun) {
  test::ScratchDir dir("rcwa-results-fail");
  RcwaRun r = synthetic(1, 1, 1);
  // The directory does not exist, so the very first file already fails to open.
  r.base = "absent/case";
  EXPECT_EQ(failed_write(r), " Error! Cannot open the RCWA result file absent/case_rcwa2d.dat\n");

  // A full disc under the lateral grid: the files before it are complete.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Opening this device succeeds and only writing fails, which reaches the write message rather
  // than the open one. The short grid can fit in a stream buffer, so the error may appear only on
  // flush or close.
  std::filesystem::create_symlink("/dev/full", dir.path() / "case_x.dat");
  r.base = "case";
  EXPECT_EQ(failed_write(r), " Error! Cannot write the RCWA result file case_x.dat\n");
  EXPECT_EQ(dir.read("case_rcwabottomemmision.dat"), "   -0.101\n");
}

}  // namespace
}  // namespace semitri
