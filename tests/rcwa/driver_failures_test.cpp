// The optics run when a wavelength cannot be computed: the run goes on with
// the others, writes every result file (the lost wavelength's values NaN)
// and ends with status 1; and the lines of the kernels' passes are printed
// once, not once per kernel that repeats the pass.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "rcwa/rcwa_driver.hpp"
#include "rcwa/rcwa_results.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

// Four layers, source in layer 2. At 550 nm the source layer has the index
// 0: its order 0 has kz = 0 at normal incidence, and its two waves are one
// function, so no boundary system of that wavelength can be solved. At 60
// degrees every order is evanescent outside the source layer, so that angle
// emits nothing at 600 nm.
std::string stack(const std::string& lamdas, const std::string& source_row) {
  const int W = lamdas == "500 600" ? 2 : 3;
  auto row = [&](const char* v) {
    std::string r;
    for (int k = 0; k < W; ++k) r += std::string(k ? " " : "") + v;
    return r + "\n";
  };
  return "$RCWAtotallayer\n4\n$RCWAlamdalength\n" + std::to_string(W) +
         "\n$RCWAfourier\n1\n$RCWAanglelength\n2\n$RCWAangle2\n0 60\n"
         "$RCWAthickness\n1000\n500\n300\n2000\n$RCWAwidth\n400\n$RCWAperiod\n1000\n"
         "$RCWAsourcelength\n1\n$RCWAsourceposition\n2\n$RCWAsourceintensereal\n1 1\n"
         "$RCWAsourceintenseimage\n0 0\n$RCWAlamda2\n" +
         lamdas + "\n$RCWArefractiveindexreal\n" + row("1") + source_row + row("2") +
         row("1.5") + "$RCWArefractiveindeximage\n" + row("0") + row("0") + row("0") + row("0") +
         "$RCWAdielectric\n" + row("1") + source_row + row("2") + row("1.5") +
         "$RCWAdielecabsorption\n" + row("0") + row("0") + row("0") + row("0") +
         "$RCWAcavitystart\n2\n$RCWAcavityend\n2\n$RCWArcaa\ncase\n";
}

struct OpticsRun {
  int status = 0;
  std::string console;
  std::vector<std::vector<std::string>> files;  // the lines of the twelve files
};

OpticsRun run(const std::string& text) {
  { std::ofstream("case.par") << text; }
  OpticsRun r;
  std::ostringstream out;
  try {
    rcwa2dmain(out, "case.par");
  } catch (const RunStop& s) {
    r.status = s.status();
  }
  r.console = out.str();
  for (const std::string& name : rcwa_result_names("case")) {
    std::ifstream f(name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    r.files.push_back(lines);
  }
  return r;
}

TEST(RcwaFailures, WavelengthThatCannotBeSolvedIsLeftOutAndTheRunGoesOn) {
  test::ScratchDir dir("rcwa-failures");
  const OpticsRun good = run(stack("500 600", "3.5 3.4\n"));
  ASSERT_EQ(good.status, 0) << good.console;
  const OpticsRun r = run(stack("500 550 600", "3.5 0 3.4\n"));
  EXPECT_EQ(r.status, 1);
  // One line for the lost wavelength (the emission kernel's; the field-peak
  // kernel repeats the pass silently), one for each angle that emits nothing.
  EXPECT_EQ(test::count_of(r.console, "at wavelength 550 nm, angle 0 degrees"), 1) << r.console;
  EXPECT_EQ(test::count_of(r.console, " The boundary system is singular"), 1) << r.console;
  const std::string nothing = "No power leaves the source layer at wavelength 600 nm, angle 60";
  EXPECT_EQ(test::count_of(r.console, nothing), 1) << r.console;
  EXPECT_EQ(test::count_of(good.console, nothing), 1) << good.console;
  EXPECT_EQ(test::count_of(good.console, "No power leaves"), 1) << good.console;
  EXPECT_TRUE(r.console.ends_with(" Error! The RCWA run left out the wavelengths 550 nm (see "
                                  "above); the results of the kernels that left them out are "
                                  "NaN\n"))
      << r.console;
  // Every file is written; the lost wavelength's rows are NaN, the others are
  // those of the run without it.
  ASSERT_EQ(r.files[0].size(), 3u);
  EXPECT_EQ(r.files[0][1], "  550.000       NaN       NaN");
  EXPECT_EQ(r.files[0][0], good.files[0][0]);
  EXPECT_EQ(r.files[0][2], good.files[0][1]);
  // The side kernels solve that wavelength: their four tables keep a value
  // for it, and the other wavelengths' lines are those of the run without it.
  for (int f : {1, 2, 3, 4}) {
    ASSERT_EQ(r.files[f].size(), 3u);
    EXPECT_EQ(r.files[f][1].find("NaN"), std::string::npos) << r.files[f][1];
    EXPECT_EQ(r.files[f][0], good.files[f][0]);
    EXPECT_EQ(r.files[f][2], good.files[f][1]);
  }
  for (int f : {6, 7}) {  // the emission tables
    ASSERT_EQ(r.files[f].size(), 3u);
    EXPECT_EQ(r.files[f][1], "      NaN       NaN");
    EXPECT_EQ(r.files[f][0], good.files[f][0]);
    EXPECT_EQ(r.files[f][2], good.files[f][1]);
  }
  const auto& map = r.files[5];
  const size_t slice = good.files[5].size() / 2;
  ASSERT_EQ(map.size(), 3 * slice);
  for (size_t i = 0; i < slice; ++i) {
    ASSERT_EQ(map[i], good.files[5][i]);
    ASSERT_EQ(map[slice + i], "      NaN");
    ASSERT_EQ(map[2 * slice + i], good.files[5][slice + i]);
  }
  ASSERT_EQ(r.files[11].size(), 361u);
  for (int i = 0; i < 361; i += 30) {
    std::istringstream a(r.files[11][i]), b(good.files[11][i]);
    std::string a1, a2, a3, b1, b3;
    a >> a1 >> a2 >> a3;
    b >> b1 >> b3;
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, "NaN");
    EXPECT_EQ(a3, b3);
  }
}

}  // namespace
}  // namespace semitri
