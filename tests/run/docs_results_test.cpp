// The result-file reference docs/results.md against the program: small runs
// write every file of the table "Files at a glance", and every line of each
// file holds the number of values the table gives for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;
using Symbols = std::map<std::string, int>;

// File label (first cell, back-quotes dropped) -> "Values" cell of the table.
const std::map<std::string, std::string>& documented_values() {
  // The table is parsed on the first call and kept in a static, so all later calls share one map
  // and the returned reference stays valid.
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    const std::string page = test::file_text(fs::path(SEMITRI_SOURCE_DIR) / "docs" / "results.md");
    // Without this heading find gives npos and substr throws std::out_of_range, so a renamed
    // section fails the tests instead of yielding an empty table.
    std::istringstream in(page.substr(page.find("## Files at a glance")));
    std::string line;
    // The heading line is taken off first: it starts with "## " itself and would end the loop
    // below before a row was seen.
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("## ", 0) != 0) {
      // A row counts when its first cell opens with a back-quote; this passes over the column
      // titles, the separator row and plain text.
      if (line.rfind("| `", 0) != 0) continue;
      std::vector<std::string> cells;
      // The leading bar is dropped so that the label is cell 0 and not an empty string: "| `.x` |
      // a | b | 5 |" splits into "`.x`", "a", "b" and "5".
      std::stringstream row(line.substr(1));
      for (std::string c; std::getline(row, c, '|');) {
        while (!c.empty() && c.front() == ' ') c.erase(c.begin());
        while (!c.empty() && c.back() == ' ') c.pop_back();
        cells.push_back(c);
      }
      std::string label;
      // Text outside the back-quotes stays in the label, so one file can have several rows, such
      // as ".Nsum2 (region lines)" beside ".Nsum2 (first line of a block)".
      for (char ch : cells.at(0))
        if (ch != '`') label += ch;
      // The fourth cell is the count. A row with fewer cells makes at() throw, and a repeated
      // label keeps its last row.
      t[label] = cells.at(3);
    }
    return t;
  }();
  return table;
}

// The documented count of values: a sum of terms "k", "X" or "kX" of the
// symbols.
int documented_count(const std::string& label, const Symbols& sym) {
  // An unknown label fails the test here and returns -1, a count that no line can have.
  const auto it = documented_values().find(label);
  if (it == documented_values().end()) {
    ADD_FAILURE() << "no row " << label << " in docs/results.md";
    return -1;
  }
  // With R = 2 the cell "2 + 3R" gives the terms "2" and "3R", hence 2 + 3 * 2 = 8.
  int total = 0;
  std::stringstream terms(it->second);
  for (std::string term; std::getline(terms, term, '+');) {
    std::string digits, name;
    // Digits belong to the factor until the name has begun; after that they are part of the name.
    // Blanks are dropped, so "3 R" reads like "3R".
    for (char c : term)
      if (std::isdigit(static_cast<unsigned char>(c)) && name.empty())
        digits += c;
      else if (!std::isspace(static_cast<unsigned char>(c)))
        name += c;
    // A bare symbol has the factor 1, so "R" adds the value of R once.
    int value = digits.empty() ? 1 : std::stoi(digits);
    if (!name.empty()) {
      const auto s = sym.find(name);
      if (s == sym.end()) {
        ADD_FAILURE() << label << ": no value for " << name << " in " << it->second;
        return -1;
      }
      value *= s->second;
    }
    total += value;
  }
  return total;
}

// Counts the blank-separated words of each line, whatever their text. Entry k belongs to line k +
// 1, and a blank line keeps its place with a count of 0. A file that cannot be opened gives an
// empty vector, just like an empty file.
std::vector<int> values_per_line(const fs::path& file) {
  std::vector<int> counts;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    int n = 0;
    for (std::string w; l >> w;) ++n;
    counts.push_back(n);
  }
  return counts;
}

