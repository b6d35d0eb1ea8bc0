/*
 * Builds point and weight tables on the reference square and applies them to a function of two
 * variables. square_unit_set fills order, x, y and w together, and the two integrators take that
 * set unchanged. Both divide the weights by their sum 4 to get a mean value; square_integrate also
 * shifts and scales the points and multiplies by the area.
 */
#include "collections/square_rules.hpp"

#include <cmath>
#include <string>

#include "common/stop.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

void square_unit_set(std::ostream& out, int rule, int& order, Array1<double>& x,
                     Array1<double>& y, Array1<double>& w) {
  // Entry 0 is a filler that lets rule index the table directly.
  static const int orders[7] = {0, 1, 4, 9, 12, 13, 64};
  if (rule < 1 || rule > 6)
    stop_run(out, {"", "SQUARE_UNIT_SET - Fatal error!",
                   "  Illegal value of NORDER = " + std::to_string(rule)});
  order = orders[rule];
  ensure_extent(x, order);
  ensure_extent(y, order);
  ensure_extent(w, order);
  auto fill = [&](int from, int to, double v) {
    for (int i = from; i <= to; ++i) w(i) = v;
  };
  switch (rule) {
    case 1:
      put_values(x, {0.0});
      put_values(y, {0.0});
      put_values(w, {4.0});
      break;
    case 2: {
      const double a = 1.0 / std::sqrt(3.0);
      put_values(x, {-a, a, -a, a});
      put_values(y, {-a, -a, a, a});
      fill(1, 4, 1.0);
      break;
    }
    case 3: {
      const double g = std::sqrt(3.0 / 5.0);
      put_values(x, {0.0, -g, g, -g, g, 0.0, -g, g, 0.0});
      put_values(y, {0.0, -g, -g, g, g, -g, 0.0, 0.0, g});
      // Products of the one-dimensional weights 8/9 (middle) and 5/9 (ends): centre, then corners,
      // then side points, in the order of the coordinates above. They add up to (64 + 100 + 160) /
      // 81 = 4.
      w(1) = 64.0 / 81.0;
      fill(2, 5, 25.0 / 81.0);
      fill(6, 9, 40.0 / 81.0);
      break;
    }
    case 4: {
      const double r = 0.9258200997725514, s = 0.3805544332083156, t = 0.8059797829185988;
      put_values(x, {r, 0.0, -r, 0.0, s, -s, -s, s, t, -t, -t, t});
      put_values(y, {0.0, r, 0.0, -r, s, s, -s, -s, t, t, -t, -t});
      // Each group of four shares a distance from the centre, so the weights must follow the point
      // order: axes first, then the inner and the outer diagonal points.
      fill(1, 4, 0.2419753086419753);
      fill(5, 8, 0.5205929166673945);
      fill(9, 12, 0.23743177469063023);
      break;
    }
    case 5: {
      const double a = 0.5855400437691199, b = 0.9294970720978286, c = 0.579685425866102;
      put_values(x, {0.0, a, -a, 0.0, 0.0, b, b, -b, -b, c, c, -c, -c});
      put_values(y, {0.0, 0.0, 0.0, a, -a, c, -c, c, -c, b, -b, b, -b});
      w(1) = 0.04938271604938271;
      fill(2, 5, 0.6049382716049383);
      fill(6, 13, 0.19135802469135801);
      break;
    }
    default: {
      Array1<double> u(8), v(8);
      legendre_set(out, 8, u, v);
      for (int i = 1; i <= 8; ++i)
        for (int j = 1; j <= 8; ++j) {
          // Numbers the pairs 1 to 64 with j fastest; i = 2, j = 1 gives 9.
          const int k = 8 * (i - 1) + j;
          x(k) = u(i);
          y(k) = u(j);
          w(k) = v(i) * v(j);
        }
      break;
    }
  }
}

void square_unit_integrate(const Integrand2& f, int order, const Array1<double>& x,
                           const Array1<double>& y, const Array1<double>& w, double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += w(i) * f(x(i), y(i));
  result = sum / 4.0;
}

void square_integrate(const Integrand2& f, double xc, double yc, double r, int order,
                      const Array1<double>& x, const Array1<double>& y, const Array1<double>& w,
                      double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += w(i) / 4.0 * f(xc + r * x(i), yc + r * y(i));
  // For f = 1 the sum is 1 and the result is the area, 4 r^2.
  result = 4.0 * r * r * sum;
}

}  // namespace semitri
