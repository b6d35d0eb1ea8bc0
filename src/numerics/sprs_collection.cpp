/*
 * Works on matrices stored as coordinate lists and solves A x = b with them iteratively. Templates
 * hold the code shared by both precisions, and the public functions add the type and the tag for
 * size errors. linbcg drives the solver part: atimes multiplies by A or its transpose, asolve
 * divides by the diagonal, and vectornorm measures the outcome. Result vectors must have the right
 * length beforehand, since their sizes are checked and not adjusted.
 */
#include "numerics/sprs_collection.hpp"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "numerics/array_utils.hpp"
#include "numerics/progressions.hpp"
#include "numerics/size_check.hpp"
#include "numerics/sprs_product.hpp"

namespace semitri {

namespace {

// Two passes with the same test: the first counts so that the lists can be allocated exactly, the
// second fills them, and the tests must stay identical or k no longer ends at len. The comparison
// is strict: with thresh 0.5, an entry 0.5 is dropped and -0.7 is kept.
template <class M, class T>
void sprsin(std::ostream& out, const Array2<T>& a, T thresh, M& sa, const char* tag) {
  const int n = assert_eq2(out, a.extent(1), a.extent(2), tag);
  int len = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (thresh < std::abs(a(i, j))) ++len;
  const Array1<int> number = intprogression(1, 1, n);
  sa.n = n;
  sa.len = len;
  sa.val.allocate(len);
  sa.irow.allocate(len);
  sa.jcol.allocate(len);
  int k = 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i)
      if (thresh < std::abs(a(i, j))) {
        ++k;
        sa.val(k) = a(i, j);
        sa.irow(k) = number(i);
        sa.jcol(k) = number(j);
      }
}

// b = A x (transpose false) or A^T x over the coordinate lists.
template <class M, class T>
void coordinate_product(std::ostream& out, const M& sa, const Array1<T>& values,
                        const Array1<T>& x, Array1<T>& b, bool transpose, const char* tag) {
  assert_eq3(out, sa.n, static_cast<int>(x.size()), static_cast<int>(b.size()), tag);
  // b is cleared before x is read, so the two must be different arrays.
  b.fill(T{});
  for (int k = 1; k <= sa.len; ++k) {
    if (transpose)
      b(sa.jcol(k)) += values(k) * x(sa.irow(k));
    else
      b(sa.irow(k)) += values(k) * x(sa.jcol(k));
  }
}

template <class M, class T>
void sprsdiag(std::ostream& out, const M& sa, Array1<T>& b, const char* tag) {
  const int n = assert_eq2(out, sa.n, static_cast<int>(b.size()), tag);
  std::vector<T> values;
  std::vector<int> rows;
  for (int k = 1; k <= sa.len; ++k)
    if (sa.irow(k) == sa.jcol(k)) {
      values.push_back(sa.val(k));
      rows.push_back(sa.irow(k));
    }
  std::vector<T> kept(n);
  int copied = 0, left_over = 0;
  copyvector<T>(VecView<const T>(values), VecView<T>(kept), copied, left_over);
  b.fill(T{});
  // rows and values grew together, so index d names the same entry in rows and in kept.
  for (int d = 0; d < copied; ++d) b(rows[d]) = kept[d];
}

// The row pointers describe the coordinate lists: row i holds exactly the
// entries rowptr(i) .. rowptr(i+1) - 1.
bool rows_described(const sprsmatrix& sa) {
  // The length is tested first, because rowptr(1) and rowptr(n + 1) can be read only if it fits.
  if (sa.rowptr.extent() != sa.n + 1 || sa.rowptr(1) != 1 || sa.rowptr(sa.n + 1) != sa.len + 1)
    return false;
  for (int i = 1; i <= sa.n; ++i)
    for (int k = sa.rowptr(i); k < sa.rowptr(i + 1); ++k)
      if (k < 1 || k > sa.len || sa.irow(k) != i) return false;
  return true;
}

double dot(const Array1<double>& u, const Array1<double>& v) {
  double s = 0.0;
  for (int i = 1; i <= u.extent(); ++i) s += u(i) * v(i);
  return s;
}

}  // namespace

