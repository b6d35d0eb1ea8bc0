// Modal description of a pass: permittivity Fourier coefficients, interface
// depths, layer eigenmodes and the analytic wavenumbers and source harmonics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "common/constants.hpp"
#include "kernel_fixture.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace {

using rcwa_test::Complex;
using rcwa_test::StackCase;
using semitri::Array1;

// One wavelength set up and one angle pass of the modal phase.
struct Pass {
  StackCase c;
  rcwa_test::KernelArgs g;
  semitri::RcwaStack st;
  semitri::RcwaWork wk;
  Array1<double> omega, interfacez, kxangle;
  double sourcez = 0.0;

  explicit Pass(const StackCase& cs)
      : c(cs),
        g(c),
        st(rcwa_test::make_stack(g, c)),
        wk(st),
        omega(g.W),
        interfacez(g.L - 1),
        kxangle(g.A) {
    semitri::rcwa_interface_depths(st, wk);
    semitri::rcwa_wavelength_setup(st, 1, wk, omega, interfacez, sourcez, kxangle);
    EXPECT_EQ(semitri::rcwa_pass_modes(st, 1, 1, kxangle(1), wk), "");
  }
};

// (1/P) integral over one period of eps(x) exp(-2 pi i h x / P), by Simpson's
// rule on each zone, where the integrand is smooth.
Complex fourier_integral(int h, Complex na, Complex nb, Complex nc, double w1, double w2,
                         double P) {
  const double edges[] = {-P / 2, -w2 / 2, -w1 / 2, w1 / 2, w2 / 2, P / 2};
  const Complex eps[] = {nc * nc, nb * nb, na * na, nb * nb, nc * nc};
  Complex sum = 0.0;
  for (int z = 0; z < 5; ++z) {
    const double a = edges[z], b = edges[z + 1];
    if (b <= a) continue;
    const int n = 4000;
    const double dx = (b - a) / n;
    for (int i = 0; i <= n; ++i) {
      const double x = a + i * dx;
      const double wt = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
      sum += wt * dx / 3.0 * eps[z] * std::exp(Complex(0.0, -2.0 * M_PI * h * x / P));
    }
  }
  return sum / P;
}

TEST(KernelModes, ZoneCoefficientsAreTheFourierIntegralOfTheProfile) {
  const struct {
    Complex na, nb, nc;
    double w1, w2, P;
  } table[] = {
      {{3.4, 0.0}, {1.5, 0.0}, {1.0, 0.0}, 200.0, 300.0, 500.0},
      {{2.0, 0.1}, {1.45, 0.0}, {1.0, 0.02}, 120.0, 120.0, 400.0},  // no zone B
      {{1.8, 0.0}, {2.5, 0.3}, {1.2, 0.0}, 0.0, 350.0, 350.0},      // B alone
  };
  for (const auto& t : table)
    for (int h = -6; h <= 6; ++h) {
      const Complex got =
          semitri::rcwa_zone_coefficient(h, t.na, t.nb, t.nc, t.w1, t.w2, t.P, M_PI);
      const Complex want = fourier_integral(h, t.na, t.nb, t.nc, t.w1, t.w2, t.P);
      EXPECT_LT(std::abs(got - want), 1e-10) << "h = " << h << " w1 = " << t.w1;
    }
  // With pi in single precision a uniform layer keeps a small known ripple:
  // sin(h p) / (p h) = (-1)^h (p - pi) / p to first order.
  const double p = semitri::sp(M_PI);
  for (int h = 1; h <= 4; ++h) {
    const Complex got = semitri::rcwa_zone_coefficient(h, 2.0, 2.0, 2.0, 100.0, 200.0, 500.0, p);
    const double want = (h % 2 ? -1.0 : 1.0) * (p - M_PI) / p * 4.0;
    EXPECT_NEAR(got.real(), want, 1e-6 * std::abs(want)) << h;
  }
}

TEST(KernelModes, WavelengthSetUpGivesDepthsFrequencyAndToeplitzMatrices) {
  StackCase c;
  c.thickness = {100.0, 80.0, 60.0, 90.0, 50.0};
  c.na = {1.3, 3.4, 2.0, 1.5, 1.0};
  c.nb = {1.3, 1.5, 1.7, 1.5, 1.0};
  c.nc = {1.3, 1.0, 1.2, 1.5, 1.0};
  c.source = 3;
  c.cavityend = 3;
  c.fourier = 3;
  c.angle = {30.0};
  Pass ps(c);
  const double want[] = {0.0, 80.0, 140.0, 230.0};
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ps.interfacez(i), want[i - 1]);
  EXPECT_EQ(ps.sourcez, 110.0);
  EXPECT_EQ(ps.omega(1), M_PI * 5.999999905840497e17 / 600.0);
  const double k0 = 2.0 * M_PI / 600.0;
  EXPECT_NEAR(ps.kxangle(1), 2.0 * k0 * 0.5, 1e-15);
  const int N = 7;
  for (int j = 1; j <= 3; ++j)
    for (int r = 1; r <= N; ++r)
      for (int col = 1; col <= N; ++col) {
        const Complex e = ps.wk.epsmat(r, col, j);
        EXPECT_EQ(e, ps.wk.epsmat(col, r, j));  // symmetric
        if (r > 1 && col > 1) {
          EXPECT_EQ(e, ps.wk.epsmat(r - 1, col - 1, j));  // Toeplitz
        }
        if (j == 1) {
          EXPECT_EQ(e, r == col ? Complex(1.3) * Complex(1.3) : Complex(0.0));
        }
      }
}

