// Rules over plane regions: every rule of a family integrates the monomials
// up to its stated degree exactly (and no further), on a region moved and
// scaled away from the unit one so that the mapping is checked too.
#include <gtest/gtest.h>

#include <cmath>

#include "collections/annulus_rules.hpp"
#include "collections/circle_rules.hpp"
#include "collections/gauss16_rules.hpp"
#include "collections/polytope_rules.hpp"
#include "collections/rule_helpers.hpp"
#include "collections/square_rules.hpp"
#include "collections/triangle_rules.hpp"
#include "monomials.hpp"
#include "numerics/mesh_fixture.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {
namespace {

using test::disk_monomial;
using test::Exponents;
using test::measured_degree;
using test::power;
using test::RuleRow;
using test::run_catching;
using test::vec;

const double kPi = 3.141592653589793;
// The two offsets differ in size and sign, so a rule that drops the centre or swaps the
// coordinates gives wrong moments.
const double cx = 0.5, cy = -0.25;

// The check is an equality, so it works both ways: a rule that misses its stated degree fails, and
// so does one that turns out more exact than the table in the test says. The limit of degree + 3
// leaves room for such a higher result to show. The scale goes along with the tolerance, and the
// callers pass the area of the region or a figure close to it.
void expect_degrees(const std::vector<RuleRow>& rows,
                    const std::function<double(const Exponents&)>& exact, double scale,
                    int dims = 2) {
  // A failed row does not end the loop, so one run reports the rest of the family too, by name.
  for (const auto& row : rows)
    EXPECT_EQ(measured_degree(dims, row.degree + 3, row.integrate, exact, row.tol, scale),
              row.degree)
        << row.name;
}

TEST(CircleRules, EveryRuleIsExactToItsDegree) {
  const double r = 1.5;
  std::vector<RuleRow> rows;
  // Entry 0 is a filler that lets the rule number index the table directly; the loop starts at 1.
  const int rt_degree[10] = {0, 1, 1, 3, 5, 3, 3, 9, 15, 19};
  // The lambda copies the rule number and r. It runs later, inside expect_degrees, when the loop
  // variable no longer exists, so a capture by reference would dangle.
  for (int rule = 1; rule <= 9; ++rule)
    rows.push_back({"RT " + std::to_string(rule), rt_degree[rule], 1e-13, [=](const Exponents& e) {
                      std::ostringstream os;
                      int nr = 0, nt = 0;
                      double zw = 0.0, result = 0.0;
                      Array1<double> ra, rw, ta, tw;
                      circle_set_rt(os, rule, nr, ra, rw, nt, ta, tw, zw);
                      // The monomial is taken about the centre of the circle, not the origin. This
                      // keeps the exact value a plain multiple of the unit disk moment while the
                      // rule still has to move its points to (cx, cy).
                      circle_sum_rt([&](double x, double y) {
                        return power(x - cx, e[0]) * power(y - cy, e[1]);
                      }, cx, cy, r, nr, ra, rw, nt, ta, tw, zw, result);
                      return result;
                    }});
  const int xy_degree[14] = {0, 1, 1, 3, 1, 3, 5, 5, 5, 7, 7, 9, 9, 15};
  for (int rule = 1; rule <= 13; ++rule)
    rows.push_back({"XY " + std::to_string(rule), xy_degree[rule], 1e-13, [=](const Exponents& e) {
                      std::ostringstream os;
                      int order = 0;
                      double result = 0.0;
                      Array1<double> x, y, w;
                      circle_set_xy(os, rule, order, x, y, w);
                      circle_sum_xy([&](double px, double py) {
                        return power(px - cx, e[0]) * power(py - cy, e[1]);
                      }, cx, cy, r, order, x, y, w, result);
                      return result;
                    }});
  // With x = cx + r u and y = cy + r v, the powers contribute r^(a+b) and the area element r^2.
  // For x^2 this gives 1.5^4 * pi/4, about 3.976.
  expect_degrees(rows, [&](const Exponents& e) {
    return power(r, e[0] + e[1] + 2) * disk_monomial(e[0], e[1]);
  }, kPi * r * r);
}

TEST(CircleRules, TablesAgreeWhereTheyDescribeTheSamePoints) {
  std::ostringstream os;
  int nr, nt, order;
  double zw;
  Array1<double> ra, rw, ta, tw, x, y, w;
  // RT 8 and XY 13 are the same 64 points, RT 7 and XY 11 the same 21.
  for (auto [rt, xy] : {std::pair{8, 13}, std::pair{7, 11}}) {
    // Both setters write into the same arrays on each pass, so the second pair also checks that
    // they can be refilled after a rule of another size.
    circle_set_rt(os, rt, nr, ra, rw, nt, ta, tw, zw);
    circle_set_xy(os, xy, order, x, y, w);
    // The product form counts its centre point apart from the nr * nt grid, and it exists just
    // when zw is not zero; the flat table lists it as an ordinary point.
    EXPECT_EQ(order, nr * nt + (zw != 0.0 ? 1 : 0));
    // An exponential is not a polynomial, so both sums carry an integration error. They can agree
    // to 1e-13 only if that error is the same too, which a comparison on low-degree monomials
    // would not show.
    auto f = [](double px, double py) { return std::exp(px + 0.3 * py); };
    double a = 0.0, b = 0.0;
    circle_sum_rt(f, 0.0, 0.0, 1.0, nr, ra, rw, nt, ta, tw, zw, a);
    circle_sum_xy(f, 0.0, 0.0, 1.0, order, x, y, w, b);
    EXPECT_NEAR(a, b, 1e-13) << rt;
  }
  // A rule without a centre weight never evaluates the centre.
  circle_set_rt(os, 8, nr, ra, rw, nt, ta, tw, zw);
  int centre_calls = 0;
  double result;
  circle_sum_rt([&](double px, double py) {
    // Exact comparison suits this, because 2 and 3 are the very centre coordinates passed to the
    // sum and are represented without rounding.
    if (px == 2.0 && py == 3.0) ++centre_calls;
    return 1.0;
  }, 2.0, 3.0, 1.0, nr, ra, rw, nt, ta, tw, zw, result);
  EXPECT_EQ(centre_calls, 0);
  // Rule 1 is the centre alone.
  circle_set_rt(os, 1, nr, ra, rw, nt, ta, tw, zw);
  EXPECT_EQ(nr, 0);
  EXPECT_EQ(nt, 0);
  // The sum is then the area times the value at the centre: pi * 0.5^2 * 2, about 1.5708. With no
  // ring points the centre weight alone has to supply the whole area.
  circle_sum_rt([](double px, double) { return px; }, 2.0, 3.0, 0.5, nr, ra, rw, nt, ta, tw, zw,
                result);
  EXPECT_DOUBLE_EQ(result, 2.0 * kPi * 0.25);
}

TEST(CircleRules, UnknownRuleNumbersStop) {
  // These are the numbers just below and just above the valid range 1 to 9.
  for (int rule : {0, 10}) {
    auto r = run_catching([&](std::ostream& os) {
      int nr, nt;
      double zw;
      Array1<double> ra, rw, ta, tw;
      circle_set_rt(os, rule, nr, ra, rw, nt, ta, tw, zw);
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.status, 1);
    // The whole console text is compared, including the first line that holds a single space, so a
    // change of wording or spacing in the message has to be made here as well.
    EXPECT_EQ(r.console, " \n CIRCLE_SET_RT - Fatal error!\n   There is no rule of index " +
                             std::to_string(rule) + "\n");
  }
  // The order starts at a nonzero value so that the 0 found below must have been written by the
  // setter before it stopped.
  int order = 7;
  auto r = run_catching([&](std::ostream& os) {
    Array1<double> x, y, w;
    circle_set_xy(os, 14, order, x, y, w);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(r.console, " \n CIRCLE_SET_XY - Fatal error!\n   There is no rule of index 14\n");
}

TEST(AnnulusRules, ProductRulesAreExactToTheirDegree) {
  const double r1 = 0.5, r2 = 1.25;
  std::vector<RuleRow> rows;
  // 4 nr angles: exact through degree 4 nr - 1.
  for (int nr : {1, 2, 3})
    rows.push_back({"annulus nr " + std::to_string(nr), 4 * nr - 1, 1e-13, [=](const Exponents& e) {
                      std::ostringstream os;
                      double result = 0.0;
                      annulus_rule_sum(os, [&](double x, double y) {
                        return power(x - cx, e[0]) * power(y - cy, e[1]);
                      }, cx, cy, r1, r2, nr, result);
                      return result;
                    }});
  // The moment of the ring is that of the outer disk less that of the inner one. For the constant
  // this is pi * (1.5625 - 0.25), about 4.123. The scale is the area of the outer disk, somewhat
  // larger than the ring.
  expect_degrees(rows, [&](const Exponents& e) {
    return (power(r2, e[0] + e[1] + 2) - power(r1, e[0] + e[1] + 2)) * disk_monomial(e[0], e[1]);
  }, kPi * r2 * r2);
  // r1 = 0: the whole disk.
  RuleRow disk{"disk as annulus", 7, 1e-13, [=](const Exponents& e) {
                 std::ostringstream os;
                 double result = 0.0;
                 // After the integrand come the centre (0, 0), the inner radius 0, the outer
                 // radius r2 and nr = 2, which gives the expected degree 4 * 2 - 1 = 7. An inner
                 // radius of 0 must not need a case of its own.
                 annulus_rule_sum(os, [&](double x, double y) {
                   return power(x, e[0]) * power(y, e[1]);
                 }, 0.0, 0.0, 0.0, r2, 2, result);
                 return result;
               }};
  expect_degrees({disk}, [&](const Exponents& e) {
    return power(r2, e[0] + e[1] + 2) * disk_monomial(e[0], e[1]);
  }, kPi * r2 * r2);
}

TEST(AnnulusRules, SectorRulesIntegrateRadialPowersExactly) {
  // Midpoint angles are not exact in the angle on a partial turn; powers of
  // the radius are, up to the order of the radial rule.
  std::ostringstream os;
  const double t1 = 0.3, t2 = 2.1, r1 = 0.4, r2 = 1.7;
  for (int nr : {1, 3})
    for (int k = 0; k <= 2 * nr - 1; ++k) {
      // The integrand is the squared distance from the centre to the power k, so it does not
      // depend on the angle and the midpoint angles add no error. In the variable t = rho^2 it is
      // t^k, which an nr-point Gauss rule integrates exactly for k up to 2 nr - 1.
      auto f = [&](double x, double y) {
        return power((x - cx) * (x - cx) + (y - cy) * (y - cy), k);
      };
      double sector = 0.0, annulus_sector = 0.0;
      sector_rule_sum(os, f, cx, cy, r2, t1, t2, nr, sector);
      annulus_sector_rule_sum(os, f, cx, cy, r1, r2, t1, t2, nr, annulus_sector);
      // Integrating rho^(2k) * rho from 0 to r2 gives r2^(2k+2) / (2k+2), times the opening angle
      // 1.8. For k = 0 this is 1.8 * 2.89 / 2 = 2.601, and the ring sector below loses 0.16 from
      // the 2.89, giving 2.457.
      EXPECT_NEAR(sector, (t2 - t1) * power(r2, 2 * k + 2) / (2 * k + 2), 1e-12) << nr << k;
      EXPECT_NEAR(annulus_sector,
                  (t2 - t1) * (power(r2, 2 * k + 2) - power(r1, 2 * k + 2)) / (2 * k + 2),
                  1e-12)
          << nr << k;
    }
  // Reversed angles give the negative; equal radii give 0 (not 0/0).
  auto g = [](double x, double y) { return 1.0 + x * y; };
  double a, b, zero_width;
  sector_rule_sum(os, g, 0.0, 0.0, 1.0, 0.2, 1.0, 2, a);
  sector_rule_sum(os, g, 0.0, 0.0, 1.0, 1.0, 0.2, 2, b);
  // Swapping the limits turns the sign of the angular width while the midpoints stay the same set,
  // so the two results match up to last-digit rounding in the points.
  EXPECT_DOUBLE_EQ(a, -b);
  annulus_rule_sum(os, g, 0.0, 0.0, 0.7, 0.7, 3, zero_width);
  EXPECT_EQ(zero_width, 0.0);
  annulus_sector_rule_sum(os, g, 0.0, 0.0, 0.7, 0.7, 0.0, 1.0, 3, zero_width);
  EXPECT_EQ(zero_width, 0.0);
  // An order the Gauss-Legendre table does not hold stops.
  auto r = run_catching([&](std::ostream& o) { annulus_rule_sum(o, g, 0, 0, 0, 1, 21, a); });
  EXPECT_TRUE(r.stopped);
  // Only part of the text is looked for, because the message comes from the Gauss-Legendre table
  // called underneath and not from the annulus routine itself.
  EXPECT_NE(r.console.find("LEGENDRE_SET - Fatal error!"), std::string::npos);
}

TEST(AnnulusRules, CircumferenceAndAreas) {
  // Line integral of x^2 along a circle: pi r^3 for n >= 3.
  double line = 0.0;
  // On a circle of radius 2 the integrand is 4 cos^2, that is 2 + 2 cos of twice the angle. With 5
  // equally spaced points the cosine part sums to zero, leaving 2 * 4 pi = 8 pi. Two points would
  // not cancel it.
  circumference_rule_sum([](double x, double) { return x * x; }, 0.0, 0.0, 2.0, 5, line);
  EXPECT_NEAR(line, kPi * 8.0, 1e-12);
  circumference_rule_sum([](double, double) { return 1.0; }, 1.0, 1.0, 2.0, 7, line);
  EXPECT_NEAR(line, 4.0 * kPi, 1e-13);
  // With zero points the sum is empty and the result must be exactly 0, with no trace of a
  // division by the number of points.
  circumference_rule_sum([](double, double) { return 1.0; }, 1.0, 1.0, 2.0, 0, line);
  EXPECT_EQ(line, 0.0);

  const double r = 2.0;
  // The cases tie the area formulas to each other at r = 2. A quarter segment is the sector pi
  // less the chord triangle 2, whether it is given by its angles, its height 2 - sqrt(2) or its
  // chord 2 sqrt(2). Heights at or below 0 count as an empty segment, and those of 2r = 4 or more
  // as the full disk, so 5.0 gives 4 pi.
  struct Case {
    const char* name;
    double value, expected;
  } cases[] = {
      {"annulus", annulus_area(1.0, 2.0), 3.0 * kPi},
      {"annulus sector", annulus_sector_area(1.0, 2.0, 0.0, kPi), 1.5 * kPi},
      {"disk", disk_area(r), 4.0 * kPi},
      {"sector", sector_area(r, 0.0, kPi / 2.0), kPi},
      {"chord triangle", chord_triangle_area(r, 0.0, kPi / 2.0), 2.0},
      {"segment from angles, half", segment_area_from_angles(r, 0.0, kPi), 2.0 * kPi},
      {"segment from angles, quarter", segment_area_from_angles(r, 0.0, kPi / 2.0), kPi - 2.0},
      {"segment from height, half", segment_area_from_height(r, r), 2.0 * kPi},
      {"segment from height, none", segment_area_from_height(r, -1.0), 0.0},
      {"segment from height, all", segment_area_from_height(r, 5.0), 4.0 * kPi},
      {"segment from height, quarter", segment_area_from_height(r, r - r / std::sqrt(2.0)),
       kPi - 2.0},
      {"segment from chord, half", segment_area_from_chord(r, 2.0 * r), 2.0 * kPi},
      {"segment from chord, quarter", segment_area_from_chord(r, r * std::sqrt(2.0)), kPi - 2.0},
      {"segment from chord, none", segment_area_from_chord(r, 0.0), 0.0},
      {"ellipse", ellipse_area(2.0, 3.0), 6.0 * kPi},
  };
  for (const auto& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-13) << c.name;
}

// Integral of x^a y^b over the unit hexagon: the rectangle |x| <= 1/2,
// |y| <= h and the two end pieces |y| <= 2h (1 - |x|).
double hexagon_monomial(int a, int b) {
  // The hexagon is symmetric about both axes, so an odd power in either variable cancels. The
  // closed form below relies on this, as it doubles one half for each axis.
  if (a % 2 != 0 || b % 2 != 0) return 0.0;
  const double h = std::sqrt(3.0) / 2.0;
  // For a = b = 0 this is 1 * 2h, about 1.732, the area of the central rectangle.
  const double middle = 2.0 * power(0.5, a + 1) / (a + 1) * 2.0 * power(h, b + 1) / (b + 1);
  // 2 * int_{1/2}^{1} x^a 2 (2h (1 - x))^(b+1) / (b+1) dx, (1 - x)^(b+1) expanded.
  double ends = 0.0;
  // Each term integrates x^(a+k) from 1/2 to 1. For a = b = 0 the sum is 0.5 - 0.375 = 0.125.
  for (int k = 0; k <= b + 1; ++k)
    ends += test::binomial(b + 1, k) * ((k % 2) ? -1.0 : 1.0) *
            (1.0 - power(0.5, a + k + 1)) / (a + k + 1);
  // The 4 stands for two end pieces times the two halves in y. For the constant, 0.125 * 4 * 1.732
  // is about 0.866, which with the rectangle gives 2.598, the area 3 sqrt(3) / 2.
  ends *= 4.0 * power(2.0 * h, b + 1) / (b + 1);
  return middle + ends;
}

TEST(HexagonRules, EveryRuleIsExactToItsDegree) {
  const double r = 0.75;
  std::vector<RuleRow> rows;
  // Rules 2 and 3 share degree 3, so only the name printed with a failure tells them apart.
  const int degree[5] = {0, 1, 3, 3, 5};
  for (int rule = 1; rule <= 4; ++rule)
    rows.push_back({"hexagon " + std::to_string(rule), degree[rule], 1e-13, [=](const Exponents& e) {
                      int order = 0;
                      Array1<double> x, y, w;
                      hexagon_rule_set(rule, order, x, y, w);
                      double result = 0.0;
                      hexagon_rule_sum([&](double px, double py) {
                        return power(px - cx, e[0]) * power(py - cy, e[1]);
                      }, cx, cy, r, order, x, y, w, result);
                      return result;
                    }});
  // The factor r^(a+b+2) comes from scaling the unit hexagon, as for the circle. The scale 2.6 r^2
  // is the hexagon area rounded up.
  expect_degrees(rows, [&](const Exponents& e) {
    return power(r, e[0] + e[1] + 2) * hexagon_monomial(e[0], e[1]);
  }, 2.6 * r * r);
  // This checks the closed form used as the reference against the library's own area, so an error
  // in the helper is not mistaken for one in the rules.
  EXPECT_NEAR(hexagon_monomial(0, 0), hexagon_unit_area(), 1e-15);
  EXPECT_DOUBLE_EQ(hexagon_area(2.0), 4.0 * hexagon_unit_area());
  // An unknown rule sets order 0 and leaves the arrays as they were.
  for (int rule : {0, 5}) {
    int order = 9;
    // The arrays hold known values beforehand, so that a partial write by the setter would be
    // noticed.
    Array1<double> x = vec({7.0}), y = vec({8.0}), w = vec({9.0});
    hexagon_rule_set(rule, order, x, y, w);
    EXPECT_EQ(order, 0);
    EXPECT_EQ(x(1), 7.0);
    EXPECT_EQ(w(1), 9.0);
  }
}

TEST(SquareRules, EveryRuleIsExactToItsDegree) {
  // Here r is half the side: the square reaches from -r to r about its centre and has area 4 r^2 =
  // 1.44.
  const double r = 0.6;
  std::vector<RuleRow> rows;
  const int degree[7] = {0, 1, 3, 5, 7, 7, 15};
  for (int rule = 1; rule <= 6; ++rule)
    rows.push_back({"square " + std::to_string(rule), degree[rule], 1e-13, [=](const Exponents& e) {
                      std::ostringstream os;
                      int order = 0;
                      Array1<double> x, y, w;
                      square_unit_set(os, rule, order, x, y, w);
                      double result = 0.0;
                      square_integrate([&](double px, double py) {
                        return power(px - cx, e[0]) * power(py - cy, e[1]);
                      }, cx, cy, r, order, x, y, w, result);
                      return result;
                    }});
  expect_degrees(rows, [&](const Exponents& e) {
    return test::box_monomial(e, {-r, -r}, {r, r});
  }, 4 * r * r);
  // The unit form returns the mean; rule 2 on x^2 y^2 is exact, rule 1 gives 0.
  std::ostringstream os;
  int order;
  Array1<double> x, y, w;
  square_unit_set(os, 2, order, x, y, w);
  double mean;
  square_unit_integrate([](double px, double py) { return px * px * py * py; }, order, x, y, w,
                        mean);
  // The mean of x^2 y^2 over [-1, 1]^2 is 1/9, and the factor 4 is the area of that square. The
  // monomial has total degree 4, one above the degree found for rule 2, so it is not one of those
  // that limit the rule.
  EXPECT_NEAR(4.0 * mean, 4.0 / 9.0, 1e-15);
  square_unit_set(os, 1, order, x, y, w);
  square_unit_integrate([](double px, double py) { return px * px * py * py; }, order, x, y, w,
                        mean);
  EXPECT_EQ(mean, 0.0);
  auto r7 = run_catching([&](std::ostream& o) { square_unit_set(o, 7, order, x, y, w); });
  EXPECT_TRUE(r7.stopped);
  EXPECT_EQ(r7.console, " \n SQUARE_UNIT_SET - Fatal error!\n   Illegal value of NORDER = 7\n");
}

// A unit-triangle rule of weights summing to 1 from the triangle product rule.
struct TriangleRule {
  int order = 0;
  // The arrays get their 16 places, for 4 x 4 points, before the product rule is called; the
  // circle and square setters above are instead handed empty arrays.
  Array1<double> x{16}, y{16}, w{16};
  TriangleRule() {
    std::ostringstream os;
    triangleproductrule(os, 4, order, x, y, w);
  }
};

TEST(TriangleRules, HelpersMapARuleOntoTriangles) {
  const TriangleRule rule;  // exact through degree 7
  // A triangle with vertices in clockwise order, away from the origin.
  const Array1<double> tx = vec({0.2, 0.2, 2.2}), ty = vec({0.1, 1.6, 0.1});
  // The legs are 2 and 1.5, so the area is 2 * 1.5 / 2. It must come out positive although the
  // vertices run clockwise.
  const double area = 1.5;
  // x^a y^b over it: x = 0.2 + 2 s, y = 0.1 + 1.5 t over the unit triangle.
  auto exact = [&](const Exponents& e) {
    double v = 0.0;
    // The double sum expands (0.2 + 2 s)^a (0.1 + 1.5 t)^b by the binomial theorem and integrates
    // term by term over the unit triangle.
    for (int i = 0; i <= e[0]; ++i)
      for (int j = 0; j <= e[1]; ++j)
        v += test::binomial(e[0], i) * test::binomial(e[1], j) * power(0.2, e[0] - i) *
             power(2.0, i) * power(0.1, e[1] - j) * power(1.5, j) *
             test::simplex_monomial({i, j});
    // The factor 2 * area = 3 is the Jacobian of the map. For x alone the sum is 0.2 / 2 + 2 / 6 =
    // 0.4333, and 3 times that is 1.3, the area times the centroid's x of 0.8667.
    return 2.0 * area * v;
  };
  auto mono = [](const Exponents& e) {
    // The exponents are copied into the returned function, which therefore does not depend on the
    // lifetime of the argument.
    return [e](double x, double y) { return power(x, e[0]) * power(y, e[1]); };
  };
  std::vector<RuleRow> rows;
  rows.push_back({"integrate", 7, 1e-13, [&](const Exponents& e) {
                    double result;
                    triangle_integrate(mono(e), tx, ty, rule.order, rule.x, rule.y, rule.w, result);
                    return result;
                  }});
  rows.push_back({"map and integrate", 7, 1e-13, [&](const Exponents& e) {
                    // triangle_rule_map wants weights summing to 1/2.
                    Array1<double> half(rule.order), xo, yo, wo;
                    for (int i = 1; i <= rule.order; ++i) half(i) = rule.w(i) / 2.0;
                    // The mapped weights take over the size of the triangle here, so the
                    // integration that follows needs no vertices.
                    triangle_rule_map(tx, ty, rule.order, rule.x, rule.y, half, xo, yo, wo);
                    double result;
                    triangle_mapped_integrate(mono(e), rule.order, xo, yo, wo, result);
                    return result;
                  }});
  // The subdivision count is captured by value because the rows run after this loop has ended; the
  // locals taken by reference live until the end of the test. Splitting into affine pieces leaves
  // the degree at 7, whatever the count.
  for (int nsub : {1, 2, 5})
    rows.push_back({"subdivided " + std::to_string(nsub), 7, 1e-13, [&, nsub](const Exponents& e) {
                      double result;
                      triangle_subdivide_integrate(mono(e), tx, ty, nsub, rule.order, rule.x,
                                                   rule.y, rule.w, result);
                      return result;
                    }});
  for (const auto& row : rows)
    EXPECT_EQ(measured_degree(2, 9, row.integrate, exact, row.tol, area), row.degree) << row.name;

  RuleRow unit{"unit", 7, 1e-15, [&](const Exponents& e) {
                 double result;
                 triangle_unit_integrate(mono(e), rule.order, rule.x, rule.y, rule.w, result);
                 return result;
               }};
  EXPECT_EQ(measured_degree(2, 9, unit.integrate, test::simplex_monomial, unit.tol, 0.5), 7);

  EXPECT_DOUBLE_EQ(triangle_measure(tx, ty), area);
  // The same triangle with its last two vertices exchanged runs counterclockwise and must have the
  // same positive area.
  EXPECT_DOUBLE_EQ(triangle_measure(vec({0.2, 2.2, 0.2}), vec({0.1, 0.1, 1.6})), area);
  EXPECT_EQ(triangle_unit_measure(), 0.5);
  // The one-point rule at (1/3, 1/3) lands on the centroid.
  double result;
  std::vector<std::pair<double, double>> seen;
  triangle_integrate([&](double x, double y) {
    seen.emplace_back(x, y);
    return 1.0;
  }, vec({0.0, 2.0, 0.0}), vec({0.0, 0.0, 2.0}), 1, vec({1.0 / 3.0}), vec({1.0 / 3.0}),
                     vec({1.0}), result);
  EXPECT_DOUBLE_EQ(result, 2.0);
  // This has to be an ASSERT, since the next lines read seen[0].
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_DOUBLE_EQ(seen[0].first, 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(seen[0].second, 2.0 / 3.0);
  // A subdivision count of 0 means no pieces and hence 0. The variable still holds 2 from the call
  // before, so the zero must have been assigned.
  triangle_subdivide_integrate([](double, double) { return 1.0; }, tx, ty, 0, rule.order, rule.x,
                               rule.y, rule.w, result);
  EXPECT_EQ(result, 0.0);
}

TEST(IteratedGaussRules, ExactForPolynomialsOfTheirOrder) {
  // On [-1, 2] every power through x^31 is exact, x^32 is not.
  RuleRow interval{"interval", 31, 1e-13, [](const Exponents& e) {
                     return gauss16_interval([&](double x) { return power(x, e[0]); }, -1.0, 2.0);
                   }};
  // The search goes to degree 33, two beyond the 2 * 16 - 1 = 31 that a 16-point Gauss rule
  // reaches.
  EXPECT_EQ(measured_degree(1, 33, interval.integrate, [](const Exponents& e) {
              return test::box_monomial(e, {-1.0}, {2.0});
            }, interval.tol),
            31);
  EXPECT_NEAR(gauss16_interval([](double x) { return power(x, 31); }, 0.0, 1.0), 1.0 / 32.0,
              1e-15);
  EXPECT_EQ(gauss16_interval([](double x) { return x; }, 2.0, 2.0), 0.0);
  // Reversed bounds turn the sign, as for an ordinary integral: 1/3 becomes -1/3.
  EXPECT_NEAR(gauss16_interval([](double x) { return x * x; }, 1.0, 0.0), -1.0 / 3.0, 1e-15);
  // int_0^1 int_{x^2}^{x} x y dy dx = 1/24.
  EXPECT_NEAR(gauss16_between_curves([](double x, double y) { return x * y; }, 0.0, 1.0,
                                     [](double x) { return x; }, [](double x) { return x * x; }),
              1.0 / 24.0, 1e-15);
  EXPECT_EQ(gauss16_between_curves([](double, double) { return 1.0; }, 0.0, 1.0,
                                   [](double x) { return x; }, [](double x) { return x; }),
            0.0);
  // The unit tetrahedron: volume 1/6 and x y z 1/720.
  auto upper = [](double x) { return 1.0 - x; };
  auto lower = [](double) { return 0.0; };
  auto top = [](double x, double y) { return 1.0 - x - y; };
  auto bottom = [](double, double) { return 0.0; };
  EXPECT_NEAR(gauss16_between_surfaces([](double, double, double) { return 1.0; }, 0.0, 1.0,
                                       upper, lower, top, bottom),
              1.0 / 6.0, 1e-15);
  // The tolerances are absolute, so the small value 1/720 needs a much tighter one than the volume
  // for a comparable relative check.
  EXPECT_NEAR(gauss16_between_surfaces([](double x, double y, double z) { return x * y * z; },
                                       0.0, 1.0, upper, lower, top, bottom),
              1.0 / 720.0, 1e-17);
}

TEST(IteratedGaussRules, SubdividedRectangle) {
  std::ostringstream os;
  const Array1<double> xr = vec({0.0, 2.0}), yr = vec({0.0, 3.0});
  Array1<int> nsub(2);
  nsub(1) = 2;
  nsub(2) = 3;
  // The one-point rule of weight 4: the composite midpoint rule, exact for x y.
  double result;
  // The 2 x 3 split gives six unit cells with midpoints x = 0.5, 1.5 and y = 0.5, 1.5, 2.5. The
  // sum of x y over them is 2 * 4.5 = 9. The weight 4 is the area of the reference square [-1,
  // 1]^2, which the routine has to scale down to each cell.
  rectangle_sub_2d(os, [](double x, double y) { return x * y; }, xr, yr, nsub, 1, vec({0.0}),
                   vec({0.0}), vec({4.0}), result);
  EXPECT_NEAR(result, 9.0, 1e-14);
  // With the degree-5 square rule the composite rule keeps degree 5.
  int order;
  Array1<double> x, y, w;
  square_unit_set(os, 3, order, x, y, w);
  RuleRow row{"composite square 3", 5, 1e-12, [&](const Exponents& e) {
                double r;
                rectangle_sub_2d(os, [&](double px, double py) {
                  return power(px, e[0]) * power(py, e[1]);
                }, xr, yr, nsub, order, x, y, w, r);
                return r;
              }};
  EXPECT_EQ(measured_degree(2, 8, row.integrate, [](const Exponents& e) {
              return test::box_monomial(e, {0.0, 0.0}, {2.0, 3.0});
            }, row.tol, 6.0),
            5);
  // Equal bounds give 0 before the counts are looked at; a count below 1 stops.
  Array1<int> bad(2);
  // Only the second count is set; the first keeps its initial value, which the message below
  // reports as 0.
  bad(2) = 5;
  rectangle_sub_2d(os, [](double, double) { return 1.0; }, vec({1.0, 1.0}), yr, bad, 1,
                   vec({0.0}), vec({0.0}), vec({4.0}), result);
  EXPECT_EQ(result, 0.0);
  auto r = run_catching([&](std::ostream& o) {
    // The same counts with a rectangle of nonzero width now reach the check, which names the first
    // offending index.
    rectangle_sub_2d(o, [](double, double) { return 1.0; }, xr, yr, bad, 1, vec({0.0}),
                     vec({0.0}), vec({4.0}), result);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " \n RECTANGLE_SUB_2D - Fatal error!\n   Nonpositive value of NSUB(I) = 0\n"
                       "   for index I = 1\n");
}

}  // namespace
}  // namespace semitri
