// The iterative solvers: the drivers on a 2D Laplacian and a
// convection-diffusion system of the sprsmatrix type against a direct
// solve, their reports and failures, and the reverse-communication layer
// beneath them (products, incomplete factors, FGMRES and CG for several
// right-hand sides).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <utility>
#include <vector>

#include "collections/cg_rhs.hpp"
#include "collections/csr_ops.hpp"
#include "collections/fgmres.hpp"
#include "collections/ilu.hpp"
#include "collections/iterative_drivers.hpp"
#include "numerics/mesh_fixture.hpp"
#include "numerics/sprs_collection.hpp"

namespace semitri {
namespace {

using test::run_catching;
using Row = std::vector<std::pair<int, double>>;

// A sprsmatrix from its rows (columns increasing), with row pointers.
sprsmatrix from_rows(int n, const std::function<Row(int)>& row) {
  std::vector<int> ri, cj;
  std::vector<double> v;
  sprsmatrix a;
  a.n = n;
  a.rowptr.allocate(n + 1);
  for (int i = 1; i <= n; ++i) {
    a.rowptr(i) = static_cast<int>(v.size()) + 1;
    for (auto [j, x] : row(i)) {
      ri.push_back(i);
      cj.push_back(j);
      v.push_back(x);
    }
  }
  a.len = static_cast<int>(v.size());
  a.rowptr(n + 1) = a.len + 1;
  a.val.allocate(a.len);
  a.irow.allocate(a.len);
  a.jcol.allocate(a.len);
  for (int k = 1; k <= a.len; ++k) {
    a.val(k) = v[k - 1];
    a.irow(k) = ri[k - 1];
    a.jcol(k) = cj[k - 1];
  }
  return a;
}

// The five-point operator on a k x k grid of interior nodes (Dirichlet
// boundary eliminated): 4 on the diagonal, -1 - c to the west and south
// neighbours and -1 to the east and north ones, plus 2c on the diagonal
// (first-order upwind convection for c > 0; the Laplacian for c = 0).
sprsmatrix five_point(int k, double c) {
  return from_rows(k * k, [=](int p) {
    const int i = (p - 1) % k + 1, j = (p - 1) / k + 1;
    Row r;
    if (j > 1) r.emplace_back(p - k, -1.0 - c);
    if (i > 1) r.emplace_back(p - 1, -1.0 - c);
    r.emplace_back(p, 4.0 + 2.0 * c);
    if (i < k) r.emplace_back(p + 1, -1.0);
    if (j < k) r.emplace_back(p + k, -1.0);
    return r;
  });
}

Array1<double> load(int n) {
  Array1<double> b(n);
  for (int i = 1; i <= n; ++i) b(i) = 1.0 + std::sin(0.37 * i);
  return b;
}

// The solution of A x = b by dense Gaussian elimination with partial pivoting.
Array1<double> direct(const sprsmatrix& a, const Array1<double>& b) {
  const int n = a.n;
  std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
  for (int k = 1; k <= a.len; ++k) m[a.irow(k) - 1][a.jcol(k) - 1] += a.val(k);
  for (int i = 0; i < n; ++i) m[i][n] = b(i + 1);
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::abs(m[i][k]) > std::abs(m[p][k])) p = i;
    std::swap(m[k], m[p]);
    for (int i = k + 1; i < n; ++i) {
      const double l = m[i][k] / m[k][k];
      if (l != 0.0)
        for (int j = k; j <= n; ++j) m[i][j] -= l * m[k][j];
    }
  }
  Array1<double> x(n);
  for (int i = n - 1; i >= 0; --i) {
    double s = m[i][n];
    for (int j = i + 1; j < n; ++j) s -= m[i][j] * x(j + 1);
    x(i + 1) = s / m[i][i];
  }
  return x;
}

double residual_norm(const sprsmatrix& a, const Array1<double>& x, const Array1<double>& b) {
  std::vector<double> r(a.n);
  for (int i = 1; i <= a.n; ++i) r[i - 1] = -b(i);
  for (int k = 1; k <= a.len; ++k) r[a.irow(k) - 1] += a.val(k) * x(a.jcol(k));
  double s = 0.0;
  for (double v : r) s += v * v;
  return std::sqrt(s);
}

