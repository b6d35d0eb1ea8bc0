// Rules over solids and surfaces in three dimensions: every rule of a
// family integrates the monomials up to its stated degree to the precision
// of its tables (and fails at the next degree).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "collections/ball3_rules.hpp"
#include "collections/cube_rules.hpp"
#include "collections/polytope_rules.hpp"
#include "collections/tetra_rules.hpp"
#include "collections/torus_rules.hpp"
#include "monomials.hpp"
#include "numerics/mesh_fixture.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {
namespace {

using test::Exponents;
using test::measured_degree;
using test::power;
using test::RuleRow;
using test::run_catching;
using test::vec;

const double kPi = 3.141592653589793;

// The exponents are captured by value, so the returned integrand may outlive the argument.
Integrand3 mono3(const Exponents& e) {
  return [e](double x, double y, double z) { return power(x, e[0]) * power(y, e[1]) * power(z, e[2]); };
}

// A rule has to be exact at its stated degree and fail at the next one. The search limit lies one
// degree beyond that expected failure, so a rule that does better than stated is caught as well.
void expect_degrees(const std::vector<RuleRow>& rows,
                    const std::function<double(const Exponents&)>& exact, double scale) {
  for (const auto& row : rows)
    EXPECT_EQ(measured_degree(3, row.degree + 2, row.integrate, exact, row.tol, scale), row.degree)
        << row.name;
}

TEST(BallAndSphereRules, EveryRuleIsExactToItsDegree) {
  using Rule = void (*)(const Integrand3&, double&);
  // This turns a plain function pointer and its expected figures into a row. The pointer is copied
  // into the lambda, which runs after this helper has returned.
  auto row = [](const char* name, int degree, double tol, Rule rule) {
    return RuleRow{name, degree, tol, [rule](const Exponents& e) {
                     double result;
                     rule(mono3(e), result);
                     return result;
                   }};
  };
  // The two degree-14 rules, 288 points here and 72 points below, are held to 1e-8 while the
  // others must reach 1e-14. The scales 4 and 12 are the volume and surface of the unit ball,
  // rounded down.
  expect_degrees({row("ball 64", 7, 1e-14, ball3_unit_rule64),
                  row("ball 288", 14, 1e-8, ball3_unit_rule288),
                  row("ball 512", 15, 1e-14, ball3_unit_rule512)},
                 test::ball_monomial, 4.0);
  expect_degrees({row("sphere 32", 7, 1e-14, sphere3_unit_rule32),
                  row("sphere 50", 11, 1e-14, sphere3_unit_rule50),
                  row("sphere 72", 14, 1e-8, sphere3_unit_rule72),
                  row("sphere 128", 15, 1e-14, sphere3_unit_rule128)},
                 test::sphere_monomial, 12.0);
  EXPECT_NEAR(ball3_unit_measure(), 4.0 * kPi / 3.0, 1e-15);
  EXPECT_NEAR(sphere3_unit_measure(), 4.0 * kPi, 1e-15);
  EXPECT_NEAR(ball3_measure(2.0), 32.0 * kPi / 3.0, 1e-13);
  // The volume goes with the cube of the radius and so keeps its sign, whereas the surface below
  // goes with the square and is positive for a radius of -2.
  EXPECT_NEAR(ball3_measure(-1.0), -4.0 * kPi / 3.0, 1e-14);
  EXPECT_NEAR(sphere3_measure(-2.0), 16.0 * kPi, 1e-13);
  EXPECT_EQ(sphere3_measure(0.0), 0.0);
}

TEST(BallAndSphereRules, IcosahedralRuleHasSeventyTwoDistinctPoints) {
  std::vector<std::array<double, 3>> points;
  double result;
  // The rule is used just to record its points; the returned constant does not matter.
  sphere3_unit_rule72([&](double x, double y, double z) {
    points.push_back({x, y, z});
    return 1.0;
  }, result);
  ASSERT_EQ(points.size(), 72u);
  for (size_t i = 0; i < points.size(); ++i) {
    // The distance from the origin is held to 1e-8, the same precision the degree test grants this
    // rule.
    EXPECT_NEAR(std::hypot(points[i][0], points[i][1], points[i][2]), 1.0, 1e-8);
    // Taking j below i visits each pair once. The gap of 0.1 is far above the rounding in the
    // table, so a repeated point or a wrong sign that makes two points coincide is caught.
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(std::hypot(points[i][0] - points[j][0], points[i][1] - points[j][1],
                           points[i][2] - points[j][2]),
                0.1)
          << i << " " << j;
  }
}

TEST(ConeAndPyramidRules, ExactThroughDegreeSeven) {
  // Over the unit cone: int z^c (1-z)^(a+b+2) dz times the disk integral;
  // the pyramid has the square [-1, 1]^2 as its base.
  auto height = [](const Exponents& e) {
    // This is the Beta integral c! (a+b+2)! / (a+b+c+3)!. The exponent a+b+2 arises because the
    // section at height z is the base shrunk by 1 - z: a+b from the powers and 2 from its area.
    // For the constant it gives 2!/3! = 1/3, hence volumes of pi/3 and 4/3.
    return test::factorial(e[2]) * test::factorial(e[0] + e[1] + 2) /
           test::factorial(e[0] + e[1] + e[2] + 3);
  };
  RuleRow cone{"cone", 7, 1e-8, [](const Exponents& e) {
                 double result;
                 cone_unit_rule_3d(mono3(e), result);
                 return result;
               }};
  expect_degrees({cone}, [&](const Exponents& e) {
    return height(e) * test::disk_monomial(e[0], e[1]);
  }, 1.0);
  RuleRow pyramid{"pyramid", 7, 1e-8, [](const Exponents& e) {
                    double result;
                    pyramid_unit_rule_3d(mono3(e), result);
                    return result;
                  }};
  expect_degrees({pyramid}, [&](const Exponents& e) {
    return height(e) * test::box_monomial({e[0], e[1]}, {-1.0, -1.0}, {1.0, 1.0});
  }, 1.0);
  EXPECT_NEAR(cone_volume_3d(1.0, 1.0), kPi / 3.0, 1e-15);
  // Unequal arguments show their order, radius first and height second: pi * 2^2 * 3 / 3 = 4 pi.
  // Swapped they would give 6 pi.
  EXPECT_NEAR(cone_volume_3d(2.0, 3.0), 4.0 * kPi, 1e-14);
  EXPECT_NEAR(pyramid_volume_3d(1.0, 1.0), 4.0 / 3.0, 1e-15);
  // The first argument is half the side of the base, so the volume is 4^2 * 3 / 3 = 16.
  EXPECT_NEAR(pyramid_volume_3d(2.0, 3.0), 16.0, 1e-14);
}

TEST(CubeRules, GaussProductsAndShellAreExactToTheirDegree) {
  // The sides 1, 2.5 and 2 all differ and two intervals are not centred on 0, so a mix-up of axes
  // or a missing shift shows. Their product 5 is the scale used for the box.
  const std::vector<double> lo = {0.0, -0.5, 1.0}, hi = {1.0, 2.0, 3.0};
  RuleRow cube{"cube gauss", 3, 1e-14, [](const Exponents& e) {
                 double result;
                 cube_gauss_product_3d(mono3(e), result);
                 return result;
               }};
  expect_degrees({cube}, [](const Exponents& e) {
    return test::box_monomial(e, {-1, -1, -1}, {1, 1, 1});
  }, 8.0);
  RuleRow box{"box gauss", 3, 1e-13, [&](const Exponents& e) {
                double result;
                box_gauss_product_3d(mono3(e), vec({lo[0], lo[1], lo[2]}), vec({hi[0], hi[1], hi[2]}),
                                     result);
                return result;
              }};
  expect_degrees({box}, [&](const Exponents& e) { return test::box_monomial(e, lo, hi); }, 5.0);
  // The shell between the cubes of half-sides 0.5 and 1.2, in 2 to 4 dimensions.
  for (int n = 2; n <= 4; ++n) {
    const double r1 = 0.5, r2 = 1.2;
    auto shell = [&](const Exponents& e) {
      double result;
      // The integrand also receives the dimension, which is ignored here because the monomial
      // takes its length from the exponents.
      cube_shell_rule_nd([&](int, const Array1<double>& x) { return test::monomial(e, x); }, n, r1,
                         r2, result);
      return result;
    };
    auto exact = [&](const Exponents& e) {
      // The rule for the hollow region must match the moment of the outer cube less that of the
      // inner one. For n = 3 the constant gives 2.4^3 - 1^3 = 12.824.
      return test::box_monomial(e, std::vector<double>(n, -r2), std::vector<double>(n, r2)) -
             test::box_monomial(e, std::vector<double>(n, -r1), std::vector<double>(n, r1));
    };
    EXPECT_EQ(measured_degree(n, 5, shell, exact, 1e-13, cube_shell_volume_nd(n, r1, r2)), 3) << n;
  }
  int calls = 0;
  // The nonzero start shows that the 0 for equal half-sides is really assigned, and the call
  // counter shows that the integrand is not evaluated on the way.
  double result = 1.0;
  cube_shell_rule_nd([&](int, const Array1<double>&) { return ++calls; }, 3, 0.7, 0.7, result);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(calls, 0);
  cube_shell_rule_nd([&](int, const Array1<double>&) { return ++calls; }, 3, 0.0, 0.7, result);
  EXPECT_EQ(calls, 3 * 8);  // n 2^n points
  // The arguments are half-sides, so the volume is 4^3 - 2^3 = 56.
  EXPECT_DOUBLE_EQ(cube_shell_volume_nd(3, 1.0, 2.0), 56.0);
  EXPECT_EQ(cube_unit_volume_nd(4), 16.0);
}

TEST(CubeRules, MidpointSumsAndTheirExtrapolation) {
  std::ostringstream os;
  Array1<double> qa(10), qb(10);
  // Constants: every sum and every extrapolation is 2^n.
  cube_unit_nd(os, [](int, const Array1<double>&) { return 1.0; }, qa, qb, 2, 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_NEAR(qa(i), 4.0, 1e-14);
    // The extrapolated value gets a wider tolerance than the plain sum, because extrapolation
    // combines sums with coefficients of both signs and so magnifies rounding.
    EXPECT_NEAR(qb(i), 4.0, 1e-13);
  }
  // x^2 on [-1, 1]: qa = 0, 1/2, ..; qb(2) = 2/3 exactly, and stays there.
  cube_unit_nd(os, [](int, const Array1<double>& x) { return x(1) * x(1); }, qa, qb, 1, 10);
  EXPECT_EQ(qa(1), 0.0);
  EXPECT_NEAR(qa(2), 0.5, 1e-15);
  // The later entries use no new information, only more cancellation, so the tolerance has to
  // allow for rounding that grows with i.
  for (int i = 2; i <= 10; ++i) EXPECT_NEAR(qb(i), 2.0 / 3.0, 1e-9) << i;
  // x^2 y^2 on [-1, 1]^2: qb(3) = 4/9.
  cube_unit_nd(os, [](int, const Array1<double>& x) { return x(1) * x(1) * x(2) * x(2); }, qa, qb,
               2, 3);
  // The sum is 4/9 (1 - 1/i^2)^2, a quadratic in 1/i^2, so three sums are needed to remove both
  // error terms.
  EXPECT_NEAR(qb(3), 4.0 / 9.0, 1e-13);
  // x^6 needs four sums (a polynomial of degree 3 in h^2).
  cube_unit_nd(os, [](int, const Array1<double>& x) { return std::pow(x(1), 6); }, qa, qb, 1, 4);
  EXPECT_NEAR(qb(4), 2.0 / 7.0, 1e-12);
  // The third value must still be visibly wrong; otherwise the check on the fourth would not show
  // that the extrapolation gains from that sum.
  EXPECT_GT(std::abs(qb(3) - 2.0 / 7.0), 1e-4);
  // One point per axis: the origin.
  int calls = 0;
  double result;
  cube_midpoint_sum_nd([&](int, const Array1<double>& x) {
    ++calls;
    EXPECT_EQ(x(1), 0.0);
    return 3.0;
  }, 3, 1, result);
  EXPECT_EQ(calls, 1);
  // The constant 3 times the cube volume 2^3 gives 24.
  EXPECT_EQ(result, 24.0);
  // k = 10 is the most sums; 11 stops; below 1 nothing is computed.
  auto r = run_catching([&](std::ostream& o) {
    cube_unit_nd(o, [](int, const Array1<double>&) { return 1.0; }, qa, qb, 1, 11);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " \n CUBE_UNIT_ND - Fatal error!\n   K must be no greater than KMAX = 10\n"
                       "   but the input K is 11\n");
  // The arrays have no elements at all, so even one stored sum would have no place to go.
  Array1<double> none_a, none_b;
  cube_unit_nd(os, [](int, const Array1<double>&) { return 1.0; }, none_a, none_b, 1, 0);
  EXPECT_EQ(none_b.size(), 0);
}

// Vertex arrays of a tetrahedron: the unit one stretched by (2, 3, 0.5) and
// moved by (1, -1, 2), vertices in the order (s e1, s e2, s e3, origin).
struct Tetra {
  // The arrays hold one coordinate for all four vertices: the first vertex is (3, -1, 2), and the
  // last, (1, -1, 2), is the image of the origin.
  Array1<double> x = vec({3.0, 1.0, 1.0, 1.0}), y = vec({-1.0, 2.0, -1.0, -1.0}),
                 z = vec({2.0, 2.0, 2.5, 2.0});
  // x^a y^b z^c over it: the unit integral of the moved monomial, expanded.
  double exact(const Exponents& e) const {
    const double s[3] = {2.0, 3.0, 0.5}, o[3] = {1.0, -1.0, 2.0};
    double v = 0.0;
    // Each factor such as (1 + 2 s)^a is expanded by the binomial theorem. For x the sum is 1/6 +
    // 2/24 = 0.25, and the Jacobian makes it 0.75, which is the volume 0.5 times the centroid's x
    // of 1.5.
    for (int i = 0; i <= e[0]; ++i)
      for (int j = 0; j <= e[1]; ++j)
        for (int k = 0; k <= e[2]; ++k)
          v += test::binomial(e[0], i) * power(o[0], e[0] - i) * power(s[0], i) *
               test::binomial(e[1], j) * power(o[1], e[1] - j) * power(s[1], j) *
               test::binomial(e[2], k) * power(o[2], e[2] - k) * power(s[2], k) *
               test::simplex_monomial({i, j, k});
    return 3.0 * v;  // the Jacobian 2 * 3 * 0.5
  }
};

TEST(TetrahedronRules, EveryRuleIsExactToItsDegree) {
  const Tetra t;
  std::vector<RuleRow> rows;
  const int degree[8] = {0, 1, 1, 2, 2, 3, 3, 4};
  // Table rule 3 is held to 1e-6 only, the others to 1e-13. The rule number is captured by value
  // because the rows are run after the loop.
  for (int rule = 1; rule <= 7; ++rule)
    rows.push_back({"table " + std::to_string(rule), degree[rule], rule == 3 ? 1e-6 : 1e-13,
                    [&, rule](const Exponents& e) {
                      int order = 0;
                      Array1<double> a, b, c, w;
                      tetra_unit_table(rule, order, a, b, c, w);
                      double result;
                      tetra_integrate(mono3(e), t.x, t.y, t.z, order, a, b, c, w, result);
                      return result;
                    }});
  rows.push_back({"conical 64", 7, 1e-13, [&](const Exponents& e) {
                    double result;
                    tetra_rule64(mono3(e), t.x, t.y, t.z, result);
                    return result;
                  }});
  // An order-n product rule reaches degree 2n - 1, so the rows run from degree 1 up to 17 and the
  // search for the last one may go to 19.
  for (int order = 1; order <= 9; ++order)
    rows.push_back({"product " + std::to_string(order), 2 * order - 1, 1e-12,
                    [&, order](const Exponents& e) {
                      std::ostringstream os;
                      double result;
                      tetra_tproduct(os, mono3(e), order, t.x, t.y, t.z, result);
                      return result;
                    }});
  // The rows share the exact values: each is expanded once.
  std::map<Exponents, double> exact;
  expect_degrees(rows, [&](const Exponents& e) {
    auto it = exact.find(e);
    // The assignment belongs to the last branch, so a value is computed and stored just on the
    // first request for its exponents. The triple sum is costly at high degree, and the rows ask
    // for the same monomials again and again.
    return it != exact.end() ? it->second : exact[e] = t.exact(e);
  }, 1.0);

  EXPECT_DOUBLE_EQ(tetra_absdet(t.x, t.y, t.z), 3.0);
  // Exchanging the x and z arrays mirrors the tetrahedron, which leaves the volume at 3 / 6 = 0.5.
  EXPECT_DOUBLE_EQ(tetra_measure(t.z, t.y, t.x), 0.5);
  const Array1<double> ux = vec({1, 0, 0, 0}), uy = vec({0, 1, 0, 0}), uz = vec({0, 0, 1, 0});
  EXPECT_DOUBLE_EQ(tetra_absdet(ux, uy, uz), 1.0);
  // Exchanging two coordinates makes the determinant -1, so this checks that the absolute value is
  // taken.
  EXPECT_DOUBLE_EQ(tetra_absdet(uy, ux, uz), 1.0);
  EXPECT_DOUBLE_EQ(tetra_unit_measure(), 1.0 / 6.0);
  // The unit form: table rule 7 on x^2 y z.
  int order;
  Array1<double> a, b, c, w;
  tetra_unit_table(7, order, a, b, c, w);
  double result;
  tetra_unit_integrate(mono3({2, 1, 1}), order, a, b, c, w, result);
  // The exact value is 2! / 7! = 1/2520, about 4e-4, hence the small absolute tolerance. The
  // monomial has total degree 4, the highest that rule 7 integrates.
  EXPECT_NEAR(result, test::simplex_monomial({2, 1, 1}), 1e-16);
  // Order 1 of the product rule is the centroid alone.
  std::ostringstream os;
  int calls = 0;
  tetra_tproduct(os, [&](double px, double py, double pz) {
    ++calls;
    EXPECT_DOUBLE_EQ(px, 0.25);
    EXPECT_DOUBLE_EQ(py, 0.25);
    EXPECT_DOUBLE_EQ(pz, 0.25);
    // The value 6 offsets the volume 1/6, so the result below is 1.
    return 6.0;
  }, 1, ux, uy, uz, result);
  EXPECT_EQ(calls, 1);
  EXPECT_DOUBLE_EQ(result, 1.0);
  // A degenerate tetrahedron has no volume.
  tetra_rule64([](double, double, double) { return 1.0; }, vec({0, 1, 2, 3}), vec({0, 1, 2, 3}),
               uz, result);
  EXPECT_EQ(result, 0.0);
}

TEST(TetrahedronRules, UnknownRulesAndOrders) {
  // Unlike the hexagon setter, which sets the order to 0, this one must leave both the order and
  // the arrays untouched for an unknown rule.
  int order = 5;
  Array1<double> a = vec({9.0}), b, c, w;
  tetra_unit_table(8, order, a, b, c, w);
  EXPECT_EQ(order, 5);
  EXPECT_EQ(a(1), 9.0);
  for (int bad : {0, 10}) {
    auto r = run_catching([&](std::ostream& o) {
      double result;
      tetra_tproduct(o, mono3({0, 0, 0}), bad, vec({1, 0, 0, 0}), vec({0, 1, 0, 0}),
                     vec({0, 0, 1, 0}), result);
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.console, " \n TETRA_TPRODUCT - Fatal error!\n"
                         "   The quadrature rule orders must be between 1 and 9.\n"
                         "   The input value was NORDER = " + std::to_string(bad) + "\n");
  }
  auto r = run_catching([&](std::ostream& o) {
    // The arrays have room for 10 entries, so the stop is due to the order itself and not to lack
    // of space.
    Array1<double> x(10), wx(10);
    legendre_set_x2(o, 10, x, wx);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " \n LEGENDRE_SET_X2 - Fatal error!\n   Illegal input value of NORDER = 10\n");
}

TEST(TetrahedronRules, GaussRuleForTheSquaredWeight) {
  std::ostringstream os;
  for (int n = 1; n <= 9; ++n) {
    Array1<double> x(n), w(n);
    legendre_set_x2(os, n, x, w);
    // The points must come in strictly increasing order, which also rules out repeated ones.
    for (int i = 2; i <= n; ++i) EXPECT_LT(x(i - 1), x(i));
    // int_{-1}^{1} (1 + x)^2 x^k dx, exact for k <= 2n - 1.
    for (int k = 0; k <= 2 * n; ++k) {
      double s = 0.0;
      for (int i = 1; i <= n; ++i) s += w(i) * power(x(i), k);
      double exact = 0.0;
      // The weight is expanded as 1 + 2x + x^2; odd total powers integrate to 0 and even ones to 2
      // / (p + 1). For k = 0 this gives 2 + 2/3 = 8/3, and for k = 1 it gives 4/3, so the
      // one-point rule has its point at 1/2 with weight 8/3.
      for (int j = 0; j <= 2; ++j) {
        const int p = k + j;
        const double c = j == 1 ? 2.0 : 1.0;
        exact += p % 2 == 0 ? c * 2.0 / (p + 1) : 0.0;
      }
      // The first inexact power is k = 2n. Its error shrinks quickly as n grows, so the lower
      // bound is tiny yet still well above the 1e-14 allowed for the exact ones. For n = 1 the sum
      // is 2/3 against 16/15.
      if (k <= 2 * n - 1)
        EXPECT_NEAR(s, exact, 1e-14) << n << " " << k;
      else
        EXPECT_GT(std::abs(s - exact), 1e-10) << n << " " << k;
    }
  }
}

// x^a y^b z^c over the solid circular torus, the torus surface and the
// square torus: the azimuth integral of cos^a sin^b times the cross-section
// integral of d^(a+b+1) z^c, with d = r1 + u expanded.
struct TorusExact {
  // r1 is the radius of the centre circle and r2 the radius of the tube, or half the side of the
  // square section.
  double r1, r2;
  double azimuth(const Exponents& e) const { return test::turn_monomial(e[0], e[1]); }
  double solid(const Exponents& e) const {
    // Of this exponent, a+b comes from x and y, which are d times a cosine and a sine, and the
    // extra 1 is the Jacobian d.
    const int m = e[0] + e[1] + 1;
    double v = 0.0;
    for (int k = 0; k <= m; ++k)
      v += test::binomial(m, k) * power(r1, m - k) * power(r2, k + e[2] + 2) *
           test::disk_monomial(k, e[2]);
    return azimuth(e) * v;
  }
  double surface(const Exponents& e) const {
    const int m = e[0] + e[1] + 1;
    double v = 0.0;
    for (int k = 0; k <= m; ++k)
      v += test::binomial(m, k) * power(r1, m - k) * power(r2, k + e[2] + 1) *
           test::turn_monomial(k, e[2]);
    return azimuth(e) * v;
  }
  double square(const Exponents& e) const {
    const int m = e[0] + e[1] + 1;
    // No expansion is needed here: d runs from r1 - r2 to r1 + r2 and z from -r2 to r2
    // independently. With radii 2 and 0.75 the constant gives 2 pi * 3 * 1.5 = 9 pi, and an odd
    // power of z gives 0.
    return azimuth(e) * (power(r1 + r2, m + 1) - power(r1 - r2, m + 1)) / (m + 1) *
           (power(r2, e[2] + 1) - power(-r2, e[2] + 1)) / (e[2] + 1);
  }
};

TEST(TorusRules, EveryRuleIsExactToItsDegree) {
  const TorusExact t{2.0, 0.75};
  using Rule = void (*)(const Integrand3&, double, double, double&);
  auto row = [&](const char* name, int degree, double tol, Rule rule) {
    return RuleRow{name, degree, tol, [=](const Exponents& e) {
                     double result;
                     rule(mono3(e), t.r1, t.r2, result);
                     return result;
                   }};
  };
  // Degrees: the rules of 24 points have 6 azimuths and a cross-section
  // rule of degree 5 with the Jacobian d built in; rule 84 has the degree-7
  // disk rule times d; the rules of 960 points are bounded by their 15
  // azimuths.
  const double vol = torus_solid_measure(t.r1, t.r2);
  // The degree stored in these rows is unused and therefore 0. The search has a fixed limit of 16,
  // above the highest expected result of 14.
  auto degree = [&](const RuleRow& r, const std::function<double(const Exponents&)>& exact) {
    return measured_degree(3, 16, r.integrate, exact, r.tol, vol);
  };
  auto solid = [&](const Exponents& e) { return t.solid(e); };
  auto square = [&](const Exponents& e) { return t.square(e); };
  EXPECT_EQ(degree(row("torus 24", 0, 1e-14, torus_rule24), solid), 5);
  EXPECT_EQ(degree(row("torus 84", 0, 1e-8, torus_rule84), solid), 6);
  EXPECT_EQ(degree(row("torus 960", 0, 1e-13, torus_rule960), solid), 14);
  EXPECT_EQ(degree(row("square torus 24", 0, 1e-14, sqtorus_rule24), square), 5);
  EXPECT_EQ(degree(row("square torus 960", 0, 1e-13, sqtorus_rule960), square), 14);
  // For the surface rule the argument n is the degree requested, and the measured degree has to
  // equal it, including n = 0, where just constants are exact.
  for (int n : {0, 3, 6}) {
    RuleRow surface{"surface", 0, 1e-13, [&](const Exponents& e) {
                      double result;
                      torus_surface_rule(mono3(e), t.r1, t.r2, n, result);
                      return result;
                    }};
    EXPECT_EQ(measured_degree(3, 8, surface.integrate, [&](const Exponents& e) {
                return t.surface(e);
              }, 1e-13, torus_surface_measure(t.r1, t.r2)),
              n)
        << n;
  }
  // f = z^2 with r1 = 2, r2 = 1 gives pi^2.
  double result;
  torus_rule24(mono3({0, 0, 2}), 2.0, 1.0, result);
  // The section integral of z^2 is pi/4 for r2 = 1, and the turn contributes 2 pi * 2, which makes
  // pi^2.
  EXPECT_NEAR(result, kPi * kPi, 1e-13);
  // The square section has perimeter 8 r2 and is carried around a circle of length 2 pi r1: 8 * 4
  // pi = 32 pi.
  EXPECT_NEAR(sqtorus_surface_measure(2.0, 1.0), 32.0 * kPi, 1e-13);
  // No 1/r1 left: r1 = 0 gives finite values (the measures are 0 there).
  for (Rule rule : {torus_rule84, torus_rule960, sqtorus_rule960}) {
    rule(mono3({0, 0, 0}), 0.0, 1.0, result);
    // At r1 = 0 the distance d takes both signs across the section and its integral cancels, so
    // the zero is reached only up to rounding.
    EXPECT_NEAR(result, 0.0, 1e-15);
  }
  torus_surface_rule(mono3({0, 0, 0}), 0.0, 1.0, 4, result);
  EXPECT_NEAR(result, 0.0, 1e-14);
  // A negative degree is answered with exactly 0.
  torus_surface_rule(mono3({0, 0, 0}), 2.0, 1.0, -1, result);
  EXPECT_EQ(result, 0.0);
}

}  // namespace
}  // namespace semitri