// Lines [first, first + count) of the file (count < 0: to the end; every
// `stride`-th line) hold the documented number of values; returns the
// number of lines the file has.
size_t expect_values(const std::string& label, const fs::path& file, const Symbols& sym = {},
                     size_t first = 0, long count = -1, size_t stride = 1) {
  // Existence is tested apart from the counts, because a missing file would otherwise look like an
  // empty one and pass when first is 0.
  EXPECT_TRUE(fs::exists(file)) << file;
  const std::vector<int> got = values_per_line(file);
  const int want = documented_count(label, sym);
  // The range is clipped to the file: first = 1 and count = 2 on a two-line file checks one line.
  // A file that is too short can therefore pass, and callers that need an exact length compare the
  // returned size.
  const size_t end = count < 0 ? got.size() : std::min(got.size(), first + size_t(count));
  EXPECT_LE(first, end) << file;
  int wrong = 0;
  // wrong goes up only on a mismatch, and the first three mismatches are reported, so a file with
  // a wrong layout does not flood the log.
  for (size_t k = first; k < end; k += stride)
    if (got[k] != want && ++wrong <= 3)
      ADD_FAILURE() << file.filename() << " line " << k + 1 << ": " << got[k] << " values, "
                    << label << " documents " << want;
  return got.size();
}

// The name may hold a subfolder, as in "structured/pn_diode.set".
fs::path example(const std::string& name) {
  return fs::path(SEMITRI_SOURCE_DIR) / "examples" / name;
}

// Copies the example folder, appends the cards to the deck and runs it.
void run_example(const test::ScratchDir& dir, const std::string& folder,
                 const std::string& deck, const std::string& extra, int status = 0) {
  test::copy_example(dir, folder);
  // The temporary stream is closed at the end of this statement, so the added cards are on disk
  // before the program reads the deck.
  std::ofstream(dir.path() / deck, std::ios::app) << extra;
  std::string console;
  // A failed ASSERT leaves this helper but not the calling test, which goes on to check the files.
  ASSERT_EQ(test::run_binary(deck, console), status) << console;
}

// The drain sweep has two points, 0.0 and 0.1. Files written per point are checked at the second
// one; files of the whole run carry the deck name without a bias tag.
TEST(ResultReference, FilesOfABiasSweep) {
  test::ScratchDir dir("results-sweep");
  run_example(dir, "pn-diode", "pn-diode-forward.inp",
              "$drainbias\n0.0 0.1 0.1\n$ifpulsemode\n0.1\n$callpoissonexternal\n$call2DNEGF\n");
  const fs::path d = dir.path();
  const std::string b = "pn-diode-forward", t = b + ".vd0.100vg0.000vs0.000";
  const Symbols r{{"R", 2}};
  for (const char* s : {".tri", ".Par.set", ".Par.setEL", ".fermi"}) expect_values(s, d / (b + s));
  // The length is checked separately, since expect_values accepts any number of lines that have
  // the right width.
  EXPECT_EQ(values_per_line(d / (b + ".fermi")).size(), 1000u);
  for (const char* s : {".fet", ".jn", ".e", ".pulsevc", ".pulsee", ".POISSEXT.fet"})
    expect_values(s, d / (t + s));
  // For this file presence is enough; its lines are not counted.
  EXPECT_TRUE(fs::exists(d / (t + ".inf")));
  // The marker file is empty, so no line is compared and the returned 0 is the real check.
  EXPECT_EQ(expect_values(".NEGF.EXAMPLE", d / (t + ".NEGF.EXAMPLE")), 0u);
  EXPECT_EQ(expect_values(".iv", d / (b + ".iv"), r, 1), 3u);
  expect_values(".ivall", d / (b + ".ivall"), r, 1);
  expect_values(".QE", d / (b + ".QE"), r, 1);
  EXPECT_EQ(expect_values(".Nsum", d / (b + ".Nsum"), r), 2u);
  expect_values(".IQEALL", d / (b + ".IQEALL"), r);
  expect_values(".Nsum2 (first line of a block)", d / (b + ".Nsum2"), r, 0, -1, 3);
  expect_values(".Nsum2 (region lines)", d / (b + ".Nsum2"), r, 1, 2);
  expect_values(".Nsum2 (region lines)", d / (b + ".Nsum2"), r, 4, 2);
}

// Both mesh-only decks run in one folder on the same input file, and the outputs are examined
// after both have ended with status 0.
TEST(ResultReference, FilesOfTheMeshOnlyRuns) {
  test::ScratchDir dir("results-mesh");
  fs::copy_file(example("structured/pn_diode.set"), dir.path() / "pn_diode.set");
  dir.write("make.inp", "$makemesh\npn_diode.set\n2\ndiode\n");
  dir.write("check.inp", "$checkmesh\npn_diode.set\n2\n");
  std::string console;
  ASSERT_EQ(test::run_binary("make.inp", console), 0) << console;
  ASSERT_EQ(test::run_binary("check.inp", console), 0) << console;
  expect_values(".tri", dir.path() / "diode.tri");
  expect_values(".msh.set", dir.path() / "diode.msh.set");
  expect_values("Exam-mesh.tri.set", dir.path() / "Exam-mesh.tri.set");
  expect_values("Exam-mesh.msh.set", dir.path() / "Exam-mesh.msh.set");
}

