// The cross-section Schrodinger outputs: the tag of their names, every file
// of a bias point with its records, the luminescence of a quantum well, and
// the lines without states.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "quantum/cross_section_outputs.hpp"
#include "quantum/quantum_line_fixture.hpp"
#include "quantum/spectra.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;
constexpr double kNm = 1e-7;

// The records of a file as numbers (T and F as 1 and 0), the first `skip`
// records (titles) left out.
std::vector<std::vector<double>> rows_of(const std::string& text, size_t skip = 0) {
  std::vector<std::vector<double>> r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (skip > 0) {
      --skip;
      continue;
    }
    std::istringstream l(line);
    std::vector<double> v;
    for (std::string w; l >> w;) v.push_back(w == "T" ? 1.0 : w == "F" ? 0.0 : std::stod(w));
    r.push_back(v);
  }
  return r;
}

TEST(QuantumLineOutputs, BiasTag) {
  struct Case {
    double vd, vg, vs;
    const char* tag;
  };
  const Case cases[] = {
      {0.5, 1.0, 0.0, "vd0.50vg1.00vs0.00"},     {12.0, 1.0, 0.0, "vd12.00vg1.00vs0.00"},
      {9.999, 0.0, 0.0, "vd10.00vg0.00vs0.00"},  {0.0, 0.0, -12.5, "vd0.00vg0.00vs-12.50"},
      {-0.25, 100.0, 0.0, "vd-0.25vg100.00vs0.00"},
      {-10.0, -10.0, -10.0, "vd-10.00vg-10.00vs-10.00"}};
  for (const Case& c : cases) EXPECT_EQ(xsecbiastag(c.vd, c.vg, c.vs), c.tag);
}

// Three columns through a quantum well that confines electrons and holes
// (gap 1 eV inside, 2 eV outside, 0.5 eV of it in the conduction band),
// tilted along x by 40 V/cm.
struct WellDevice {
  test::LineMesh lm;
  static std::vector<double> ys() {
    std::vector<double> y;
    for (int r = 0; r <= 80; ++r) y.push_back(0.5 * kNm * r);
    return y;
  }
  static bool inside(double y) { return std::abs(y - 20 * kNm) < 4 * kNm; }
  WellDevice() : lm({0.0, 1e-5, 2e-5}, ys(), 2, {0, 1, 2}) {
    Mesh& m = lm.sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      m.gapnode(i) = inside(m.ynode(i)) ? 1.0 : 2.0;
      m.massnode(1, i) = 0.067;
      m.massnode(3, i) = 0.5;
      m.massnode(4, i) = 0.1;
    }
    lm.fields([](double x, double y) { return (inside(y) ? 0.0 : 0.5) + 40.0 * x; }, 0.5);
    lm.grid(81, 35 * kNm, 30 * kNm, 20 * kNm);
    Settings& s = lm.sim.settings;
    s.eigencalel[1] = s.eigencalel[2] = 1.0;
    s.eigencalel[3] = 0.005;
    s.ifcalculategain = true;
  }
};

const char* const kSuffixes[] = {".wv",     ".1dwv",      ".1dwvhh",      ".1dwvlh", ".1dEin",
                                 ".1dEihh", ".1dEilh",    ".1dschn",      ".1dschp", ".n2d",
                                 ".1doverlap", ".1doverlaplh", ".1dPL",   ".1dPLnm", ".1dgain",
                                 ".1dRad",  ".fee",       ".1dinfo"};

