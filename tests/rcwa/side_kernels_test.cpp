// The side kernels against optics they must reproduce: thin films and
// multilayers at Fourier order 0 against the transfer-matrix (Airy)
// formulas, with the absorbed power of a lossy film integrated from its
// field; energy conservation and angle symmetry of a lossless grating; the
// top-side kernel on a mirrored stack equal to the bottom-side kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "common/stop.hpp"
#include "rcwa/rcwa_side.hpp"

namespace semitri {
namespace {

constexpr double kPi = std::numbers::pi;

// One layer: the complex indices of its three zones and its thickness (nm).
struct Layer {
  Complex n1, n2, n3;
  double d;
};
Layer uniform(Complex n, double d) { return {n, n, n, d}; }

// A side-kernel run on a stack (layer 1 first), one wavelength.
struct SideRun {
  std::vector<Layer> stack;
  int source = 1;
  int fourier = 0;
  double lamda = 600.0, width = 400.0, oxide2 = 700.0, period = 1000.0, pi = kPi;
  std::vector<double> angles = {0.0};
  std::vector<Complex> amps;  // per angle; (1, 0.5) when empty

  Array<double, 2> R, T, A;
  Array<double, 1> omega, anglekx;
  std::string console;

  void run(bool bottom) {
    const int L = static_cast<int>(stack.size()), NA = static_cast<int>(angles.size());
    Array<double, 1> lamda2(1), k0(1), thick(L), xgrid(201), angle2(NA);
    Array<Complex, 2> ia(L, 1), ib(L, 1), ic(L, 1);
    Array<Complex, 1> amp(NA);
    lamda2(1) = lamda;
    k0(1) = 2.0 * pi / lamda;
    for (int l = 1; l <= L; ++l) {
      ia(l, 1) = stack[l - 1].n1;
      ib(l, 1) = stack[l - 1].n2;
      ic(l, 1) = stack[l - 1].n3;
      thick(l) = stack[l - 1].d;
    }
    for (int j = 1; j <= 201; ++j) xgrid(j) = (j - 1) * period / 200 + (-0.5 * period);
    for (int a = 1; a <= NA; ++a) {
      angle2(a) = angles[a - 1];
      amp(a) = amps.empty() ? Complex(1.0, 0.5) : amps[a - 1];
    }
    RcwaSideInputs in{1,     L,     NA,    fourier, source, lamda2, k0,   ia,   ib,
                      ic,    thick, xgrid, angle2,  amp,    width,  oxide2, period, pi};
    RcwaSideOutputs out{omega, anglekx, R, T, A};
    std::ostringstream os;
    if (bottom)
      bott(os, in, out);
    else
      topp(os, in, out);
    console = os.str();
  }
};

// Transfer-matrix oracle for TE light from medium 1 through the stack to the
// last medium: reflectance, transmittance, and the absorbed fraction of each
// inner layer integrated from its field.
struct Tmm {
  double R = 0, T = 0;
  std::vector<double> absorbed;
};

Tmm tmm(const std::vector<Complex>& n, const std::vector<double>& d, double lamda, double theta) {
  const double k0 = 2.0 * kPi / lamda;
  const size_t L = n.size();
  const double kx = n[0].real() * std::sin(theta);
  std::vector<Complex> g(L), F(L), B(L);
  for (size_t j = 0; j < L; ++j) g[j] = std::sqrt(n[j] * n[j] - kx * kx);
  // Amplitudes at the top of each layer (the source layer: at its bottom).
  F[L - 1] = 1.0;
  B[L - 1] = 0.0;
  for (size_t j = L - 1; j-- > 0;) {
    const Complex e = j == 0 ? Complex(1.0) : std::exp(Complex(0, 1) * k0 * g[j] * d[j]);
    F[j] = ((g[j] + g[j + 1]) * F[j + 1] + (g[j] - g[j + 1]) * B[j + 1]) / (2.0 * g[j]) / e;
    B[j] = ((g[j] - g[j + 1]) * F[j + 1] + (g[j] + g[j + 1]) * B[j + 1]) / (2.0 * g[j]) * e;
  }
  Tmm r;
  r.R = std::norm(B[0] / F[0]);
  r.T = g[L - 1].real() / g[0].real() * std::norm(1.0 / F[0]);
  // k0 Im(n^2) |E|^2 dz / Re(g1), E normalised to the incident amplitude;
  // Simpson's rule over each inner layer.
  for (size_t j = 1; j + 1 < L; ++j) {
    const int m = 2000;
    const double h = d[j] / m;
    double sum = 0;
    for (int k = 0; k <= m; ++k) {
      const double z = k * h;
      const Complex E = (F[j] * std::exp(Complex(0, 1) * k0 * g[j] * z) +
                      B[j] * std::exp(-Complex(0, 1) * k0 * g[j] * z)) /
                     F[0];
      sum += (k == 0 || k == m ? 1 : (k % 2 ? 4 : 2)) * std::norm(E);
    }
    r.absorbed.push_back(k0 * (n[j] * n[j]).imag() * sum * h / 3 / g[0].real());
  }
  return r;
}

TEST(SideKernels, FilmsAtOrderZeroFollowTheTransferMatrix) {
  struct Case {
    const char* what;
    std::vector<Complex> n;
    std::vector<double> d;
    double lamda, angle;
    int fourier;
  } cases[] = {
      {"one interface", {1.5, 1.0}, {50, 50}, 600, 0, 0},
      {"film at normal incidence", {1.5, 2.0, 1.0}, {50, 120, 50}, 600, 0, 0},
      {"film at 35 degrees", {1.5, 2.0, 1.0}, {50, 120, 50}, 600, 35, 0},
      {"lossy film", {1.5, {2.0, 0.3}, 1.0}, {50, 120, 50}, 600, 0, 0},
      {"lossy film at 20 degrees", {1.5, {3.5, 0.1}, 1.45}, {50, 80, 50}, 700, 20, 0},
      {"three films, lossy exit", {1.5, 2.2, {1.8, 0.05}, 1.3, {1.2, 0.4}}, {50, 90, 60, 140, 50},
       550, 10, 0},
      {"beyond the critical angle", {1.5, 2.0, 1.0}, {50, 300, 50}, 600, 50, 0},
      // A uniform stack (width = period) at order 2: every order but 0 has
      // no amplitude, and the result is the specular one.
      {"uniform stack at order 2", {1.5, {2.0, 0.3}, 1.7, 1.0}, {50, 120, 80, 50}, 600, 25, 2},
  };
  for (const Case& c : cases) {
    const Tmm ref = tmm(c.n, c.d, c.lamda, c.angle * kPi / 180);
    const int L = static_cast<int>(c.n.size());
    for (const bool bottom : {true, false}) {
      SideRun run;
      run.lamda = c.lamda;
      run.angles = {c.angle};
      run.fourier = c.fourier;
      run.width = run.oxide2 = run.period;
      // bott takes layers s .. L downwards; topp the same media upwards
      // from the bottom of a reversed stack.
      for (int l = 0; l < L; ++l) {
        const int k = bottom ? l : L - 1 - l;
        run.stack.push_back(uniform(c.n[k], c.d[k]));
      }
      run.source = bottom ? 1 : L;
      run.run(bottom);
      SCOPED_TRACE(std::string(c.what) + (bottom ? " (bott)" : " (topp)"));
      EXPECT_NEAR(run.R(1, 1), ref.R, 1e-10);
      EXPECT_NEAR(run.T(1, 1), ref.T, 1e-10);
      EXPECT_NEAR(run.A(1, 1), 1.0 - ref.R - ref.T, 1e-10);
      // What is neither reflected nor transmitted is what the films absorb.
      double absorbed = 0;
      for (double a : ref.absorbed) absorbed += a;
      EXPECT_NEAR(run.R(1, 1) + run.T(1, 1) + absorbed, 1.0, 1e-9);
      EXPECT_EQ(run.console, bottom ? " bot\n" : " top\n");
    }
  }
}

// The same stack by characteristic matrices (TE, [E; E'/(i k0)] carried
// through each film): regular when kz vanishes inside a film, where the
// amplitude form above divides by it.
Tmm characteristic(const std::vector<Complex>& n, const std::vector<double>& d, double lamda,
                   double theta) {
  const double k0 = 2.0 * kPi / lamda;
  const size_t L = n.size();
  const double kx = n[0].real() * std::sin(theta);
  auto g = [&](size_t j) { return std::sqrt(n[j] * n[j] - kx * kx); };
  const Complex I(0.0, 1.0);
  Complex m11 = 1.0, m12 = 0.0, m21 = 0.0, m22 = 1.0;
  for (size_t j = 1; j + 1 < L; ++j) {
    const Complex gj = g(j), delta = k0 * gj * d[j];
    const Complex sinc = gj == 0.0 ? Complex(k0 * d[j]) : std::sin(delta) / gj;
    const Complex a = std::cos(delta), b = -I * sinc, c = -I * gj * std::sin(delta);
    const Complex n11 = m11 * a + m12 * c, n12 = m11 * b + m12 * a;
    const Complex n21 = m21 * a + m22 * c, n22 = m21 * b + m22 * a;
    m11 = n11, m12 = n12, m21 = n21, m22 = n22;
  }
  const Complex g0 = g(0), ge = g(L - 1);
  const Complex B = m11 + m12 * ge, C = m21 + m22 * ge;
  Tmm r;
  r.R = std::norm((g0 * B - C) / (g0 * B + C));
  r.T = ge.real() / g0.real() * std::norm(2.0 * g0 / (g0 * B + C));
  return r;
}

// A film whose kz vanishes at 30 degrees (n sin = 1 in the film of index 1):
// the side kernels follow the characteristic matrices through that angle and
// on either side of it, where the film's order has its two waves again.
TEST(SideKernels, FilmWithAGrazingOrderFollowsTheCharacteristicMatrix) {
  const std::vector<Complex> n = {2.0, 1.0, {1.8, 0.02}, 1.5};
  const std::vector<double> d = {50, 120, 90, 50};
  for (const double angle : {29.99, 29.9999999, 30.0, 30.0000001, 30.01}) {
    const Tmm ref = characteristic(n, d, 600.0, angle * kPi / 180);
    for (const bool bottom : {true, false}) {
      SideRun run;
      run.angles = {angle};
      run.width = run.oxide2 = run.period;
      for (size_t l = 0; l < n.size(); ++l) {
        const size_t k = bottom ? l : n.size() - 1 - l;
        run.stack.push_back(uniform(n[k], d[k]));
      }
      run.source = bottom ? 1 : static_cast<int>(n.size());
      run.run(bottom);
      SCOPED_TRACE(std::to_string(angle) + (bottom ? " degrees (bott)" : " degrees (topp)"));
      EXPECT_NEAR(run.R(1, 1), ref.R, 1e-10);
      EXPECT_NEAR(run.T(1, 1), ref.T, 1e-10);
      EXPECT_EQ(run.console, bottom ? " bot\n" : " top\n");
    }
  }
}

// A lossless grating between a uniform source layer whose orders all
// propagate and a uniform exit layer.
SideRun lossless_grating(int fourier) {
  SideRun run;
  run.fourier = fourier;
  run.lamda = 500.0;
  run.stack = {uniform(2.0, 100.0),
               {3.4, 1.45, 1.0, 150.0},
               {2.5, 1.6, 1.2, 90.0},
               uniform(1.5, 100.0)};
  return run;
}

TEST(SideKernels, LosslessGratingConservesEnergyAndIsSymmetricInAngle) {
  SideRun run = lossless_grating(3);
  run.angles = {-12.0, 0.0, 12.0, 0.0};
  run.amps = {{1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}, {0.0, 0.0}};
  run.run(true);
  for (int a = 1; a <= 3; ++a) {
    SCOPED_TRACE("angle " + std::to_string(run.angles[a - 1]));
    EXPECT_GT(run.R(1, a), 0.01);
    EXPECT_GT(run.T(1, a), 0.01);
    EXPECT_NEAR(run.A(1, a), 0.0, 1e-9);
  }
  EXPECT_NEAR(run.R(1, 1), run.R(1, 3), 1e-10);
  EXPECT_NEAR(run.T(1, 1), run.T(1, 3), 1e-10);
  // A source amplitude of 0 leaves the tables of the structure, not 0/0.
  EXPECT_NEAR(run.R(1, 4), run.R(1, 2), 1e-12);
  EXPECT_NEAR(run.T(1, 4), run.T(1, 2), 1e-12);
  // The lateral wave number of each angle, from the source layer's index.
  EXPECT_NEAR(run.anglekx(3), 2.0 * 2.0 * kPi / 500.0 * std::sin(12.0 * kPi / 180), 1e-15);
  EXPECT_DOUBLE_EQ(run.omega(1), 5.999999905840497e17 * kPi / 500.0);
}

TEST(SideKernels, TopSideOfTheMirroredStackEqualsTheBottomSide) {
  SideRun down = lossless_grating(2);
  down.stack = {uniform(1.0, 70.0),         {{3.5, 0.2}, 1.45, 1.0, 110.0},
                uniform(2.0, 60.0),         {{3.4, 0.02}, 1.5, 1.1, 150.0},
                {2.5, {1.6, 0.1}, 1.2, 90.0}, uniform({1.5, 0.01}, 100.0)};
  down.source = 3;
  down.angles = {0.0, 15.0};
  down.pi = 3.1415927410125732;
  SideRun up = down;
  std::reverse(up.stack.begin(), up.stack.end());
  up.source = static_cast<int>(up.stack.size()) + 1 - down.source;
  down.run(true);
  up.run(false);
  for (int a = 1; a <= 2; ++a) {
    EXPECT_EQ(up.R(1, a), down.R(1, a));
    EXPECT_EQ(up.T(1, a), down.T(1, a));
    EXPECT_EQ(up.A(1, a), down.A(1, a));
    EXPECT_GT(down.A(1, a), 0.01);
  }
}

TEST(SideKernels, SourceLayerWithoutALayerBeyondStopsTheRun) {
  SideRun run = lossless_grating(1);
  run.source = 1;  // topp from layer 1 has nothing to go through
  try {
    run.run(false);
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status(), 1);
  }
}

}  // namespace
}  // namespace semitri
