// Dense complex solves, eigen decompositions, the step weight and the branch
// of the z wavenumber.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>

#include "rcwa/rcwa_dense.hpp"

namespace {

using semitri::Array1;
using semitri::Array2;
using semitri::Complex;

Array2<Complex> random_matrix(int n, unsigned seed, double diagonal) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Array2<Complex> a(n, n);
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) a(r, c) = Complex(u(gen), u(gen)) + (r == c ? diagonal : 0.0);
  return a;
}

TEST(KernelDense, SolveGivesSmallResidualAndReportsASingularMatrix) {
  const int n = 6;
  const Array2<Complex> a = random_matrix(n, 7, 4.0);
  Array2<Complex> lu = a;
  Array1<Complex> b(n), x(n);
  for (int i = 1; i <= n; ++i) b(i) = Complex(i, -0.5 * i);
  x = b;
  ASSERT_EQ(semitri::rcwazgesv(n, lu, x.data()), 0);
  double rnorm = 0.0, bnorm = 0.0;
  for (int r = 1; r <= n; ++r) {
    Complex s = 0.0;
    for (int c = 1; c <= n; ++c) s += a(r, c) * x(c);
    rnorm += std::norm(s - b(r));
    bnorm += std::norm(b(r));
  }
  EXPECT_LE(std::sqrt(rnorm), 1e-13 * std::sqrt(bnorm));

  // A zero column is an exactly zero pivot: the status says so.
  Array2<Complex> singular = random_matrix(n, 8, 0.0);
  for (int r = 1; r <= n; ++r) singular(r, 3) = 0.0;
  Array1<Complex> y = b;
  double rcond = 1.0;
  const int zero = semitri::rcwazgesv(n, singular, y.data(), &rcond);
  EXPECT_GT(zero, 0);
  EXPECT_LE(zero, n);
  EXPECT_EQ(rcond, 0.0);

  // Two columns equal up to rounding leave no exactly zero pivot, but the
  // matrix is singular to working precision: the status is n + 1 and the
  // right-hand side is left as it was, not replaced by a solution made of
  // rounding errors.
  Array2<Complex> close = random_matrix(n, 9, 1.0);
  for (int r = 1; r <= n; ++r) close(r, 5) = close(r, 2) * Complex(1.0, 1e-17 * r);
  Array1<Complex> z = b;
  EXPECT_EQ(semitri::rcwazgesv(n, close, z.data(), &rcond), n + 1);
  EXPECT_LT(rcond, 1.2e-16);
  for (int i = 1; i <= n; ++i) EXPECT_EQ(z(i), b(i));
  // A well-conditioned matrix reports its estimate.
  lu = a;
  x = b;
  EXPECT_EQ(semitri::rcwazgesv(n, lu, x.data(), &rcond), 0);
  EXPECT_GT(rcond, 1e-3);
}

// Orders of large stacks (2N(L-1) of a few hundred): a matrix with two
// proportional columns is singular, and rounding leaves no zero pivot, but
// its estimate lies far below the machine precision every time; with the
// second column off by 1e-12 of a random one the matrix is ill-conditioned
// (reciprocal condition number near 1e-13) but solvable, and is solved.
TEST(KernelDense, SingularMatricesOfLargeOrdersAreAlwaysCaught) {
  for (const int n : {100, 200, 300})
    for (const unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE("order " + std::to_string(n) + ", seed " + std::to_string(seed));
      Array2<Complex> a = random_matrix(n, seed, 0.0);
      for (int r = 1; r <= n; ++r) a(r, n) = a(r, 1) * Complex(0.3, 0.7);
      Array1<Complex> b(n);
      b.fill(1.0);
      double rcond = 1.0;
      EXPECT_EQ(semitri::rcwazgesv(n, a, b.data(), &rcond), n + 1);
      EXPECT_LT(rcond, 1e-17);
      Array2<Complex> g = random_matrix(n, seed + 100, 0.0);
      const Array2<Complex> h = random_matrix(n, seed + 200, 0.0);
      for (int r = 1; r <= n; ++r) g(r, n) = g(r, 1) * Complex(0.3, 0.7) + 1e-12 * h(r, 1);
      b.fill(1.0);
      EXPECT_EQ(semitri::rcwazgesv(n, g, b.data(), &rcond), 0);
      EXPECT_GT(rcond, 1e-15);
    }
}

