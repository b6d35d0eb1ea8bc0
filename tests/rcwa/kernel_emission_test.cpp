// The emission kernel on stacks with closed-form answers: a homogeneous
// stack (the bare sheet source), lossless stacks (energy balance), and the
// linearity of its maps in the angles and the wavelengths.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "kernel_fixture.hpp"

namespace {

using rcwa_test::Complex;
using rcwa_test::StackCase;

// The sheet field of a homogeneous medium of index n: each order m carries
// the box coefficient of the source, travelling away from the source plane.
struct SheetWave {
  Complex ey = 0.0, hx = 0.0;
};
SheetWave sheet_wave(const StackCase& c, double n, double kxangle, double x, double dz) {
  const double k0 = 2.0 * M_PI / c.lamda[0];
  SheetWave f;
  for (int m = -c.fourier; m <= c.fourier; ++m) {
    const Complex a = c.sourceamp[0];
    const Complex box =
        m == 0 ? a * c.width / c.period : a * std::sin(m * M_PI * c.width / c.period) / (M_PI * m);
    const double kx = kxangle - m * 2.0 * M_PI / c.period;
    const Complex kz = std::sqrt(Complex(n * n * k0 * k0 - kx * kx, 0.0));
    const Complex e =
        box * std::exp(Complex(0.0, kx * x)) * std::exp(Complex(0.0, 1.0) * kz * std::abs(dz));
    const double side = dz > 1e-4 ? 1.0 : (dz < -1e-4 ? -1.0 : 0.0);
    f.ey += e;
    f.hx += side * (kz / k0) * e;
  }
  return f;
}

// The flux of the sheet wave across one period at distance dz from the
// source plane: the trapezoid sum over the 201 x points (the two ends of the
// period weigh 1/2) of Re(Ey conj(kz/k0 Ey)).
double sheet_flux(const StackCase& c, double n, double kxangle, double dz) {
  double t = 0.0;
  for (int k = 1; k <= 201; ++k) {
    const double x = (k - 1) * c.period / 200.0 - c.period / 2.0;
    const SheetWave f = sheet_wave(c, n, kxangle, x, dz);
    t += (k == 1 || k == 201 ? 0.5 : 1.0) * (f.ey * std::conj(f.hx)).real();
  }
  return std::abs(t);
}

// In a stack of one index the source radiates freely: emitnorm is 1, the map
// is the sheet wave on every row, and the fractions and powers are those of
// the sheet wave at the two outer interfaces: half the emitted power leaves
// on each side, with one order or several, whatever the distances (the
// orders do not interfere in a flux over the period).
TEST(KernelEmission, HomogeneousStackIsTheBareSheetWave) {
  for (const int m : {0, 2}) {
    for (const double angle : {0.0, 25.0}) {
      StackCase c;
      c.fourier = m;
      c.angle = {angle};
      c.sourceamp = {Complex(0.8, -0.3)};
      const auto r = rcwa_test::run_co(c);
      EXPECT_EQ(r.console, " Ey\n");
      const double n = 1.5;
      const double k0 = 2.0 * M_PI / c.lamda[0];
      const double omega = M_PI * 5.999999905840497e17 / c.lamda[0];
      const double kxa = r.kxangle(1);
      EXPECT_NEAR(kxa, n * k0 * std::sin(angle * M_PI / 180.0), 1e-15);

      double worst = 0.0, worsth = 0.0, scale = 0.0;
      for (int row = 1; row <= c.rows(); ++row)
        for (int k = 1; k <= 201; k += 10) {
          const double x = (k - 1) * c.period / 200.0 - c.period / 2.0;
          const SheetWave f = sheet_wave(c, n, kxa, x, r.mapz(row) - r.sourcez);
          worst = std::max(worst, std::abs(r.eymap(row, k, 1) - f.ey));
          worsth = std::max(worsth, std::abs(r.hxmap(row, k, 1) * omega * c.mu0 / k0 - f.hx));
          scale = std::max(scale, std::abs(f.ey));
        }
      EXPECT_LT(worst, 1e-12 * scale) << "M = " << m << " angle " << angle;
      EXPECT_LT(worsth, 1e-12 * scale) << "M = " << m << " angle " << angle;

      const double zbot = r.interfacez(c.layers() - 1);
      const double emitted = 2.0 * sheet_flux(c, n, kxa, c.thickness[1] / 2.0);
      const double top = sheet_flux(c, n, kxa, -r.sourcez);
      const double bottom = sheet_flux(c, n, kxa, zbot - r.sourcez);
      EXPECT_NEAR(r.topemission(1, 1), top / emitted, 1e-13);
      EXPECT_NEAR(r.bottomemission(1, 1), bottom / emitted, 1e-13);
      const double unit = 0.5 * k0 / omega / c.mu0;
      EXPECT_NEAR(r.toppower(1), unit * top, 1e-12 * r.toppower(1));
      EXPECT_NEAR(r.bottompower(1), unit * bottom, 1e-12 * r.toppower(1));
      EXPECT_NEAR(r.topemission(1, 1), 0.5, 1e-13) << "M = " << m << " angle " << angle;
      EXPECT_NEAR(r.bottomemission(1, 1), 0.5, 1e-13) << "M = " << m << " angle " << angle;
      EXPECT_NEAR(r.toppower(1) + r.bottompower(1), 2.0 * r.sourcepower(1), 1e-12 * r.toppower(1))
          << "M = " << m << " angle " << angle;
    }
  }
}

// The largest |value| of slice w of a map, and the largest difference of two.
double map_scale(const rcwa_test::KernelResult& r, int rows, int w) {
  double m = 0.0;
  for (int k = 1; k <= 201; ++k)
    for (int row = 1; row <= rows; ++row) m = std::max(m, std::abs(r.eymap(row, k, w)));
  return m;
}

// A lossless stack returns all the emitted power through its two outer
// interfaces, with one order and with several: layered media of six indices,
// and a stack of lossless gratings whose source layer lets every order
// propagate (the emitted power is a flux balance of the source layer's waves
// only then). Absorption keeps some of the power. Scaling the source leaves
// the fractions alone.
TEST(KernelEmission, LosslessStackBalancesTheEmittedPower) {
  StackCase c;
  c.thickness = {300.0, 150.0, 220.0, 130.0, 260.0, 100.0};
  c.na = {1.0, 2.2, 1.8, 1.45, 2.5, 1.5};
  c.nz = {3, 5, 4, 4, 4, 2};
  c.source = 2;
  c.cavityend = 3;
  c.angle = {0.0, 15.0, 30.0, 38.0};
  c.sourceamp = {1.0, Complex(0.2, 0.7), -3.0, Complex(0.0, 1e-3)};
  StackCase layered3 = c;
  layered3.fourier = 3;
  StackCase gratings = c;
  gratings.fourier = 4;
  gratings.period = 1500.0;
  gratings.width = 450.0;
  gratings.oxide2 = 900.0;
  gratings.angle = {0.0, 10.0, 20.0};
  gratings.sourceamp = {1.0, Complex(0.2, 0.7), -3.0};
  gratings.na = {1.0, 2.5, 2.2, 1.45, 2.0, 1.5};
  gratings.nb = {1.0, 2.5, 1.5, 1.45, 2.0, 1.5};
  gratings.nc = {1.0, 2.5, 1.0, 1.45, 2.0, 1.5};
  for (const StackCase& cs : {c, layered3, gratings}) {
    const auto rc = rcwa_test::run_co(cs);
    ASSERT_EQ(rc.stop_status, -1);
    for (int a = 1; a <= static_cast<int>(cs.angle.size()); ++a) {
      EXPECT_NEAR(rc.topemission(a, 1) + rc.bottomemission(a, 1), 1.0, 1e-10)
          << "M = " << cs.fourier << " angle " << a;
      EXPECT_GT(rc.topemission(a, 1), 0.0);
      EXPECT_GT(rc.bottomemission(a, 1), 0.1);
    }
  }
  const auto r = rcwa_test::run_co(c);
  StackCase lossy = c;
  lossy.na[3] = Complex(1.45, 0.05);
  const auto rl = rcwa_test::run_co(lossy);
  for (int a = 1; a <= 4; ++a) EXPECT_LT(rl.topemission(a, 1) + rl.bottomemission(a, 1), 0.999);

  StackCase scaled = c;
  for (auto& amp : scaled.sourceamp) amp *= Complex(0.0, -7.0);
  const auto rs = rcwa_test::run_co(scaled);
  for (int a = 1; a <= 4; ++a) {
    EXPECT_NEAR(rs.topemission(a, 1), r.topemission(a, 1), 1e-13);
    EXPECT_NEAR(rs.bottomemission(a, 1), r.bottomemission(a, 1), 1e-13);
  }
}

// The total field of the maps (modes plus the source's own wave in the source
// layer) is continuous across every interface that has rows on both sides:
// the last row of a layer and the first row of the next lie at the same
// depth. The second case has high orders in a thick patterned layer, where a
// growing root would overflow.
TEST(KernelEmission, MapsAreContinuousAcrossInterfaces) {
  StackCase a;
  a.thickness = {150.0, 160.0, 240.0, 130.0, 200.0, 100.0};
  a.na = {1.0, 2.4, 3.4, 1.45, Complex(2.0, 0.1), 1.5};
  a.nb = {1.0, 1.6, 1.5, 1.45, Complex(2.0, 0.1), 1.5};
  a.nc = {1.0, 1.0, Complex(1.2, 0.02), 1.45, Complex(2.0, 0.1), 1.5};
  a.nz = {4, 5, 6, 4, 5, 2};
  a.fourier = 3;
  a.cavityend = 3;
  a.source = 2;
  a.angle = {12.0, 33.0};
  a.sourceamp = {1.0, Complex(0.3, -0.4)};
  StackCase b = a;
  b.thickness = {150.0, 160.0, 3000.0, 130.0, 200.0, 100.0};
  b.fourier = 20;
  b.source = 2;
  b.angle = {7.0};
  b.sourceamp = {1.0};
  for (const StackCase& c : {a, b}) {
    const auto r = rcwa_test::run_co(c);
    const double scale = map_scale(r, c.rows(), 1);
    ASSERT_TRUE(std::isfinite(scale));
    ASSERT_GT(scale, 0.0);
    int last = 0;
    for (int l = 1; l <= c.layers() - 2; ++l) {
      last += c.nz[static_cast<size_t>(l - 1)];
      EXPECT_EQ(r.mapz(last), r.mapz(last + 1));
      double de = 0.0, dh = 0.0, hs = 0.0;
      for (int k = 1; k <= 201; ++k) {
        de = std::max(de, std::abs(r.eymap(last, k, 1) - r.eymap(last + 1, k, 1)));
        dh = std::max(dh, std::abs(r.hxmap(last, k, 1) - r.hxmap(last + 1, k, 1)));
        hs = std::max(hs, std::abs(r.hxmap(last, k, 1)));
      }
      EXPECT_LT(de, 1e-10 * scale) << "M = " << c.fourier << " interface " << l;
      EXPECT_LT(dh, 1e-10 * hs) << "M = " << c.fourier << " interface " << l;
    }
  }
}

// The maps of several angles are the sums of the maps of each angle (the
// magnetic one divided by omega and mu0 once), the fractions are per angle,
// and a wavelength's results do not depend on the other wavelengths.
TEST(KernelEmission, AnglesSuperposeAndWavelengthsAreIndependent) {
  StackCase both;
  both.thickness = {150.0, 160.0, 240.0, 130.0, 100.0};
  both.na = {1.0, 2.4, 3.4, 1.45, 1.5};
  both.nb = {1.0, 1.6, 1.5, 1.45, 1.5};
  both.nc = {1.0, 1.0, 1.2, 1.45, 1.5};
  both.nz = {4, 5, 6, 4, 2};
  both.fourier = 2;
  both.angle = {5.0, 20.0};
  both.sourceamp = {1.0, Complex(0.5, 0.5)};
  StackCase one = both, two = both;
  one.angle = {5.0};
  one.sourceamp = {1.0};
  two.angle = {20.0};
  two.sourceamp = {Complex(0.5, 0.5)};
  const auto rb = rcwa_test::run_co(both), r1 = rcwa_test::run_co(one), r2 = rcwa_test::run_co(two);
  const double scale = map_scale(rb, both.rows(), 1);
  double de = 0.0, dh = 0.0, hs = 0.0;
  for (int k = 1; k <= 201; ++k)
    for (int row = 1; row <= both.rows(); ++row) {
      de = std::max(de, std::abs(rb.eymap(row, k, 1) - r1.eymap(row, k, 1) - r2.eymap(row, k, 1)));
      dh = std::max(dh, std::abs(rb.hxmap(row, k, 1) - r1.hxmap(row, k, 1) - r2.hxmap(row, k, 1)));
      hs = std::max(hs, std::abs(rb.hxmap(row, k, 1)));
    }
  EXPECT_LT(de, 1e-13 * scale);
  EXPECT_LT(dh, 1e-13 * hs);
  EXPECT_EQ(rb.topemission(1, 1), r1.topemission(1, 1));
  EXPECT_EQ(rb.bottomemission(2, 1), r2.bottomemission(1, 1));

  StackCase pair = one;
  pair.lamda = {600.0, 710.0};
  const auto rp = rcwa_test::run_co(pair);
  EXPECT_EQ(rp.omega(1), r1.omega(1));
  EXPECT_EQ(rp.sourcepower(1), r1.sourcepower(1));
  EXPECT_EQ(rp.toppower(1), r1.toppower(1));
  EXPECT_EQ(rp.bottompower(1), r1.bottompower(1));
  EXPECT_EQ(rp.topemission(1, 1), r1.topemission(1, 1));
  for (int k = 1; k <= 201; ++k)
    for (int row = 1; row <= one.rows(); ++row) {
      ASSERT_EQ(rp.eymap(row, k, 1), r1.eymap(row, k, 1));
      ASSERT_EQ(rp.hxmap(row, k, 1), r1.hxmap(row, k, 1));
    }
  EXPECT_NE(rp.eymap(3, 50, 2), rp.eymap(3, 50, 1));
}

// An order that grazes in a finite layer (kz = 0 exactly: n P / lambda = 1
// at normal incidence) gives results continuous in the wavelength: at the
// grazing point they are the mean of their neighbours up to the curvature,
// across the change of the layer's description at |k0 kz d| = 1e-3 (the
// neighbours 1e-3 nm away lie above it) and below it (1e-6 nm away), and
// the lossless stack with every order propagating in the source layer sends
// all the emitted power out. The grazing layer is the uniform layer 4 of
// index 1, and in the second case also the patterned layer 3 of the same
// index (whose modes come from the eigen solve).
TEST(KernelEmission, SweepThroughAGrazingOrderIsContinuous) {
  StackCase c;
  c.thickness = {100.0, 150.0, 120.0, 100.0, 100.0};
  c.na = {1.2, 2.5, 2.4, 1.0, 1.5};
  c.nb = {1.2, 2.5, 1.6, 1.0, 1.5};
  c.nc = {1.2, 2.5, 1.0, 1.0, 1.5};
  c.nz = {3, 5, 5, 5, 2};
  c.fourier = 2;
  c.period = 500.0;
  StackCase uniform3 = c;
  uniform3.na[2] = uniform3.nb[2] = uniform3.nc[2] = 1.0;
  for (const StackCase& base : {c, uniform3}) {
    for (const double delta : {1e-3, 1e-6}) {
      StackCase cs = base;
      cs.lamda = {500.0 - delta, 500.0, 500.0 + delta};
      const auto r = rcwa_test::run_co(cs);
      const auto p = rcwa_test::run_peak2(cs);
      ASSERT_EQ(r.stop_status, -1) << r.console;
      ASSERT_EQ(r.console, " Ey\n");
      SCOPED_TRACE("layer 3 " + std::string(base.na[2] == 1.0 ? "uniform" : "patterned") +
                   ", neighbours " + std::to_string(delta) + " nm away");
      auto mid = [](double a, double b, double c2) { return std::abs(b - 0.5 * (a + c2)); };
      for (int w = 1; w <= 3; ++w)
        EXPECT_NEAR(r.topemission(1, w) + r.bottomemission(1, w), 1.0, 1e-10) << w;
      EXPECT_LT(mid(r.topemission(1, 1), r.topemission(1, 2), r.topemission(1, 3)), 1e-9);
      EXPECT_LT(mid(r.bottomemission(1, 1), r.bottomemission(1, 2), r.bottomemission(1, 3)),
                1e-9);
      EXPECT_LT(mid(r.sourcepower(1), r.sourcepower(2), r.sourcepower(3)),
                1e-9 * r.sourcepower(2));
      EXPECT_LT(mid(r.toppower(1), r.toppower(2), r.toppower(3)), 1e-9 * r.toppower(2));
      EXPECT_LT(mid(p.peak(1), p.peak(2), p.peak(3)), 1e-9 * p.peak(2));
      double worst = 0.0, worsth = 0.0, hs = 0.0;
      for (int k = 1; k <= 201; k += 4)
        for (int row = 1; row <= cs.rows(); ++row) {
          worst = std::max(worst, std::abs(r.eymap(row, k, 2) -
                                           0.5 * (r.eymap(row, k, 1) + r.eymap(row, k, 3))));
          worsth = std::max(worsth, std::abs(r.hxmap(row, k, 2) -
                                             0.5 * (r.hxmap(row, k, 1) + r.hxmap(row, k, 3))));
          hs = std::max(hs, std::abs(r.hxmap(row, k, 2)));
        }
      EXPECT_LT(worst, 1e-9 * map_scale(r, cs.rows(), 2));
      EXPECT_LT(worsth, 1e-9 * hs);
    }
  }
}

// An angle whose light cannot leave (every outer medium evanescent) emits no
// power: it is reported and adds nothing, and the other angles of the
// wavelength keep their results.
TEST(KernelEmission, AngleThatEmitsNoPowerIsLeftOut) {
  StackCase c;
  c.thickness = {200.0, 50.0, 120.0, 150.0, 100.0};
  c.na = {1.0, 3.4, 1.0, 1.0, 1.0};
  c.nz = {3, 5, 3, 3, 2};
  c.angle = {10.0, 60.0};
  c.sourceamp = {1.0, 1.0};
  StackCase alone = c;
  alone.angle = {10.0};
  alone.sourceamp = {1.0};
  const auto r = rcwa_test::run_co(c), ra = rcwa_test::run_co(alone);
  EXPECT_EQ(r.console,
            " No power leaves the source layer at wavelength 600 "
            "nm, angle 60 degrees; the angle "
            "adds nothing\n Ey\n");
  EXPECT_EQ(r.topemission(2, 1), 0.0);
  EXPECT_EQ(r.bottomemission(2, 1), 0.0);
  EXPECT_NEAR(r.topemission(1, 1) + r.bottomemission(1, 1), 1.0, 1e-10);
  EXPECT_TRUE(std::isfinite(r.sourcepower(1)) && std::isfinite(r.toppower(1)));
  for (int k = 1; k <= 201; ++k)
    for (int row = 1; row <= c.rows(); ++row) {
      ASSERT_EQ(r.eymap(row, k, 1), ra.eymap(row, k, 1));
      ASSERT_EQ(r.hxmap(row, k, 1), ra.hxmap(row, k, 1));
    }
}

// The map depths come from the thicknesses alone: filled with no wavelength
// or no angle too, a layer of one row keeps it at its top. Without angles the
// results are zero.
TEST(KernelEmission, MapDepthsAndEmptyLoops) {
  StackCase c;
  c.thickness = {100.0, 80.0, 60.0, 90.0, 50.0};
  c.nz = {3, 2, 3, 1, 4};
  c.source = 3;
  const double want[] = {-100.0, -50.0, 0.0, 0.0, 80.0, 80.0, 110.0, 140.0, 140.0};
  StackCase none = c, still = c;
  none.lamda = {};
  still.angle = {};
  still.sourceamp = {};
  for (const StackCase& cs : {c, none, still}) {
    const auto r = rcwa_test::run_co(cs);
    EXPECT_EQ(r.console, " Ey\n");
    ASSERT_EQ(r.mapz.extent(), 9);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(r.mapz(i), want[i - 1]) << i;
  }
  const auto r = rcwa_test::run_co(still);
  EXPECT_EQ(r.sourcepower(1), 0.0);
  EXPECT_EQ(r.toppower(1), 0.0);
  EXPECT_EQ(r.bottompower(1), 0.0);
  EXPECT_EQ(map_scale(r, 9, 1), 0.0);
  EXPECT_EQ(r.interfacez(3), 140.0);
  EXPECT_EQ(r.sourcez, 110.0);
}

}  // namespace
