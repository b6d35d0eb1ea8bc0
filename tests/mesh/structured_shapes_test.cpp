// Empty-shape geometry: the strict single-shape test, the inclusive
// periodic test, sine-sum regions, the flags of the empty-region test and the
// snapping of a grid point out of an empty region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mesh/structured/shapes.hpp"

namespace semitri {
namespace {

// Values left out of an initialiser are zero, so a circle can list just its three numbers, as in
// Shape{21, {1, 1, 0.5}}. Both helpers below pass v on by position, so its order must stay that of
// their argument lists.
struct Shape {
  int code;
  double v[8];  // s1..s8
};

// s1 to s6 go before the code and s7, s8 after it. Just the entries with four corner points fill
// the last two.
bool strict(const Shape& s, double x, double y) {
  return checkshape(x, y, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5], s.code, s.v[6], s.v[7]);
}
// The defaults ask for one unshifted copy, so the same shape and point can go through both tests.
// Count and spacing stand between the code and s7 here, unlike in checkshape.
bool inclusive(const Shape& s, double x, double y, int count = 1, double spacing = 0.0) {
  return checkperiodicshape(x, y, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5], s.code, count,
                            spacing, s.v[6], s.v[7]);
}

// Sinusoidal shapes: A = 0.1, k = pi, B = s3, range s4 < t < s5, s6.
constexpr double kPi = 3.14159265358979323846;
// Gives the tests a point exactly on an outline: curve(0.5, 0.5) is 0.6, as the sine is 1 there,
// while at t = 1 the sine vanishes and the curve passes through b.
double curve(double t, double b) { return 0.1 * std::sin(kPi * (t - 0.0)) + b; }