double relative_difference(const Array1<double>& x, const Array1<double>& y) {
  double d = 0.0, s = 0.0;
  for (int i = 1; i <= x.extent(); ++i) {
    d += (x(i) - y(i)) * (x(i) - y(i));
    s += y(i) * y(i);
  }
  return std::sqrt(d / s);
}

// The iteration count of the "DVAR = " report line.
int reported_iterations(const std::string& console) {
  std::smatch m;
  const std::regex line(
      R"(DVAR =  *-?[0-9]\.[0-9]{5}E[-+][0-9]{3}( {0,8}[0-9]+) {1,9}[0-9]+  DPAR 7 =  *-?[0-9]\.[0-9]{5}E[-+][0-9]{3}\n)");
  EXPECT_TRUE(std::regex_search(console, m, line)) << console;
  return m.size() > 1 ? std::stoi(m[1].str()) : -1;
}

using Driver = void (*)(std::ostream&, int, const sprsmatrix&, const Array1<double>&,
                        Array1<double>&, int&, double);

TEST(IterativeDrivers, GmresSolvesLaplacianAndConvectionDiffusionToTolerance) {
  const double tol = 1e-8;
  struct Case {
    const char* name;
    sprsmatrix a;
  } cases[] = {{"laplacian", five_point(20, 0.0)}, {"convection-diffusion", five_point(20, 2.0)}};
  for (auto& c : cases)
    for (auto [driver, first] : {std::pair<Driver, const char*>{fgmresilut, " solving DFGMRES with ILUT\n"},
                                 std::pair<Driver, const char*>{fgmresilu0, " Solving DFGMRES with ILU0\n"}}) {
      const int n = c.a.n;
      const Array1<double> b = load(n), b_before = b;
      Array1<double> x(n);
      int info = -1;
      auto r = run_catching([&](std::ostream& os) { driver(os, n, c.a, b, x, info, tol); });
      ASSERT_FALSE(r.stopped) << r.console;
      EXPECT_EQ(info, 0) << c.name;
      EXPECT_LT(residual_norm(c.a, x, b), tol) << c.name;
      EXPECT_LT(relative_difference(x, direct(c.a, b)), 1e-8) << c.name;
      EXPECT_EQ(b.vec(), b_before.vec()) << "the right-hand side is not scratch";
      EXPECT_EQ(r.console.rfind(first, 0), 0u) << r.console;
      EXPECT_GT(reported_iterations(r.console), 0);
      EXPECT_TRUE(std::regex_search(r.console, std::regex(" The system walltime= [0-9.e-]+ seconds\n$")))
          << r.console;
    }
}

// Iterations of restarted FGMRES(8) without a preconditioner until the
// residual estimate falls below tol, by the layer alone.
int unpreconditioned_iterations(const sprsmatrix& am, const Array1<double>& b, double tol) {
  const int n = am.n;
  Array1<double> a(am.len);
  Array1<int> ia(n + 1), ja(am.len);
  for (int k = 1; k <= am.len; ++k) {
    a(k) = am.val(k);
    ja(k) = am.jcol(k);
  }
  for (int i = 1; i <= n + 1; ++i) ia(i) = am.rowptr(i);
  Array1<int> ipar(128);
  Array1<double> dpar(128);
  Array1<double> x(n), tmp(static_cast<int>(fgmres_tmp_size(n, std::min(n, 150))));
  int request = 0, count = 0;
  dfgmres_init(n, x, b, request, ipar, dpar, tmp);
  ipar(8) = 0;
  ipar(9) = 1;
  ipar(10) = 0;
  ipar(12) = 1;
  ipar(15) = 8;
  dpar(1) = 0.0;
  dpar(2) = tol;
  dfgmres_check(n, x, b, request, ipar, dpar, tmp);
  EXPECT_EQ(request, 0);
  for (;;) {
    dfgmres(n, x, b, request, ipar, dpar, tmp);
    if (request != 1) break;
    csr_gemv(n, a, ia, ja, tmp.ptr(ipar(22)), tmp.ptr(ipar(23)));
  }
  EXPECT_EQ(request, 0);
  dfgmres_get(n, x, x, request, ipar, dpar, tmp, count);
  EXPECT_LT(residual_norm(am, x, b), 10.0 * tol);
  return count;
}