// Every file of the bias point with its records: the state lists, the wave
// functions, the densities and sheet densities, the pairs, the lateral
// field of the tilt, the summary; the luminescence peaks at the ground-state
// transition, the gap plus the two confinement energies.
TEST(QuantumLineOutputs, QuantumWellBiasPoint) {
  WellDevice dev;
  Simulation& sim = dev.lm.sim;
  test::ScratchDir dir("xsec-well");
  crosssectionschrod(sim, 1.0, 0.0, 0.5);
  const std::string base = "line.vd0.50vg1.00vs0.00";
  for (const char* s : kSuffixes) EXPECT_TRUE(fs::exists(base + s)) << s;
  EXPECT_EQ(fs::file_size(base + ".1dRad"), 0u);
  EXPECT_TRUE(test::has(dev.lm.console.str(), "Start to calculate 1D cross section"));
  EXPECT_TRUE(test::has(dev.lm.console.str(), "End of calculating 1D cross section"));

  const auto ein = rows_of(dir.read(base + ".1dEin"));
  const auto ehh = rows_of(dir.read(base + ".1dEihh"));
  const auto elh = rows_of(dir.read(base + ".1dEilh"));
  ASSERT_EQ(ein.size(), 3u);
  const int ne = static_cast<int>(ein[0].size()) - 1, nhh = static_cast<int>(ehh[0].size()) - 1;
  const int nlh = static_cast<int>(elh[0].size()) - 1;
  ASSERT_GE(ne, 1);
  ASSERT_GE(nhh, 2);
  ASSERT_GE(nlh, 1);
  const double e1 = ein[0][1], h1 = ehh[0][1];
  EXPECT_GT(e1, 0.0);        // above the well's conduction edge
  EXPECT_LT(h1, -1.0);       // below its valence edge
  EXPECT_GT(ehh[0][1], ehh[0][2]);  // hole levels descend

  const auto wv1 = rows_of(dir.read(base + ".1dwv"));
  ASSERT_EQ(wv1.size(), 3u * 81);
  EXPECT_EQ(wv1[0].size(), 3u + ne);
  EXPECT_EQ(wv1[0][1], 35 * kNm);

  // ".wv": line count, then per line (x um, Ec(jref)), (Ne, T), points, dy,
  // temperature, and per state its energy above the Fermi level and 81
  // values.
  const auto wv = rows_of(dir.read(base + ".wv"));
  EXPECT_EQ(wv[0][0], 3.0);
  EXPECT_NEAR(wv[1][1], 0.0, 1e-12);  // the reference point lies in the well
  EXPECT_EQ(wv[2][0], ne);
  EXPECT_EQ(wv[2][1], 1.0);
  EXPECT_EQ(wv[3][0], 81.0);
  EXPECT_EQ(wv[5][0], 300.0);
  EXPECT_NEAR(wv[6][0], e1 - 0.5, 1e-5);
  EXPECT_EQ(wv.size(), 1u + 3u * (5u + static_cast<size_t>(ne) * 82u));

  // Sheet density: ".n2d" against the integral of ".1dschn".
  const auto n2d = rows_of(dir.read(base + ".n2d"));
  const auto schn = rows_of(dir.read(base + ".1dschn"));
  ASSERT_EQ(n2d.size(), 4u);
  double integral = 0.0;
  for (int j = 0; j < 81; ++j) integral += schn[static_cast<size_t>(j)][2] * 0.375 * kNm;
  EXPECT_GT(n2d[1][2], 0.0);
  EXPECT_NEAR(n2d[1][2] / integral, 1.0, 1e-4);

  // Pairs: one record each, the overlap of the two ground states near 1.
  const auto ov = rows_of(dir.read(base + ".1doverlap"));
  EXPECT_EQ(ov.size(), 3u * static_cast<size_t>(ne * nhh));
  EXPECT_EQ(ov[0].size(), 10u);
  EXPECT_GT(std::abs(ov[0][9]), 0.9);
  EXPECT_NEAR(ov[0][8], e1 - h1, 1e-4);

  // The luminescence peak near the ground-state transition energy.
  const auto peak = rows_of(dir.read("line.1DPLpeak"));
  ASSERT_EQ(peak.size(), 2u);
  const double epeak = 1241.7 / peak[0][3];
  const double kt = kBoltzmannEv * 300.0;
  EXPECT_GT(epeak, (e1 - h1) - 0.01);
  EXPECT_LT(epeak, (e1 - h1) + 3 * kt);
  EXPECT_GT(e1 - h1, 1.0);  // the gap plus the confinement energies

  // ".fee": the tilt of the band edge is the field of every line.
  const std::string feetext = dir.read(base + ".fee");
  EXPECT_EQ(feetext.substr(0, 36), "EXPORTED CROSS SECTION DATA\n  3 5 5\n");
  const auto fee = rows_of(feetext, 7);
  ASSERT_EQ(fee.size(), 3u);
  for (int l = 0; l < 3; ++l) {
    EXPECT_NEAR(fee[l][2], 40.0, 1e-3) << l;
    EXPECT_EQ(fee[l][1], 0.0);
    EXPECT_NEAR(fee[l][0], 0.1 * l, 1e-12);
  }
  const auto info = rows_of(dir.read(base + ".1dinfo"));
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[1][1], ne);
  // The spectra: a count line and the device records, then a block per line.
  EXPECT_EQ(rows_of(dir.read(base + ".1dPL")).size(), 1u + 6000u * 4u);
  EXPECT_EQ(rows_of(dir.read(base + ".1dPLnm")).size(), 1u + 6000u * 4u);
  EXPECT_EQ(rows_of(dir.read(base + ".1dgain")).size(), 6000u * 4u);

  // qdens holds the electron density of the lines.
  double qmax = 0.0;
  for (int i = 1; i <= sim.mesh.nnode; ++i) qmax = std::max(qmax, sim.mesh.qdens(1, i));
  EXPECT_GT(qmax, 0.0);

  // A second bias point appends to the peak file. With as many lines as the
  // x grid count of the structured mesh, ".1dinfo" holds its first record
  // only.
  sim.structured.meshgenint1 = 3;
  crosssectionschrod(sim, 1.0, 0.0, 0.5);
  EXPECT_EQ(rows_of(dir.read("line.1DPLpeak")).size(), 4u);
  const auto info3 = rows_of(dir.read(base + ".1dinfo"));
  ASSERT_EQ(info3.size(), 1u);
  EXPECT_EQ(info3[0][0], 3.0);
}