// Both tests run on the same rows. A point on an outline is out for the strict test and in for the
// inclusive one; codes 11, 21, 31 and 41 differ even in their interior, where the periodic test
// alone accepts them.
TEST(StructuredShapes, InsideTestOfEachCodeStrictAndInclusive) {
  struct Case {
    const char* what;
    Shape shape;
    double x, y;
    bool strict_in, inclusive_in;
  };
  const Shape tri{1, {0, 0, 2, 0, 0, 2}};
  // The same corners as tri with the last two exchanged, which flips the sign of each edge
  // function. Both orders must hold the same points.
  const Shape tri_cw{1, {0, 0, 0, 2, 2, 0}};
  // The 9s fill entries that a circle, an ellipse or a rectangle has no use for. They are far from
  // zero so that a test reading them by mistake is likely to give a wrong answer.
  const Shape circle{2, {1, 1, 0.5, 9, 9, 9}};
  const Shape ellipse{3, {0, 0, 2, 1, 9, 9}};
  const Shape rect{4, {0, 0, 2, 1, 9, 9}};
  // Holds points between the curve and the line y = s6 for 0 < x < 2. At x = 1 the curve is at
  // 0.5, so y = 0.8 is in and y = 0.3 is out.
  const Shape above{5, {0.1, kPi, 0.5, 0.0, 2.0, 1.0}};
  const Shape below{6, {0.1, kPi, 0.5, 0.0, 2.0, 0.0}};
  // Here the curve gives x as a function of y. At y = 1 it stands at x = 0.5, so code 7 with s6 =
  // 0 holds x = 0.3 and code 8 with s6 = 1 holds x = 0.8.
  const Shape left{7, {0.1, kPi, 0.5, 0.0, 2.0, 0.0}};
  const Shape right{8, {0.1, kPi, 0.5, 0.0, 2.0, 1.0}};
  // The corners are not listed in order round the outline: the shape is the union of P1 P2 P3 and
  // P2 P3 P4. The shared side P2-P3 is an edge of both halves, so the strict test leaves out (0.5,
  // 0.5) although it is in the middle of the square.
  const Shape quad{44, {0, 0, 1, 0, 0, 1, 1, 1}};
  const Shape band51{51, {0.1, kPi, 0.0, 0.0, 2.0, 1.0}};
  const Shape band61{61, {0.1, kPi, 1.0, 0.0, 2.0, 0.0}};
  const Shape band71{71, {0.1, kPi, 1.0, 0.0, 2.0, 0.0}};
  const Shape band81{81, {0.1, kPi, 0.0, 0.0, 2.0, 1.0}};
  const std::vector<Case> cases = {
      {"triangle inside", tri, 0.5, 0.5, true, true},
      {"triangle, other corner order", tri_cw, 0.5, 0.5, true, true},
      {"triangle edge", tri, 1.0, 0.0, false, true},
      {"triangle corner", tri, 2.0, 0.0, false, true},
      {"triangle outside", tri, 1.5, 1.5, false, false},
      {"circle inside", circle, 1.2, 1.1, true, true},
      {"circle outline", circle, 1.5, 1.0, false, true},
      {"circle outside", circle, 2.0, 2.0, false, false},
      {"ellipse inside", ellipse, 1.5, 0.5, true, true},
      {"ellipse outline", ellipse, 2.0, 0.0, false, true},
      {"ellipse outside, inside its circle of radius 2", ellipse, 0.0, 1.1, false, false},
      {"rectangle inside", rect, 1.0, 0.5, true, true},
      {"rectangle edge", rect, 0.0, 0.5, false, true},
      {"rectangle outside", rect, 3.0, 0.5, false, false},
      {"above the curve", above, 1.0, 0.8, true, true},
      {"on the top line", above, 1.0, 1.0, false, true},
      {"on the curve", above, 0.5, curve(0.5, 0.5), false, true},
      {"below the curve of 5", above, 1.0, 0.3, false, false},
      {"beyond the range of 5", above, 2.5, 0.8, false, false},
      {"below the curve", below, 1.0, 0.3, true, true},
      {"above the curve of 6", below, 1.0, 0.8, false, false},
      {"left of the y curve", left, 0.3, 1.0, true, true},
      {"right of the y curve of 7", left, 0.8, 1.0, false, false},
      {"right of the y curve", right, 0.8, 1.0, true, true},
      {"left of the y curve of 8", right, 0.3, 1.0, false, false},
      {"quadrilateral, first half", quad, 0.2, 0.2, true, true},
      {"quadrilateral, second half", quad, 0.8, 0.8, true, true},
      {"quadrilateral diagonal P2-P3", quad, 0.5, 0.5, false, true},
      {"quadrilateral outside", quad, 1.5, 0.5, false, false},
      {"band 51", band51, 1.0, 0.5, true, true},
      {"band 51 outside", band51, 1.0, 1.5, false, false},
      {"band 61", band61, 1.0, 0.5, true, true},
      {"band 71", band71, 0.5, 1.0, true, true},
      {"band 71 outside", band71, 1.5, 1.0, false, false},
      {"band 81", band81, 0.5, 1.0, true, true},
      {"code 9 holds nothing", Shape{9, {0, 0, 2, 0, 0, 2}}, 0.5, 0.5, false, false},
      {"code 45 holds nothing", Shape{45, {0, 0, 1, 0, 0, 1, 1, 1}}, 0.2, 0.2, false, false},
      {"code 11: a triangle in the periodic test only", Shape{11, {0, 0, 2, 0, 0, 2}}, 0.5, 0.5,
       false, true},
      {"code 21: a circle in the periodic test only", Shape{21, {1, 1, 0.5}}, 1.2, 1.1, false,
       true},
      {"code 31: an ellipse in the periodic test only", Shape{31, {0, 0, 2, 1}}, 1.5, 0.5, false,
       true},
      {"code 41: a rectangle in the periodic test only", Shape{41, {0, 0, 2, 1}}, 1.0, 0.5, false,
       true},
      {"code 0 holds nothing", Shape{0, {0, 0, 2, 0, 0, 2}}, 0.5, 0.5, false, false},
      {"code 101 holds nothing", Shape{101, {0, 0, 2, 0, 0, 2}}, 0.5, 0.5, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strict(c.shape, c.x, c.y), c.strict_in) << c.what;
    EXPECT_EQ(inclusive(c.shape, c.x, c.y), c.inclusive_in) << c.what;
  }
}

// A shape can pass the chosen points above and still have the wrong extent, which the area shows.
// Every shape here must fit in the sampled square; the ellipse, for example, spans x from -1.5 to
// 2.5.
TEST(StructuredShapes, AreasOfTheShapesMatchTheirFormulas) {
  // Midpoint sampling of the square [-2, 3] x [-2, 3]: the fraction inside
  // each shape times the square's area is the shape's area.
  struct Case {
    Shape shape;
    double area;
  };
  const std::vector<Case> cases = {
      {{1, {0, 0, 2, 0.5, 0.5, 2}}, 0.5 * std::abs(2 * 2 - 0.5 * 0.5)},
      {{2, {0.5, 0.5, 1.2}}, kPi * 1.2 * 1.2},
      {{3, {0.5, 0.5, 2.0, 0.7}}, kPi * 2.0 * 0.7},
      {{44, {0, 0, 2, 0, 0, 1, 2.5, 1.5}}, 1.0 + 1.75},  // triangles P1 P2 P3 and P2 P3 P4
  };
  // The step h is 0.01, so each hit adds 1e-4 to the area. The triangle of area 1.875 needs about
  // 18750 hits, and the 1 percent tolerance leaves some 187 for cells cut by the outline.
  const int n = 500;
  const double lo = -2.0, h = 5.0 / n;
  for (const Case& c : cases) {
    int in_s = 0, in_p = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = lo + (i + 0.5) * h, y = lo + (j + 0.5) * h;
        in_s += strict(c.shape, x, y);
        in_p += inclusive(c.shape, x, y);
      }
    EXPECT_NEAR(in_s * h * h, c.area, 0.01 * c.area) << "code " << c.shape.code;
    EXPECT_NEAR(in_p * h * h, c.area, 0.01 * c.area) << "code " << c.shape.code;
  }
}

