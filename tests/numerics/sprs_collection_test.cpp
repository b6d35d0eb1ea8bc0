// The coordinate-form sparse routines and the biconjugate-gradient solver,
// against hand values and a direct solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <limits>
#include <vector>

#include "common/console.hpp"
#include "mesh_fixture.hpp"
#include "numerics/sprs_collection.hpp"

namespace semitri {
namespace {

using test::run_catching;

template <class T>
Array2<T> dense(int n, std::initializer_list<T> rows) {
  Array2<T> a(n, n);
  int k = 0;
  for (T v : rows) {
    a(k / n + 1, k % n + 1) = v;
    ++k;
  }
  return a;
}

template <class T>
Array1<T> vec(std::initializer_list<T> v) {
  Array1<T> a(static_cast<int>(v.size()));
  int i = 0;
  for (T x : v) a(++i) = x;
  return a;
}

std::string eq_stop(const std::string& tag, const std::string& check) {
  return " nrerror: an assert_eq failed with this tag: " + tag + "\n program terminated by " +
         check + "\n";
}

TEST(SparseCollection, DenseToCoordinates) {
  std::ostringstream os;
  sprsmatrix s;
  sprsin_dp(os, dense<double>(2, {1, 2, 3, 4}), 1.5, s);
  EXPECT_EQ(s.n, 2);
  EXPECT_EQ(s.len, 3);
  EXPECT_EQ(s.val.vec(), (std::vector<double>{3, 2, 4}));
  EXPECT_EQ(s.irow.vec(), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(s.jcol.vec(), (std::vector<int>{1, 2, 2}));
  // Zeros and -0.0 are never taken with threshold 0; neither is a NaN.
  Array2<double> z(3, 3);
  z(2, 2) = -0.0;
  z(1, 3) = std::nan("");
  sprsin_dp(os, z, 0.0, s);
  EXPECT_EQ(s.len, 0);
  EXPECT_EQ(s.val.size(), 0);
  sprsmatrix_sp ss;
  sprsin_sp(os, dense<float>(2, {0.5f, -2.0f, 0.0f, 1.0f}), 0.75f, ss);
  EXPECT_EQ(ss.val.vec(), (std::vector<float>{-2.0f, 1.0f}));
  EXPECT_EQ(ss.irow.vec(), (std::vector<int>{1, 2}));
  auto r = run_catching([&](std::ostream& o) { sprsin_dp(o, Array2<double>(2, 3), 0.0, s); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, eq_stop("sprsin_dp", "assert_eq2"));
}

TEST(SparseCollection, ProductsTransposeAndDiagonal) {
  std::ostringstream os;
  // [[1, 2, 0], [0, 3, 4], [5, 0, 6]] in coordinates, no row pointers, with
  // the (2, 3) entry stored twice (2 + 2).
  sprsmatrix s;
  const std::vector<std::tuple<int, int, double>> entries = {
      {1, 1, 1}, {3, 1, 5}, {1, 2, 2}, {2, 2, 3}, {2, 3, 2}, {3, 3, 6}, {2, 3, 2}};
  s.n = 3;
  s.len = static_cast<int>(entries.size());
  s.val.allocate(s.len);
  s.irow.allocate(s.len);
  s.jcol.allocate(s.len);
  for (int k = 1; k <= s.len; ++k) std::tie(s.irow(k), s.jcol(k), s.val(k)) = entries[k - 1];
  const Array1<double> x = vec<double>({1, 2, 3});
  Array1<double> b(3);
  atimes(os, s, x, b, 0);  // no row pointers: by the coordinate lists
  EXPECT_EQ(b.vec(), (std::vector<double>{5, 18, 23}));
  atimes(os, s, x, b, 1);
  EXPECT_EQ(b.vec(), (std::vector<double>{16, 8, 26}));
  sprstx_dp(os, s, x, b);
  EXPECT_EQ(b.vec(), (std::vector<double>{16, 8, 26}));
  // The transpose in place: the product with A is the former transpose
  // product, and a second exchange restores the matrix.
  swapsprs(s);
  atimes(os, s, x, b, 0);
  EXPECT_EQ(b.vec(), (std::vector<double>{16, 8, 26}));
  swapsprs(s);
  atimes(os, s, x, b, 0);
  EXPECT_EQ(b.vec(), (std::vector<double>{5, 18, 23}));
  Array1<double> d(3);
  sprsdiag_dp(os, s, d);
  EXPECT_EQ(d.vec(), (std::vector<double>{1, 3, 6}));
  // Single precision: both value arrays, the transpose and the diagonal;
  // no diagonal entries give zeros, a position stored twice keeps the later.
  sprsmatrix_sp sp;
  sprsin_sp(os, dense<float>(2, {0, 2, 3, 0}), 0.0f, sp);
  sp.val2 = vec<float>({10, 20});
  const Array1<float> xs = vec<float>({1, 2});
  Array1<float> bs(2);
  sprsax_sp(os, sp, xs, bs);
  EXPECT_EQ(bs.vec(), (std::vector<float>{4, 3}));
  sprsax2_sp(os, sp, xs, bs);
  EXPECT_EQ(bs.vec(), (std::vector<float>{40, 10}));
  sprstx_sp(os, sp, xs, bs);
  EXPECT_EQ(bs.vec(), (std::vector<float>{6, 2}));
  sprsdiag_sp(os, sp, bs);
  EXPECT_EQ(bs.vec(), (std::vector<float>{0, 0}));
  sp.irow = vec<int>({1, 1});
  sp.jcol = vec<int>({1, 1});
  sprsdiag_sp(os, sp, bs);
  EXPECT_EQ(bs.vec(), (std::vector<float>{2, 0}));  // 3 then 2 at (1, 1)
  EXPECT_TRUE(os.str().empty());
  // Lengths that differ from the order stop with the member's tag.
  Array1<float> three(3);
  auto r = run_catching([&](std::ostream& o) { sprsax_sp(o, sp, three, bs); });
  EXPECT_EQ(r.console, eq_stop("sprsax_sp", "assert_eq3"));
  r = run_catching([&](std::ostream& o) { sprstx_dp(o, s, x, d = Array1<double>(2)); });
  EXPECT_EQ(r.console, eq_stop("sprstx_dp", "assert_eq3"));
  r = run_catching([&](std::ostream& o) { sprsdiag_sp(o, sp, three); });
  EXPECT_EQ(r.console, eq_stop("sprsdiag_sp", "assert_eq2"));
}

TEST(SparseCollection, VectorNormAndDiagonalPreconditioner) {
  const Array1<double> v = vec<double>({3, -4});
  EXPECT_EQ(vectornorm(v, 1), 5.0);
  EXPECT_EQ(vectornorm(v, 3), 5.0);
  EXPECT_EQ(vectornorm(v, 4), 4.0);
  const Array1<double> empty;
  EXPECT_EQ(vectornorm(empty, 2), 0.0);
  EXPECT_EQ(vectornorm(empty, 4), -1.7976931348623157e308);
  std::ostringstream os;
  sprsmatrix s;
  sprsin_dp(os, dense<double>(2, {2, 1, 1, 0}), 0.0, s);
  Array1<double> x(2);
  auto r = run_catching([&](std::ostream& o) { asolve(o, s, v, x, 0); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " nrerror: asolve: singular diagonal matrix\n program terminated by nrerror\n");
}

// A nonsymmetric diagonally dominant tridiagonal system of order 30 with
// row pointers, as the system matrices are stored.
sprsmatrix tridiagonal() {
  std::ostringstream os;
  Array2<double> a(30, 30);
  for (int i = 1; i <= 30; ++i) {
    a(i, i) = 4.0 + 0.1 * i;
    if (i > 1) a(i, i - 1) = -1.5;
    if (i < 30) a(i, i + 1) = -0.5;
  }
  sprsmatrix s;
  sprsin_dp(os, a, 0.0, s);
  // sprsin_dp stores by columns; sort into rows and add row pointers.
  std::vector<std::tuple<int, int, double>> e;
  for (int k = 1; k <= s.len; ++k) e.emplace_back(s.irow(k), s.jcol(k), s.val(k));
  std::sort(e.begin(), e.end());
  s.rowptr.allocate(31);
  for (int k = 1; k <= s.len; ++k) {
    std::tie(s.irow(k), s.jcol(k), s.val(k)) = e[k - 1];
    if (k == 1 || s.irow(k) != s.irow(k - 1)) s.rowptr(s.irow(k)) = k;
  }
  s.rowptr(31) = s.len + 1;
  return s;
}

TEST(SparseCollection, BiconjugateGradientsConverge) {
  const sprsmatrix s = tridiagonal();
  Array1<double> b(30);
  for (int i = 1; i <= 30; ++i) b(i) = std::cos(0.3 * i);
  for (int itol = 1; itol <= 4; ++itol) {
    std::ostringstream os;
    Array1<double> x(30);
    int iter = 0;
    double err = 1.0;
    linbcg(os, s, b, x, itol, 1e-12, 100, iter, err);
    EXPECT_LE(err, 1e-12) << itol;
    EXPECT_LT(iter, 40) << itol;
    Array1<double> ax(30);
    atimes(os, s, x, ax, 0);
    for (int i = 1; i <= 30; ++i) EXPECT_NEAR(ax(i), b(i), 1e-9) << itol;
    EXPECT_EQ(os.str(), free_line(" iter=", iter, " err=", err) + "\n");
  }
  // With no iterations allowed one still runs.
  std::ostringstream os;
  Array1<double> x(30);
  int iter = 0;
  double err = 0.0;
  linbcg(os, s, b, x, 1, 0.0, 0, iter, err);
  EXPECT_EQ(iter, 1);
  EXPECT_GT(err, 0.0);
  // b = 0: the solution 0 at once (no division by its zero norm).
  Array1<double> zero(30), y(30);
  y.fill(3.0);
  linbcg(os, s, zero, y, 2, 1e-10, 50, iter, err);
  EXPECT_EQ(iter, 0);
  EXPECT_EQ(err, 0.0);
  for (int i = 1; i <= 30; ++i) EXPECT_EQ(y(i), 0.0);
  // An unknown mode stops after the first product.
  auto r = run_catching([&](std::ostream& o) { linbcg(o, s, b, x, 5, 1e-8, 10, iter, err); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " nrerror: illegal itol in linbcg\n program terminated by nrerror\n");
  // Lengths that agree with each other but not with the matrix stop at the
  // first product.
  r = run_catching([&](std::ostream& o) {
    Array1<double> b5(5), x5(5);
    linbcg(o, s, b5, x5, 1, 1e-8, 10, iter, err);
  });
  EXPECT_EQ(r.console, eq_stop("sprsax_dp", "assert_eq3"));
}

}  // namespace
}  // namespace semitri
