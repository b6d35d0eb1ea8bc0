// Rules in n dimensions (balls, spheres, shells, the octahedron and
// simplices): every rule integrates the monomials up to its stated degree
// exactly for n = 2 to 5, in its centred form on a region moved away from
// the origin.
#include <gtest/gtest.h>

#include <cmath>

#include "collections/nball_rules.hpp"
#include "collections/polytope_rules.hpp"
#include "collections/simplex_rules.hpp"
#include "monomials.hpp"
#include "numerics/mesh_fixture.hpp"

namespace semitri {
namespace {

using test::Exponents;
using test::measured_degree;
using test::power;
using test::run_catching;

const double kPi = 3.141592653589793;

Array1<double> centre(int n) {
  Array1<double> c(n);
  for (int i = 1; i <= n; ++i) c(i) = 0.3 * i - 0.5;
  return c;
}

// The monomial in coordinates relative to c.
IntegrandN moved(const Exponents& e, const Array1<double>& c) {
  return [e, &c](int n, const Array1<double>& x) {
    double v = 1.0;
    for (int i = 1; i <= n; ++i) v *= power(x(i) - c(i), e[i - 1]);
    return v;
  };
}

using Unit = void (*)(const IntegrandN&, int, double&);
using Centred = void (*)(const IntegrandN&, int, const Array1<double>&, double, double&);
using Shell = void (*)(const IntegrandN&, int, const Array1<double>&, double, double, double&);

TEST(NDimensionalRules, BallSphereAndShellRulesAreExactToTheirDegree) {
  const double r = 1.3, r1 = 0.6, r2 = 1.4;
  for (int n = 2; n <= 5; ++n) {
    const Array1<double> c = centre(n);
    auto centred = [&](Centred rule, double radius) {
      return [&, rule, radius](const Exponents& e) {
        double result;
        rule(moved(e, c), n, c, radius, result);
        return result;
      };
    };
    auto unit = [&](Unit rule) {
      return [&, rule](const Exponents& e) {
        double result;
        rule(moved(e, Array1<double>(n)), n, result);
        return result;
      };
    };
    auto shell = [&](Shell rule, double a, double b) {
      return [&, rule, a, b](const Exponents& e) {
        double result;
        rule(moved(e, c), n, c, a, b, result);
        return result;
      };
    };
    auto ball_r = [&](const Exponents& e) {
      return power(r, test::total(e) + n) * test::ball_monomial(e);
    };
    auto sphere_r = [&](const Exponents& e) {
      return power(r, test::total(e) + n - 1) * test::sphere_monomial(e);
    };
    auto shell_exact = [&](const Exponents& e) { return test::shell_monomial(e, r1, r2); };
    auto ball_r2 = [&](const Exponents& e) { return test::shell_monomial(e, 0.0, r2); };
    const int s5 = n == 2 ? 7 : 5;  // the five-degree sphere rules reach 7 in the plane
    struct Row {
      const char* name;
      int degree;
      std::function<double(const Exponents&)> rule, exact;
    } rows[] = {
        {"ball 5a", 5, centred(nball_rule5a, r), ball_r},
        {"unit ball 5a", 5, unit(nball_unit_rule5a), test::ball_monomial},
        {"ball 5b", 5, centred(nball_rule5b, r), ball_r},
        {"unit ball 5b", 5, unit(nball_unit_rule5b), test::ball_monomial},
        {"sphere 3", 3, unit(nsphere_unit_rule3), test::sphere_monomial},
        {"sphere 5a", s5, centred(nsphere_rule5a, r), sphere_r},
        {"unit sphere 5a", s5, unit(nsphere_unit_rule5a), test::sphere_monomial},
        {"sphere 5b", s5, unit(nsphere_unit_rule5b), test::sphere_monomial},
        {"sphere 7a", 7, centred(nsphere_rule7a, r), sphere_r},
        {"unit sphere 7a", 7, unit(nsphere_unit_rule7a), test::sphere_monomial},
        {"sphere 7b", 7, unit(nsphere_unit_rule7b), test::sphere_monomial},
        {"shell 3", 3, shell(nshell_rule3, r1, r2), shell_exact},
        {"shell 7", 7, shell(nshell_rule7, r1, r2), shell_exact},
        {"shell 7 with r1 = 0", 7, shell(nshell_rule7, 0.0, r2), ball_r2},
    };
    for (const auto& row : rows)
      EXPECT_EQ(measured_degree(n, row.degree + 2, row.rule, row.exact, 1e-12), row.degree)
          << row.name << " n = " << n;
  }
}

TEST(NDimensionalRules, MeasuresAndDegenerateRadii) {
  EXPECT_NEAR(nball_unit_measure(2), kPi, 1e-15);
  EXPECT_NEAR(nball_unit_measure(3), 4.0 * kPi / 3.0, 1e-15);
  EXPECT_NEAR(nball_unit_measure(4), kPi * kPi / 2.0, 1e-14);
  EXPECT_NEAR(nsphere_unit_measure(2), 2.0 * kPi, 1e-15);
  EXPECT_NEAR(nsphere_unit_measure(3), 4.0 * kPi, 1e-14);
  EXPECT_NEAR(nsphere_unit_measure(5), 8.0 * kPi * kPi / 3.0, 1e-13);
  EXPECT_NEAR(nball_measure(3, 2.0), 32.0 * kPi / 3.0, 1e-13);
  EXPECT_NEAR(nsphere_measure(3, 2.0), 16.0 * kPi, 1e-13);
  EXPECT_NEAR(nshell_measure(2, 1.0, 2.0), 3.0 * kPi, 1e-14);
  // A constant gives the measure exactly.
  double result;
  nsphere_unit_rule7b([](int, const Array1<double>&) { return 1.0; }, 4, result);
  EXPECT_NEAR(result, nsphere_unit_measure(4), 1e-13);
  // Radius 0 or r1 = r2: 0 without calling the integrand.
  int calls = 0;
  auto count = [&](int, const Array1<double>&) { return static_cast<double>(++calls); };
  const Array1<double> c = centre(3);
  nball_rule5a(count, 3, c, 0.0, result);
  EXPECT_EQ(result, 0.0);
  nball_rule5b(count, 3, c, 0.0, result);
  EXPECT_EQ(result, 0.0);
  nshell_rule3(count, 3, c, 0.8, 0.8, result);
  EXPECT_EQ(result, 0.0);
  nshell_rule7(count, 3, c, 0.8, 0.8, result);
  EXPECT_EQ(result, 0.0);
  EXPECT_EQ(calls, 0);
  // Point counts of the rules.
  nsphere_unit_rule7a(count, 4, result);
  EXPECT_EQ(calls, 16 + 2 * 16);
  calls = 0;
  nball_unit_rule5b(count, 4, result);
  EXPECT_EQ(calls, 31);
  calls = 0;
  nshell_rule7(count, 3, c, 0.5, 1.0, result);
  EXPECT_EQ(calls, 2 * (8 + 18));
}

TEST(NDimensionalRules, OctahedronIsExactThroughDegreeThree) {
  // x^e over the unit octahedron: 2^n prod e_i! / (|e| + n)! for even e.
  for (int n = 1; n <= 5; ++n) {
    auto rule = [&](const Exponents& e) {
      double result;
      octahedron_unit_rule_nd(moved(e, Array1<double>(n)), n, result);
      return result;
    };
    auto exact = [&](const Exponents& e) {
      return test::all_even(e) ? std::ldexp(test::simplex_monomial(e), n) : 0.0;
    };
    EXPECT_EQ(measured_degree(n, 5, rule, exact, 1e-13), 3) << n;
    EXPECT_NEAR(octahedron_unit_volume_nd(n), exact(Exponents(n, 0)), 1e-15);
  }
  // n = 1: f at +-1/sqrt(3), mean times 2.
  double result;
  octahedron_unit_rule_nd([](int, const Array1<double>& x) { return std::exp(x(1)); }, 1, result);
  EXPECT_NEAR(result, 2.0 * std::cosh(1.0 / std::sqrt(3.0)), 1e-15);
}

// The simplex with vertices 0 and s_i e_i, moved by o: rows of v hold the
// vertices; the vertex order is reversed for odd n.
Array2<double> simplex_vertices(int n, int lda) {
  Array2<double> v(lda, n + 1);
  for (int k = 1; k <= n + 1; ++k) {
    const int vertex = n % 2 == 1 ? n + 2 - k : k;  // vertex n + 1 is the corner
    for (int i = 1; i <= n; ++i)
      v(k, i) = -0.2 * i + (vertex == i ? 1.0 + 0.5 * i : 0.0);
  }
  return v;
}

TEST(NDimensionalRules, SimplexRuleAndVolumes) {
  std::ostringstream os;
  for (int n = 1; n <= 4; ++n) {
    double jac = 1.0;
    for (int i = 1; i <= n; ++i) jac *= 1.0 + 0.5 * i;
    auto rule = [&](const Exponents& e) {
      Array2<double> v = simplex_vertices(n, n + 1);
      double result;
      simplex_rule_nd(os, [&](int, const Array1<double>& x) {
        double p = 1.0;
        for (int i = 1; i <= n; ++i) p *= power((x(i) + 0.2 * i) / (1.0 + 0.5 * i), e[i - 1]);
        return p;
      }, n + 1, n, v, result);
      return result;
    };
    auto exact = [&](const Exponents& e) { return jac * test::simplex_monomial(e); };
    // n = 1 is the two-point Gauss rule, of degree 3.
    EXPECT_EQ(measured_degree(n, 4, rule, exact, 1e-13), n == 1 ? 3 : 2) << n;
    Array2<double> v = simplex_vertices(n, n + 3);
    EXPECT_NEAR(simplex_volume_nd(os, n + 3, n, v), jac / test::factorial(n), 1e-14) << n;
    v = simplex_vertices(n, n + 1);
    EXPECT_NEAR(parallelepiped_volume_nd(os, n + 1, n, v), jac, 1e-13) << n;
  }
  EXPECT_TRUE(os.str().empty());
  EXPECT_EQ(simplex_unit_volume_nd(0), 1.0);
  EXPECT_DOUBLE_EQ(simplex_unit_volume_nd(3), 1.0 / 6.0);
  // n! beyond 32-bit integers: the unit 13-simplex has volume 1/13!.
  EXPECT_DOUBLE_EQ(simplex_unit_volume_nd(13), 1.0 / 6227020800.0);
  Array2<double> big(14, 14);
  for (int i = 1; i <= 13; ++i) big(i, i) = 1.0;
  EXPECT_DOUBLE_EQ(simplex_volume_nd(os, 14, 13, big), 1.0 / 6227020800.0);
}

TEST(NDimensionalRules, DegenerateSimplexAndIllegalDimensions) {
  // Three collinear points: volume 0 with the zero-pivot lines.
  auto r = run_catching([](std::ostream& os) {
    Array2<double> v(3, 3);
    const double pts[3][2] = {{0, 0}, {1, 1}, {2, 2}};
    for (int k = 0; k < 3; ++k) {
      v(k + 1, 1) = pts[k][0];
      v(k + 1, 2) = pts[k][1];
    }
    double result = 1.0;
    simplex_rule_nd(os, [](int, const Array1<double>&) { return 1.0; }, 3, 2, v, result);
    EXPECT_EQ(result, 0.0);
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.console, " \n DGE_FA - Fatal error!\n   Zero pivot on step 2\n");
  // A leading dimension below n + 1: the dimension lines and volume 0,
  // with the vertex array left as it was.
  r = run_catching([](std::ostream& os) {
    Array2<double> v(2, 3);
    v(1, 1) = 5.0;
    EXPECT_EQ(simplex_volume_nd(os, 2, 2, v), 0.0);
    EXPECT_EQ(v(1, 1), 5.0);
    EXPECT_EQ(v(1, 3), 0.0);
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.console,
            " \n DGE_CHECK - Illegal LDA  < N.\n   LDA = 2\n   N =   3\n"
            " \n DGE_FA - Fatal error!\n   Illegal dimensions.\n");
  // The rule on such an array: the same lines and the result 0, with no
  // vertex read from beyond the rows the array holds.
  int calls = 0;
  r = run_catching([&](std::ostream& os) {
    Array2<double> v(2, 3);
    double result = 1.0;
    simplex_rule_nd(os, [&](int, const Array1<double>&) { return static_cast<double>(++calls); },
                    2, 2, v, result);
    EXPECT_EQ(result, 0.0);
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.console,
            " \n DGE_CHECK - Illegal LDA  < N.\n   LDA = 2\n   N =   3\n"
            " \n DGE_FA - Fatal error!\n   Illegal dimensions.\n");
}

}  // namespace
}  // namespace semitri