// Upper triangular matrices have their diagonal as spectrum; the order 501
// (M = 250) needs a larger workspace than a fixed 1000-element one.
TEST(KernelDense, EigenpairsOfKnownSpectrumForSmallAndLargeOrders) {
  for (const int m : {0, 3, 250}) {
    const int n = 2 * m + 1;
    Array2<Complex> a = random_matrix(n, 11 + m, 0.0);
    for (int c = 1; c <= n; ++c)
      for (int r = c + 1; r <= n; ++r) a(r, c) = 0.0;
    for (int i = 1; i <= n; ++i) a(i, i) = Complex(i, 0.5 * (i % 3));
    const Array2<Complex> a0 = a;
    Array2<Complex> vr(n, n);
    Array1<Complex> w(n);
    ASSERT_EQ(semitri::rcwazgeev(a, m, vr, w), 0) << "M = " << m;
    for (int k = 1; k <= n; k += (n > 50 ? 25 : 1)) {
      // Each eigenvalue is one of the diagonal entries.
      const int i = static_cast<int>(std::lround(w(k).real()));
      ASSERT_GE(i, 1);
      ASSERT_LE(i, n);
      EXPECT_LT(std::abs(w(k) - a0(i, i)), 1e-10);
      double res = 0.0, norm = 0.0, biggest = 0.0;
      Complex big = 0.0;
      for (int r = 1; r <= n; ++r) {
        Complex s = -w(k) * vr(r, k);
        for (int c = 1; c <= n; ++c) s += a0(r, c) * vr(c, k);
        res += std::norm(s);
        norm += std::norm(vr(r, k));
        if (std::abs(vr(r, k)) > biggest) biggest = std::abs(vr(r, k)), big = vr(r, k);
      }
      EXPECT_LE(std::sqrt(res), 1e-12 * n) << "M = " << m << " k = " << k;
      EXPECT_NEAR(norm, 1.0, 1e-12);
      EXPECT_NEAR(big.imag(), 0.0, 1e-14);
    }
  }
}

TEST(KernelDense, StepWeightTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x, w;
  } table[] = {{0.0, 0.5},
               {1e-4, 1.0},
               {1e-5, 0.5},
               {-1e-4, 0.0},
               {nan, 0.5},
               {9.999999747378752e-05, 0.5},
               {-9.999999747378752e-05, 0.5},
               {3.0, 1.0},
               {-3.0, 0.0}};
  for (const auto& t : table) EXPECT_EQ(semitri::rcwastep(t.x), t.w) << t.x;
}

// The root is a square root of lambda with Im q >= 0, and a rounding-level
// imaginary part never reverses a propagating wave.
TEST(KernelDense, DecayingBranchOfTheSquareRoot) {
  const struct {
    Complex lambda;
    double noise;
    Complex q;
  } table[] = {
      {{4.0, 0.0}, 0.0, {2.0, 0.0}},      {{4.0, -1e-17}, 1e-15, {2.0, 0.0}},
      {{-4.0, -0.0}, 0.0, {0.0, 2.0}},    {{-4.0, -1e-17}, 1e-15, {0.0, 2.0}},
      {{-4.0, 1e-17}, 1e-15, {0.0, 2.0}}, {{3.0, 4.0}, 0.0, {2.0, 1.0}},
      {{3.0, -4.0}, 0.0, {-2.0, 1.0}},    {{-3.0, -4.0}, 0.0, {-1.0, 2.0}},
  };
  for (const auto& t : table) {
    const Complex q = semitri::rcwa_decaying_sqrt(t.lambda, t.noise);
    EXPECT_NEAR(std::abs(q - t.q), 0.0, 1e-15) << t.lambda;
    EXPECT_GE(q.imag(), 0.0);
  }
  // Without a noise allowance the rounding part of either sign still gives a
  // decaying root.
  const Complex q = semitri::rcwa_decaying_sqrt({-4.0, -1e-17});
  EXPECT_GE(q.imag(), 0.0);
  EXPECT_NEAR(std::abs(q * q - Complex(-4.0, -1e-17)), 0.0, 1e-15);
}

TEST(KernelDense, FailureMessagesNameWavelengthAngleAndLayer) {
  EXPECT_EQ(semitri::rcwa_eigen_failure(3, 550.0, 12.5, 4),
            "The eigen decomposition failed in layer 4 at wavelength 550 nm, angle 12.5 degrees "
            "(LAPACK status 3)");
  EXPECT_EQ(semitri::rcwa_solve_failure("The boundary system", 71, 88, 0.0, 500.0, 0.0),
            "The boundary system is singular at wavelength 500 nm, angle 0 degrees (zero pivot, "
            "LAPACK status 71)");
  EXPECT_EQ(semitri::rcwa_solve_failure("The matching system", 89, 88, 2.5e-19, 490.0, -20.0),
            "The matching system is singular to working precision at wavelength 490 nm, angle -20 "
            "degrees (reciprocal condition number 2.5e-19)");
}

}  // namespace
