/*
 * Applies a tabulated quadrature rule to triangles by turning its coordinates into points between
 * the corners and scaling the weighted sum by the area. For many functions on one triangle,
 * triangle_rule_map() runs once and its output arrays go to triangle_mapped_integrate(), which
 * applies no area of its own. triangle_subdivide_integrate() instead repeats the rule on smaller
 * triangles and scales once at the end.
 */
#include "collections/triangle_rules.hpp"

#include <cmath>

namespace semitri {

double triangle_unit_measure() { return 0.5; }

// The absolute value makes the order of the corners irrelevant; corners on one line give 0.
double triangle_measure(const Array1<double>& x, const Array1<double>& y) {
  return std::abs(x(1) * (y(2) - y(3)) + x(2) * (y(3) - y(1)) + x(3) * (y(1) - y(2))) / 2.0;
}

void triangle_unit_integrate(const Integrand2& f, int order, const Array1<double>& xtab,
                             const Array1<double>& ytab, const Array1<double>& weight,
                             double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += weight(i) * f(xtab(i), ytab(i));
  result = 0.5 * sum;
}

void triangle_integrate(const Integrand2& f, const Array1<double>& x, const Array1<double>& y,
                        int order, const Array1<double>& xtab, const Array1<double>& ytab,
                        const Array1<double>& weight, double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) {
    const double xi = xtab(i), eta = ytab(i), zeta = 1.0 - xi - eta;
    sum += weight(i) * f(xi * x(1) + eta * x(2) + zeta * x(3), xi * y(1) + eta * y(2) + zeta * y(3));
  }
  result = triangle_measure(x, y) * sum;
}

void triangle_rule_map(const Array1<double>& x, const Array1<double>& y, int order,
                       const Array1<double>& xtab, const Array1<double>& ytab,
                       const Array1<double>& weight, Array1<double>& xout, Array1<double>& yout,
                       Array1<double>& wout) {
  const double area = triangle_measure(x, y);
  ensure_extent(xout, order);
  ensure_extent(yout, order);
  ensure_extent(wout, order);
  for (int i = 1; i <= order; ++i) {
    const double xi = xtab(i), eta = ytab(i), zeta = 1.0 - xi - eta;
    // xout and yout must not be the arrays x and y: the first point written would move a corner
    // that the next one uses.
    xout(i) = xi * x(1) + eta * x(2) + zeta * x(3);
    yout(i) = xi * y(1) + eta * y(2) + zeta * y(3);
    // A one-point rule of weight 1/2 on a triangle of area 3 gets 0.5 * 2 * 3 = 3.
    wout(i) = weight(i) * 2.0 * area;
  }
}

void triangle_mapped_integrate(const Integrand2& f, int order, const Array1<double>& xout,
                               const Array1<double>& yout, const Array1<double>& wout,
                               double& result) {
  result = 0.0;
  for (int i = 1; i <= order; ++i) result += wout(i) * f(xout(i), yout(i));
}

void triangle_subdivide_integrate(const Integrand2& f, const Array1<double>& x,
                                  const Array1<double>& y, int nsub, int order,
                                  const Array1<double>& xtab, const Array1<double>& ytab,
                                  const Array1<double>& weight, double& result) {
  result = 0.0;
  if (nsub < 1) return;
  const int m = nsub;
  // Lattice point P(a, b) = V2 + (a/m)(V1 - V2) + (b/m)(V3 - V2).
  auto px = [&](int a, int b) {
    return x(2) + (static_cast<double>(a) / m) * (x(1) - x(2)) +
           (static_cast<double>(b) / m) * (x(3) - x(2));
  };
  auto py = [&](int a, int b) {
    return y(2) + (static_cast<double>(a) / m) * (y(1) - y(2)) +
           (static_cast<double>(b) / m) * (y(3) - y(2));
  };
  double sum = 0.0;
  auto on_triangle = [&](int a1, int b1, int a2, int b2, int a3, int b3) {
    const double ax = px(a1, b1), ay = py(a1, b1);
    const double bx = px(a2, b2), by = py(a2, b2);
    const double cx = px(a3, b3), cy = py(a3, b3);
    // xi leads to the third corner passed and eta to the second. For nsub = 1 these are V3 and V1,
    // where triangle_integrate() has V1 and V2, so an unsymmetric rule samples other points.
    for (int i = 1; i <= order; ++i)
      sum += weight(i) * f(ax + xtab(i) * (cx - ax) + ytab(i) * (bx - ax),
                           ay + xtab(i) * (cy - ay) + ytab(i) * (by - ay));
  };
  // Strip i lies between the lines a + b = i - 1 and a + b = i and holds
  // 2i - 1 sub-triangles: odd j = 2k - 1 point away from V2, even j = 2k
  // towards it.
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= 2 * i - 1; ++j) {
      // An odd j has one corner on a + b = i - 1 and two on a + b = i, an even j the reverse. In
      // strip 2, j = 1 gives (1,0) (2,0) (1,1) and j = 2 gives (1,1) (1,0) (0,1).
      if (j % 2 == 1) {
        const int k = (j + 1) / 2;
        on_triangle(i - k, k - 1, i - k + 1, k - 1, i - k, k);
      } else {
        const int k = j / 2;
        on_triangle(i - k, k, i - k, k - 1, i - k - 1, k);
      }
    }
  // The strips hold 1 + 3 + ... + (2m - 1) = m^2 sub-triangles of equal area; the cast keeps m * m
  // from overflowing an int.
  result = sum * triangle_measure(x, y) / (static_cast<double>(m) * m);
}

}  // namespace semitri