// One line through a flat profile: no state, no pair, no lateral field.
TEST(QuantumLineOutputs, LineWithoutStates) {
  std::vector<double> ys{0.0, 10 * kNm, 20 * kNm};
  test::LineMesh lm({0.0}, ys, 7, {0});
  Simulation& sim = lm.sim;
  lm.fields([](double, double) { return 0.2; }, 0.0);
  lm.grid(11, 20 * kNm, 20 * kNm, 10 * kNm);
  sim.mesh.qdens.fill(5.0);
  test::ScratchDir dir("xsec-flat");
  crosssectionschrod(sim, 0.0, 0.0, 0.0);
  const std::string base = "line.vd0.00vg0.00vs0.00";
  const auto wv = rows_of(dir.read(base + ".wv"));
  EXPECT_EQ(wv[2][0], 0.0);
  EXPECT_EQ(wv[2][1], 0.0);  // F
  EXPECT_EQ(wv.size(), 6u);
  EXPECT_EQ(rows_of(dir.read(base + ".1dEin"))[0].size(), 1u);
  EXPECT_EQ(rows_of(dir.read(base + ".1dwv"))[0].size(), 3u);
  EXPECT_EQ(rows_of(dir.read(base + ".n2d"))[1][2], 0.0);
  EXPECT_EQ(fs::file_size(base + ".1doverlap"), 0u);
  EXPECT_FALSE(fs::exists(base + ".1dgain"));
  // No pair, no spectrum: the count line and the device records only.
  EXPECT_EQ(rows_of(dir.read(base + ".1dPL")).size(), 1u + 6000u);
  EXPECT_EQ(rows_of(dir.read(base + ".1dPLnm")).size(), 1u + 6000u);
  const auto fee = rows_of(dir.read(base + ".fee"), 7);
  ASSERT_EQ(fee.size(), 1u);
  EXPECT_EQ(fee[0][1], 0.0);
  EXPECT_EQ(fee[0][2], 0.0);
  for (int i = 1; i <= sim.mesh.nnode; ++i) EXPECT_EQ(sim.mesh.qdens(1, i), 0.0);
  const auto peak = rows_of(dir.read("line.1DPLpeak"));
  EXPECT_NEAR(peak[0][3], spectrum_wavelength(1), 1e-5 * spectrum_wavelength(1));
  EXPECT_EQ(peak[0][4], 0.0);
  EXPECT_EQ(peak[1][0], 0.0);
}

// Wide deep wells with more than 50 electron states: ".1dwv" carries the
// first 50 wave functions, ".1dEin" every energy; with 100 states and more
// the state count of ".wv" takes the columns it needs.
TEST(QuantumLineOutputs, WaveFileCapsTheStateColumns) {
  struct Case {
    int points;     // of the line and of the column, 0.1 nm apart
    bool hundred;   // 100 states or more
  };
  for (const Case c : {Case{201, false}, Case{321, true}}) {
    SCOPED_TRACE(c.points);
    const double length = 0.1 * (c.points - 1);  // nm
    std::vector<double> ys;
    for (int r = 0; r < c.points; ++r) ys.push_back(0.1 * kNm * r);
    test::LineMesh lm({0.0}, ys, 2, {0});
    lm.fields([&](double, double y) {
      return y > 1.05 * kNm && y < (length - 1.05) * kNm ? 0.0 : 10.0;
    }, 0.0);
    lm.grid(c.points, length * kNm, length * kNm, 10 * kNm);
    test::ScratchDir dir("xsec-many");
    crosssectionschrod(lm.sim, 0.0, 0.0, 0.0);
    const std::string base = "line.vd0.00vg0.00vs0.00";
    const auto ein = rows_of(dir.read(base + ".1dEin"));
    const size_t ne = ein[0].size() - 1;
    ASSERT_GT(ne, 50u);
    EXPECT_EQ(ne >= 100u, c.hundred);
    for (const auto& r : rows_of(dir.read(base + ".1dwv"))) ASSERT_EQ(r.size(), 3u + 50u);
    const auto info = rows_of(dir.read(base + ".1dinfo"));
    EXPECT_EQ(info[1][1], 50.0);
    EXPECT_EQ(rows_of(dir.read(base + ".wv"))[2][0], static_cast<double>(ne));
  }
}

// A reference point off the line stops the run before any file is opened.
TEST(QuantumLineOutputs, ReferencePointOffTheLineStops) {
  std::vector<double> ys{0.0, 10 * kNm, 20 * kNm};
  test::LineMesh lm({0.0}, ys, 2, {0});
  lm.fields([](double, double) { return 0.2; }, 0.0);
  lm.grid(11, 20 * kNm, 20 * kNm, 25 * kNm);
  test::ScratchDir dir("xsec-ref");
  try {
    crosssectionschrod(lm.sim, 0.0, 0.0, 0.0);
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_TRUE(test::has(lm.console.str(), "Error in $outputwave: the reference point"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace semitri