TEST(IterativeDrivers, ThresholdPreconditionerSavesIterations) {
  const double tol = 1e-8;
  for (double c : {0.0, 2.0}) {
    const sprsmatrix a = five_point(20, c);
    const Array1<double> b = load(a.n);
    Array1<double> x(a.n);
    int info = -1;
    auto r = run_catching([&](std::ostream& os) { fgmresilut(os, a.n, a, b, x, info, tol); });
    const int with_ilut = reported_iterations(r.console);
    const int without = unpreconditioned_iterations(a, b, tol);
    EXPECT_LT(3 * with_ilut, without) << "c = " << c << ": " << with_ilut << " against " << without;
  }
}

// The matrix of sprsin_dp, stored column by column, and the same matrix with
// its entries shuffled: both are the system of the row-ordered matrix. Rows
// built from counts over entries left in storage order would solve another
// system and report success.
TEST(IterativeDrivers, EntriesInAnyStorageOrderSolveTheSameSystem) {
  const sprsmatrix rows = five_point(6, 2.0);
  const int n = rows.n;
  Array2<double> dense(n, n);
  for (int k = 1; k <= rows.len; ++k) dense(rows.irow(k), rows.jcol(k)) = rows.val(k);
  std::ostringstream out;
  sprsmatrix by_columns;
  sprsin_dp(out, dense, 0.0, by_columns);
  ASSERT_NE(by_columns.irow(2), by_columns.irow(1) + 0) << "stored by columns";
  sprsmatrix shuffled = rows;
  for (int k = 1; k <= shuffled.len; ++k) {
    const int p = 1 + (k * 37) % shuffled.len;
    std::swap(shuffled.val(k), shuffled.val(p));
    std::swap(shuffled.irow(k), shuffled.irow(p));
    std::swap(shuffled.jcol(k), shuffled.jcol(p));
  }
  const Array1<double> b = load(n);
  const Array1<double> want = direct(rows, b);
  for (const sprsmatrix* a : {&by_columns, &shuffled})
    for (Driver d : {fgmresilut, fgmresilu0}) {
      Array1<double> x(n);
      int info = -1;
      auto r = run_catching([&](std::ostream& os) { d(os, n, *a, b, x, info, 1e-10); });
      ASSERT_FALSE(r.stopped) << r.console;
      EXPECT_EQ(info, 0);
      EXPECT_LT(relative_difference(x, want), 1e-8) << r.console;
    }
}

// The threshold factors of a matrix and of its multiple by 1/h^2 keep the
// same entries (L the same, U scaled), so the preconditioned operator and
// the solve are the same: the same iterations, the solution scaled.
TEST(IterativeDrivers, ThresholdDropsDoNotDependOnTheMatrixScale) {
  const sprsmatrix a = five_point(20, 2.0);
  const Array1<double> b = load(a.n);
  const double tol = 1e-8, scale = 1e8;  // h = 1e-4
  sprsmatrix as = a;
  for (int k = 1; k <= as.len; ++k) as.val(k) *= scale;
  Array1<double> x(a.n), xs(a.n);
  int info = -1, infos = -1;
  auto r = run_catching([&](std::ostream& os) { fgmresilut(os, a.n, a, b, x, info, tol); });
  auto rs = run_catching([&](std::ostream& os) { fgmresilut(os, a.n, as, b, xs, infos, tol); });
  EXPECT_EQ(info, 0);
  EXPECT_EQ(infos, 0) << rs.console;
  EXPECT_EQ(reported_iterations(rs.console), reported_iterations(r.console)) << rs.console;
  for (int i = 1; i <= a.n; ++i) xs(i) *= scale;
  EXPECT_LT(relative_difference(xs, x), 1e-8);
  // The factors themselves.
  Array1<double> ca(a.len), cs(a.len);
  Array1<int> ia(a.n + 1), ja(a.len);
  for (int k = 1; k <= a.len; ++k) ca(k) = a.val(k), cs(k) = as.val(k), ja(k) = a.jcol(k);
  for (int i = 1; i <= a.n + 1; ++i) ia(i) = a.rowptr(i);
  Array1<int> ipar(128);
  Array1<double> dpar(128);
  ipar(31) = 1;
  dpar(31) = 1e-5;
  Array1<double> f, fs;
  Array1<int> fi, fj, fsi, fsj;
  int err = -1, errs = -1;
  dcsrilut(a.n, ca, ia, ja, f, fi, fj, 1e-3, 30, ipar, dpar, err);
  dcsrilut(a.n, cs, ia, ja, fs, fsi, fsj, 1e-3, 30, ipar, dpar, errs);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(errs, 0);
  EXPECT_EQ(fi.vec(), fsi.vec());
  EXPECT_EQ(fj.vec(), fsj.vec());
  EXPECT_GT(f.extent(), a.len) << "the threshold keeps some fill-in";
  for (int i = 1; i <= a.n; ++i)
    for (int p = fi(i); p < fi(i + 1); ++p) {
      const double unit = fj(p) < i ? 1.0 : scale;  // L multipliers, U entries
      EXPECT_NEAR(fs(p), unit * f(p), 1e-12 * std::abs(unit * f(p)));
    }
}

