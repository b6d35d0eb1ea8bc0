// The bundled optics example end to end: the RCWA-only deck runs the grating
// emitter, writes its twelve result files with their layouts, and a faulty
// parameter file fails without touching the results of an earlier run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<double>> table_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::replace(line.begin(), line.end(), 'D', 'E');
    std::vector<double> row;
    std::istringstream l(line);
    for (std::string w; l >> w;) row.push_back(std::stod(w));
    rows.push_back(row);
  }
  return rows;
}

int run_example(const test::ScratchDir& dir, std::string& console) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "rcwa-grating-emitter";
  for (const auto& e : fs::directory_iterator(src))
    fs::copy_file(e.path(), dir.path() / e.path().filename(),
                  fs::copy_options::overwrite_existing);
  return test::run_binary("grating-emitter.inp", console);
}

TEST(RcwaExample, GratingEmitterEndToEnd) {
  test::ScratchDir dir("rcwa-example");
  std::string console;
  ASSERT_EQ(run_example(dir, console), 0) << console;
  // The kernels' lines in their order, then the three closing lines.
  const auto at = [&](const std::string& s) { return console.find(s); };
  EXPECT_LT(at("\n peak\n"), at("\n Ey\n"));
  EXPECT_LT(at("\n Ey\n"), at("\n bot\n"));
  EXPECT_LT(at("\n bot\n"), at("\n top\n"));
  EXPECT_TRUE(console.ends_with(" The program only request to run 2D RCWA.\n"
                                "  The simulation of RCWA is finished\n  The program stops\n"));

  auto file = [&](const std::string& suffix) { return table_of(dir.read("grating-emitter" + suffix)); };
  // 3 wavelengths, 3 angles; slices of 12 nm (a fifth of the 60 nm active
  // layer): 8 + 8 + 5 + 16 in the layers above the substrate.
  const auto q = file("_rcwa2d.dat");
  ASSERT_EQ(q.size(), 3u);
  for (int w = 0; w < 3; ++w) {
    ASSERT_EQ(q[w].size(), 3u);
    EXPECT_EQ(q[w][0], 440.0 + 10 * w);
    EXPECT_GT(q[w][1], 0.0);  // the quality factor
    EXPECT_TRUE(std::isfinite(q[w][1]));
    EXPECT_GT(q[w][2], 0.0);  // the field peak
  }
  for (const char* s : {"_rcwatopreflectivity.dat", "_rcwabottomflectivity.dat",
                        "_rcwatoptransmission.dat", "_rcwabottomtransmission.dat"}) {
    const auto t = file(s);
    ASSERT_EQ(t.size(), 3u) << s;
    for (const auto& row : t) {
      ASSERT_EQ(row.size(), 3u) << s;
      for (double v : row) {
        EXPECT_GE(v, 0.0) << s;
        EXPECT_LE(v, 1.05) << s;
      }
      EXPECT_EQ(row[0], row[2]) << s << ": -20 and 20 degrees";
    }
  }
  for (const char* s : {"_rcwatopemmision.dat", "_rcwabottomemmision.dat"}) {
    const auto t = file(s);
    ASSERT_EQ(t.size(), 3u) << s;
    for (const auto& row : t) {
      ASSERT_EQ(row.size(), 3u) << s;
      EXPECT_EQ(row[0], row[2]) << s << ": -20 and 20 degrees";
    }
  }
  const auto x = file("_x.dat");
  ASSERT_EQ(x.size(), 201u);
  for (int j = 0; j < 201; ++j) EXPECT_EQ(x[j][0], -200.0 + 2.0 * j);
  // Depths from the top of the air layer: each layer's slices from its top
  // to its bottom, both included.
  const auto z = file("_z.dat");
  ASSERT_EQ(z.size(), 37u);
  const std::pair<int, double> depth[] = {{1, 0.0},    {2, 14.286}, {8, 100.0},  {9, 100.0},
                                          {16, 200.0}, {17, 200.0}, {18, 215.0}, {21, 260.0},
                                          {22, 260.0}, {23, 273.333}, {37, 460.0}};
  for (auto [i, d] : depth) EXPECT_EQ(z[i - 1][0], d) << "slice " << i;
  EXPECT_EQ(file("_rcwaef2d.dat").size(), 201u * 37u * 3u);
  const auto deg = file("_degree.dat");
  ASSERT_EQ(deg.size(), 3u);
  EXPECT_EQ(deg[0][0], -20.0);
  // The far field of the symmetric emitter is symmetric about the normal.
  const auto far = file("_farfield.dat");
  ASSERT_EQ(far.size(), 361u);
  for (int w = 0; w < 3; ++w) {
    double largest = 0.0;
    for (const auto& row : far) largest = std::max(largest, row[w]);
    ASSERT_GT(largest, 0.0);
    for (int i = 0; i < 361; ++i)
      EXPECT_NEAR(far[i][w], far[360 - i][w], 1e-3 * largest) << "direction " << i;
  }

  // A faulty file fails with its message and leaves the results as they were.
  const std::string before = dir.read("grating-emitter_farfield.dat");
  std::string par = dir.read("grating-emitter.par");
  par.replace(par.find("\n600\n"), 5, "\n0\n");
  dir.write("grating-emitter.par", par);
  EXPECT_EQ(test::run_binary("grating-emitter.inp", console), 1);
  EXPECT_TRUE(console.ends_with(" Error! $RCWAthickness gives layer 3 the thickness 0, but every "
                                "layer needs a positive thickness (RCWA parameter file "
                                "grating-emitter.par)\n"))
      << console;
  EXPECT_EQ(dir.read("grating-emitter_farfield.dat"), before);
}

}  // namespace
}  // namespace semitri