TEST(ResultReference, HeatFiles) {
  {
    // One steady heat solve per point, then heat by time after it.
    test::ScratchDir dir("results-heat-bias");
    run_example(dir, "self-heating", "self-heating.inp",
                "$drainbias\n0.0 0.1 0.1\n$heatsolvebytime\n1e-12 3 300 1\n");
    const fs::path d = dir.path();
    expect_values(".heat", d / "self-heating.vd0.100vg0.000vs0.000.heat");
    // The by-time files write the bias tag with one decimal and padding blanks, unlike the three
    // decimals of ".heat", so the blanks in this name must stay.
    const fs::path byt = d / "self-heating.vd 0.1vg 0.0vs0.0.heatbyt";
    const size_t lines = values_per_line(byt).size();
    // ".Par.set" has one line per node, which gives the node count without fixing the mesh size in
    // the test.
    const size_t n = size_t(values_per_line(d / "self-heating.Par.set").size());
    expect_values(".heatbyt (node lines)", byt, {}, 1, long(n));
    // Three saved steps: a time line and one temperature per node each.
    EXPECT_EQ(lines, 1 + n + 3 * (1 + n));
    expect_values(".heatbyt (temperature lines)", byt, {}, 1 + n);
    expect_values(".maxheatbyt (heat by time)", d / "self-heating.vd 0.1vg 0.0vs0.0.maxheatbyt");
  }
  {
    // The electro-thermal evolution after the point.
    test::ScratchDir dir("results-heat-evolution");
    run_example(dir, "self-heating", "self-heating.inp",
                "$drainbias\n0.1 0.1 0.1\n$heatsolvebytime\n1e-12 2 300 1\n$heatiterative\n"
                "$timeevolve\n");
    const fs::path d = dir.path();
    // The name is the same as in the block above but the table row differs; the separate scratch
    // folder keeps the two layouts from mixing.
    expect_values(".maxheatbyt (electro-thermal)", d / "self-heating.vd 0.1vg 0.0vs0.0.maxheatbyt");
    // The loop checks nothing when no name matches, so this flag is what makes a missing ".TandV"
    // file fail.
    bool tandv = false;
    for (const auto& e : fs::directory_iterator(d)) {
      const std::string name = e.path().filename().string();
      // The length test comes first because size() - 6 would wrap around for a shorter name.
      if (name.size() > 6 && name.substr(name.size() - 6) == ".TandV") {
        tandv = true;
        expect_values(".TandV", e.path());
        // The companion file has the same stem, so dropping the six characters of ".TandV" leads
        // to it.
        expect_values(".JEMu", d / (name.substr(0, name.size() - 6) + ".JEMu"));
      }
    }
    EXPECT_TRUE(tandv);
  }
  {
    // The heat-only sweep, steady and by time.
    test::ScratchDir dir("results-heat-only");
    run_example(dir, "self-heating", "heat-only.inp", "");
    const fs::path d = dir.path();
    expect_values(".hT", d / "heat-only.heat   0.1.hT", {}, 1);
    // The second run uses the same deck with more cards. Its new output name keeps the first run's
    // ".hT" file in place, which is still needed for the node count.
    std::ofstream(d / "heat-only.inp", std::ios::app)
        << "$outfile\nbytime\n$heatsource\n0.1 0.1 0.1\n$heatsolvebytime\n1e-12 5 300 1\n";
    std::string console;
    ASSERT_EQ(test::run_binary("heat-only.inp", console), 0) << console;
    const fs::path ht = d / "bytime.heat   0.1.heattime";
    // One line is taken off for the heading of ".hT".
    const size_t n = values_per_line(d / "heat-only.heat   0.1.hT").size() - 1;
    expect_values(".heattime (node lines)", ht, {}, 1, long(n));
    // Six steps with the heat on and off, each saved, then the steady state.
    const size_t lines = values_per_line(ht).size();
    EXPECT_EQ(lines, 1 + n + 6 * (1 + n) + 1 + n);
    // Seven blocks follow the nodes: six saved steps and the steady state. The last + 1 skips the
    // line that opens a block. For n = 4, block 0 has its temperatures from index 6 and block 6
    // from index 36, ending at the file length of 40.
    for (size_t k = 0; k <= 6; ++k)
      expect_values(".heattime (temperature lines)", ht, {}, 1 + n + k * (1 + n) + 1, long(n));
    expect_values(".maxTbyt", d / "bytime.heat   0.1.maxTbyt");
  }
}