TEST(IterativeDrivers, ExactFactorsEndAtTheFirstKrylovVector) {
  // Tridiagonal: the incomplete factors are the exact LU factors, the first
  // preconditioned direction solves the system and the next Krylov vector
  // has a vanishing norm: the loop ends there, before any stopping test,
  // with the solution of that first iteration.
  const sprsmatrix a = from_rows(30, [](int i) {
    Row r;
    if (i > 1) r.emplace_back(i - 1, -1.0);
    r.emplace_back(i, 3.0);
    if (i < 30) r.emplace_back(i + 1, -1.5);
    return r;
  });
  const Array1<double> b = load(30);
  for (Driver d : {fgmresilut, fgmresilu0}) {
    Array1<double> x(30);
    int info = -1;
    auto r = run_catching([&](std::ostream& os) { d(os, 30, a, b, x, info, 1e-10); });
    EXPECT_EQ(info, 0);
    EXPECT_LT(residual_norm(a, x, b), 1e-10);
    EXPECT_EQ(reported_iterations(r.console), 0) << r.console;
    EXPECT_NE(r.console.find("DVAR =   0.00000E+000        0"), std::string::npos) << r.console;
  }
}

TEST(IterativeDrivers, CgMatchesDirectSolveAndReports) {
  const sprsmatrix a = five_point(20, 0.0);
  const Array1<double> b = load(a.n);
  Array1<double> x(a.n);
  x.fill(123.0);  // not read
  int info = -1;
  auto r = run_catching([&](std::ostream& os) { cgsolve(os, a.n, a, b, x, info); });
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(info, 0);
  EXPECT_LT(relative_difference(x, direct(a, b)), 1e-8);
  EXPECT_TRUE(std::regex_match(r.console,
                               std::regex("  The system has been solved \n"
                                          "  The following solution obtained \n"
                                          " iteration steps are [0-9]+\n"
                                          " Euclidean_norm =  [0-9.e-]+\n")))
      << r.console;
}

TEST(IterativeDrivers, CgReadsOnlyTheUpperTriangle) {
  // A nonsymmetric matrix is solved as the symmetric one of its upper triangle.
  const int n = 25;
  auto upper = [](int i, int j) { return i == j ? 4.0 : (j == i + 1 || j == i + 5 ? -1.0 : 0.0); };
  auto lower = [](int i, int j) { return j == i - 1 ? -2.5 : 0.0; };
  const sprsmatrix a = from_rows(n, [&](int i) {
    Row r;
    for (int j = 1; j <= n; ++j) {
      const double v = j >= i ? upper(i, j) : lower(i, j);
      if (v != 0.0) r.emplace_back(j, v);
    }
    return r;
  });
  const sprsmatrix s = from_rows(n, [&](int i) {
    Row r;
    for (int j = 1; j <= n; ++j) {
      const double v = j >= i ? upper(i, j) : upper(j, i);
      if (v != 0.0) r.emplace_back(j, v);
    }
    return r;
  });
  const Array1<double> b = load(n);
  Array1<double> x(n);
  int info = -1;
  std::ostringstream os;
  cgsolve(os, n, a, b, x, info);
  EXPECT_EQ(info, 0);
  EXPECT_LT(relative_difference(x, direct(s, b)), 1e-8);
}

