/*
 * Holds tables of points and weights for the unit disk and applies them to a disk of any centre
 * and radius. A set routine sizes and fills the caller's arrays, which then go to the sum routine
 * of the same form, rt or xy. The weights of a rule sum to 1, so a sum forms a mean value first
 * and multiplies it by the area pi r^2 last.
 */
#include "collections/circle_rules.hpp"

#include <cmath>
#include <string>

#include "collections/rule_helpers.hpp"
#include "common/stop.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

// Equal angular weights at the angles 2 pi (k - 1) / nt.
void even_angles(int nt, Array1<double>& ta, Array1<double>& tw) {
  // For nt = 4 the angles are 0, pi/2, pi and 3 pi/2, with weight 0.25 each.
  for (int k = 1; k <= nt; ++k) {
    ta(k) = static_cast<double>(2 * (k - 1)) * pi_value() / nt;
    tw(k) = 1.0 / nt;
  }
}

// Gauss-Legendre of the given order mapped to the squared radius:
// r(j) = sqrt((x(j) + 1) / 2), weight w(j) / 2.
void radii_in_square(std::ostream& out, int order, Array1<double>& r, Array1<double>& w) {
  // The area element r dr dt equals d(r^2) dt / 2, so a polynomial in r^2 is integrated by
  // Gauss-Legendre in the squared radius. Mapping [-1, 1] to [0, 1] halves the weights, which then
  // sum to 1. A node x = 0 gives the radius 0.7071.
  Array1<double> x(order), wl(order);
  legendre_set(out, order, x, wl);
  for (int j = 1; j <= order; ++j) {
    r(j) = std::sqrt((x(j) + 1.0) / 2.0);
    w(j) = wl(j) / 2.0;
  }
}

}  // namespace

void circle_set_rt(std::ostream& out, int rule, int& nr, Array1<double>& ra, Array1<double>& rw,
                   int& nt, Array1<double>& ta, Array1<double>& tw, double& zw) {
  // Indexed by rule, entry 0 being unused. The point count is radii times angles, plus one when zw
  // is not zero: rule 7 has 2 * 10 + 1 = 21.
  static const int radii[10] = {0, 0, 1, 1, 1, 2, 3, 2, 4, 5};
  static const int angles[10] = {0, 0, 4, 4, 6, 4, 4, 10, 16, 20};
  if (rule < 1 || rule > 9)
    stop_run(out, {"", "CIRCLE_SET_RT - Fatal error!",
                   "  There is no rule of index " + std::to_string(rule)});
  nr = radii[rule];
  nt = angles[rule];
  ensure_extent(ra, nr);
  ensure_extent(rw, nr);
  ensure_extent(ta, nt);
  ensure_extent(tw, nt);
  switch (rule) {
    // With no radii and no angles the double loop of circle_sum_rt does not run, and the centre
    // alone carries the weight.
    case 1:
      zw = 1.0;
      break;
    case 2:
      put_values(ra, {0.5});
      put_values(rw, {1.0});
      // The angles are the odd multiples of pi/4, which even_angles does not produce.
      for (int k = 1; k <= 4; ++k) {
        ta(k) = static_cast<double>(2 * k - 1) * pi_value() / 4.0;
        tw(k) = 0.25;
      }
      zw = 0.0;
      break;
    case 3:
      put_values(ra, {1.0});
      put_values(rw, {1.0});
      even_angles(4, ta, tw);
      // Replaces the 0.25 set by even_angles, because the centre takes half of the weight: 4 *
      // 0.125 + 0.5 = 1.
      for (int k = 1; k <= 4; ++k) tw(k) = 0.125;
      zw = 0.5;
      break;
    case 4:
      put_values(ra, {0.816496580927726});
      put_values(rw, {1.0});
      even_angles(6, ta, tw);
      // Replaces the 1/6 set by even_angles: 6 * 0.125 + 0.25 = 1.
      for (int k = 1; k <= 6; ++k) tw(k) = 0.125;
      zw = 0.25;
      break;
    case 5:
      put_values(ra, {1.0, 0.7071067811865476});
      // Here the ring weights leave room for the centre instead: 1/6 + 2/3 + zw = 1, with the
      // angular weights still summing to 1.
      put_values(rw, {1.0 / 6.0, 2.0 / 3.0});
      even_angles(4, ta, tw);
      zw = 1.0 / 6.0;
      break;
    case 6:
      put_values(ra, {0.8660254037844386, 0.4566707612753182, 0.9109958036444294});
      put_values(rw, {0.2962962962962963, 0.4928427567640579, 0.2108609469396458});
      even_angles(4, ta, tw);
      zw = 0.0;
      break;
    case 7:
      put_values(ra, {0.5958615826865181, 0.9192110607898046});
      put_values(rw, {0.5124858261884216, 0.37640306270046725});
      even_angles(10, ta, tw);
      zw = 1.0 / 9.0;
      break;
    case 8:
      // Four radii at 16 angles give the same 64 points as rule 13 of circle_set_xy, in another
      // order.
      radii_in_square(out, 4, ra, rw);
      even_angles(16, ta, tw);
      zw = 0.0;
      break;
    default:
      radii_in_square(out, 5, ra, rw);
      even_angles(20, ta, tw);
      zw = 0.0;
      break;
  }
}