// The code also picks the axis of repetition: 2 repeats a circle along x and 21 repeats it along
// y. Three copies at spacing 1 have their centres at 0, 1 and 2.
TEST(StructuredShapes, PeriodicCopiesRepeatAlongTheirAxis) {
  const Shape circle_x{2, {0, 0, 0.2}};
  const Shape circle_y{21, {0, 0, 0.2}};
  for (int c = 0; c < 3; ++c) {
    EXPECT_TRUE(inclusive(circle_x, c * 1.0, 0.0, 3, 1.0)) << "copy " << c;
    EXPECT_TRUE(inclusive(circle_y, 0.0, c * 1.0, 3, 1.0)) << "copy " << c;
  }
  // A fourth copy would be centred at 3. The last real one ends at 2.2, and the two lines below
  // check that no copy appears along the other axis.
  EXPECT_FALSE(inclusive(circle_x, 3.0, 0.0, 3, 1.0));
  EXPECT_FALSE(inclusive(circle_x, 0.0, 1.0, 3, 1.0));
  EXPECT_FALSE(inclusive(circle_y, 1.0, 0.0, 3, 1.0));
  EXPECT_FALSE(inclusive(circle_x, 0.0, 0.0, 0, 1.0)) << "no copies";
  EXPECT_FALSE(inclusive(circle_x, 0.0, 0.0, -2, 1.0));
  // The sine shapes shift their curve with the copy.
  const Shape above{5, {0.1, kPi, 0.5, 0.0, 1.0, 1.0}};
  // With spacing 2 the second copy covers x from 2 to 3, and x = 2.5 is 0.5 into it, where the
  // curve is at 0.6. The two heights, 0.601 and 0.599, lie just either side of it.
  EXPECT_TRUE(inclusive(above, 2.5, curve(0.5, 0.5) + 1e-3, 3, 2.0));
  EXPECT_FALSE(inclusive(above, 2.5, curve(0.5, 0.5) - 1e-3, 3, 2.0));
}

TEST(StructuredShapes, TriangleOfZeroAreaHoldsNoPoint) {
  // Coincident corners (a zero-filled or mistyped entry) and collinear ones:
  // every edge function vanishes on the whole plane or the whole line.
  const Shape zero{1, {0, 0, 0, 0, 0, 0}};
  const Shape line{1, {0, 0, 1, 0, 2, 0}};
  const Shape zero_quad{44, {0, 0, 0, 0, 0, 0, 0, 0}};
  // Three of these points lie on the line y = 0 of the collinear corners, one of them beyond its
  // ends, and (5, 7) lies off it. An inclusive sign test alone would accept points where all edge
  // functions are zero, so zero area has to be ruled out separately.
  for (const auto& p : std::vector<std::pair<double, double>>{{0, 0}, {5, 7}, {1.5, 0}, {-3, 0}}) {
    EXPECT_FALSE(inclusive(zero, p.first, p.second));
    EXPECT_FALSE(inclusive(line, p.first, p.second));
    EXPECT_FALSE(inclusive(zero_quad, p.first, p.second));
    EXPECT_FALSE(inclusive(Shape{11, {0, 0, 0, 0, 0, 0}}, p.first, p.second, 4, 1.0));
  }
  // A quadrilateral with one degenerate half keeps its other half.
  const Shape half{44, {0, 0, 1, 0, 0, 1, 1, 0}};
  // P4 equals P2 in this shape, so P2 P3 P4 has no area, while P1 P2 P3 still holds (0.2, 0.2).
  EXPECT_TRUE(inclusive(half, 0.2, 0.2));
  EXPECT_FALSE(inclusive(half, 3.0, 0.0));
}

