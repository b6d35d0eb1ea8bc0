// The tridiagonal eigensolver: eigenvalues of [lb, ub) by bisection and
// vectors by inverse iteration, against closed forms and LAPACK.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "numerics/fortran_libs.hpp"
#include "quantum/tridiag_eigen.hpp"

namespace semitri {
namespace {

// A symmetric tridiagonal matrix and the results of one call.
struct Tri {
  int n;
  Array1<double> d, e, e2, w;
  Array2<double> z;
  int m = 0, ierr = 0;
  double eps1 = -1.0;
  explicit Tri(int order) : n(order), d(order), e(order), e2(order), w(order), z(order, order) {}
  void couple(int i, double v) {
    e(i) = v;
    e2(i) = v * v;
  }
  void solve(double lb, double ub, int mm = -1) {
    if (mm < 0) mm = n;
    const double lb0 = lb, ub0 = ub;
    tridiageigen(n, eps1, lb, ub, mm, m, w, ierr, e, e2, z, d);
    EXPECT_EQ(lb, lb0);
    EXPECT_EQ(ub, ub0);
  }
  // |T z_r - w_r z_r|_inf
  double residual(int r) const {
    double worst = 0.0;
    for (int i = 1; i <= n; ++i) {
      double t = d(i) * z(i, r);
      if (i > 1) t += e(i) * z(i - 1, r);
      if (i < n) t += e(i + 1) * z(i + 1, r);
      worst = std::max(worst, std::abs(t - w(r) * z(i, r)));
    }
    return worst;
  }
};

// The discrete Dirichlet Laplacian with d = 2a, e = -a has the eigenvalues
// 2a (1 - cos(k pi / (n + 1))) and the vectors sin(i k pi / (n + 1)), the
// k-th with k - 1 sign changes.
TEST(TridiagEigen, DirichletLaplacianClosedForm) {
  for (int n : {1, 2, 7, 60}) {
    SCOPED_TRACE(n);
    const double a = 3.7;
    Tri t(n);
    for (int i = 1; i <= n; ++i) {
      t.d(i) = 2.0 * a;
      if (i > 1) t.couple(i, -a);
    }
    t.solve(0.0, 4.0 * a + 1.0);
    ASSERT_EQ(t.ierr, 0);
    ASSERT_EQ(t.m, n);
    EXPECT_LT(t.eps1, 0.0);  // the default tolerance is written back
    for (int k = 1; k <= n; ++k) {
      const double q = k * M_PI / (n + 1);
      EXPECT_NEAR(t.w(k), 2.0 * a * (1.0 - std::cos(q)), 1e-11 * 4.0 * a) << k;
      double norm = 0.0, dot = 0.0;
      for (int i = 1; i <= n; ++i) {
        norm += std::sin(i * q) * std::sin(i * q);
        dot += std::sin(i * q) * t.z(i, k);
      }
      EXPECT_NEAR(std::abs(dot) / std::sqrt(norm), 1.0, 1e-10) << k;
      int changes = 0;
      for (int i = 2; i <= n; ++i) changes += (t.z(i, k) > 0) != (t.z(i - 1, k) > 0);
      EXPECT_EQ(changes, k - 1) << k;
    }
  }
}

// Random symmetric tridiagonals: the eigenvalues in [lb, ub) and their
// vectors (up to sign) agree with LAPACK's dstevx on (lb, ub].
TEST(TridiagEigen, AgreesWithLapackOnRandomMatrices) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int trial = 0; trial < 20; ++trial) {
    const int n = 5 + trial * 7;
    Tri t(n);
    std::vector<double> d(n), e(n), ld(n), le(n);
    for (int i = 1; i <= n; ++i) {
      t.d(i) = ld[i - 1] = 3.0 * u(rng);
      if (i > 1) {
        t.couple(i, u(rng));
        le[i - 2] = t.e(i);
      }
    }
    const double lb = -1.5, ub = 2.0;
    t.solve(lb, ub);
    ASSERT_EQ(t.ierr, 0) << trial;

    int m = 0, info = 0, il = 0, iu = 0;
    const double abstol = 0.0;
    std::vector<double> w(n), z(static_cast<size_t>(n) * n), work(5 * n);
    std::vector<int> iwork(5 * n), ifail(n);
    dstevx_("V", "V", &n, ld.data(), le.data(), &lb, &ub, &il, &iu, &abstol, &m, w.data(),
            z.data(), &n, work.data(), iwork.data(), ifail.data(), &info, 1, 1);
    ASSERT_EQ(info, 0);
    ASSERT_EQ(t.m, m) << trial;
    for (int r = 1; r <= m; ++r) {
      EXPECT_NEAR(t.w(r), w[r - 1], 1e-10) << trial << " " << r;
      double dot = 0.0;
      for (int i = 1; i <= n; ++i) dot += t.z(i, r) * z[static_cast<size_t>(r - 1) * n + i - 1];
      // Close eigenvalues make single vectors ill determined; their residual
      // still vanishes.
      bool isolated = true;
      for (int s = 1; s <= m; ++s)
        if (s != r && std::abs(w[s - 1] - w[r - 1]) < 1e-6) isolated = false;
      if (isolated) {
        EXPECT_NEAR(std::abs(dot), 1.0, 1e-8) << trial << " " << r;
      }
      // Inverse iteration accepts a vector once one solve has grown it from
      // the scale n MACHEP |T| to 1: that is the size of its residual.
      EXPECT_LT(t.residual(r), 10.0 * n * kTridiagMachep * 4.0 * n) << trial << " " << r;
    }
  }
}

