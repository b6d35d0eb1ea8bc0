#include "collections/simplex_rules.hpp"

#include <algorithm>
#include <cmath>

#include "collections/dense_lu.hpp"

namespace semitri {

namespace {

// n! in floating point: exact through 22!, and no 32-bit overflow above 12.
double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// |det| of the vertex matrix bordered by ones; 0 when the factorisation
// reports a zero pivot or illegal dimensions.
double determinant_magnitude(std::ostream& out, int lda, int n, Array2<double>& v) {
  // The border goes in only when the rows exist; with lda < n + 1 the
  // factorisation reports the dimensions and factors nothing.
  if (lda >= n + 1)
    for (int k = 1; k <= n + 1; ++k) v(k, n + 1) = 1.0;
  Array1<int> ipvt(std::max(n + 1, 1));
  int info = 0;
  dge_fa(out, v, lda, n + 1, ipvt, info);
  if (info != 0) return 0.0;
  double det = 0.0;
  dge_det(out, v, lda, n + 1, ipvt, det);
  return std::abs(det);
}

}  // namespace

void simplex_rule_nd(std::ostream& out, const IntegrandN& f, int lda, int n, Array2<double>& v,
                     double& result) {
  // The vertices occupy rows 1 .. n + 1: with a leading dimension below
  // n + 1 they are not there to read, and the factorisation reports the
  // dimensions and gives the volume 0.
  if (lda < n + 1) {
    result = determinant_magnitude(out, lda, n, v);
    return;
  }
  const double l = 1.0 / std::sqrt(n + 2.0);
  const double w = 1.0 / (n + 1.0);
  Array1<double> c(n), x(n);
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int k = 1; k <= n + 1; ++k) s += v(k, i);
    c(i) = (1.0 - l) / (n + 1.0) * s;
  }
  double sum = 0.0;
  for (int k = 1; k <= n + 1; ++k) {
    for (int i = 1; i <= n; ++i) x(i) = c(i) + l * v(k, i);
    sum += w * f(n, x);
  }
  result = determinant_magnitude(out, lda, n, v) * sum / factorial(n);
}

double simplex_volume_nd(std::ostream& out, int lda, int n, Array2<double>& v) {
  return determinant_magnitude(out, lda, n, v) / factorial(n);
}

double parallelepiped_volume_nd(std::ostream& out, int lda, int n, Array2<double>& v) {
  return determinant_magnitude(out, lda, n, v);
}

double simplex_unit_volume_nd(int n) { return 1.0 / factorial(n); }

}  // namespace semitri