TEST(IterativeDrivers, UnmetTolerancesAreReported) {
  // GMRES towards an unreachable tolerance ends by its stall count.
  const sprsmatrix a = five_point(10, 0.0);
  const Array1<double> b = load(a.n);
  Array1<double> x(a.n);
  int info = -1;
  auto r = run_catching([&](std::ostream& os) { fgmresilut(os, a.n, a, b, x, info, 1e-30); });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(info, 1);
  EXPECT_LT(residual_norm(a, x, b), 1e-10);  // the best iterate is still returned
  // A system holding a NaN or an infinity never meets a tolerance: the
  // residual that is not a number counts as a stall and the solve ends.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double entry, load;
  } bad[] = {{"NaN in the matrix", nan, 1.0}, {"infinite load", 2.0, inf}};
  for (const auto& c : bad)
    for (Driver d : {fgmresilut, fgmresilu0}) {
      sprsmatrix m = five_point(4, 0.0);
      m.val(m.rowptr(6)) = c.entry;
      Array1<double> rhs = load(m.n), z(m.n);
      rhs(7) = c.load;
      info = -1;
      r = run_catching([&](std::ostream& os) { d(os, m.n, m, rhs, z, info, 1e-8); });
      EXPECT_FALSE(r.stopped) << c.name;
      EXPECT_EQ(info, 1) << c.name;
      EXPECT_NE(r.console.find("The system walltime="), std::string::npos) << c.name;
    }
  // CG on such a system never calls it solved: the solver reports the
  // failure and the run stops.
  struct CgCase {
    const char* name;
    int entry;  // the entry changed: 1 the first diagonal, 2 the entry (1, 2)
    double value, load;
  } cg_bad[] = {{"NaN in the upper triangle", 2, nan, 1.0},
                {"infinity in the matrix", 2, inf, 1.0},
                {"infinite load", 1, 4.0, inf},
                {"NaN in the load", 1, 4.0, nan}};
  for (const auto& c : cg_bad) {
    sprsmatrix m = five_point(4, 0.0);
    m.val(c.entry) = c.value;
    Array1<double> rhs = load(m.n), z(m.n);
    rhs(2) = c.load;
    r = run_catching([&](std::ostream& os) { cgsolve(os, m.n, m, rhs, z, info); });
    EXPECT_TRUE(r.stopped) << c.name;
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.console.find("has been solved"), std::string::npos) << c.name << r.console;
    EXPECT_NE(r.console.find("This example FAILED as the solver has returned the ERROR code"),
              std::string::npos)
        << c.name << r.console;
  }
  // CG on the Hilbert matrix of order 10 cannot meet 1e-9 in 10 iterations.
  const sprsmatrix h = from_rows(10, [](int i) {
    Row row;
    for (int j = 1; j <= 10; ++j) row.emplace_back(j, 1.0 / (i + j - 1));
    return row;
  });
  Array1<double> y(10);
  r = run_catching([&](std::ostream& os) { cgsolve(os, 10, h, load(10), y, info); });
  EXPECT_EQ(info, 1);
  EXPECT_EQ(r.console.find("has been solved"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("iteration steps are 10"), std::string::npos) << r.console;
}

