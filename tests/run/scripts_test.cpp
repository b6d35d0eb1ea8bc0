// The helper scripts: scripts/run copies a deck's inputs into its work folder
// and leaves the results of earlier runs behind (their summary files would
// take the new rows after the old ones); scripts/plot gives every run of an
// appended ".iv" file its own curves and leaves out a current that never
// flows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = SEMITRI_SOURCE_DIR;

void write_file(const fs::path& p, const std::string& text, bool executable = false) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
  if (executable)
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

int count_lines_starting(const std::string& text, const std::string& start) {
  int n = 0;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (text.compare(at, start.size(), start) == 0) ++n;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return n;
}

// scripts/run in a root of its own whose build steps do nothing and whose
// Release binary is the one under test; the deck's folder holds the results
// of an earlier run.
TEST(ScriptsRun, CopiesTheInputsAndLeavesEarlierResultsBehind) {
  test::ScratchDir dir("scripts-run");
  const fs::path root = dir.path() / "root";
  fs::create_directories(root / "scripts");
  fs::copy_file(kSource / "scripts" / "run", root / "scripts" / "run");
  write_file(root / "scripts" / "install-deps", "#!/bin/sh\nexit 0\n", true);
  write_file(dir.path() / "bin" / "cmake", "#!/bin/sh\nexit 0\n", true);
  fs::create_directories(root / "build" / "release");
  fs::create_symlink(SEMITRI_BINARY, root / "build" / "release" / "semitri");

  const fs::path decks = dir.path() / "decks";
  fs::create_directories(decks);
  for (const char* f : {"resistor.inp", "resistor.set"})
    fs::copy_file(kSource / "examples" / "resistor" / f, decks / f);
  write_file(decks / "notes.txt", "kept\n");
  const std::string stale_row = "  9.0 9.0 9.0 9.0 9.0 9.0 9.0 9.0 9.0 9.0 9.0 9.0    9\n";
  write_file(decks / "resistor.iv", "Vg Vd Vs\n" + stale_row);
  write_file(decks / "resistor-Loop-1.iv", stale_row);
  write_file(decks / "resistor.vd9.000vg0.000vs0.000.fet", "stale\n");
  write_file(decks / "resistor.tri", "stale\n");

  const std::string cmd = "PATH=\"" + (dir.path() / "bin").string() + ":$PATH\" bash " +
                          (root / "scripts" / "run").string() + " " +
                          (decks / "resistor.inp").string() + " > run.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << dir.read("run.txt");
  fs::path work;
  for (const auto& e : fs::directory_iterator(root / "build" / "run")) work = e.path();
  ASSERT_FALSE(work.empty()) << dir.read("run.txt");
  EXPECT_TRUE(fs::exists(work / "resistor.set"));
  EXPECT_TRUE(fs::exists(work / "notes.txt"));
  EXPECT_FALSE(fs::exists(work / "resistor-Loop-1.iv"));
  EXPECT_FALSE(fs::exists(work / "resistor.vd9.000vg0.000vs0.000.fet"));
  // The summary file holds this run alone: one header, the six points.
  const std::string iv = test::file_text(work / "resistor.iv");
  EXPECT_EQ(count_lines_starting(iv, "Vg"), 1) << iv;
  EXPECT_EQ(test::table_of(iv, 1).size(), 6u) << iv;
  EXPECT_EQ(iv.find("9.0 9.0"), std::string::npos) << iv;
  // The tri file is the new run's own.
  EXPECT_NE(test::file_text(work / "resistor.tri"), "stale\n");
}

// The curves that scripts/plot draws from a ".iv" file that two runs appended
// to, a gate that carries 1e-60 A/cm, a drain and a source; the curves need
// numpy only, so the Debian python with numpy is enough.
TEST(ScriptsPlot, EachRunHasItsOwnCurvesAndACurrentThatNeverFlowsIsLeftOut) {
  const std::string python = "/usr/bin/python3";
  if (std::system((python + " -c 'import numpy' > /dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no python3 with numpy";
  test::ScratchDir dir("scripts-plot");
  auto row = [](double vd, double jnd, double jpd) {
    char b[400];
    std::snprintf(b, sizeof b,
                  "0 %g 0 1e-60 %g %g 0 %g %g 0 300 300 5\n", vd, jnd, -jnd, jpd, -jpd);
    return std::string(b);
  };
  const std::string header = "Vg           Vd            Vs           Jng\n";
  dir.write("dev.iv", header + row(0.0, 0.0, 0.0) + row(0.1, -1e-6, 0.0) + row(0.2, -2e-6, 0.0) +
                          header + row(0.0, 0.0, 0.0) + row(0.1, -1.5e-6, 0.0));
  const std::string script = (kSource / "scripts" / "plot").string();
  write_file(dir.path() / "curves.py",
             "import runpy\n"
             "plot = runpy.run_path('" + script + "', run_name='plot')\n"
             "curves, x = plot['iv_curves'](plot['load_runs']('dev.iv'))\n"
             "print(x)\n"
             "for label, v, i in curves:\n"
             "    print(label + ': ' + ' '.join('%g' % a for a in v) + ' | ' +\n"
             "          ' '.join('%g' % a for a in i))\n");
  ASSERT_EQ(std::system((python + " curves.py > curves.txt 2>&1").c_str()), 0)
      << dir.read("curves.txt");
  EXPECT_EQ(dir.read("curves.txt"),
            "Vd\n"
            "drain, Vg = 0 V, run 1 of 2: 0 0.1 0.2 | 0 1e-06 2e-06\n"
            "source, Vg = 0 V, run 1 of 2: 0 0.1 0.2 | 0 -1e-06 -2e-06\n"
            "drain, Vg = 0 V, run 2 of 2: 0 0.1 | 0 1.5e-06\n"
            "source, Vg = 0 V, run 2 of 2: 0 0.1 | 0 -1.5e-06\n");
}

}  // namespace
}  // namespace semitri
