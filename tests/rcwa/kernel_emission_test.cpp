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
    const Complex e = box * std::exp(Complex(0.0, kx * x)) * std::exp(Complex(0.0, 1.0) * kz * std::abs(dz));
    const double side = dz > 1e-4 ? 1.0 : (dz < -1e-4 ? -1.0 : 0.0);
    f.ey += e;
    f.hx += side * (kz / k0) * e;
  }
  return f;
}

// The flux sum over the 201 x points of the sheet wave at distance dz from
// the source plane: sum of Re(Ey conj(kz/k0 Ey)).
double sheet_flux(const StackCase& c, double n, double kxangle, double dz) {
  double t = 0.0;
  for (int k = 1; k <= 201; ++k) {
    const double x = (k - 1) * c.period / 200.0 - c.period / 2.0;
    const SheetWave f = sheet_wave(c, n, kxangle, x, dz);
    t += (f.ey * std::conj(f.hx)).real();
  }
  return std::abs(t);
}

// In a stack of one index the source radiates freely: emitnorm is 1, the map
// is the sheet wave on every row, and the fractions and powers are those of
// the sheet wave at the two outer interfaces (exactly 1/2 with one order).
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
      if (m == 0) {
        EXPECT_NEAR(r.topemission(1, 1), 0.5, 1e-13);
        EXPECT_NEAR(r.bottomemission(1, 1), 0.5, 1e-13);
        EXPECT_NEAR(r.toppower(1) + r.bottompower(1), 2.0 * r.sourcepower(1),
                    1e-12 * r.toppower(1));
      }
    }
  }
}

}  // namespace