TEST(IterativeDrivers, StoredZerosAndPreconditionerFailures) {
  // An explicit zero off the diagonal is left out; on the diagonal it stops.
  const sprsmatrix tri = five_point(6, 0.0);
  const sprsmatrix padded = from_rows(36, [](int p) {
    Row r;
    for (int j = std::max(1, p - 6); j <= std::min(36, p + 6); ++j) {
      const int i = (p - 1) % 6;
      double v = 0.0;
      if (j == p)
        v = 4.0;
      else if (j == p - 6 || j == p + 6 || (j == p - 1 && i > 0) || (j == p + 1 && i < 5))
        v = -1.0;
      r.emplace_back(j, v);  // zeros stored
    }
    return r;
  });
  const Array1<double> b = load(36);
  Array1<double> x1(36), x2(36);
  int info = -1;
  std::ostringstream os;
  fgmresilu0(os, 36, tri, b, x1, info, 1e-12);
  fgmresilu0(os, 36, padded, b, x2, info, 1e-12);
  EXPECT_EQ(info, 0);
  EXPECT_LT(relative_difference(x2, x1), 1e-11);

  sprsmatrix zero_diagonal = tri;
  zero_diagonal.val(tri.rowptr(3) + 1) = 0.0;  // the diagonal of row 3
  ASSERT_EQ(zero_diagonal.irow(tri.rowptr(3) + 1), zero_diagonal.jcol(tri.rowptr(3) + 1));
  for (Driver d : {fgmresilut, fgmresilu0}) {
    auto r = run_catching([&](std::ostream& o) { d(o, 36, zero_diagonal, b, x1, info, 1e-8); });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console.substr(r.console.size() - 6), " here\n");
  }
  // A row without its diagonal fails the zero-fill factorisation.
  const sprsmatrix no_diagonal = from_rows(3, [](int i) {
    return i == 2 ? Row{{1, 1.0}, {3, 1.0}} : Row{{i, 2.0}};
  });
  auto r = run_catching([&](std::ostream& o) { fgmresilu0(o, 3, no_diagonal, load(3), x1, info, 1e-8); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console, " Solving DFGMRES with ILU0\n"
                       " Error after calculation of the preconditioner DCSRILU01\n"
                       " \n " + std::string(64, '-') +
                       "\n The FGMRES solve with the ILU0 preconditioner has FAILED\n " +
                       std::string(67, '-') + "\n \n");
}

// The compressed rows of a sprsmatrix.
struct Rows {
  Array1<double> a;
  Array1<int> ia, ja;
  explicit Rows(const sprsmatrix& m) : a(m.val), ia(m.rowptr), ja(m.jcol) {}
};

TEST(IterativeLayer, ProductsAndTriangularSolves) {
  // [[2, 1, 0], [3, 4, 5], [0, 6, 7]]
  const sprsmatrix m = from_rows(3, [](int i) {
    const Row rows[3] = {{{1, 2.0}, {2, 1.0}}, {{1, 3.0}, {2, 4.0}, {3, 5.0}}, {{2, 6.0}, {3, 7.0}}};
    return rows[i - 1];
  });
  const Rows c(m);
  const double u[3] = {1.0, -1.0, 2.0};
  double v[3];
  csr_gemv(3, c.a, c.ia, c.ja, u, v);
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{1.0, 9.0, 8.0}));
  csr_symv_upper(3, c.a, c.ia, c.ja, u, v);  // [[2, 1, 0], [1, 4, 5], [0, 5, 7]]
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{1.0, 7.0, 9.0}));
  csr_trsv_lower_unit(3, c.a, c.ia, c.ja, u, v);  // [[1, 0, 0], [3, 1, 0], [0, 6, 1]]
  EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{1.0, -4.0, 26.0}));
  csr_trsv_upper(3, c.a, c.ia, c.ja, u, v);  // [[2, 1, 0], [0, 4, 5], [0, 0, 7]]
  EXPECT_NEAR(v[2], 2.0 / 7.0, 1e-15);
  EXPECT_NEAR(v[1], (-1.0 - 5.0 * v[2]) / 4.0, 1e-15);
  EXPECT_NEAR(v[0], (1.0 - v[1]) / 2.0, 1e-15);
}