// A layer that is uniform across the period has the closed-form modes
// q^2 = n^2 - (kx_m / k0)^2; a patterned one satisfies its eigenproblem. All
// roots decay in their direction of travel, so no propagation factor exceeds
// 1, even for high orders in a thick layer.
TEST(KernelModes, LayerEigenmodesAreSolutionsWithDecayingRoots) {
  StackCase c;
  c.thickness = {200.0, 3000.0, 400.0, 180.0, 100.0};
  c.na = {1.0, 2.0, 3.4, 1.5, 1.5};
  c.nb = {1.0, 2.0, 1.5, 1.5, 1.5};
  c.nc = {1.0, 2.0, Complex(1.0, 0.05), 1.5, 1.5};
  c.fourier = 20;
  c.angle = {17.0};
  Pass ps(c);
  const int N = 41;
  const double k0 = 2.0 * M_PI / 600.0;

  std::vector<double> got, want;
  for (int i = 1; i <= N; ++i) {
    const Complex q2 = ps.wk.qvec(i, 2) * ps.wk.qvec(i, 2);
    EXPECT_LT(std::abs(q2.imag()), 1e-12 * std::abs(q2));
    got.push_back(q2.real());
    const double kx = ps.kxangle(1) - (i - 21) * 2.0 * M_PI / 500.0;
    want.push_back(4.0 - kx * kx / (k0 * k0));
  }
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  for (int i = 0; i < N; ++i) EXPECT_NEAR(got[i], want[i], 1e-12 * std::abs(want[0])) << i;

  for (int j = 2; j <= 3; ++j) {
    double res = 0.0, norm = 0.0;
    for (int m = 1; m <= N; ++m) {
      const Complex q = ps.wk.qvec(m, j);
      EXPECT_GE(q.imag(), 0.0);
      if (j == 2 && q.imag() == 0.0) {
        EXPECT_GT(q.real(), 0.0);  // propagating: downwards
      }
      EXPECT_LE(std::abs(ps.wk.xvec(m, j)), 1.0);
      for (int r = 1; r <= N; ++r) {
        Complex s = -q * q * ps.wk.wmat(r, m, j);
        for (int k = 1; k <= N; ++k) {
          const Complex a = ps.wk.epsmat(r, k, j) - (r == k ? ps.wk.kx2(r) : Complex(0.0));
          s += a * ps.wk.wmat(k, m, j);
          if (m == 1) norm += std::norm(a);
        }
        res += std::norm(s);
      }
    }
    EXPECT_LE(std::sqrt(res), 1e-12 * std::sqrt(norm)) << "layer " << j;
  }
  // The lossy zone damps every mode of layer 3.
  for (int m = 1; m <= N; ++m) EXPECT_GT(ps.wk.qvec(m, 3).imag(), 0.0);
}

TEST(KernelModes, HalfSpaceAndSourceHarmonics) {
  for (const double width : {250.0, 500.0}) {
    for (const bool single : {false, true}) {
      StackCase c;
      c.fourier = 3;
      c.width = width;
      c.oxide2 = 500.0;
      c.pi = single ? semitri::sp(M_PI) : M_PI;
      c.sourceamp = {Complex(0.5, 2.0)};
      c.angle = {40.0};
      Pass ps(c);
      const Complex a = c.sourceamp[0];
      const double p = c.pi;
      for (int i = 1; i <= 7; ++i) {
        const int m = i - 4;
        Complex want = a * width / 500.0;
        if (m != 0 && width == 250.0) want = a * std::sin(m * p / 2.0) / (m * p);
        if (m != 0 && width == 500.0) want = (m % 2 ? -1.0 : 1.0) * (p - M_PI) / p * a;
        EXPECT_NEAR(std::abs(ps.wk.srcamp(i) - want), 0.0, single && width == 500.0 ? 1e-10 : 1e-15)
            << "m = " << m;
        // Lossless media: an order is either propagating (real kz > 0) or
        // evanescent (kz on the positive imaginary axis).
        for (const Complex kz :
             {ps.wk.kztop(i), ps.wk.kzsrc(i), ps.wk.kzu(i, 1), ps.wk.kzu(i, 2)}) {
          EXPECT_TRUE((kz.imag() == 0.0 && kz.real() > 0.0) ||
                      (kz.real() == 0.0 && kz.imag() > 0.0))
              << kz;
          EXPECT_NEAR(std::norm(kz),
                      std::abs(1.5 * 1.5 - std::norm(ps.wk.kx(i)) * std::pow(600.0 / (2 * p), 2)),
                      1e-12);
        }
      }
    }
  }
}

}  // namespace
