// The generation-profile file: scaling, placement of the grid, bilinear
// interpolation onto arbitrary nodes, and the stops of faulty files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/genfile.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::ScratchDir;

// Runs readgenfile on small profile files and compares the node rates, the console text and the
// stop status with values known beforehand. The tests go through run_genfile, which fills the
// rates with a preset, calls the reader and turns a RunStop into a status. Fixture files are found
// through SEMITRI_SOURCE_DIR, while bare names such as "linear.txt" are relative to the working
// directory, so a ScratchDir must be alive while they are written and read. Node coordinates are
// in cm, file coordinates in um.
std::string fixture(const std::string& name) {
  return std::string(SEMITRI_SOURCE_DIR) + "/tests/run/files/" + name;
}

// genvalues with an intensity factor equal to h c and a wavelength of 1 m,
// so that the scale factor is exactly 1.
const double kUnitScale[5] = {0.0, kPlanckTimesLight, 1.0, 0.0, 0.0};

struct GenRun {
  std::vector<double> rate;
  std::string console;
  int status = -1;  // -1: returned; else the stop status
};

// values[1] is the intensity, values[2] the wavelength in m, and values[3] and values[4] the first
// grid point in um for type 2. No test expects the preset of -7 as a rate, so an expected 0 shows
// that the reader wrote the node and did not just skip it.
GenRun run_genfile(const std::string& file, int type, const double values[5],
                   const std::vector<double>& x, const std::vector<double>& y,
                   double preset = -7.0) {
  GenRun g;
  g.rate.assign(x.size(), preset);
  std::ostringstream out;
  try {
    readgenfile(out, file, type, values, int(x.size()), x, y, g.rate);
  } catch (const RunStop& s) {
    g.status = s.status();
  }
  // Read after the catch, so the text written before a stop is kept too.
  g.console = out.str();
  return g;
}

TEST(GenFile, TwoByTwoGridAtTheFileCoordinates) {
  // The four corners, the centre, the far edge, and points outside.
  const std::vector<double> x = {0.5e-4, 0.0, 1e-4, 0.0, 1e-4, 1.5e-4, 0.5e-4, -1e-9};
  const std::vector<double> y = {0.5e-4, 0.0, 0.0, 1e-4, 0.5e-4, 0.5e-4, 1.01e-4, 0.0};
  // With x in um, the corners are f(0,0) = 1, f(0,1) = 2, f(1,0) = 3 and f(1,1) = 4, so (1, 0.5)
  // gives (3 + 4) / 2 = 3.5. The far edge still belongs to the grid, but a node 1e-9 cm before x0
  // already gets 0.
  const std::vector<double> expect = {2.5, 1.0, 3.0, 2.0, 3.5, 0.0, 0.0, 0.0};
  const GenRun g = run_genfile(fixture("gen_2x2.txt"), 1, kUnitScale, x, y);
  ASSERT_EQ(g.status, -1) << g.console;
  for (size_t n = 0; n < x.size(); ++n) EXPECT_DOUBLE_EQ(g.rate[n], expect[n]) << "node " << n + 1;
  EXPECT_EQ(g.console, " Start to read the input file of generation.\n done!\n");
}

TEST(GenFile, TypeTwoMovesTheGridToItsFirstPoint) {
  const double values[5] = {0.0, kPlanckTimesLight, 1.0, 10.0, 5.0};
  // The grid now starts at (10, 5) um, so 10.5 um lies 0.5 um into the cell and gives the centre
  // value 2.5.
  const std::vector<double> x = {10.5e-4, 10e-4, 11e-4, 0.5e-4};
  const std::vector<double> y = {5.5e-4, 5e-4, 6e-4, 0.5e-4};
  const GenRun g = run_genfile(fixture("gen_2x2.txt"), 2, values, x, y);
  ASSERT_EQ(g.status, -1) << g.console;
  EXPECT_NEAR(g.rate[0], 2.5, 1e-12);
  EXPECT_NEAR(g.rate[1], 1.0, 1e-12);
  EXPECT_NEAR(g.rate[2], 4.0, 1e-12);
  EXPECT_EQ(g.rate[3], 0.0);  // the file's own place is empty now
}

