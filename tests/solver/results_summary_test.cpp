// The bias-point summary files: header texts, row layouts, the emission
// ratios, the per-region lists and appending across runs.
#include "solver/results_summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "run/simulation.hpp"
#include "solver/bias_sweep.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(std::stod(w));
  return v;
}

struct SummaryFixture : ::testing::Test {
  std::ostringstream console;
  Simulation sim{console, 1};
  Array1<double> tlattice{4};
  void SetUp() override {
    Settings& s = sim.settings;
    s.outfilename = "dev";
    s.ntotalregion = 2;
    create_region_tables(s, 2);
    s.devicetemp = 300.0;
    tlattice.fill(300.0);
    tlattice(3) = 310.0;
  }
  void write(double err, int count) {
    writebiaspoint(console, sim.settings, sim.state, tlattice, err, count, 1.0, 0.0, 0.5, 0);
  }
};

// The ".QE" header as the system writes it; ".iv" and ".ivall" name every
// column of their rows, the system's words first.
TEST_F(SummaryFixture, HeadersNameTheirColumns) {
  EXPECT_EQ(qe_header().size(), 115u);
  EXPECT_EQ(qe_header().back(), ' ');
  EXPECT_EQ(iv_header().substr(0, 16), "Vg           Vd ");
  EXPECT_EQ(iv_header().substr(0, 153),
            "Vg           Vd            Vs           Jng           Jnd           Jns           "
            "Jpg         Jpd           Jps           Error        MaxT      AverageT");
  EXPECT_EQ(ivall_header().substr(254),
            "      Vgcontact        Vdcontact        Vscontact        Iterations");
  auto words = [](const std::string& h) {
    std::istringstream in(h);
    size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
  };
  test::ScratchDir dir("summary-headers");
  write(1e-6, 7);
  EXPECT_EQ(words(iv_header()), numbers_of(lines_of(dir.read("dev.iv"))[0]).size());
  EXPECT_EQ(words(ivall_header()), numbers_of(lines_of(dir.read("dev.ivall"))[0]).size());
}

TEST_F(SummaryFixture, RowsAppendAcrossRunsBelowEachRunsHeader) {
  test::ScratchDir dir("summary-append");
  for (int run = 0; run < 2; ++run) {
    write_summary_headers(console, "dev");
    write(1e-6, 7);
    write(2e-6, 9);
  }
  const auto iv = lines_of(dir.read("dev.iv"));
  ASSERT_EQ(iv.size(), 6u);
  EXPECT_EQ(iv[0], iv_header());
  EXPECT_EQ(iv[3], iv_header());
  // 12 fields of ES16.7E3 with one blank each, then I4 with the iteration count.
  EXPECT_EQ(iv[1].size(), 12u * 17u + 4u);
  const auto v = numbers_of(iv[2]);
  ASSERT_EQ(v.size(), 13u);
  EXPECT_DOUBLE_EQ(v[0], 1.0);
  EXPECT_DOUBLE_EQ(v[1], 0.5);
  EXPECT_DOUBLE_EQ(v[10], 310.0);  // Tmax
  EXPECT_EQ(v[12], 9.0);           // the count column
  const auto ivall = lines_of(dir.read("dev.ivall"));
  ASSERT_EQ(ivall.size(), 6u);
  EXPECT_EQ(numbers_of(ivall[1]).size(), 22u);
  EXPECT_EQ(lines_of(dir.read("dev.Nsum")).size(), 4u);           // no header
  EXPECT_EQ(lines_of(dir.read("dev.Nsum2")).size(), 4u * 3u);     // 1 + 2 regions per point
  EXPECT_EQ(lines_of(dir.read("dev.IQEALL")).size(), 4u);
  EXPECT_EQ(lines_of(dir.read("dev.QE")).size(), 6u);
}

// The count column holds any iteration count in full: the usual width while
// it fits, a wider field past it (the default limit is 1500 iterations).
TEST_F(SummaryFixture, CountColumnNeverPrintsAsterisks) {
  test::ScratchDir dir("summary-count");
  for (int count : {999, 1500, 123456}) write(1e-3, count);
  const auto iv = lines_of(dir.read("dev.iv"));
  const auto ivall = lines_of(dir.read("dev.ivall"));
  ASSERT_EQ(iv.size(), 3u);
  EXPECT_EQ(iv[0].size(), 12u * 17u + 4u);
  int k = 0;
  for (int count : {999, 1500, 123456}) {
    EXPECT_EQ(numbers_of(iv[k]).back(), count);
    EXPECT_EQ(numbers_of(ivall[k]).back(), count);
    ++k;
  }
  EXPECT_EQ(console.str().find('*'), std::string::npos) << console.str();
}

