#include "numerics/quadrature.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

// The Jacobi polynomial P_n^(alpha, beta)(x) and its derivative, by the
// three-term recurrence. Extended precision keeps the rules correct to the
// last bit of a double.
using Real = long double;

void jacobi(int n, Real alpha, Real beta, Real x, Real& p, Real& dp) {
  Real p0 = 1.0L;
  Real p1 = 0.5L * (alpha - beta + (alpha + beta + 2.0L) * x);
  if (n == 0) {
    p = 1.0L;
    dp = 0.0L;
    return;
  }
  for (int k = 2; k <= n; ++k) {
    const Real s = 2.0L * k + alpha + beta;
    const Real a1 = 2.0L * k * (k + alpha + beta) * (s - 2.0L);
    const Real a2 = (s - 1.0L) * (alpha * alpha - beta * beta);
    const Real a3 = (s - 2.0L) * (s - 1.0L) * s;
    const Real a4 = 2.0L * (k + alpha - 1.0L) * (k + beta - 1.0L) * s;
    const Real p2 = ((a2 + a3 * x) * p1 - a4 * p0) / a1;
    p0 = p1;
    p1 = p2;
  }
  p = p1;
  // (2n + a + b)(1 - x^2) P_n' = n (a - b - (2n + a + b) x) P_n + 2 (n + a)(n + b) P_{n-1}
  const Real s = 2.0L * n + alpha + beta;
  dp = (n * (alpha - beta - s * x) * p1 + 2.0L * (n + alpha) * (n + beta) * p0) /
       (s * (1.0L - x) * (1.0L + x));
}

// Gauss-Jacobi rule of order n for the weight (1 - x)^alpha (1 + x)^beta
// with whole exponents: roots located by sign changes on a fine grid, then
// narrowed by bisection and polished by Newton steps; ascending abscissas.
void gauss_jacobi(int n, int alpha, int beta, std::vector<double>& x, std::vector<double>& w) {
  x.clear();
  w.clear();
  const int grid = 200 * n + 400;
  auto value = [&](Real t) {
    Real p, dp;
    jacobi(n, alpha, beta, t, p, dp);
    return p;
  };
  const Real pi = 3.141592653589793238462643383279502884L;
  std::vector<Real> roots;
  Real tprev = -1.0L, pprev = value(-1.0L);
  for (int g = 1; g <= grid && static_cast<int>(roots.size()) < n; ++g) {
    // Cosine spacing crowds the grid toward the ends, where the roots crowd.
    const Real t = -std::cos(pi * g / grid);
    const Real pt = value(t);
    if ((pprev < 0.0L) != (pt < 0.0L)) {
      Real a = tprev, b = t;
      const bool neg_a = pprev < 0.0L;
      for (int it = 0; it < 40; ++it) {
        const Real m = 0.5L * (a + b);
        if ((value(m) < 0.0L) == neg_a) a = m; else b = m;
      }
      Real r = 0.5L * (a + b);
      for (int it = 0; it < 3; ++it) {
        Real p, dp;
        jacobi(n, alpha, beta, r, p, dp);
        if (dp != 0.0L) r -= p / dp;
      }
      roots.push_back(r);
    }
    tprev = t;
    pprev = pt;
  }
  // 2^(a+b+1) (n+a)! (n+b)! / ((n+a+b)! n!), as exact products of integers
  Real c = std::ldexp(1.0L, alpha + beta + 1);
  for (int k = n + 1; k <= n + alpha; ++k) c *= k;
  for (int k = n + beta + 1; k <= n + alpha + beta; ++k) c /= k;
  for (Real r : roots) {
    Real p, dp;
    jacobi(n, alpha, beta, r, p, dp);
    x.push_back(static_cast<double>(r));
    w.push_back(static_cast<double>(c / ((1.0L - r) * (1.0L + r) * dp * dp)));
  }
}

}  // namespace

void legendre_set(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w) {
  if (!((norder >= 1 && norder <= 20) || norder == 32 || norder == 64))
    stop_run(out, {"", "LEGENDRE_SET - Fatal error!",
                   "  Illegal value of NORDER = " + std::to_string(norder),
                   "  Legal values are 1 to 20, 32 or 64."});
  std::vector<double> r, wt;
  gauss_jacobi(norder, 0, 0, r, wt);
  // Exact symmetry about 0: pair each root with its mirror.
  for (int i = 1; i <= norder; ++i) {
    const int j = norder + 1 - i;
    if (i > j) break;
    const double a = 0.5 * (r[j - 1] - r[i - 1]);
    const double b = 0.5 * (wt[i - 1] + wt[j - 1]);
    x(i) = i == j ? 0.0 : -a;
    x(j) = i == j ? 0.0 : a;
    w(i) = b;
    w(j) = b;
  }
}

void legendre_set_x1(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w) {
  if (norder < 1 || norder > 9)
    stop_run(out, {"", "LEGENDRE_SET_X1 - Fatal error!",
                   "  Illegal input value of NORDER = " + std::to_string(norder)});
  std::vector<double> r, wt;
  gauss_jacobi(norder, 0, 1, r, wt);
  for (int i = 1; i <= norder; ++i) {
    x(i) = r[i - 1];
    w(i) = wt[i - 1];
  }
}

void triangleproductrule(std::ostream& out, int n, int& npt, Array1<double>& x,
                         Array1<double>& y, Array1<double>& w) {
  const int m = std::max(n, 1);
  Array1<double> b(m), bw(m), a(m), aw(m);
  legendre_set(out, n, b, bw);
  legendre_set_x1(out, n, a, aw);
  npt = n * n;
  for (int j = 1; j <= n; ++j) {
    b(j) = (b(j) + 1.0) / 2.0;
    bw(j) = bw(j) / 2.0;
    a(j) = (a(j) + 1.0) / 2.0;
    aw(j) = aw(j) / 2.0;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int k = (i - 1) * n + j;
      x(k) = 1.0 - a(i);
      y(k) = a(i) * b(j);
      w(k) = aw(i) * bw(j);
    }
}

void setquadrature(std::ostream& out, Systems& sys, int code) {
  if (code == 1)
    triangleproductrule(out, quadorder, sys.quadnpt, sys.quadx, sys.quady, sys.quadw);
  else if (code == 2)
    triangle_unit_set(out, quadorder, sys.quadnpt, sys.quadx, sys.quady, sys.quadw);
  for (int k = 1; k <= kQuadCapacity; ++k) sys.quadz(k) = 1.0 - sys.quadx(k) - sys.quady(k);
}

void setquadrature(Simulation& sim, int code) { setquadrature(sim.out, sim.systems, code); }

}  // namespace semitri