TEST(ResultReference, BoundStateAndCavityFiles) {
  {
    test::ScratchDir dir("results-bound");
    run_example(dir, "quantum-dot", "quantum-dot.inp", "");
    const std::string t = (dir.path() / "quantum-dot.vd0.000vg0.000vs0.000").string();
    // The line counts of the two energy files serve as the symbols Ne and Nh, so the widths of the
    // wave files are checked against the states this run found.
    const int ne = int(expect_values(".Eigen", t + ".Eigen"));
    const int nh = int(expect_values(".EigenP", t + ".EigenP"));
    // An empty energy file would pass the width check, so both counts must be above zero before
    // they are used.
    ASSERT_GT(ne, 0);
    ASSERT_GT(nh, 0);
    ASSERT_LE(ne, 101);
    ASSERT_LE(nh, 101);
    expect_values(".wv (bound states)", t + ".wv", {{"Ne", ne}});
    expect_values(".wvP", t + ".wvP", {{"Nh", nh}});
    // There is one line per pair of states: 3 and 2 states would give 6 lines.
    EXPECT_EQ(expect_values(".Eigen-overlap", t + ".Eigen-overlap"), size_t(ne * nh));
  }
  {
    test::ScratchDir dir("results-cavity");
    run_example(dir, "quantum-dot", "quantum-dot.inp", "$solvecavitymode\n1.5e-4 0\n3.5\n3.6\n");
    // The number of lines in ".caval" sets the documented width of ".cavTE".
    const int m = int(expect_values(".caval", dir.path() / "quantum-dot.caval"));
    expect_values(".cavTE", dir.path() / "quantum-dot.cavTE", {{"M", m}});
  }
}