void circle_set_xy(std::ostream& out, int rule, int& order, Array1<double>& xtab,
                   Array1<double>& ytab, Array1<double>& weight) {
  static const int orders[14] = {0, 1, 4, 4, 4, 5, 7, 9, 9, 12, 16, 21, 25, 64};
  // The check must precede the table lookup, which has entries for 0 to 13 only.
  if (rule < 1 || rule > 13) {
    order = 0;
    stop_run(out, {"", "CIRCLE_SET_XY - Fatal error!",
                   "  There is no rule of index " + std::to_string(rule)});
  }
  order = orders[rule];
  ensure_extent(xtab, order);
  ensure_extent(ytab, order);
  ensure_extent(weight, order);
  const double s = 0.7071067811865476;
  const double h = 0.8660254037844386;
  // Both ends of the range are included and count from 1, like the arrays.
  auto fill_weight = [&](int from, int to, double w) {
    for (int i = from; i <= to; ++i) weight(i) = w;
  };
  switch (rule) {
    case 1:
      put_values(xtab, {0.0});
      put_values(ytab, {0.0});
      put_values(weight, {1.0});
      break;
    // Rules 2 to 4 share their weights and differ in radius and direction. The mean of x^2 over
    // the disk is 1/4; rule 2 gives 0.125, rule 3 gives 0.25 and rule 4 gives 0.5, so only rule 3
    // gets past degree 1.
    case 2:
      put_values(xtab, {0.5, -0.5, 0.0, 0.0});
      put_values(ytab, {0.0, 0.0, 0.5, -0.5});
      fill_weight(1, 4, 0.25);
      break;
    case 3:
      put_values(xtab, {0.5, -0.5, -0.5, 0.5});
      put_values(ytab, {0.5, 0.5, -0.5, -0.5});
      fill_weight(1, 4, 0.25);
      break;
    case 4:
      put_values(xtab, {s, -s, -s, s});
      put_values(ytab, {s, s, -s, -s});
      fill_weight(1, 4, 0.25);
      break;
    case 5:
      put_values(xtab, {0.0, 1.0, 0.0, -1.0, 0.0});
      put_values(ytab, {0.0, 0.0, 1.0, 0.0, -1.0});
      weight(1) = 0.5;
      fill_weight(2, 5, 0.125);
      break;
    case 6: {
      // a is sqrt(2/3) and a2 is half of it. As a2^2 + s^2 = 1/6 + 1/2 = 2/3, the six outer points
      // form a regular hexagon of radius a.
      const double a = 0.816496580927726, a2 = 0.408248290463863;
      put_values(xtab, {0.0, a, -a, a2, -a2, a2, -a2});
      put_values(ytab, {0.0, 0.0, 0.0, s, s, -s, -s});
      weight(1) = 0.25;
      fill_weight(2, 7, 0.125);
      break;
    }
    case 7:
      put_values(xtab, {0.0, 1.0, -1.0, 0.0, 0.0, 0.5, -0.5, -0.5, 0.5});
      put_values(ytab, {0.0, 0.0, 0.0, 1.0, -1.0, 0.5, 0.5, -0.5, -0.5});
      // The centre, the four points on the circle and the four inner ones add up to 1/6 + 4/24 +
      // 4/6 = 1.
      weight(1) = 1.0 / 6.0;
      fill_weight(2, 5, 1.0 / 24.0);
      fill_weight(6, 9, 1.0 / 6.0);
      break;
    case 8: {
      // Points lie on the chords x = 0 and x = s, -s. b is the 3-point Gauss node sqrt(0.6), and c
      // is b times the half chord 0.7071 at x = s.
      const double b = 0.7745966692414834, c = 0.5477225575051661;
      put_values(xtab, {0.0, s, -s, 0.0, 0.0, s, s, -s, -s});
      put_values(ytab, {0.0, 0.0, 0.0, b, -b, c, -c, c, -c});
      // Only the first five weights are listed; the fill below supplies entries 6 to 9.
      put_values(weight, {2.0 / 9.0, 1.0 / 9.0, 1.0 / 9.0, 5.0 / 36.0, 5.0 / 36.0});
      fill_weight(6, 9, 5.0 / 72.0);
      break;
    }
    case 9: {
      // These points lie on the diagonals, at radii p sqrt(2) = 0.4567 and q sqrt(2) = 0.9110. The
      // weights sum to 4 * (0.07407 + 0.12321 + 0.05272) = 1.
      const double p = 0.3229149920674005, q = 0.6441713103894645;
      put_values(xtab, {h, -h, 0.0, 0.0, p, -p, p, -p, q, q, -q, -q});
      put_values(ytab, {0.0, 0.0, h, -h, p, p, -p, -p, q, -q, q, -q});
      fill_weight(1, 4, 2.0 / 27.0);
      fill_weight(5, 8, 0.12321068919101448);
      fill_weight(9, 12, 0.05271523673491145);
      break;
    }
    case 10: {
      // c1 and c2 are the cosines of 72 and 36 degrees. On each chord the heights are the 4-point
      // Gauss nodes 0.33998 and 0.86114 times the half chord: at c1 that is 0.95106, giving d1 =
      // 0.3233 and d2 = 0.8190.
      const double c1 = 0.3090169943749474, c2 = 0.8090169943749475;
      const double d1 = 0.3233411869182042, d2 = 0.8189893005598975;
      const double e1 = 0.199835843478183, e2 = 0.5061632241685199;
      put_values(xtab, {c1, c1, -c1, -c1, c1, c1, -c1, -c1, c2, c2, -c2, -c2, c2, c2, -c2, -c2});
      put_values(ytab, {d1, -d1, d1, -d1, d2, -d2, d2, -d2, e1, -e1, e1, -e1, e2, -e2, e2, -e2});
      fill_weight(1, 4, 0.1179741667945628);
      fill_weight(5, 8, 0.06292753264293197);
      fill_weight(9, 12, 0.04506212192107375);
      fill_weight(13, 16, 0.024036178641431503);
      break;
    }
    case 11: {
      xtab(1) = 0.0;
      ytab(1) = 0.0;
      weight(1) = 1.0 / 9.0;
      const double ring[2] = {0.5958615826865181, 0.9192110607898046};
      const double ring_weight[2] = {0.051248582618842166, 0.037640306270046726};
      // Entry 1 is the centre, so i is raised before each ring point is stored and ends at 21.
      int i = 1;
      for (int r = 0; r < 2; ++r)
        for (int k = 1; k <= 10; ++k) {
          const double t = 2.0 * pi_value() * k / 10.0;
          ++i;
          xtab(i) = ring[r] * std::cos(t);
          ytab(i) = ring[r] * std::sin(t);
          weight(i) = ring_weight[r];
        }
      break;
    }
    case 12: {
      // The same chord construction with 5-point Gauss nodes, at x = 0, 0.5 and h and their mirror
      // images. At x = 0.5 the half chord is h, so y3 = 0.90618 * 0.86603 = 0.78477; the order of
      // the points must match the weight ranges below.
      const double y1 = 0.45308992296933204, y2 = 0.26923465505284155;
      const double y3 = 0.784774766980352, y4 = 0.4663281017098023;
      const double y5 = 0.9061798459386641, y6 = 0.5384693101056831;
      put_values(xtab, {0.0, 0.5, -0.5, h, -h, h, h, -h, -h, h, h, -h, -h, 0.5, 0.5, -0.5, -0.5, 0.5,
                 0.5, -0.5, -0.5, 0.0, 0.0, 0.0, 0.0});
      put_values(ytab, {0.0, 0.0, 0.0, 0.0, 0.0, y1, -y1, y1, -y1, y2, -y2, y2, -y2, y3, -y3, y3, -y3,
                 y4, -y4, y4, -y4, y5, -y5, y6, -y6});
      weight(1) = 0.09481481481481481;
      fill_weight(2, 3, 0.07111111111111111);
      fill_weight(4, 5, 0.023703703703703703);
      fill_weight(6, 9, 0.009871953544007878);
      fill_weight(10, 13, 0.019942861270806935);
      fill_weight(14, 17, 0.029615860632023636);
      fill_weight(18, 21, 0.05982858381242081);
      fill_weight(22, 23, 0.03948781417603151);
      fill_weight(24, 25, 0.07977144508322774);
      break;
    }
    default: {
      Array1<double> r(4), w(4);
      radii_in_square(out, 4, r, w);
      int i = 0;
      // The angles run from pi/8 to 2 pi, with four radii at each. Dividing by 16 shares a
      // radius's weight among its angles.
      for (int k = 1; k <= 16; ++k) {
        const double t = k * pi_value() / 8.0;
        for (int j = 1; j <= 4; ++j) {
          ++i;
          xtab(i) = r(j) * std::cos(t);
          ytab(i) = r(j) * std::sin(t);
          weight(i) = w(j) / 16.0;
        }
      }
      break;
    }
  }
}

void circle_sum_rt(const Integrand2& f, double cx, double cy, double r, int nr,
                   const Array1<double>& ra, const Array1<double>& rw, int nt,
                   const Array1<double>& ta, const Array1<double>& tw, double zw, double& result) {
  double sum = 0.0;
  if (zw != 0.0) sum = zw * f(cx, cy);
  // The arrays hold fractions of the radius, so each point is scaled by r and then moved to the
  // centre. For f = 1 and r = 2 the sum is 1 and the result 4 pi.
  for (int i = 1; i <= nt; ++i)
    for (int j = 1; j <= nr; ++j)
      sum += tw(i) * rw(j) *
             f(cx + r * ra(j) * std::cos(ta(i)), cy + r * ra(j) * std::sin(ta(i)));
  result = sum * pi_value() * r * r;
}

void circle_sum_xy(const Integrand2& f, double cx, double cy, double r, int order,
                   const Array1<double>& xtab, const Array1<double>& ytab,
                   const Array1<double>& weight, double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += weight(i) * f(cx + r * xtab(i), cy + r * ytab(i));
  result = sum * pi_value() * r * r;
}

}  // namespace semitri
