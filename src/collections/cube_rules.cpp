/*
 * Integrates functions over cubes, boxes and cubical shells by weighted point sums. cube_unit_nd
 * calls the midpoint sum with 1 to k cells per axis and combines the results by extrapolation,
 * while the Gauss and shell rules each use one fixed set of points.
 */
#include "collections/cube_rules.hpp"

#include <cmath>
#include <cstdint>
#include <string>

#include "collections/rule_helpers.hpp"
#include "common/stop.hpp"

namespace semitri {

namespace {

constexpr int kMaxSums = 10;

// Row i: the Lagrange weights for extrapolating a polynomial in h^2 to
// h = 0 from the nodes h = 1, 1/2, .., 1/i; entries above the diagonal 0.
Array2<double> richardson_table() {
  Array2<double> t(kMaxSums, kMaxSums);
  for (int i = 1; i <= kMaxSums; ++i)
    for (int j = 1; j <= i; ++j) {
      // The factors come from the nodes 1/j and 1/m in h^2. Row 2 is -1/3, 4/3, and each row sums
      // to 1.
      double w = 1.0;
      for (int m = 1; m <= i; ++m)
        if (m != j) w *= static_cast<double>(j * j) / static_cast<double>(j * j - m * m);
      t(i, j) = w;
    }
  return t;
}

}  // namespace

void cube_midpoint_sum_nd(const IntegrandN& f, int n, int k, double& result) {
  Array1<int> a(n);
  Array1<double> x(n);
  TupleState state;
  bool more = false;
  int64_t count = 1;
  for (int i = 1; i <= n; ++i) count *= k;
  double sum = 0.0;
  for (int64_t p = 1; p <= count; ++p) {
    tuple_next_base(n, a, more, k, state);
    // Maps the digits 0 to k - 1 to cell midpoints in [-1, 1]: for k = 2 they become -0.5 and 0.5.
    for (int l = 1; l <= n; ++l) x(l) = static_cast<double>(2 * a(l) - k + 1) / k;
    sum += f(n, x) / static_cast<double>(count);
  }
  // The sum is a mean value; 2^n is the volume of the cube.
  result = std::ldexp(sum, n);
}

void cube_unit_nd(std::ostream& out, const IntegrandN& f, Array1<double>& qa, Array1<double>& qb,
                  int n, int k) {
  const Array2<double> richardson = richardson_table();
  if (k > kMaxSums)
    stop_run(out, {"", "CUBE_UNIT_ND - Fatal error!",
                   "  K must be no greater than KMAX = " + std::to_string(kMaxSums),
                   "  but the input K is " + std::to_string(k)});
  // With no sums there is nothing to extrapolate (and no entry to copy).
  if (k < 1) return;
  ensure_extent(qa, k);
  ensure_extent(qb, k);
  for (int j = 1; j <= k; ++j) cube_midpoint_sum_nd(f, n, j, qa(j));
  qb(1) = qa(1);
  // For f = x^2 in one dimension qa is 0, 0.5, so qb(2) = 4/3 * 0.5 = 2/3, the exact integral.
  for (int i = 2; i <= k; ++i) {
    qb(i) = 0.0;
    for (int j = 1; j <= i; ++j) qb(i) += richardson(i, j) * qa(j);
  }
}

double cube_unit_volume_nd(int n) { return std::ldexp(1.0, n); }

void cube_gauss_product_3d(const Integrand3& f, double& result) {
  const double g = 0.5773502691896258;
  result = f(g, g, g) + f(g, g, -g) + f(g, -g, g) + f(g, -g, -g) + f(-g, g, g) + f(-g, g, -g) +
           f(-g, -g, g) + f(-g, -g, -g);
}

void box_gauss_product_3d(const Integrand3& f, const Array1<double>& a, const Array1<double>& b,
                          double& result) {
  const double g = 0.5773502691896258;
  const double t[2] = {-g, g};
  // s = -1 gives b and s = 1 gives a; the nodes are symmetric, so the direction does not matter.
  auto coordinate = [&](int i, double s) { return ((1.0 - s) * b(i) + (1.0 + s) * a(i)) / 2.0; };
  double sum = 0.0;
  for (double tx : t)
    for (double ty : t)
      for (double tz : t)
        sum += f(coordinate(1, tx), coordinate(2, ty), coordinate(3, tz)) / 8.0;
  result = (b(1) - a(1)) * (b(2) - a(2)) * (b(3) - a(3)) * sum;
}

void cube_shell_rule_nd(const IntegrandN& f, int n, double r1, double r2, double& result) {
  result = 0.0;
  // Besides giving an empty shell the value 0, this avoids 0/0 in p.
  if (r1 == r2) return;
  // p and q = p / sqrt(3) are chosen to match the mean of a squared coordinate. For n = 3, r1 = 0,
  // r2 = 1: p^2 = 0.6, q^2 = 0.2, and (0.6 + 2 * 0.2) / 3 = 1/3, as over the full cube.
  const double p = std::sqrt(n * (std::pow(r2, n + 2) - std::pow(r1, n + 2)) /
                             ((n + 2) * (std::pow(r2, n) - std::pow(r1, n))));
  const double q = p / 1.7320508075688772;
  const int64_t patterns = int64_t{1} << n;
  const double w = 1.0 / (static_cast<double>(n) * static_cast<double>(patterns));
  Array1<double> x(n);
  Array1<int> member(n);
  double sum = 0.0;
  for (int j = 1; j <= n; ++j) {
    // Each j restarts from the all-negative corner, with p on axis j and q on the others.
    for (int i = 1; i <= n; ++i) x(i) = -q;
    x(j) = -p;
    bool more = false;
    int ncard = 0, iadd = 0;
    for (int64_t s = 1; s <= patterns; ++s) {
      gray_code_subset_step(n, member, more, ncard, iadd);
      // Successive sign patterns differ in one member, so one flip updates the point; iadd = 0
      // leaves it unchanged.
      if (iadd > 0) x(iadd) = -x(iadd);
      sum += w * f(n, x);
    }
  }
  result = sum * cube_shell_volume_nd(n, r1, r2);
}

double cube_shell_volume_nd(int n, double r1, double r2) {
  return std::ldexp(std::pow(r2, n) - std::pow(r1, n), n);
}

}  // namespace semitri