void sprsin_sp(std::ostream& out, const Array2<float>& a, float thresh, sprsmatrix_sp& sa) {
  sprsin(out, a, thresh, sa, "sprsin_sp");
}

void sprsin_dp(std::ostream& out, const Array2<double>& a, double thresh, sprsmatrix& sa) {
  sprsin(out, a, thresh, sa, "sprsin_dp");
}

// The row pointers still describe the old rows, so an off-diagonal entry makes rows_described fail
// and atimes goes by the lists.
void swapsprs(sprsmatrix& sa) { std::swap(sa.irow, sa.jcol); }

void sprsax_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
               Array1<float>& b) {
  coordinate_product(out, sa, sa.val, x, b, false, "sprsax_sp");
}

void sprsax2_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
                Array1<float>& b) {
  coordinate_product(out, sa, sa.val2, x, b, false, "sprsax2_sp");
}

void sprstx_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
               Array1<float>& b) {
  coordinate_product(out, sa, sa.val, x, b, true, "sprstx_sp");
}

void sprstx_dp(std::ostream& out, const sprsmatrix& sa, const Array1<double>& x,
               Array1<double>& b) {
  coordinate_product(out, sa, sa.val, x, b, true, "sprstx_dp");
}

void sprsdiag_sp(std::ostream& out, const sprsmatrix_sp& sa, Array1<float>& b) {
  sprsdiag(out, sa, b, "sprsdiag_sp");
}

void sprsdiag_dp(std::ostream& out, const sprsmatrix& sa, Array1<double>& b) {
  sprsdiag(out, sa, b, "sprsdiag_dp");
}

double vectornorm(const Array1<double>& v, int itol) {
  if (itol > 3) {
    double m = std::numeric_limits<double>::lowest();
    for (int i = 1; i <= v.extent(); ++i)
      if (std::abs(v(i)) > m) m = std::abs(v(i));
    return m;
  }
  return std::sqrt(dot(v, v));
}

void atimes(std::ostream& out, const sprsmatrix& sa, const Array1<double>& x, Array1<double>& r,
            int itrnsp) {
  assert_eq2(out, static_cast<int>(x.size()), static_cast<int>(r.size()), "atimes");
  // The coordinate fallback passes the tag sprsax_dp, so a size error there names that routine.
  if (itrnsp != 0)
    sprstx_dp(out, sa, x, r);
  else if (rows_described(sa))
    sprsax_dp(out, sa, x, r);
  else
    coordinate_product(out, sa, sa.val, x, r, false, "sprsax_dp");
}

// The direction flag is ignored because a diagonal matrix equals its transpose. x first receives
// the diagonal and is then overwritten with the quotient, so b and x must be different arrays.
void asolve(std::ostream& out, const sprsmatrix& sa, const Array1<double>& b, Array1<double>& x,
            int /*itrnsp*/) {
  assert_eq2(out, static_cast<int>(b.size()), static_cast<int>(x.size()), "asolve");
  sprsdiag_dp(out, sa, x);
  for (int i = 1; i <= x.extent(); ++i)
    if (x(i) == 0.0) nrerror(out, "asolve: singular diagonal matrix");
  for (int i = 1; i <= x.extent(); ++i) x(i) = b(i) / x(i);
}