TEST_F(SummaryFixture, EquilibriumPointHasZeroRatiosAndFiniteQe) {
  test::ScratchDir dir("summary-eq");
  sim.settings.regsumrad(1) = 5e10;
  sim.settings.regsumn(1) = 1e3;
  sim.settings.regsumn(2) = 2e3;
  write(0.0, 5);
  const auto qe = numbers_of(lines_of(dir.read("dev.QE"))[0]);
  ASSERT_EQ(qe.size(), 3u + 6u + 3u * 2u);
  for (size_t k = 3; k < qe.size(); ++k) EXPECT_EQ(qe[k], 0.0) << k;
  const auto nsum = numbers_of(lines_of(dir.read("dev.Nsum"))[0]);
  ASSERT_EQ(nsum.size(), 3u + 1u + 8u + 8u * 2u);
  EXPECT_EQ(nsum[3], 2.0);
  EXPECT_DOUBLE_EQ(nsum[4], 3e3);     // total electrons
  EXPECT_DOUBLE_EQ(nsum[12], 1e3);    // region 1
  EXPECT_DOUBLE_EQ(nsum[13], 2e3);    // region 2
}

TEST_F(SummaryFixture, RatiosUseTheLargerInflowFirst) {
  struct Case {
    double jn, jp;
    double r1, r4;  // per unit q * Srad
  } cases[] = {
      {2e-3, 1e-3, 1.0 / 2e-3, 1.0 / 1e-3},
      {1e-3, 4e-3, 1.0 / 4e-3, 1.0 / 1e-3},
      {1e-3, 1e-3, 0.0, 0.0},
      {1e-3, 1e-21, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    test::ScratchDir dir("summary-ratio");
    sim.settings.regsumrad(1) = 1e15;
    sim.state.curndrain = c.jn;
    sim.state.curpsource = c.jp;
    write(0.0, 5);
    const auto qe = numbers_of(lines_of(dir.read("dev.QE"))[0]);
    const double qs = 1.602e-19 * 1e15;
    EXPECT_NEAR(qe[3], qs * c.r1, 1e-5 * std::abs(qs * c.r1) + 1e-300);
    EXPECT_NEAR(qe[6], qs * c.r4, 1e-5 * std::abs(qs * c.r4) + 1e-300);
    // The per-region ratio always divides by the electron inflow.
    EXPECT_NEAR(qe[9], qs / c.jn, 1e-5 * qs / c.jn);
  }
}

TEST_F(SummaryFixture, SweepNumberGoesIntoTheNames) {
  EXPECT_EQ(summary_file_name("out  ", 7, ".iv"), "out-Loop-7.iv");
  EXPECT_EQ(summary_file_name("out", 12, ".QE"), "out-Loop-12.QE");
  EXPECT_EQ(summary_file_name("out", 0, ".iv"), "out.iv");
}

TEST_F(SummaryFixture, ConsoleBlockHasFourLines) {
  test::ScratchDir dir("summary-console");
  write(1e-6, 6);
  const auto c = lines_of(console.str());
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], "Finished Vd=   0.500 Vg=   1.000 Vs=   0.000");
  EXPECT_EQ(c[1].substr(0, 7), " Jnd = ");
  EXPECT_EQ(c[3].substr(c[3].size() - 3), "  6");
}

// The closing warning of a sweep: the voltages as the bias tags write them
// (no rounding digits of the sweep's sums), and the iterations that ran, one
// count for all only when the points share it.
TEST(UnconvergedSummary, NamesEachPointWithTheIterationsThatRan) {
  const double v = 0.1 + 0.2;  // 0.30000000000000004
  EXPECT_EQ(unconverged_summary({{v, 0.0, 0.0, 25, ""}, {0.4, -1.25, 0.0, 25, ""}}),
            "Warning! 2 bias points did not converge within 25 iterations, (Vd, Vg, Vs) = "
            "(0.300, 0.000, 0.000) (0.400, -1.250, 0.000)");
  EXPECT_EQ(unconverged_summary({{v, 0.0, 0.0, 50, "of the Schrodinger-Poisson loop"},
                                 {0.4, 0.0, 0.0, 25, ""}}),
            "Warning! 2 bias points did not converge, (Vd, Vg, Vs) = (0.300, 0.000, 0.000) "
            "after 50 iterations of the Schrodinger-Poisson loop, (0.400, 0.000, 0.000) after "
            "25 iterations");
}

}  // namespace
}  // namespace semitri
