#include "collections/polytope_rules.hpp"

#include <cmath>

#include "collections/rule_helpers.hpp"

namespace semitri {

namespace {

// The height rule of the cone and the pyramid: the 4-point Gauss rule on
// [0, 1] for the weight (1 - z)^2 (weights summing to 1/3), to ten digits.
constexpr double kHeight[4] = {0.04850054945, 0.2386007376, 0.5170472951, 0.7958514179};
constexpr double kHeightWeight[4] = {0.1108884156, 0.1434587878, 0.06863388717, 0.01035224075};

// The cross-section of both: four axis points at radius a s and two rings
// of four diagonal points at e s and g s, each group with its weight (the
// weights of a group sum to 3 over the four points, so that with the
// height weights and the volume the rule has total weight 1).
void cross_section_product(const Integrand3& f, double a, double wa, double e, double we,
                           double g, double wg, double& sum) {
  for (int k = 0; k < 4; ++k) {
    const double s = 1.0 - kHeight[k];
    const double z = kHeight[k];
    const double d = a * s;
    sum += kHeightWeight[k] * wa * (f(d, 0.0, z) + f(-d, 0.0, z) + f(0.0, d, z) + f(0.0, -d, z));
  }
  for (int k = 0; k < 4; ++k) {
    const double s = 1.0 - kHeight[k];
    const double z = kHeight[k];
    const double u = e * s, v = g * s;
    sum += kHeightWeight[k] * we * (f(u, u, z) + f(-u, u, z) + f(-u, -u, z) + f(u, -u, z));
    sum += kHeightWeight[k] * wg * (f(v, v, z) + f(-v, v, z) + f(-v, -v, z) + f(v, -v, z));
  }
}

}  // namespace

void hexagon_rule_set(int rule, int& order, Array1<double>& xtab, Array1<double>& ytab,
                      Array1<double>& weight) {
  const double h = 0.8660254037844386;
  static const int orders[5] = {0, 1, 4, 7, 7};
  if (rule < 1 || rule > 4) {
    order = 0;
    return;
  }
  order = orders[rule];
  ensure_extent(xtab, order);
  ensure_extent(ytab, order);
  ensure_extent(weight, order);
  switch (rule) {
    case 1:
      put_values(xtab, {0.0});
      put_values(ytab, {0.0});
      put_values(weight, {1.0});
      break;
    case 2: {
      const double a = 0.6454972243679028;
      put_values(xtab, {a, -a, 0.0, 0.0});
      put_values(ytab, {0.0, 0.0, a, -a});
      put_values(weight, {0.25, 0.25, 0.25, 0.25});
      break;
    }
    case 3:
      put_values(xtab, {0.0, 1.0, -1.0, 0.5, -0.5, 0.5, -0.5});
      put_values(ytab, {0.0, 0.0, 0.0, h, h, -h, -h});
      weight(1) = 0.5833333333333334;
      for (int i = 2; i <= 7; ++i) weight(i) = 0.06944444444444445;
      break;
    default: {
      const double b = 0.7483314773547882, b2 = 0.3741657386773941, c = 0.6480740698407861;
      put_values(xtab, {0.0, b, -b, b2, -b2, b2, -b2});
      put_values(ytab, {0.0, 0.0, 0.0, c, c, -c, -c});
      weight(1) = 0.25595238095238093;
      for (int i = 2; i <= 7; ++i) weight(i) = 0.12400793650793651;
      break;
    }
  }
}

void hexagon_rule_sum(const Integrand2& f, double cx, double cy, double r, int order,
                      const Array1<double>& xtab, const Array1<double>& ytab,
                      const Array1<double>& weight, double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += weight(i) * f(cx + r * xtab(i), cy + r * ytab(i));
  result = sum * hexagon_area(r);
}

double hexagon_area(double r) { return 2.598076211353316 * r * r; }

double hexagon_unit_area() { return 2.598076211353316; }

void cone_unit_rule_3d(const Integrand3& f, double& result) {
  // The cross-section is the 12-point disk rule of degree 7 (circle rule 9:
  // axis points at sqrt(3)/2, diagonal points at 0.3229.. and 0.6441..) with
  // its weights times 3. (With the weights 3 x 0.0914.. and 0.2536.. for the
  // diagonal rings the rule was exact only through degree 1.)
  double sum = 0.0;
  cross_section_product(f, 0.8660254037844386, 3.0 * (2.0 / 27.0), 0.3229149920674005,
                        3.0 * 0.12321068919101448, 0.6441713103894645, 3.0 * 0.05271523673491145,
                        sum);
  result = sum * pi_value() / 3.0;
}

double cone_volume_3d(double r, double h) { return pi_value() / 3.0 * h * r * r; }

void pyramid_unit_rule_3d(const Integrand3& f, double& result) {
  // The cross-section is the 12-point square rule of degree 7 with its
  // weights times 3/4; its axis points lie at sqrt(6/7) of the half-side.
  // (An axis radius of sqrt(6)/7 made the rule exact only through degree 1.)
  double sum = 0.0;
  cross_section_product(f, 0.9258200997725514, 0.1814814814814815, 0.3805544332083156,
                        0.3904446875005459, 0.8059797829185988, 0.17807383101797267, sum);
  result = sum * 4.0 / 3.0;
}

double pyramid_volume_3d(double r, double h) { return 4.0 / 3.0 * h * r * r; }

void octahedron_unit_rule_nd(const IntegrandN& f, int n, double& result) {
  Array1<double> x(n);
  const double r = std::sqrt(2.0 * n / ((n + 1.0) * (n + 2.0)));
  const double w = 1.0 / (2.0 * n);
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    x(i) = r;
    sum += w * f(n, x);
    x(i) = -r;
    sum += w * f(n, x);
    x(i) = 0.0;
  }
  result = sum * octahedron_unit_volume_nd(n);
}

double octahedron_unit_volume_nd(int n) {
  double v = 1.0;
  for (int i = 1; i <= n; ++i) v *= 2.0 / i;
  return v;
}

}  // namespace semitri
