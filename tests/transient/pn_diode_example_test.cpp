// The transient example of the pn diode end to end: under light and after
// it the excess carriers in the n base decay with the deck's SRH lifetime,
// and after a step of the anode to 0.5 V the current settles to the DC
// current of the sweep's 0.5 V point; the time-sum rows and the snapshots
// have their layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "support/deck_run.hpp"
#include "transient/transient.hpp"

namespace semitri {
namespace {

TEST(TransientExample, PnDiodeLightPulseAndVoltageStep) {
  test::ScratchDir dir("transient-example");
  test::copy_example(dir, "pn-diode");
  std::string console;
  ASSERT_EQ(test::run_binary("pn-diode-transient.inp", console), 0) << console;
  // Steps of 1 ps lie below the stability limit of the explicit space charge.
  EXPECT_FALSE(test::has(console, "Warning! the time step")) << console;

  const std::string base = "pn-diode-transient.vd0.500vg0.000vs0.000";
  const auto rows = test::table_of(dir.read(base + ".timesum.timeiv"));
  // About 500 steps under light at 0 V, 300 dark, 1200 at 0.5 V (a
  // segment ends with the first step past its end).
  ASSERT_NEAR(static_cast<double>(rows.size()), 2000.0, 3.0);
  for (size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 16u) << k;
    if (k < 495 || (k > 505 && k < 795)) {
      EXPECT_EQ(rows[k][1], 0.0) << k;  // anode voltage
    }
    if (k > 805) {
      EXPECT_EQ(rows[k][1], 0.5) << k;
    }
    if (k < 495 || k > 505) {
      EXPECT_EQ(rows[k][15] > 0.0, k < 495) << k;  // generation x light
    }
  }
  // The light off: the SRH recombination in the window of the n base
  // decays with the lifetime of 0.1 ns (rows at 0.6 and 0.8 ns).
  const double r1 = rows[599][13], r2 = rows[799][13];
  const double tau = (rows[799][9] - rows[599][9]) / std::log(r1 / r2);
  EXPECT_NEAR(tau, 1e-10, 0.03e-10);

  // The DC current of the sweep at 0.5 V (the last ".iv" row: electron
  // minus hole drain current) and the settled transient current.
  const auto iv = test::table_of(dir.read("pn-diode-transient.iv"), 1);
  ASSERT_FALSE(iv.empty());
  ASSERT_EQ(iv.back()[1], 0.5);
  const double dc = iv.back()[4] - iv.back()[7];
  const double settled = rows.back()[4] - rows.back()[7];
  ASSERT_GT(std::abs(dc), 1e-7);
  EXPECT_NEAR(settled, dc, 1e-3 * std::abs(dc));

  // Snapshots every 500 steps, numbered 1 to 4, one row per node in the
  // field-file layout: the anode nodes hold their Fermi levels at -0.5 eV
  // in the last one.
  const char* pieces[] = {"1.5.00000E-10", "2.1.00000E-09", "3.1.50000E-09", "4.2.00000E-09"};
  for (const char* p : pieces) {
    const std::string name = base + ".time_" + p + ".time.fet";
    ASSERT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
  }
  const auto snap = test::table_of(dir.read(base + ".time_4.2.00000E-09.time.fet"));
  ASSERT_EQ(snap.size(), 262u);
  int anode = 0;
  for (const auto& r : snap) {
    ASSERT_EQ(r.size(), 22u);
    if (r[1] != 0.0) continue;
    ++anode;
    EXPECT_NEAR(r[8], -0.5, 1e-9);
    EXPECT_NEAR(r[9], -0.5, 1e-9);
  }
  EXPECT_EQ(anode, 2);
}

// Steps of 1.30 ps lie beyond the stability limit of the explicit space
// charge, twice the dielectric relaxation time of the n base (1e16 donors,
// 1000 cm^2/Vs: 1.29 ps): the run warns at the start of its segments and
// stops with status 1 once the currents swing from step to step, in place of
// ending with status 0 on currents that alternate by a hundred times their
// size. The rows up to the stop stay.
TEST(TransientExample, PnDiodeStepBeyondTheStabilityLimitStops) {
  test::ScratchDir dir("transient-example-limit");
  test::copy_example(dir, "pn-diode");
  std::string deck = dir.read("pn-diode-transient.inp");
  for (size_t p = deck.find(" 1e-12 "); p != std::string::npos; p = deck.find(" 1e-12 ", p))
    deck.replace(p, 7, " 1.30e-12 ");
  dir.write("pn-diode-transient.inp", deck);
  std::string console;
  ASSERT_EQ(test::run_binary("pn-diode-transient.inp", console), 1) << console;
  const size_t warning = console.find(" Warning! the time step 1.3e-12 s of segment 1 exceeds 1.29");
  EXPECT_NE(warning, std::string::npos) << console;
  const size_t at = console.find(" Error! the transient oscillates: the ");
  ASSERT_NE(at, std::string::npos) << console;
  EXPECT_LT(warning, at);
  // The message names the step, and the time-sum file holds one row per step.
  const size_t p = console.find(" A, in time step ", at);
  ASSERT_NE(p, std::string::npos);
  const int step = std::stoi(console.substr(p + 17));
  const auto rows = test::table_of(
      dir.read("pn-diode-transient.vd0.500vg0.000vs0.000.timesum.timeiv"));
  EXPECT_EQ(static_cast<int>(rows.size()), step);
  EXPECT_LT(step, 1539);  // the run would take 1539 steps
  EXPECT_NE(console.find(" The time step 1.3e-12 s exceeds 1.2", at), std::string::npos);
  EXPECT_NE(console.find(" s, the stability limit of the explicit space charge of the Poisson step "
                         "(twice the shortest dielectric relaxation time of the device); use a "
                         "time step below it\n", at),
            std::string::npos);
}

}  // namespace
}  // namespace semitri