TEST(IterativeLayer, IncompleteFactors) {
  Array1<int> ipar(128);
  Array1<double> dpar(128);
  ipar(31) = 1;
  dpar(31) = 1e-16;
  dpar(32) = 1e-10;
  // Zero fill on a tridiagonal matrix is the exact LU: L U = A.
  const sprsmatrix t = from_rows(5, [](int i) {
    Row r;
    if (i > 1) r.emplace_back(i - 1, 1.0);
    r.emplace_back(i, 4.0 + i);
    if (i < 5) r.emplace_back(i + 1, 2.0);
    return r;
  });
  const Rows c(t);
  Array1<double> f;
  int error = -1;
  dcsrilu0(5, c.a, c.ia, c.ja, f, ipar, dpar, error);
  ASSERT_EQ(error, 0);
  double u[5] = {1, 2, 3, 4, 5}, w[5], y[5], z[5];
  csr_trsv_lower_unit(5, f, c.ia, c.ja, u, w);
  csr_trsv_upper(5, f, c.ia, c.ja, w, y);
  csr_gemv(5, c.a, c.ia, c.ja, y, z);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(z[i], u[i], 1e-14);
  // Threshold factors of a small system (below 16 unknowns) with fill
  // allowed everywhere reproduce the matrix.
  const sprsmatrix l = five_point(3, 1.0);
  const Rows cl(l);
  Array1<double> g;
  Array1<int> ig, jg;
  dcsrilut(9, cl.a, cl.ia, cl.ja, g, ig, jg, 0.0, 9, ipar, dpar, error);
  ASSERT_EQ(error, 0);
  EXPECT_GT(ig(10) - 1, l.len);  // fill-in kept
  double v9[9], w9[9], y9[9], z9[9];
  for (int i = 0; i < 9; ++i) v9[i] = i - 3.0;
  csr_trsv_lower_unit(9, g, ig, jg, v9, w9);
  csr_trsv_upper(9, g, ig, jg, w9, y9);
  csr_gemv(9, cl.a, cl.ia, cl.ja, y9, z9);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(z9[i], v9[i], 1e-13);
  // maxfil bounds the entries of each part of a row.
  dcsrilut(9, cl.a, cl.ia, cl.ja, g, ig, jg, 0.0, 1, ipar, dpar, error);
  for (int i = 1; i <= 9; ++i) {
    int below = 0, above = 0;
    for (int k = ig(i); k < ig(i + 1); ++k) (jg(k) < i ? below : above) += 1;
    EXPECT_LE(below, 1);
    EXPECT_LE(above, 2);  // the diagonal and one more
  }
  // Small pivots: refused with ipar(31) = 0, replaced otherwise.
  const sprsmatrix singular = from_rows(2, [](int) { return Row{{1, 1.0}, {2, 1.0}}; });
  const Rows cs(singular);
  ipar(31) = 0;
  dcsrilu0(2, cs.a, cs.ia, cs.ja, f, ipar, dpar, error);
  EXPECT_EQ(error, 2);
  dcsrilut(2, cs.a, cs.ia, cs.ja, g, ig, jg, 1e-6, 30, ipar, dpar, error);
  EXPECT_EQ(error, 2);
  ipar(31) = 1;
  dcsrilu0(2, cs.a, cs.ia, cs.ja, f, ipar, dpar, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(f(4), 1e-10);
  dcsrilut(2, cs.a, cs.ia, cs.ja, g, ig, jg, 1e-6, -1, ipar, dpar, error);
  EXPECT_EQ(error, 3);
}

TEST(IterativeLayer, GmresWorkspaceAndRequests) {
  EXPECT_EQ(fgmres_tmp_size(200, 150), 72126);
  // A restart length beyond n is lowered; a short workspace is refused.
  const int n = 5;
  Array1<int> ipar(128);
  Array1<double> dpar(128), x(n), b(n), tmp(static_cast<int>(fgmres_tmp_size(n, 5)));
  b.fill(1.0);
  int request = -9;
  dfgmres_init(n, x, b, request, ipar, dpar, tmp);
  EXPECT_EQ(request, 0);
  EXPECT_EQ(ipar(15), 5);
  ipar(15) = 8;
  dfgmres_check(n, x, b, request, ipar, dpar, tmp);
  EXPECT_EQ(request, 0);
  EXPECT_EQ(ipar(15), 5);
  Array1<double> short_tmp(10);
  dfgmres_check(n, x, b, request, ipar, dpar, short_tmp);
  EXPECT_EQ(request, -2);
  // The diagonal system diag(1..5): the Krylov space is exhausted after at
  // most five vectors and the iterate solves the system (request 4 shows
  // the zero norm first).
  dfgmres_check(n, x, b, request, ipar, dpar, tmp);
  std::vector<int> seen;
  for (int step = 0; step < 100; ++step) {
    dfgmres(n, x, b, request, ipar, dpar, tmp);
    seen.push_back(request);
    if (request == 0) break;
    if (request == 1)
      for (int i = 0; i < n; ++i) tmp(ipar(23) + i) = (i + 1) * tmp(ipar(22) + i);
  }
  EXPECT_EQ(seen.back(), 0);
  EXPECT_EQ(seen[0], 1);  // the residual of the starting guess
  int count = 0;
  Array1<double> unused(n);
  dfgmres_get(n, x, unused, request, ipar, dpar, tmp, count);
  EXPECT_LE(count, 5);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x(i), 1.0 / i, 1e-12);
}