// The interval is half open; isolated diagonal entries (split rows) are
// eigenvalues with unit vectors; an interval with no eigenvalue is empty.
TEST(TridiagEigen, IntervalEndsAndSplitRows) {
  struct Case {
    const char* what;
    double lb, ub;
    int m;
  };
  // Three rows split off each other: eigenvalues 1, 2, 3.
  const Case cases[] = {{"all", 1.0, 3.5, 3},  {"ub excluded", 1.0, 3.0, 2},
                        {"lb included", 2.0, 2.5, 1}, {"none", 3.1, 9.0, 0},
                        {"below", -5.0, 0.5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tri t(3);
    for (int i = 1; i <= 3; ++i) t.d(i) = i;
    t.solve(c.lb, c.ub);
    EXPECT_EQ(t.ierr, 0);
    ASSERT_EQ(t.m, c.m);
    for (int r = 1; r <= t.m; ++r) {
      const int row = static_cast<int>(t.w(r));
      EXPECT_GE(t.w(r), c.lb);
      EXPECT_LT(t.w(r), c.ub);
      for (int i = 1; i <= 3; ++i) EXPECT_EQ(t.z(i, r), i == row ? 1.0 : 0.0);
    }
  }
  // A coupling below the precision against its diagonal splits the matrix.
  Tri t(2);
  t.d(1) = 1.0;
  t.d(2) = 1.0;
  t.couple(2, 1e-13);
  t.solve(0.0, 2.0);
  EXPECT_EQ(t.e2(2), 0.0);
  EXPECT_EQ(t.m, 2);
}

// Two identical decoupled blocks have every eigenvalue twice: the two
// vectors are orthonormal, each confined to its own block.
TEST(TridiagEigen, DegenerateBlocksGiveOrthonormalVectors) {
  const int half = 6, n = 2 * half;
  Tri t(n);
  for (int i = 1; i <= n; ++i) {
    t.d(i) = 2.0;
    if (i > 1 && i != half + 1) t.couple(i, -1.0);
  }
  t.solve(-1.0, 5.0);
  ASSERT_EQ(t.ierr, 0);
  ASSERT_EQ(t.m, n);
  for (int r = 1; r <= n; ++r) {
    EXPECT_LT(t.residual(r), 1e-10);
    // Row order of the blocks: the first half of w belongs to rows 1..6.
    const bool first = r <= half;
    for (int i = 1; i <= n; ++i) {
      if ((i <= half) != first) {
        EXPECT_EQ(t.z(i, r), 0.0);
      }
    }
    for (int s = 1; s <= n; ++s) {
      double dot = 0.0;
      for (int i = 1; i <= n; ++i) dot += t.z(i, r) * t.z(i, s);
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-10);
    }
  }
  // Nearly equal eigenvalues inside one block: the 2x2 blocks of a weakly
  // coupled pair of identical wells.
  Tri u(n);
  for (int i = 1; i <= n; ++i) {
    u.d(i) = 2.0;
    if (i > 1) u.couple(i, i == half + 1 ? -1e-9 : -1.0);
  }
  u.solve(-1.0, 5.0);
  ASSERT_EQ(u.ierr, 0);
  for (int r = 1; r <= n; ++r)
    for (int s = 1; s <= n; ++s) {
      double dot = 0.0;
      for (int i = 1; i <= n; ++i) dot += u.z(i, r) * u.z(i, s);
      EXPECT_NEAR(dot, r == s ? 1.0 : 0.0, 1e-9) << r << " " << s;
    }
}

// Failures: too many eigenvalues for the storage (w and z untouched), and a
// vector that inverse iteration cannot accept (a loose tolerance leaves the
// shift far from the eigenvalue): only the columns before it are valid.
TEST(TridiagEigen, FailureCodes) {
  const int n = 8;
  Tri t(n);
  for (int i = 1; i <= n; ++i) {
    t.d(i) = 2.0;
    if (i > 1) t.couple(i, -1.0);
  }
  t.w.fill(-7.0);
  t.solve(-1.0, 5.0, 3);
  EXPECT_EQ(t.ierr, 3 * n + 1);
  EXPECT_EQ(t.m, n);
  EXPECT_EQ(t.w(1), -7.0);
  EXPECT_EQ(tridiag_valid_count(t.m, t.ierr, n), 0);

  Tri f(n);
  for (int i = 1; i <= n; ++i) {
    f.d(i) = 2.0;
    if (i > 1) f.couple(i, -1.0);
  }
  f.eps1 = 0.05;
  f.solve(-1.0, 5.0);
  ASSERT_GT(f.ierr, 4 * n);
  const int valid = tridiag_valid_count(f.m, f.ierr, n);
  EXPECT_EQ(valid, f.ierr - 4 * n - 1);
  for (int r = 1; r <= valid; ++r) {
    double norm = 0.0;
    for (int i = 1; i <= n; ++i) norm += f.z(i, r) * f.z(i, r);
    EXPECT_NEAR(norm, 1.0, 1e-12);
  }
  EXPECT_EQ(tridiag_valid_count(5, 0, n), 5);
}

}  // namespace
}  // namespace semitri
