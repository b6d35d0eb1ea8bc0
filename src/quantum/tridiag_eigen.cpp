#include "quantum/tridiag_eigen.hpp"

#include <algorithm>
#include <cmath>

namespace semitri {

namespace {

// Restores the caller's interval on every way out.
struct IntervalGuard {
  double& lb;
  double& ub;
  double t1, t2;
  IntervalGuard(double& l, double& u) : lb(l), ub(u), t1(l), t2(u) {}
  ~IntervalGuard() {
    lb = t1;
    ub = t2;
  }
};

}  // namespace

int tridiag_valid_count(int m, int ierr, int n) {
  if (ierr == 0) return m;
  if (ierr > 4 * n) return std::min(m, ierr - 4 * n - 1);
  return 0;
}

void tridiageigen(int n, double& eps1, double& lb, double& ub, int mm, int& m,
                  Array1<double>& w, int& ierr, const Array1<double>& e, Array1<double>& e2,
                  Array2<double>& z, const Array1<double>& d) {
  const double machep = kTridiagMachep;
  IntervalGuard guard(lb, ub);
  const double t1 = guard.t1, t2 = guard.t2;
  ierr = 0;
  m = 0;
  if (n < 1) return;

  // Split where a coupling is negligible against its two diagonal entries.
  e2(1) = 0.0;
  for (int i = 2; i <= n; ++i)
    if (std::abs(e(i)) <= machep * (std::abs(d(i)) + std::abs(d(i - 1)))) e2(i) = 0.0;

  // Number of eigenvalues of rows p..q below x, plus p - 1.
  auto sturm = [&](int p, int q, double x) {
    int s = p - 1;
    double u = 1.0;
    for (int i = p; i <= q; ++i) {
      double v;
      if (u != 0.0)
        v = e2(i) / u;
      else
        v = e2(i) == 0.0 ? 0.0 : std::abs(e(i)) / machep;
      u = d(i) - x - v;
      if (u < 0.0) ++s;
    }
    return s;
  };

  m = sturm(1, n, t2) - sturm(1, n, t1);
  if (m > mm) {
    ierr = 3 * n + 1;
    return;
  }

  // Work storage: elimination factors (rv1..rv4), bisection bounds (rv4,
  // rv5) and the iterated vector (rv6).
  Array1<double> rv1(n), rv2(n), rv3(n), rv4(n), rv5(n), rv6(n);
  int q = 0, r = 0;
  while (q < n && r < m) {
    // The next unsplit block p..q and its Gerschgorin interval [xu, x0].
    const int p = q + 1;
    double xu = d(p), x0 = d(p), u = 0.0, x1 = 0.0;
    for (q = p;; ++q) {
      x1 = u;
      u = 0.0;
      double v = 0.0;
      if (q != n) {
        u = std::abs(e(q + 1));
        v = e2(q + 1);
      }
      xu = std::min(d(q) - (x1 + u), xu);
      x0 = std::max(d(q) + (x1 + u), x0);
      if (v == 0.0) break;
    }
    x1 = machep * std::max(std::abs(xu), std::abs(x0));
    if (eps1 <= 0.0) eps1 = -x1;

    if (p == q) {
      // An isolated diagonal entry is an eigenvalue with a unit vector.
      if (!(t1 > d(p) || d(p) >= t2)) {
        ++r;
        for (int i = 1; i <= n; ++i) z(i, r) = 0.0;
        w(r) = d(p);
        z(p, r) = 1.0;
      }
      continue;
    }

    x1 *= q - p + 1;
    const double a = std::max(t1, xu - x1), b = std::min(t2, x0 + x1);
    const int m1 = sturm(p, q, a) + 1;
    const int m2 = sturm(p, q, b);
    if (m1 > m2) continue;

    // Bisection, from the highest index down; rv4 and rv5 hold the lower and
    // upper bound known for each index.
    for (int i = m1; i <= m2; ++i) {
      rv5(i) = b;
      rv4(i) = a;
    }
    x0 = b;
    for (int k = m2; k >= m1; --k) {
      xu = a;
      for (int i = k; i >= m1; --i)
        if (xu < rv4(i)) {
          xu = rv4(i);
          break;
        }
      if (x0 > rv5(k)) x0 = rv5(k);
      for (;;) {
        x1 = (xu + x0) * 0.5;
        if (x0 - xu <= 2.0 * machep * (std::abs(xu) + std::abs(x0)) + std::abs(eps1)) break;
        const int s = sturm(p, q, x1);
        if (s >= k) {
          x0 = x1;
        } else {
          xu = x1;
          if (s >= m1) {
            rv4(s + 1) = x1;
            if (rv5(s) > x1) rv5(s) = x1;
          } else {
            rv4(m1) = x1;
          }
        }
      }
      rv5(k) = x1;
    }

    // Inverse iteration for each eigenvalue of the block, ascending.
    double norm = std::abs(d(p));
    for (int i = p + 1; i <= q; ++i) norm += std::abs(d(i)) + std::abs(e(i));
    const double eps2 = 1e-3 * norm;  // grouping distance
    const double eps3 = machep * norm;  // replaces zero pivots, separates equal values
    const double rows = q - p + 1;
    const double eps4 = rows * eps3;
    const double uk = eps4 / std::sqrt(rows);
    int group = 0;
    int srow = p;  // next row to seed when an iterate vanishes
    for (int k = m1; k <= m2; ++k) {
      ++r;
      int its = 1;
      w(r) = rv5(k);
      x1 = rv5(k);
      if (k != m1) {
        if (x1 - x0 >= eps2) group = -1;
        ++group;
        if (x1 <= x0) x1 = x0 + eps3;
      }

      // Elimination of T - x1 I with interchanges; the starting vector.
      double v = 0.0;
      for (int i = p; i <= q; ++i) {
        rv6(i) = uk;
        if (i != p) {
          if (std::abs(e(i)) >= std::abs(u)) {
            xu = u / e(i);
            rv4(i) = xu;
            rv1(i - 1) = e(i);
            rv2(i - 1) = d(i) - x1;
            rv3(i - 1) = i != q ? e(i + 1) : 0.0;
            u = v - xu * rv2(i - 1);
            v = -xu * rv3(i - 1);
            continue;
          }
          xu = e(i) / u;
          rv4(i) = xu;
          rv1(i - 1) = u;
          rv2(i - 1) = v;
          rv3(i - 1) = 0.0;
          u = d(i) - x1 - xu * v;
        } else {
          u = d(i) - x1;
        }
        if (i != q) v = e(i + 1);
      }
      if (u == 0.0) u = eps3;
      rv1(q) = u;
      rv2(q) = 0.0;
      rv3(q) = 0.0;

      for (;;) {
        // Back substitution.
        for (int i = q; i >= p; --i) {
          rv6(i) = (rv6(i) - u * rv2(i) - v * rv3(i)) / rv1(i);
          v = u;
          u = rv6(i);
        }
        // Orthogonalise against the earlier members of the group.
        for (int jj = 1; jj <= group; ++jj) {
          const int j = r - group - 1 + jj;
          double proj = 0.0;
          for (int i = p; i <= q; ++i) proj += rv6(i) * z(i, j);
          for (int i = p; i <= q; ++i) rv6(i) -= proj * z(i, j);
        }
        double sum = 0.0;
        for (int i = p; i <= q; ++i) sum += std::abs(rv6(i));
        if (sum >= 1.0) break;
        if (its == 5) {
          ierr = 4 * n + r;
          return;
        }
        if (sum != 0.0) {
          const double scale = eps4 / sum;
          for (int i = p; i <= q; ++i) rv6(i) *= scale;
        } else {
          rv6(srow) = eps4;
          ++srow;
          if (srow > q) srow = p;
        }
        // The recorded elimination applied to the new right-hand side.
        for (int i = p + 1; i <= q; ++i) {
          u = rv6(i);
          if (rv1(i - 1) == e(i)) {
            u = rv6(i - 1);
            rv6(i - 1) = rv6(i);
          }
          rv6(i) = u - rv4(i) * rv6(i - 1);
        }
        ++its;
      }

      double ss = 0.0;
      for (int i = p; i <= q; ++i) ss += rv6(i) * rv6(i);
      const double scale = 1.0 / std::sqrt(ss);
      for (int i = 1; i <= n; ++i) z(i, r) = 0.0;
      for (int i = p; i <= q; ++i) z(i, r) = rv6(i) * scale;
      x0 = x1;
    }
  }
}

}  // namespace semitri