TEST(StructuredShapes, SineSumRegionsBySide) {
  // One term 0.1 sin(pi (t - 0)) + 1 over 0 < t < 2.
  const double amp[] = {0.1}, wave[] = {kPi}, off[] = {1.0}, org[] = {0.0};
  struct Case {
    // Sides 1 and 2 compare y with the sum at x, above and below it; 3 and 4 do the same with x
    // and y exchanged. A side of 5 holds nothing. The range is open: x = 0 is out.
    int side;
    double bound, x, y;
    bool in;
  };
  const std::vector<Case> cases = {
      {1, 2.0, 1.0, 1.5, true},  {1, 2.0, 1.0, 0.5, false}, {2, 0.0, 1.0, 0.5, true},
      {2, 0.0, 1.0, 1.5, false}, {2, 0.0, 2.5, 0.5, false}, {2, 0.0, 0.0, 0.5, false},
      {3, 2.0, 1.5, 1.0, true},  {3, 2.0, 0.5, 1.0, false}, {4, 0.0, 0.5, 1.0, true},
      {4, 0.0, 1.5, 1.0, false}, {5, 0.0, 1.0, 0.5, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(checksinesum(c.x, c.y, amp, wave, off, org, 1, 0.0, 2.0, c.bound, c.side), c.in)
        << "side " << c.side << " at (" << c.x << ", " << c.y << ")";
  // Every term adds its own offset: 0.3 + 0.4.
  const double a2[] = {0, 0}, w2[] = {1, 1}, o2[] = {0.3, 0.4}, t2[] = {0, 0};
  // The amplitudes are zero, so the sum is the offsets alone, 0.7, and the two heights bracket it.
  // Using just one offset would put the limit at 0.3 or 0.4.
  EXPECT_TRUE(checksinesum(1.0, 0.69, a2, w2, o2, t2, 2, 0.0, 2.0, 0.0, 2));
  EXPECT_FALSE(checksinesum(1.0, 0.71, a2, w2, o2, t2, 2, 0.0, 2.0, 0.0, 2));
  // No term: S = 0.
  EXPECT_TRUE(checksinesum(1.0, -0.5, a2, w2, o2, t2, 0, 0.0, 2.0, -1.0, 2));
}

// Rows 1 to 4 of a column are left, right, bottom and top, with indices from 1. Other fields keep
// their defaults, so callers add shapes or sine regions themselves.
EmptyRegions one_section(double xl, double xr, double yb, double yt) {
  EmptyRegions e;
  e.nemptysection = 1;
  e.emptysection.allocate(4, 1);
  e.emptysection(1, 1) = xl;
  e.emptysection(2, 1) = xr;
  e.emptysection(3, 1) = yb;
  e.emptysection(4, 1) = yt;
  return e;
}

TEST(StructuredShapes, EmptyRegionTestSetsTheFlags) {
  EmptyRegions e = one_section(0, 1, 0, 1);
  e.nemptyshape = 1;
  e.emptyshapetype.allocate(1);
  e.emptyshapetype(1) = 2;
  // The values lie in pairs: s1 and s2 are at (1, 1) and (2, 1), and s3, the radius, is at (1, 2).
  e.emptyshape.allocate(2, 5, 1);
  e.emptyshape(1, 1, 1) = 0.5;
  e.emptyshape(2, 1, 1) = 0.5;
  e.emptyshape(1, 2, 1) = 0.3;
  ShapeFlags f;
  checkemptyshape(e, 0.5, 0.5, f);  // inside both
  EXPECT_FALSE(f.keepnode);
  EXPECT_TRUE(f.shapehit);
  EXPECT_FALSE(f.keepall);
  EXPECT_TRUE(insideemptyshape(e, 0.5, 0.5));
  // The same f goes in again on purpose: keepnode and shapehit must be set afresh by each call,
  // while keepall keeps the false from the first.
  checkemptyshape(e, 2.0, 2.0, f);
  EXPECT_TRUE(f.keepnode);
  EXPECT_FALSE(f.shapehit);
  EXPECT_FALSE(f.keepall) << "keepall is only ever cleared";
  // The section is strict, the sine regions count only when in use.
  EXPECT_FALSE(insideemptyshape(e, 1.0, 0.9));
  e.nsineregion = 1;
  e.sinetermnum.allocate(1);
  e.sineside.allocate(1);
  e.sinestart.allocate(1);
  e.sineend.allocate(1);
  e.sinebound.allocate(1);
  e.sineamp.allocate(kMaxSineTerms, 1);
  e.sinewave.allocate(kMaxSineTerms, 1);
  e.sineoffset.allocate(kMaxSineTerms, 1);
  e.sineorigin.allocate(kMaxSineTerms, 1);
  e.sineside(1) = 2;
  e.sinestart(1) = 2.0;
  e.sineend(1) = 4.0;
  e.sinebound(1) = 0.0;
  e.sinetermnum(1) = 1;
  e.sineoffset(1, 1) = 1.0;
  // The point lies in 2 < x < 4 and between the bound 0 and the offset 1, yet it counts as free
  // until emptysinesum is switched on.
  EXPECT_FALSE(insideemptyshape(e, 3.0, 0.5));
  e.emptysinesum = true;
  EXPECT_TRUE(insideemptyshape(e, 3.0, 0.5));
}

// The grid lines are at 0, 1 and 2 and the point starts in the middle, so each direction has one
// neighbour at distance 1. The blocks close off the directions one after another: right, left,
// then up.
TEST(StructuredShapes, SnappingMovesToTheFirstFreeNeighbourInItsOrder) {
  Array1<double> g(3);
  g(1) = 0;
  g(2) = 1;
  g(3) = 2;
  // checkemptyshape has to run first, because the snapping starts from the flags it sets. The
  // returned flags then tell whether the point was kept.
  auto snap = [&](const EmptyRegions& e, GridPoint& p) {
    ShapeFlags f;
    checkemptyshape(e, p.gridpx, p.gridpy, f);
    snapnodetoshape(e, g, g, 3, 3, p, f);
    return f;
  };
  {
    // The way out to the left is shorter, but right comes first.
    const EmptyRegions e = one_section(0.9, 1.5, 0.5, 1.5);
    GridPoint p{2, 2, 1.0, 1.0};
    const ShapeFlags f = snap(e, p);
    EXPECT_TRUE(f.keepnode);
    // The edge x = 1.5 itself counts as free, since the section test is strict.
    EXPECT_NEAR(p.gridpx, 1.5, 1e-12);
    EXPECT_GT(p.gridpx, 1.0);
    EXPECT_EQ(p.gridpy, 1.0);
  }
  {
    // Right neighbour inside too: left.
    const EmptyRegions e = one_section(0.9, 2.5, 0.5, 1.5);
    GridPoint p{2, 2, 1.0, 1.0};
    EXPECT_TRUE(snap(e, p).keepnode);
    EXPECT_NEAR(p.gridpx, 0.9, 1e-12);
  }
  {
    // Both x neighbours inside: up (y changes).
    const EmptyRegions e = one_section(-1, 3, 0.5, 1.3);
    GridPoint p{2, 2, 1.0, 1.0};
    EXPECT_TRUE(snap(e, p).keepnode);
    EXPECT_EQ(p.gridpx, 1.0);
    EXPECT_NEAR(p.gridpy, 1.3, 1e-12);
  }
  {
    // Every neighbour inside: nothing moves, the point stays out.
    const EmptyRegions e = one_section(-1, 3, -1, 3);
    GridPoint p{2, 2, 1.0, 1.0};
    EXPECT_FALSE(snap(e, p).keepnode);
    EXPECT_EQ(p.gridpx, 1.0);
    EXPECT_EQ(p.gridpy, 1.0);
  }
  {
    // A free neighbour, but all 49 sub-steps inside: the next direction.
    const EmptyRegions e = one_section(0.5, 1.999, 0.5, 1.5);
    GridPoint p{2, 2, 1.0, 1.0};
    // The right neighbour at 2 is free, but the free strip from 1.999 is too narrow for a sub-step
    // to land in. The search must go on to the left rather than give up.
    EXPECT_TRUE(snap(e, p).keepnode);
    EXPECT_NEAR(p.gridpx, 0.5, 1e-12);
  }
}

// Codes 0 and 101 lie just outside the accepted range and take no values. Code 45 takes eight
// although both inside tests reject it.
TEST(StructuredShapes, ValueCountsAndNamesOfTheCodes) {
  EXPECT_EQ(shapeparnum(1), 6);
  EXPECT_EQ(shapeparnum(44), 8);
  EXPECT_EQ(shapeparnum(45), 8);
  EXPECT_EQ(shapeparnum(100), 6);
  EXPECT_EQ(shapeparnum(0), 0);
  EXPECT_EQ(shapeparnum(101), 0);
  // The text is compared letter by letter and has a fixed width of 30 characters; a code without a
  // name gives blanks of that width.
  EXPECT_EQ(shapename(3).substr(0, 9), "Ecllipse ");
  EXPECT_EQ(shapename(3).size(), 30u);
  EXPECT_EQ(shapename(44), std::string(30, ' '));
}

}  // namespace
}  // namespace semitri
