/*
 * Approximates integrals by summing weighted function values at Gauss points mapped from [-1, 1]
 * onto the actual region. The plane and solid rules share one generator of weighted (x, y) points;
 * the solid rule adds a third sum along z at each of them. The rectangle rule instead takes its
 * points and weights from the caller and applies them to every cell of a grid.
 */
#include "collections/gauss16_rules.hpp"

#include <sstream>
#include <string>

#include "common/stop.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

struct Gauss16 {
  Array1<double> t{16}, w{16};
  Gauss16() {
    std::ostringstream unused;  // order 16 is always legal
    legendre_set(unused, 16, t, w);
  }
};

}  // namespace

double gauss16_interval(const Integrand1& f, double a, double b) {
  const Gauss16 g;
  double sum = 0.0;
  // The halved weights sum to 1, so the final factor b - a supplies the length and, when b < a,
  // the sign. With a = 0, b = 4 and t = 0.5 the point is (4 + 2) / 2 = 3.
  for (int i = 1; i <= 16; ++i) sum += g.w(i) / 2.0 * f((a + b + (b - a) * g.t(i)) / 2.0);
  return (b - a) * sum;
}

namespace {

// The 16 x 16 points of the plane region a <= x <= b, lower(x) <= y <=
// upper(x), each handed to point(x, y, weight) with the weight
// w_i / 2 (b - a) w_j h of the product rule.
template <class Point>
void plane_points(const Gauss16& g, double a, double b, const Integrand1& upper,
                  const Integrand1& lower, Point point) {
  for (int i = 1; i <= 16; ++i) {
    const double x = (a + b + (b - a) * g.t(i)) / 2.0;
    const double lo = lower(x);
    const double hi = upper(x);
    // The half-height is negative where the curves cross over, so that part of the region counts
    // negatively.
    const double h = (hi - lo) / 2.0;
    for (int j = 1; j <= 16; ++j)
      point(x, g.t(j) * h + (hi + lo) / 2.0, g.w(i) / 2.0 * (b - a) * g.w(j) * h);
  }
}

}  // namespace

double gauss16_between_curves(const Integrand2& f, double a, double b, const Integrand1& upper,
                              const Integrand1& lower) {
  const Gauss16 g;
  double sum = 0.0;
  plane_points(g, a, b, upper, lower, [&](double x, double y, double w) { sum += w * f(x, y); });
  return sum;
}

double gauss16_between_surfaces(const Integrand3& f, double a, double b, const Integrand1& upper,
                                const Integrand1& lower, const Integrand2& top,
                                const Integrand2& bottom) {
  const Gauss16 g;
  double sum = 0.0;
  plane_points(g, a, b, upper, lower, [&](double x, double y, double w) {
    const double zb = bottom(x, y);
    const double zt = top(x, y);
    const double s = (zt - zb) / 2.0;
    // The weight w already covers the plane area, so only the z weight and half-height s are
    // multiplied in. This makes 16^3 = 4096 calls of f.
    for (int k = 1; k <= 16; ++k) sum += w * g.w(k) * s * f(x, y, g.t(k) * s + (zt + zb) / 2.0);
  });
  return sum;
}

void rectangle_sub_2d(std::ostream& out, const Integrand2& f, const Array1<double>& xval,
                      const Array1<double>& yval, const Array1<int>& nsub, int order,
                      const Array1<double>& xtab, const Array1<double>& ytab,
                      const Array1<double>& weight, double& result) {
  result = 0.0;
  // This test precedes the count check, so a degenerate rectangle returns 0 even with a
  // nonpositive nsub.
  if (xval(1) == xval(2) || yval(1) == yval(2)) return;
  for (int axis = 1; axis <= 2; ++axis)
    if (nsub(axis) < 1)
      stop_run(out, {"", "RECTANGLE_SUB_2D - Fatal error!",
                     "  Nonpositive value of NSUB(I) = " + std::to_string(nsub(axis)),
                     "  for index I = " + std::to_string(axis)});
  const int mx = nsub(1), my = nsub(2);
  const double x1 = xval(1), x2 = xval(2), y1 = yval(1), y2 = yval(2);
  for (int j = 1; j <= mx; ++j) {
    // The upper edge of cell j and the lower edge of cell j + 1 come from the same expression, so
    // neighbours meet without gaps. With x1 = 0, x2 = 8 and mx = 4, cell 2 runs from 2 to 4.
    const double xlo = ((mx - j + 1) * x1 + (j - 1) * x2) / mx;
    const double xhi = ((mx - j) * x1 + j * x2) / mx;
    const double dx = xhi - xlo;
    for (int k = 1; k <= my; ++k) {
      const double ylo = ((my - k + 1) * y1 + (k - 1) * y2) / my;
      const double yhi = ((my - k) * y1 + k * y2) / my;
      const double dy = yhi - ylo;
      double sum = 0.0;
      for (int l = 1; l <= order; ++l)
        sum += 0.25 * weight(l) * f(xlo + (xtab(l) + 1.0) * dx / 2.0,
                                    ylo + (ytab(l) + 1.0) * dy / 2.0);
      result += dx * dy * sum;
    }
  }
}

}  // namespace semitri