TEST(ResultReference, CrossSectionFiles) {
  test::ScratchDir dir("results-xsection");
  run_example(dir, "mos-capacitor", "mos-capacitor-quantum.inp",
              "$gatebias\n2.0 2.0 0.5\n$outputwave\n56 2e-7 2.2e-6 0.0\n$eigencalEl\n1 1 0.02\n"
              "$ifcalculategain\n30\n");
  const fs::path d = dir.path();
  // This bias tag has two decimals, not three.
  const std::string t = (d / "mos-capacitor-quantum.vd0.00vg2.00vs0.00").string();
  // The lines and their state counts, from ".1dinfo".
  std::ifstream info(t + ".1dinfo");
  int nl = 0, np = 0;
  double dy = 0;
  // If the file is missing or unreadable, nl stays 0 and the ASSERT below stops the test before
  // the vectors are sized.
  info >> nl >> np >> dy;
  ASSERT_GT(nl, 0);
  // 56 is the first value given to $outputwave above.
  ASSERT_EQ(np, 56);
  std::vector<int> ne(nl), nhh(nl), nlh(nl);
  for (int l = 0; l < nl; ++l) {
    double x = 0;
    // x is read just to move the stream on to the three counts.
    info >> x >> ne[l] >> nhh[l] >> nlh[l];
  }
  expect_values(".1dinfo (line lines)", t + ".1dinfo", {}, 1);
  for (int l = 0; l < nl; ++l) {
    const size_t first = size_t(l) * size_t(np);
    expect_values(".1dwv", t + ".1dwv", {{"n_l", ne[l]}}, first, np);
    expect_values(".1dwvhh", t + ".1dwvhh", {{"n_l", nhh[l]}}, first, np);
    expect_values(".1dwvlh", t + ".1dwvlh", {{"n_l", nlh[l]}}, first, np);
  }
  // The energy files list all states of a line (".1dinfo" caps its counts at
  // 50; the states of this deck stay below).
  for (int l = 0; l < nl; ++l) {
    // At the cap the count from ".1dinfo" could be smaller than the number of energies listed, so
    // the comparison needs counts below 50.
    ASSERT_LT(std::max({ne[l], nhh[l], nlh[l]}), 50);
    expect_values(".1dEin", t + ".1dEin", {{"n_l", ne[l]}}, size_t(l), 1);
    expect_values(".1dEihh", t + ".1dEihh", {{"n_l", nhh[l]}}, size_t(l), 1);
    expect_values(".1dEilh", t + ".1dEilh", {{"n_l", nlh[l]}}, size_t(l), 1);
  }
  // The calls above check one line at a time and clip at the end of the file, so the total length
  // needs its own check.
  EXPECT_EQ(values_per_line(t + ".1dEin").size(), size_t(nl));
  EXPECT_EQ(expect_values(".1dschn", t + ".1dschn"), size_t(nl * np));
  expect_values(".1dschp", t + ".1dschp");
  EXPECT_EQ(expect_values(".n2d", t + ".n2d"), size_t(nl + 1));
  expect_values(".1doverlap", t + ".1doverlap");
  expect_values(".1doverlaplh", t + ".1doverlaplh");
  // The holes of the inversion layer are not bound: no pair, so the
  // spectra hold their device records and no line block.
  EXPECT_EQ(expect_values(".1dPL (spectrum lines)", t + ".1dPL", {}, 1), size_t(1 + 6000));
  expect_values(".1dPLnm (spectrum lines)", t + ".1dPLnm", {}, 1);
  expect_values(".1dgain", t + ".1dgain");
  expect_values(".fee (data lines)", t + ".fee", {}, 7);
  EXPECT_EQ(expect_values(".1dRad", t + ".1dRad"), 0u);
  // This cell is a phrase and not a sum, so documented_count cannot read it. The expected text is
  // built from the two line widths: 2 and 5 would give "2, then 5".
  const std::vector<int> peak = values_per_line(d / "mos-capacitor-quantum.1DPLpeak");
  ASSERT_EQ(peak.size(), 2u);
  EXPECT_EQ(documented_values().at(".1DPLpeak"),
            std::to_string(peak[0]) + ", then " + std::to_string(peak[1]));
  // "fort.12": blocks of the line count and one line per cross-section line.
  const std::vector<int> side = values_per_line(d / "fort.12");
  ASSERT_FALSE(side.empty());
  // The length must be a whole number of blocks, or the last block would be clipped and pass
  // unnoticed. With nl = 3 the blocks start at 0, 4 and 8.
  ASSERT_EQ(side.size() % size_t(nl + 1), 0u);
  for (size_t k = 0; k < side.size(); k += size_t(nl + 1)) {
    EXPECT_EQ(side[k], 1);
    expect_values("fort.12", d / "fort.12", {}, k + 1, nl);
  }
}

TEST(ResultReference, TransientAndIonFiles) {
  {
    test::ScratchDir dir("results-transient");
    run_example(dir, "resistor", "resistor.inp",
                "$drainbias\n0.0 0.0 0.1\n$solvetimestep2D\n1\n1 4 1e-12 3e-12 0.05\n"
                "$savetimestep2D\n1\n");
    const fs::path d = dir.path();
    const std::string t = "resistor.vd0.000vg0.000vs0.000";
    // 3 ps in steps of 1 ps: three steps, or four when the sum of the steps
    // falls short of the duration by rounding.
    const size_t steps = expect_values(".timesum.timeiv", d / (t + ".timesum.timeiv"));
    EXPECT_GE(steps, 3u);
    EXPECT_LE(steps, 4u);
    int snapshots = 0;
    for (const auto& e : fs::directory_iterator(d)) {
      const std::string name = e.path().filename().string();
      // The step number and time in the middle of the name vary, so the file is recognised by the
      // two fixed parts around them.
      if (name.find(".time_") != std::string::npos && name.find(".time.fet") != std::string::npos) {
        ++snapshots;
        expect_values(".time_k.t.time.fet", e.path());
      }
    }
    // A snapshot is expected for each step, so the count is tied to the lines of ".timesum.timeiv"
    // and follows it whether that is 3 or 4.
    EXPECT_EQ(size_t(snapshots), steps);
  }
  {
    test::ScratchDir dir("results-ions");
    run_example(dir, "ion-drift", "ion-drift.inp", "");
    int snapshots = 0;
    // extension() returns the text from the last dot on, so the rest of the name does not matter.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".time_ion") {
        ++snapshots;
        expect_values(".time_ion", e.path(), {{"S", 1}});
      }
    EXPECT_GT(snapshots, 0);
    expect_values(".iv", dir.path() / "ion-drift-Loop-1.iv", {}, 0);
  }
}

