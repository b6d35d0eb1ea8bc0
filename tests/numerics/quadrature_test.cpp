// Triangle quadrature rules and the one-dimensional Gauss rules.
#include <gtest/gtest.h>

#include <cmath>

#include "mesh_fixture.hpp"
#include "numerics/quadrature.hpp"
#include "numerics/table_search.hpp"

namespace semitri {
namespace {

using test::run_catching;

// Returned as double because degree 20, the default limit of exact_degree, needs 22!, which does
// not fit in a 64-bit integer.
double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

// Mean of x^a y^b over the unit triangle: 2 a! b! / (a + b + 2)!.
double exact_mean(int a, int b) { return 2.0 * factorial(a) * factorial(b) / factorial(a + b + 2); }

// Applies the rule to x^a y^b. The weights are expected to sum to 1, so no area factor appears and
// the result compares directly with exact_mean, which is 2 / 2! = 1 for a = b = 0. std::pow(0, 0)
// is 1, so a point on an edge still counts in the constant.
double rule_mean(int npt, const Array1<double>& x, const Array1<double>& y,
                 const Array1<double>& w, int a, int b) {
  double s = 0.0;
  for (int k = 1; k <= npt; ++k) s += w(k) * std::pow(x(k), a) * std::pow(y(k), b);
  return s;
}

// Highest total degree d such that every monomial of degree <= d is
// integrated to rounding.
int exact_degree(int npt, const Array1<double>& x, const Array1<double>& y,
                 const Array1<double>& w, int max_degree = 20) {
  // Degrees are tried in rising order, so the first monomial that misses settles the answer as d -
  // 1. A rule that fails on the constant gives -1. The tolerance is relative because the exact
  // means shrink quickly with the degree.
  for (int d = 0; d <= max_degree; ++d)
    for (int a = 0; a <= d; ++a) {
      const double ex = exact_mean(a, d - a);
      if (std::abs(rule_mean(npt, x, y, w, a, d - a) - ex) > 1e-12 * ex)
        return d - 1;
    }
  // Reaching the limit means only that no failure was found up to it.
  return max_degree;
}

TEST(TriangleQuadrature, RuleInUseIsTheSixteenPointProductRule) {
  Systems s;
  std::ostringstream os;
  EXPECT_EQ(s.quadnpt, 0);
  setquadrature(os, s, 1);
  EXPECT_TRUE(os.str().empty());
  ASSERT_EQ(s.quadnpt, 16);
  double sum = 0.0;
  for (int k = 1; k <= 16; ++k) {
    sum += s.quadw(k);
    EXPECT_GT(s.quadx(k), 0.0);
    EXPECT_GT(s.quady(k), 0.0);
    // z is the third barycentric coordinate, 1 - x - y. With x, y and z all positive the point
    // lies strictly inside the triangle.
    EXPECT_GT(s.quadz(k), 0.0);
    EXPECT_DOUBLE_EQ(s.quadx(k) + s.quady(k) + s.quadz(k), 1.0);
  }
  EXPECT_NEAR(sum, 1.0, 1e-15);
  // The slots beyond the rule must hold z = 1, which is 1 - x - y at x = y = 0.
  for (int k = 17; k <= kQuadCapacity; ++k) EXPECT_EQ(s.quadz(k), 1.0);
  // Blocks of four with x falling from block to block, y rising within.
  const double block_x[4] = {0.86, 0.58, 0.28, 0.06};
  // Point 4 * i + j is the j-th of block i, so i = 2, j = 3 is point 11. The expected x values
  // have two digits, hence the wide tolerance.
  for (int i = 0; i < 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      EXPECT_NEAR(s.quadx(4 * i + j), block_x[i], 0.01);
      if (j > 1) {
        EXPECT_GT(s.quady(4 * i + j), s.quady(4 * i + j - 1));
      }
    }
  // Exact for every monomial of degree 7 or less (so for degree 4), not 8.
  for (int d = 0; d <= 8; ++d)
    for (int a = 0; a <= d; ++a) {
      const double err = std::abs(rule_mean(16, s.quadx, s.quady, s.quadw, a, d - a) -
                                  exact_mean(a, d - a));
      if (d <= 7) {
        EXPECT_LT(err, 1e-15) << a << " " << d - a;
      }
    }
  // The upper limit is checked here: some monomial of degree 8 must miss, or the result would
  // exceed 7.
  EXPECT_EQ(exact_degree(16, s.quadx, s.quady, s.quadw), 7);
}

TEST(TriangleQuadrature, ProductRulesOfEveryOrderAndTheOrderLimit) {
  for (int n = 1; n <= 9; ++n) {
    int npt = 0;
    // Room for the largest rule of the loop, 9 * 9 = 81 points.
    Array1<double> x(81), y(81), w(81);
    std::ostringstream os;
    triangleproductrule(os, n, npt, x, y, w);
    EXPECT_EQ(npt, n * n);
    // A product of two n-point rules reaches degree 2n - 1: n = 4 gives 16 points and degree 7, n
    // = 9 gives 81 points and degree 17, still below the limit of 20 in exact_degree.
    EXPECT_EQ(exact_degree(npt, x, y, w), 2 * n - 1) << n;
    if (n == 1) {
      // With one point the rule must be the centroid with the full weight.
      EXPECT_DOUBLE_EQ(x(1), 1.0 / 3.0);
      EXPECT_DOUBLE_EQ(y(1), 1.0 / 3.0);
      EXPECT_DOUBLE_EQ(w(1), 1.0);
    }
  }
  int npt = 0;
  // The arrays would hold 10 * 10 points, so the stop comes from the order alone. legendre_set
  // accepts order 10; it is legendre_set_x1 that refuses it.
  Array1<double> x(100), y(100), w(100);
  const auto out = run_catching([&](std::ostream& os) { triangleproductrule(os, 10, npt, x, y, w); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.console, " \n LEGENDRE_SET_X1 - Fatal error!\n   Illegal input value of NORDER = 10\n");
}

TEST(TriangleQuadrature, FixedRulesHaveTheirPointsAndDegrees) {
  // The degree is the highest total degree the rule integrates exactly, and both a lower and a
  // higher one fail the test.
  struct Case {
    int rule, points, degree;
    bool negative;  // holds a negative weight
  } cases[] = {{1, 1, 1, false},   {2, 3, 2, false},  {3, 3, 2, false},  {4, 4, 3, true},
               {5, 6, 3, false},   {6, 6, 3, false},  {7, 6, 4, false},  {8, 7, 4, false},
               {9, 7, 5, false},   {10, 9, 5, false}, {11, 12, 6, false}, {12, 13, 7, true},
               {13, 7, 3, false},  {14, 16, 7, false}, {15, 64, 15, false}, {16, 19, 8, false},
               {17, 19, 9, false}, {18, 28, 11, false}, {19, 37, 13, false}};
  for (const auto& c : cases) {
    int npt = 0;
    // 64 is the size of rule 15, the largest in the table.
    Array1<double> x(64), y(64), w(64);
    std::ostringstream os;
    triangle_unit_set(os, c.rule, npt, x, y, w);
    EXPECT_EQ(npt, c.points) << c.rule;
    double sum = 0.0, lowest = 1.0;
    for (int k = 1; k <= npt; ++k) {
      sum += w(k);
      lowest = std::min(lowest, w(k));
      // The small slack admits points on the triangle's edges whose coordinates carry rounding.
      EXPECT_GE(x(k), -1e-15);
      EXPECT_GE(y(k), -1e-15);
      EXPECT_LE(x(k) + y(k), 1.0 + 1e-15);
    }
    EXPECT_EQ(lowest < 0.0, c.negative) << c.rule;
    // These two leave the loop before the degree check, whose relative 1e-13 is tighter than their
    // 10 digits allow. They are compared point by point with the product rules of 4 * 4 = 16 and 8
    // * 8 = 64 points instead.
    if (c.rule == 14 || c.rule == 15) {
      // The product rules with one factor held to 10 digits.
      int n = 0;
      Array1<double> px(64), py(64), pw(64);
      triangleproductrule(os, c.rule == 14 ? 4 : 8, n, px, py, pw);
      EXPECT_EQ(n, npt);
      for (int k = 1; k <= npt; ++k) {
        EXPECT_NEAR(x(k), px(k), 1e-10);
        EXPECT_NEAR(y(k), py(k), 1e-10);
        EXPECT_NEAR(w(k), pw(k), 1e-10);
      }
      EXPECT_NEAR(sum, 1.0, 1e-9);
      continue;
    }
    EXPECT_NEAR(sum, 1.0, 1e-14) << c.rule;
    int degree = -1;
    // Runs one degree past the listed one, so that a rule doing better than its entry is noticed
    // too. A degree left at -1 means the constant already failed.
    for (int d = 0; d <= c.degree + 1; ++d) {
      bool exact = true;
      for (int a = 0; a <= d; ++a)
        exact = exact && std::abs(rule_mean(npt, x, y, w, a, d - a) - exact_mean(a, d - a)) <
                             1e-13 * exact_mean(a, d - a);
      if (!exact) break;
      degree = d;
    }
    EXPECT_EQ(degree, c.degree) << c.rule;
  }
  // Code 2 selects rule 4; another code builds nothing.
  Systems s;
  std::ostringstream os;
  // The order matters: s must still be untouched for code 3 to show a point count of 0.
  setquadrature(os, s, 3);
  EXPECT_EQ(s.quadnpt, 0);
  EXPECT_EQ(s.quadz(1), 1.0);
  setquadrature(os, s, 2);
  EXPECT_EQ(s.quadnpt, 4);
  // The negative centroid weight of the four-point rule, -27/48.
  EXPECT_DOUBLE_EQ(s.quadw(1), -0.5625);
}

TEST(GaussRules, LegendreAndWeightOnePlusX) {
  for (int n : {1, 2, 3, 5, 8, 13, 20, 32, 64}) {
    Array1<double> x(n), w(n);
    std::ostringstream os;
    legendre_set(os, n, x, w);
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
      sum += w(i);
      // Exact equality, so the nodes must mirror each other bit for bit. For odd n the middle node
      // is its own mirror, which forces it to 0.
      EXPECT_EQ(x(i), -x(n + 1 - i));
      if (i > 1) {
        EXPECT_LT(x(i - 1), x(i));
      }
    }
    EXPECT_NEAR(sum, 2.0, 1e-14) << n;
    if (n % 2 == 1) {
      EXPECT_EQ(x((n + 1) / 2), 0.0);
    }
    // Exact for x^(2n-2) (and odd powers by symmetry).
    double m = 0.0;
    // For n = 2 the nodes are ±1/sqrt(3) with weight 1, and the sum of squares is 2/3 = 2 / (2n -
    // 1). For n = 1 the power is 0 and the sum is just the weight 2.
    for (int i = 1; i <= n; ++i) m += w(i) * std::pow(x(i), 2 * n - 2);
    EXPECT_NEAR(m, 2.0 / (2 * n - 1), 1e-14) << n;
  }
  Array1<double> x(2), w(2);
  std::ostringstream os;
  legendre_set(os, 2, x, w);
  // Doubles near 0.577 are about 1.11e-16 apart, so the tolerance leaves two units in the last
  // place.
  EXPECT_NEAR(x(2), 1.0 / std::sqrt(3.0), 2.3e-16);
  for (int n = 1; n <= 9; ++n) {
    Array1<double> a(n), aw(n);
    legendre_set_x1(os, n, a, aw);
    // sum w p(a) = integral of (1 + x) x^p over [-1, 1], p <= 2n - 1
    for (int p = 0; p <= 2 * n - 1; ++p) {
      double s = 0.0;
      for (int i = 1; i <= n; ++i) s += aw(i) * std::pow(a(i), p);
      // (1 + x) x^p splits into x^p + x^(p+1), and only the even power contributes over [-1, 1]: 2
      // / (p + 1) for even p, 2 / (p + 2) for odd p. So p = 0 gives 2 and p = 1 gives 2/3.
      const double ex = (p % 2 == 0 ? 2.0 / (p + 1) : 0.0) + (p % 2 == 1 ? 2.0 / (p + 2) : 0.0);
      EXPECT_NEAR(s, ex, 1e-14) << n << " " << p;
    }
    if (n == 1) {
      // One point has to match both p = 0 and p = 1: the weight is 2, and 2a = 2/3 puts the node
      // at 1/3.
      EXPECT_DOUBLE_EQ(a(1), 1.0 / 3.0);
      EXPECT_DOUBLE_EQ(aw(1), 2.0);
    }
  }
  // The refused values sit just outside the legal ranges: 0 and 21 for the order, 0 and 20 for the
  // rule. The arrays are large enough for the request wherever it is positive, so only the number
  // can cause the stop.
  struct Case {
    std::function<void(std::ostream&)> f;
    std::string console;
  } cases[] = {
      {[](std::ostream& o) { Array1<double> x(30), w(30); legendre_set(o, 21, x, w); },
       " \n LEGENDRE_SET - Fatal error!\n   Illegal value of NORDER = 21\n"
       "   Legal values are 1 to 20, 32 or 64.\n"},
      {[](std::ostream& o) { Array1<double> x(1), w(1); legendre_set(o, 0, x, w); },
       " \n LEGENDRE_SET - Fatal error!\n   Illegal value of NORDER = 0\n"
       "   Legal values are 1 to 20, 32 or 64.\n"},
      {[](std::ostream& o) { int n; Array1<double> x(64), y(64), w(64); triangle_unit_set(o, 20, n, x, y, w); },
       " \n TRIANGLE_UNIT_SET - Fatal error!\n   Illegal value of RULE = 20\n"},
      {[](std::ostream& o) { int n; Array1<double> x(64), y(64), w(64); triangle_unit_set(o, 0, n, x, y, w); },
       " \n TRIANGLE_UNIT_SET - Fatal error!\n   Illegal value of RULE = 0\n"},
  };
  for (const auto& c : cases) {
    const auto out = run_catching(c.f);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.console, c.console);
  }
}

TEST(TableSearch, BracketsExactHitsAndOutOfRange) {
  const double up[] = {1, 2, 3, 4};
  const double down[] = {4, 3, 2, 1};
  // lo and hi are the 1-based range to search, rlo and rhi what it becomes. A value between
  // entries gives its two neighbours; an exact hit gives one index and 0 for the other, as 2.0
  // gives (2, 0) and 4.0 gives (0, 4). Failures give (0, 0): NaN counts as out of range, a range
  // with hi <= lo has its own message, an empty table is reported as out of range even with hi <
  // lo, and direction 0 prints nothing.
  struct Case {
    const double* table;
    int n, dir, lo, hi;
    double x;
    int rlo, rhi;
    const char* message;
  } cases[] = {
      {up, 4, 1, 1, 4, 2.5, 2, 3, ""},
      {up, 4, 1, 1, 4, 1.0, 1, 0, ""},
      {up, 4, 1, 1, 4, 4.0, 0, 4, ""},
      {up, 4, 1, 1, 4, 2.0, 2, 0, ""},
      {up, 4, 1, 1, 4, 3.5, 3, 4, ""},
      {up, 4, 1, 1, 4, 5.0, 0, 0, " Out of range in input array\n"},
      {up, 4, 1, 1, 4, NAN, 0, 0, " Out of range in input array\n"},
      {down, 4, -1, 1, 4, 2.5, 2, 3, ""},
      {down, 4, -1, 1, 4, 1.5, 3, 4, ""},
      {up, 0, 1, 1, 0, 1.0, 0, 0, " Out of range in input array\n"},
      {up, 4, 1, 3, 2, 2.5, 0, 0, " Out of index range in input array\n"},
      {up, 4, 1, 2, 2, 2.5, 0, 0, " Out of index range in input array\n"},
      {up, 4, 0, 1, 4, 2.5, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Copies, because searchtable overwrites the bounds with its result.
    int lo = c.lo, hi = c.hi;
    std::ostringstream os;
    searchtable(os, c.x, c.table, lo, hi, c.n, c.dir);
    EXPECT_EQ(lo, c.rlo) << c.x;
    EXPECT_EQ(hi, c.rhi) << c.x;
    EXPECT_EQ(os.str(), c.message) << c.x;
  }
  // The arguments are x, the two end values, then the two end positions. Both ends must return
  // their value exactly, and halfway gives 5 + 2 * 0.5 = 6.
  EXPECT_EQ(linearinterp(1.0, 5.0, 7.0, 1.0, 3.0), 5.0);
  EXPECT_EQ(linearinterp(3.0, 5.0, 7.0, 1.0, 3.0), 7.0);
  EXPECT_EQ(linearinterp(2.0, 5.0, 7.0, 1.0, 3.0), 6.0);
}

}  // namespace
}  // namespace semitri
