// The driver's set-up (lateral grid, depth slicing, zone indices), its
// quality factor and its far field, on runs whose kernel results are set by
// hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "rcwa/driver_fixture.hpp"
#include "rcwa/rcwa_driver.hpp"

namespace semitri {
namespace {

std::string with(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

// The small stack read (unchecked) and set up.
struct SetupRun {
  RcwaRun run;
  std::string console;
  explicit SetupRun(const std::string& text) {
    const test::ScratchDir dir("rcwa-setup");
    const test::ParamRead r = test::read_param_text(text, false);
    EXPECT_EQ(r.status, -1) << r.console;
    run.p = r.p;
    std::ostringstream out;
    rcwa_setup(out, run);
    console = out.str();
  }
};

TEST(RcwaSetup, GridAndSlicesByHand) {
  // Thicknesses 10, 20, 50, 30 nm: slices of 2 nm.
  SetupRun s(with(with(test::kSmallStack, "1000\n500\n300\n2000\n", "100\n200\n500\n300\n"),
                  "$RCWAcavityend\n2\n", "$RCWAcavityend\n3\n"));
  const RcwaRun& r = s.run;
  EXPECT_EQ(r.slicestep, 2.0);
  EXPECT_EQ(r.nslice.vec(), (std::vector<int>{5, 10, 25, 15}));
  EXPECT_EQ(r.totalslice, 40);  // the bottom layer has no slices in the maps
  EXPECT_EQ(r.cavityoffset, 5);
  EXPECT_EQ(r.cavityslice, 35);
  EXPECT_EQ(r.p.thickness(3), 50.0);
  EXPECT_EQ(r.xgrid.extent(), 201);
  EXPECT_EQ(r.xgrid(1), -500.0);
  EXPECT_EQ(r.xgrid(101), 0.0);
  EXPECT_EQ(r.xgrid(201), 500.0);
  for (int j = 2; j <= 201; ++j) EXPECT_NEAR(r.xgrid(j) - r.xgrid(j - 1), 5.0, 1e-12);
  EXPECT_EQ(r.wavenumber(1), 6.2831854820251465 / 500.0);
  EXPECT_EQ(r.sourceamp(2), std::complex<double>(1.0, 0.0));
  EXPECT_EQ(r.coefield.extent(1), 40);
  EXPECT_EQ(r.farfield.extent(1), 361);

  // 0.1 nm and 2.3 nm: 2.3 / 0.02 is just below 115 in floating point.
  SetupRun thin(with(test::kSmallStack, "1000\n500\n300\n2000\n", "1\n23\n10\n10\n"));
  EXPECT_EQ(thin.run.nslice(1), 5);
  EXPECT_EQ(thin.run.nslice(2), 114);
}

TEST(RcwaSetup, ZoneIndices) {
  // Zone 1 takes its extinction from the absorption table when it is given;
  // zone 3 always from its absorption; without the oxide card zone 2 is
  // zone 1 and has no width.
  SetupRun s(test::kSmallStack + "$RCWAabsorption2\n1e4 0\n0 -2e4\n0 0\n0 0\n");
  const RcwaRun& r = s.run;
  const double alpha = 1e4 * 500e-7 / (4 * std::numbers::pi);  // 0.0397887...
  EXPECT_NEAR(r.layerindex(1, 1).imag(), alpha, 2e-9);
  EXPECT_EQ(r.layerindex(2, 1), std::complex<double>(3.5, 0.0));
  EXPECT_NEAR(r.layerindex(2, 2).imag(), -2.0 * alpha * 600 / 500, 4e-9);
  EXPECT_EQ(r.layerindex(2, 2).real(), 3.4);
  EXPECT_EQ(r.oxideindex.vec(), r.layerindex.vec());
  EXPECT_EQ(r.p.oxide2, r.p.width);
  EXPECT_EQ(r.dielecindex(3, 1), std::complex<double>(2.0, 0.0));
  EXPECT_TRUE(s.console.starts_with(" (1,0.039788"));
  EXPECT_TRUE(s.console.ends_with(" (1.5,0)\n 400\n")) << s.console;

  // Without the absorption table the extinction table holds, negative
  // values included; the oxide zone gets its own material.
  SetupRun o(with(test::kSmallStack, "0.1 0.05\n", "-0.1 0.05\n") +
             "$RCWAoxide2\n700\n$RCWAoxidedielectric\n1 1\n1.45 1.46\n1 1\n1 1\n"
             "$RCWAoxideabsorption\n0 0\n1e4 0\n0 0\n0 0\n");
  EXPECT_EQ(o.run.layerindex(2, 1), std::complex<double>(3.5, -0.1));
  EXPECT_EQ(o.run.oxideindex(2, 2).real(), 1.46);
  EXPECT_NEAR(o.run.oxideindex(2, 1).imag(), alpha, 2e-9);
  EXPECT_EQ(o.run.p.oxideabsorption(2, 1), 1e4);
  EXPECT_EQ(o.run.p.oxide2, 700.0);
}

// A run with the emission results set: a constant field E0 on every slice,
// powers per wavelength and top-side tables per angle.
struct QualityCase {
  const char* what;
  double coout1, coout2, coout3;
  double absorb, transmit;  // every angle
  double expect_loss;       // 0: infinite Q
};

TEST(RcwaSetup, QualityFactor) {
  const QualityCase cases[] = {
      {"emission and absorption", 1.0, 3.0, 2.0, 0.2, 0.4, 3.0 + 2.0 + 3.0 * 0.2 / 0.4},
      {"twice the source power", 5.0, 3.0, 2.0, 0.2, 0.4, 10.0},
      {"nothing transmitted upwards", 1.0, 3.0, 2.0, 0.2, 0.0, 5.0},
      {"no loss", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
  };
  // The cavity field holds two orders, E0 and E1 exp(2 pi i x / P): summed
  // over the period (the two ends weigh 1/2) they do not interfere, and the
  // energy is that of 200 points of |E0|^2 + |E1|^2.
  const std::complex<double> E0(0.3, -0.4), E1(-0.2, 0.25);
  for (const QualityCase& c : cases) {
    SetupRun s(test::kSmallStack);
    RcwaRun& r = s.run;
    for (int w = 1; w <= 2; ++w)
      for (int j = 1; j <= 201; ++j) {
        const double phase = 2.0 * std::numbers::pi * (j - 1) / 200.0;
        for (int i = 1; i <= r.totalslice; ++i)
          r.coefield(i, j, w) = E0 + E1 * std::exp(std::complex<double>(0.0, phase));
      }
    for (int w = 1; w <= 2; ++w) {
      r.omega(w) = 1e15 * w;
      r.coout1(w) = c.coout1;
      r.coout2(w) = c.coout2;
      r.coout3(w) = c.coout3;
      for (int a = 1; a <= 2; ++a) {
        r.topabsorb(w, a) = c.absorb * (a == 1 ? 0.5 : 1.5);
        r.toptransmit(w, a) = c.transmit * (a == 1 ? 1.5 : 0.5);
      }
    }
    rcwa_quality_factor(r);
    SCOPED_TRACE(c.what);
    // The cavity is layer 2 (index 3.5 + 0.1i at 500 nm): 8 slices of 6 nm.
    const double energy = 4.409999940830311e-21 * 6.0 * 200 * 8 *
                          (std::norm(E0) + std::norm(E1)) *
                          std::norm(std::complex<double>(3.5, 0.1));
    EXPECT_NEAR(r.cavityenergy(1), energy, 1e-12 * energy);
    if (c.expect_loss > 0)
      EXPECT_NEAR(r.qfactor(1), 1e15 * energy / c.expect_loss, 1e-12 * r.qfactor(1));
    else
      EXPECT_EQ(r.qfactor(1), std::numeric_limits<double>::infinity());
  }

  // No angles: the means are 0 and no absorption loss is attributed; an
  // empty cavity stores nothing.
  SetupRun s(with(with(test::kSmallStack, "$RCWAanglelength\n2\n", "$RCWAanglelength\n0\n"),
                  "$RCWAcavitystart\n2\n", "$RCWAcavitystart\n3\n"));
  RcwaRun& r = s.run;
  r.coefield.fill(E0);
  r.omega.fill(1e15);
  r.coout2.fill(1.0);
  rcwa_quality_factor(r);
  EXPECT_EQ(r.cavityslice, 0);
  EXPECT_EQ(r.cavityenergy(1), 0.0);
  EXPECT_EQ(r.qfactor(1), 0.0);

  // A top-side table that holds no number (no incident flux at 90 degrees)
  // leaves the loss unknown: Q is not a number, not the source-power bound.
  SetupRun g(test::kSmallStack);
  RcwaRun& rg = g.run;
  rg.coefield.fill(E0);
  rg.omega.fill(1e15);
  rg.coout1.fill(1.0);
  rg.coout2.fill(1.0);
  rg.toptransmit.fill(0.5);
  rg.topabsorb.fill(0.1);
  rg.toptransmit(1, 2) = std::numeric_limits<double>::quiet_NaN();
  rg.topabsorb(1, 2) = std::numeric_limits<double>::quiet_NaN();
  rcwa_quality_factor(rg);
  EXPECT_TRUE(std::isnan(rg.qfactor(1)));
  EXPECT_NEAR(rg.qfactor(2), 1e15 * rg.cavityenergy(2) / 2.0, 1e-12 * rg.qfactor(2));
}

// Fills slice 1 and the last slice of both maps with f(x) times the given
// factors.
template <class F>
void fill_maps(RcwaRun& r, F f, std::complex<double> top, std::complex<double> bottom) {
  const int S = r.totalslice;
  for (int w = 1; w <= r.p.lamdalength; ++w)
    for (int j = 1; j <= 201; ++j) {
      const double x = r.xgrid(j);
      r.coefield(1, j, w) = top * f(x, w);
      r.coefield(S, j, w) = bottom * f(x, w);
      r.cofield2(1, j, w) = bottom * f(-0.5 * x, w);
      r.cofield2(S, j, w) = top * f(0.3 * x, w);
    }
}

TEST(RcwaSetup, FarFieldSymmetryAndScaling) {
  auto profile = [](double x, int w) { return std::cos(2e-3 * std::numbers::pi * x) + 0.3 * w; };
  SetupRun s(test::kSmallStack);
  RcwaRun& r = s.run;
  for (int i = 1; i <= r.totalslice; ++i) r.zslice(i) = -100.0 + 3.0 * i;
  fill_maps(r, profile, {1.0, 0.7}, {-0.6, 2.0});
  rcwa_far_field(r);
  EXPECT_EQ(r.zslice(1), -97.0 + 100.0);  // counted from the top of layer 1
  double largest = 0.0;
  for (int w = 1; w <= 2; ++w)
    for (int i = 1; i <= 361; ++i) largest = std::max(largest, r.farfield(i, w));
  ASSERT_GT(largest, 0.0);
  // Mirror directions agree to the rounding of the single-precision angles.
  for (int w = 1; w <= 2; ++w)
    for (int i = 1; i <= 361; ++i)
      EXPECT_NEAR(r.farfield(i, w), r.farfield(362 - i, w), 1e-6 * largest) << i;

  // Both maps scaled by c: the far field by c squared; imaginary maps: none.
  SetupRun t(test::kSmallStack);
  for (int i = 1; i <= t.run.totalslice; ++i) t.run.zslice(i) = r.zslice(i) - 100.0;
  fill_maps(t.run, profile, {3.0, 2.1}, {-1.8, 6.0});
  rcwa_far_field(t.run);
  for (int i = 1; i <= 361; i += 30) EXPECT_NEAR(t.run.farfield(i, 2), 9.0 * r.farfield(i, 2), 1e-9 * largest);
  SetupRun u(test::kSmallStack);
  fill_maps(u.run, profile, {0.0, 1.0}, {0.0, -2.0});
  rcwa_far_field(u.run);
  for (double v : u.run.farfield.vec()) EXPECT_EQ(v, 0.0);
}

}  // namespace
}  // namespace semitri