TEST(ResultReference, RcwaFiles) {
  test::ScratchDir dir("results-rcwa");
  test::copy_example(dir, "rcwa-grating-emitter");
  std::string console;
  ASSERT_EQ(test::run_binary("grating-emitter.inp", console), 0) << console;
  const Symbols s{{"A", 3}, {"W", 3}};
  const std::string b = (dir.path() / "grating-emitter").string();
  // Each string is both the file suffix and the table label, so its spelling must match the
  // program and the page exactly.
  for (const char* f : {"_rcwa2d.dat", "_rcwatopreflectivity.dat", "_rcwabottomflectivity.dat",
                        "_rcwatoptransmission.dat", "_rcwabottomtransmission.dat",
                        "_rcwatopemmision.dat", "_rcwabottomemmision.dat"})
    EXPECT_EQ(expect_values(f, b + f, s), 3u) << f;
  expect_values("_rcwaef2d.dat", b + "_rcwaef2d.dat", s);
  EXPECT_EQ(expect_values("_x.dat", b + "_x.dat", s), 201u);
  expect_values("_z.dat", b + "_z.dat", s);
  EXPECT_EQ(expect_values("_degree.dat", b + "_degree.dat", s), 3u);
  EXPECT_EQ(expect_values("_farfield.dat", b + "_farfield.dat", s), 361u);
}

// Every file of the table with a count of values is one that a test above
// checks: a file added to the page needs its check.
TEST(ResultReference, EveryCountedFileOfTheTableIsChecked) {
  // This list is kept by hand and does not look at the tests: a label added here without a
  // matching check would hide the gap.
  static const std::set<std::string> checked = {
      ".1DPLpeak",
      ".1dEihh",
      ".1dEilh",
      ".1dEin",
      ".1dPL (spectrum lines)",
      ".1dPLnm (spectrum lines)",
      ".1dRad",
      ".1dgain",
      ".1dinfo (line lines)",
      ".1doverlap",
      ".1doverlaplh",
      ".1dschn",
      ".1dschp",
      ".1dwv",
      ".1dwvhh",
      ".1dwvlh",
      ".Eigen",
      ".Eigen-overlap",
      ".EigenP",
      ".IQEALL",
      ".JEMu",
      ".NEGF.EXAMPLE",
      ".Nsum",
      ".Nsum2 (first line of a block)",
      ".Nsum2 (region lines)",
      ".POISSEXT.fet",
      ".Par.set",
      ".Par.setEL",
      ".QE",
      ".TandV",
      ".cavTE",
      ".caval",
      ".e",
      ".fee (data lines)",
      ".fermi",
      ".fet",
      ".hT",
      ".heat",
      ".heatbyt (node lines)",
      ".heatbyt (temperature lines)",
      ".heattime (node lines)",
      ".heattime (temperature lines)",
      ".iv",
      ".ivall",
      ".jn",
      ".maxTbyt",
      ".maxheatbyt (electro-thermal)",
      ".maxheatbyt (heat by time)",
      ".msh.set",
      ".n2d",
      ".pulsee",
      ".pulsevc",
      ".time_ion",
      ".time_k.t.time.fet",
      ".timesum.timeiv",
      ".tri",
      ".wv (bound states)",
      ".wvP",
      "Exam-mesh.msh.set",
      "Exam-mesh.tri.set",
      "_degree.dat",
      "_farfield.dat",
      "_rcwa2d.dat",
      "_rcwabottomemmision.dat",
      "_rcwabottomflectivity.dat",
      "_rcwabottomtransmission.dat",
      "_rcwaef2d.dat",
      "_rcwatopemmision.dat",
      "_rcwatopreflectivity.dat",
      "_rcwatoptransmission.dat",
      "_x.dat",
      "_z.dat",
      "fort.12"};
  // The two loops compare both ways. The first finds counted rows that have no check, and the
  // second finds checked labels that the page has renamed or dropped. Rows marked "-" have no
  // count and are passed over.
  for (const auto& [label, values] : documented_values()) {
    if (values == "-") continue;
    EXPECT_EQ(checked.count(label), 1u) << label << " is documented but not checked";
  }
  for (const std::string& label : checked)
    EXPECT_EQ(documented_values().count(label), 1u) << label << " is no row of the table";
}

}  // namespace
}  // namespace semitri