// r and rs are the residuals of the system and of its transposed companion, z and zs their
// preconditioned forms, p and ps the search directions. z and zs do double duty: within an
// iteration they also hold A p and A^T ps.
void linbcg(std::ostream& out, const sprsmatrix& sa, const Array1<double>& b, Array1<double>& x,
            int itol, double tol, int itmax, int& iter, double& err) {
  const int n = assert_eq2(out, static_cast<int>(b.size()), static_cast<int>(x.size()), "linbcg");
  // The work vectors have the length of the system.
  Array1<double> r(n), rs(n), z(n), zs(n), p(n), ps(n);
  iter = 0;
  atimes(out, sa, x, r, 0);
  for (int i = 1; i <= n; ++i) {
    r(i) = b(i) - r(i);
    rs(i) = r(i);
  }
  double bnorm = 0.0, znorm = 0.0;
  // z must leave here as the preconditioned r, since the first rho is built from it; where z
  // serves for b first, the solve for r comes last.
  switch (itol) {
    case 1:
      bnorm = vectornorm(b, itol);
      asolve(out, sa, r, z, 0);
      break;
    case 2:
      asolve(out, sa, b, z, 0);
      bnorm = vectornorm(z, itol);
      asolve(out, sa, r, z, 0);
      break;
    case 3:
    case 4:
      asolve(out, sa, b, z, 0);
      bnorm = vectornorm(z, itol);
      asolve(out, sa, r, z, 0);
      znorm = vectornorm(z, itol);
      break;
    default:
      nrerror(out, "illegal itol in linbcg");
  }
  auto report = [&] { say(out, " iter=", iter, " err=", err); };
  // b = 0 has the solution 0 (every estimate would divide by zero).
  if (bnorm == 0.0) {
    x.fill(0.0);
    err = 0.0;
    report();
    return;
  }
  // The simple estimate of the present residual, for an early end.
  auto estimate = [&] { return (itol == 1 ? vectornorm(r, itol) : vectornorm(z, itol)) / bnorm; };
  // Leaves err defined even if itmax is negative and the loop never runs.
  err = estimate();
  double rhoprev = 0.0;
  while (iter <= itmax) {
    ++iter;
    asolve(out, sa, rs, zs, 1);
    const double rho = dot(z, rs);
    if (iter == 1) {
      p = z;
      ps = zs;
    } else {
      // err still fits x, which has not changed since the last iteration set it.
      if (rhoprev == 0.0) break;  // breakdown
      const double beta = rho / rhoprev;
      for (int i = 1; i <= n; ++i) {
        p(i) = beta * p(i) + z(i);
        ps(i) = beta * ps(i) + zs(i);
      }
    }
    rhoprev = rho;
    atimes(out, sa, p, z, 0);
    const double sigma = dot(z, ps);
    atimes(out, sa, ps, zs, 1);
    // An exact starting x also ends here: r, z and p are 0, so sigma is 0 and err becomes 0. z
    // holds A p by now and is rebuilt from r before the estimate.
    if (sigma == 0.0) {  // breakdown
      asolve(out, sa, r, z, 0);
      err = estimate();
      break;
    }
    const double alpha = rho / sigma;
    // x and r move by the same alpha, so r keeps tracking b - A x without another product with x.
    for (int i = 1; i <= n; ++i) {
      x(i) += alpha * p(i);
      r(i) -= alpha * z(i);
      rs(i) -= alpha * zs(i);
    }
    asolve(out, sa, r, z, 0);
    bool test = true;
    switch (itol) {
      case 1:
        err = vectornorm(r, itol) / bnorm;
        break;
      case 2:
        err = vectornorm(z, itol) / bnorm;
        break;
      default: {
        const double znormprev = znorm;
        znorm = vectornorm(z, itol);
        // The change between successive norms extrapolates the remaining error from the last step.
        // With znormprev 1.0, znorm 0.1 and dxnorm 0.9, err is 0.1 / 0.9 * 0.9 = 0.1; with xnorm 2
        // it passes the 0.5 test and becomes 0.05. Nearly equal norms would make the divisor
        // vanish.
        if (std::abs(znormprev - znorm) > 1e-14 * znorm) {
          const double dxnorm = std::abs(alpha) * vectornorm(p, itol);
          err = znorm / std::abs(znormprev - znorm) * dxnorm;
          const double xnorm = vectornorm(x, itol);
          if (err <= 0.5 * xnorm) {
            err /= xnorm;
          } else {
            err = znorm / bnorm;
            // The substitute value is only reported; it may not end the solve, however small.
            test = false;
          }
        } else {
          err = znorm / bnorm;
          test = false;
        }
        break;
      }
    }
    if (test && err <= tol) break;
  }
  // Convergence, breakdown and the iteration limit all arrive here, so the caller has to judge
  // from iter and err.
  report();
}

}  // namespace semitri