TEST(IterativeLayer, CgWithSeveralRightHandSidesMatchesDirectSolves) {
  const sprsmatrix a = five_point(12, 0.0);
  const Rows c(a);
  const int n = a.n, nrhs = 3;
  Array2<double> x(n, nrhs), b(n, nrhs), tmp(n, 2 + 2 * nrhs);
  for (int k = 1; k <= nrhs; ++k)
    for (int i = 1; i <= n; ++i) b(i, k) = std::cos(0.1 * i * k) + (k == 2 ? 5.0 : 0.0);
  for (int i = 1; i <= n; ++i) b(i, 3) = 0.0;  // a zero right-hand side stays zero
  Array1<int> ipar(128);
  Array1<double> dpar(128);
  int request = -9;
  dcgmrhs_init(n, x, nrhs, b, 1, request, ipar, dpar, tmp);
  ASSERT_EQ(request, 0);
  ipar(5) = n;
  ipar(9) = 1;
  ipar(10) = 0;
  dpar(1) = 1e-10;
  int products = 0;
  for (;;) {
    dcgmrhs(n, x, nrhs, b, request, ipar, dpar, tmp);
    if (request != 1) break;
    ++products;
    csr_symv_upper(n, c.a, c.ia, c.ja, tmp.ptr(1, 1), tmp.ptr(1, 2));
  }
  EXPECT_EQ(request, 0);
  EXPECT_EQ(ipar(6), 1);
  int count = 0;
  dcgmrhs_get(n, x, nrhs, b, request, ipar, dpar, tmp, count);
  EXPECT_GT(count, 5);
  EXPECT_LT(count, n);
  EXPECT_LT(products, nrhs + 2 * count);  // the settled zero right-hand side stood still
  for (int k = 1; k <= 2; ++k) {
    Array1<double> bk(n), xk(n);
    for (int i = 1; i <= n; ++i) {
      bk(i) = b(i, k);
      xk(i) = x(i, k);
    }
    EXPECT_LT(relative_difference(xk, direct(a, bk)), 1e-9) << k;
  }
  for (int i = 1; i <= n; ++i) EXPECT_EQ(x(i, 3), 0.0);
  // The iteration limit ends a solve and says so.
  x.fill(0.0);
  dcgmrhs_init(n, x, nrhs, b, 1, request, ipar, dpar, tmp);
  ipar(5) = 3;
  ipar(10) = 0;
  for (;;) {
    dcgmrhs(n, x, nrhs, b, request, ipar, dpar, tmp);
    if (request != 1) break;
    csr_symv_upper(n, c.a, c.ia, c.ja, tmp.ptr(1, 1), tmp.ptr(1, 2));
  }
  EXPECT_EQ(request, 0);
  EXPECT_EQ(ipar(4), 3);
  EXPECT_EQ(ipar(6), 2);
  // An indefinite matrix is refused.
  const sprsmatrix indefinite = from_rows(2, [](int i) { return i == 1 ? Row{{1, 1.0}} : Row{{2, -1.0}}; });
  const Rows ci(indefinite);
  Array2<double> x2(2, 1), b2(2, 1), t2(2, 4);
  b2(1, 1) = 1.0;
  b2(2, 1) = 1.0;
  dcgmrhs_init(2, x2, 1, b2, 1, request, ipar, dpar, t2);
  for (;;) {
    dcgmrhs(2, x2, 1, b2, request, ipar, dpar, t2);
    if (request != 1) break;
    csr_symv_upper(2, ci.a, ci.ia, ci.ja, t2.ptr(1, 1), t2.ptr(1, 2));
  }
  EXPECT_EQ(request, -2);
  dcgmrhs_init(2, x2, 1, b2, 2, request, ipar, dpar, t2);
  EXPECT_EQ(request, -1);  // only method 1
}

}  // namespace
}  // namespace semitri