// A linear field a + b x + c y (x, y in um) written on a regular grid is
// interpolated exactly at any point inside it, whatever the cell.
TEST(GenFile, LinearFieldIsInterpolatedExactly) {
  ScratchDir dir("genlinear");
  const int nx = 7, ny = 5;
  const double x0 = -1.5, x1 = 2.5, y0 = 0.25, y1 = 1.25;
  const double a = 3.0e3, b = -1.25e3, c = 7.5e2;
  {
    // The stream lives in its own block so that the file is flushed and closed before run_genfile
    // opens it.
    std::ofstream out("linear.txt");
    out << "linear profile\nsecond header line\n";
    char buf[64];
    // One range line is separated by blanks and the other by commas, so the reader has to take
    // both forms.
    out << nx << ' ' << x0 << ' ' << x1 << '\n' << ny << ", " << y0 << ", " << y1 << '\n';
    for (int i = 0; i < nx; ++i) {
      const double xi = x0 + i * (x1 - x0) / (nx - 1);
      for (int j = 0; j < ny; ++j) {
        const double yj = y0 + j * (y1 - y0) / (ny - 1);
        // 17 digits bring a double back unchanged; the stream's default of 6 would swamp the 1e-12
        // tolerance below.
        std::snprintf(buf, sizeof buf, "%.17g", a + b * xi + c * yj);
        out << buf << (j % 3 == 2 ? "\n" : " ");  // a group may run over lines
      }
      out << '\n';
    }
  }
  const double intensity = 2.0, wavelength = 5e-7;
  const double scale = intensity / (kPlanckTimesLight / wavelength);
  for (int type : {1, 2}) {
    const double gx = 20.0, gy = -3.0;  // first grid point of type 2, um
    const double values[5] = {0.0, intensity, wavelength, gx, gy};
    // Type 2 shifts the nodes by 20 - (-1.5) = 21.5 um in x and -3 - 0.25 = -3.25 um in y, while
    // the expected rate still comes from the unshifted file coordinates.
    const double shiftx = type == 2 ? gx - x0 : 0.0, shifty = type == 2 ? gy - y0 : 0.0;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
    std::vector<double> xs, ys, expect;
    auto add = [&](double xu, double yu) {  // a point in file coordinates, um
      xs.push_back(1e-4 * (xu + shiftx));
      ys.push_back(1e-4 * (yu + shifty));
      expect.push_back(scale * (a + b * xu + c * yu));
    };
    for (int k = 0; k < 300; ++k) add(ux(gen), uy(gen));
    add(x0, y0);
    // The random points never reach the upper limits, so the far corner and edge are added by
    // hand; they must be taken from the last cell.
    add(x1, y1);
    add(x1, 0.5 * (y0 + y1));
    add(x0 + (x1 - x0) / (nx - 1), y0 + 2 * (y1 - y0) / (ny - 1));  // a grid point
    const GenRun g = run_genfile("linear.txt", type, values, xs, ys);
    ASSERT_EQ(g.status, -1) << g.console;
    for (size_t n = 0; n < xs.size(); ++n) {
      // The tolerance is relative to a, not to the local value, because the terms nearly cancel at
      // some points: at (2.5, 0.25) the field is 3000 - 3125 + 187.5 = 62.5.
      EXPECT_NEAR(g.rate[n], expect[n], 1e-12 * std::abs(scale * a))
          << "type " << type << " node " << n + 1 << " at " << xs[n] << ", " << ys[n];
    }
  }
}

TEST(GenFile, ExtraValuesOnAGroupLineAreSkipped) {
  ScratchDir dir("genextra");
  // Were 99 and 98 taken as the second group, the centre would be (1 + 2 + 99 + 98) / 4 = 50
  // instead of 2.5.
  dir.write("extra.txt", "h1\nh2\n2 0 1 remark\n2 0 1\n1 2 99 98\n3 4 97\n");
  const GenRun g = run_genfile("extra.txt", 1, kUnitScale, {0.5e-4}, {0.5e-4});
  ASSERT_EQ(g.status, -1) << g.console;
  EXPECT_DOUBLE_EQ(g.rate[0], 2.5);
}

TEST(GenFile, OtherTypesLeaveTheRatesAlone) {
  // The file does not exist, so a return without a stop or any text shows that type 3 never tries
  // to open it.
  const GenRun g = run_genfile("no-such-file.txt", 3, kUnitScale, {0.0, 1.0}, {0.0, 1.0}, 4.5);
  EXPECT_EQ(g.status, -1);
  EXPECT_EQ(g.console, "");
  EXPECT_EQ(g.rate, (std::vector<double>{4.5, 4.5}));
}

TEST(GenFile, FaultyFilesStopWithAMessage) {
  ScratchDir dir("genfaults");
  dir.write("reversed_y.txt", "h1\nh2\n2 0 1\n2 1 0.5\n1 2\n3 4\n");
  dir.write("flat_x.txt", "h1\nh2\n2 1 1\n2 0 1\n1 2\n3 4\n");
  dir.write("one_y.txt", "h1\nh2\n2 0 1\n1 0 1\n1\n3\n");
  dir.write("header_only.txt", "h1\n");
  dir.write("bad_value.txt", "h1\nh2\n2 0 1\n2 0 1\n1 2\n3 x\n");
  const double no_wavelength[5] = {0.0, 1.0, 0.0, 0.0, 0.0};
  struct Case {
    std::string file;
    const double* values;
    std::string message;
  } cases[] = {
      {"missing.txt", kUnitScale, " Can not find the input file of generation.\n"},
      {fixture("gen_reversed_x.txt"), kUnitScale,
       "the x range is reversed (x0 = 1, x1 = 0), it must increase"},
      {"reversed_y.txt", kUnitScale, "the y range is reversed (y0 = 1, y1 = 0.5)"},
      {"flat_x.txt", kUnitScale, "the x range 1 to 1 is empty, the grid step would be zero"},
      {"one_y.txt", kUnitScale, "ny = 1, the grid needs at least 2 y points"},
      {fixture("gen_short.txt"), kUnitScale, "cannot read the 2 values of x point 3"},
      {"bad_value.txt", kUnitScale, "cannot read the 2 values of x point 2 (line 6)"},
      {"header_only.txt", kUnitScale, "the file ends in its header lines"},
      {fixture("gen_2x2.txt"), no_wavelength, "the wavelength 0 m must be positive"},
  };
  for (const auto& c : cases) {
    const GenRun g = run_genfile(c.file, 1, c.values, {0.5e-4}, {0.5e-4});
    EXPECT_EQ(g.status, 1) << c.file;
    EXPECT_NE(g.console.find(c.message), std::string::npos) << c.file << "\n" << g.console;
    EXPECT_EQ(g.console.find("done!"), std::string::npos) << c.file;
  }
}

}  // namespace
}  // namespace semitri
