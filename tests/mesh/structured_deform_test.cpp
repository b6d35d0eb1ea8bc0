// Boundary deformation: the shift rule, the geometry of the codes, the box
// test with its widening, and the order of several boxes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "mesh/structured/deform.hpp"

namespace semitri {
namespace {

using Box = std::array<double, 12>;

std::array<double, 2> moved(int code, double x, double y, const Box& b, int kind = 1) {
  deformnode(kind, code, x, y, b.data());
  return {x, y};
}

TEST(StructuredDeform, ShiftRule) {
  // A node within 1e-5 of the fixed line lands on it.
  EXPECT_EQ(deformshift(0.3, 1.0, 2.0, 0.3 + 9e-6, 1), 0.3);
  EXPECT_EQ(deformshift(0.3, 1.0, 2.0, 0.3 - 9e-6, 101), 0.3);
  // Linear stretch between the lines, extrapolated beyond them.
  EXPECT_DOUBLE_EQ(deformshift(0.0, 1.0, 2.0, 0.5, 1), 1.0);
  EXPECT_DOUBLE_EQ(deformshift(0.0, 1.0, 2.0, 1.0, 1), 2.0);
  EXPECT_DOUBLE_EQ(deformshift(0.0, 1.0, 2.0, 1.5, 1), 3.0);
  // Smooth weight when the moving line moves away: 0, 1/2, 1 of N - O.
  EXPECT_DOUBLE_EQ(deformshift(0.0, 1.0, 1.4, 0.5, 101), 0.5 + 0.5 * 0.4);
  EXPECT_NEAR(deformshift(0.0, 1.0, 1.4, 1.0, 101), 1.4, 1e-15);
  EXPECT_NEAR(deformshift(0.0, 1.0, 1.4, 1e-4, 101), 1e-4, 2e-8);
  // Toward the fixed line the smooth codes stretch linearly too.
  EXPECT_DOUBLE_EQ(deformshift(0.0, 1.0, 0.6, 0.5, 101), 0.3);
}

TEST(StructuredDeform, SineTopEdge) {
  // Code 11 on [0, 2] x [0, 1]: the top edge onto 0.1 sin(2 pi 0.5 x) + 1.
  const Box b{0, 2, 0, 1, 0.1, 0.5, 0.0, 1.0};
  for (double x : {0.0, 0.3, 0.5, 1.2, 2.0}) {
    const double target = 0.1 * std::sin(kTwoPiSingle * 0.5 * x) + 1.0;
    EXPECT_NEAR(moved(11, x, 1.0, b)[1], target, 1e-15) << x;
    EXPECT_EQ(moved(11, x, 0.0, b)[1], 0.0) << "the fixed bottom stays";
    EXPECT_NEAR(moved(11, x, 0.5, b)[1], 0.5 * target, 1e-15) << "halfway, linearly";
    EXPECT_EQ(moved(11, x, 0.5, b)[0], x) << "x is kept";
  }
  // Code 12 moves the bottom edge, code 9 uses the cosine.
  EXPECT_NEAR(moved(12, 0.5, 0.0, b)[1], 0.1 * std::sin(kTwoPiSingle * 0.25) + 1.0, 1e-15);
  EXPECT_NEAR(moved(9, 0.0, 1.0, b)[1], 1.1, 1e-15);
  EXPECT_EQ(moved(10, 0.0, 1.0, b)[1], 1.0) << "code 10 fixes the top edge";
}

TEST(StructuredDeform, PolylineAndTentCodes) {
  // Code 1: the top edge y = 1 of [0, 2] x [0, 1] onto a V through
  // (0, 1), (1, 0.8), (2, 1).
  const Box v{0, 2, 0, 1, 1.0, 0.8, 0.0, 1.0, 2.0, 1.0};
  EXPECT_DOUBLE_EQ(moved(1, 0.5, 1.0, v)[1], 0.9);
  EXPECT_DOUBLE_EQ(moved(1, 1.0, 1.0, v)[1], 0.8);
  EXPECT_DOUBLE_EQ(moved(1, 1.5, 0.5, v)[1], 0.45);
  // A target equal to the old edge moves nothing.
  const Box flat{0, 2, 0, 1, 1.0, 1.0, 0.0, 1.0, 2.0, 1.0};
  for (double y : {0.0, 0.25, 0.7, 1.0}) EXPECT_DOUBLE_EQ(moved(1, 0.4, y, flat)[1], y);
  // Code 3: the right edge x = 2 onto the polyline (1.5, 0) - (1.8, 0.5) - (2, 1).
  const Box r{0, 2, 0, 1, 1.8, 0.5, 1.5, 0.0, 2.0, 1.0};
  EXPECT_DOUBLE_EQ(moved(3, 2.0, 0.25, r)[0], 1.65);
  EXPECT_DOUBLE_EQ(moved(3, 2.0, 0.75, r)[0], 1.9);
  EXPECT_EQ(moved(3, 2.0, 0.75, r)[1], 0.75);
  // Code 5: the inner line y = 0.5 onto a tent with apex (1, 0.7); nodes
  // above it stretch toward the top, nodes below toward the bottom.
  const Box t{0, 2, 0, 1, 1.0, 0.7, 0.5};
  EXPECT_DOUBLE_EQ(moved(5, 1.0, 0.5, t)[1], 0.7);
  EXPECT_DOUBLE_EQ(moved(5, 1.0, 0.25, t)[1], 0.35);
  EXPECT_DOUBLE_EQ(moved(5, 1.0, 0.75, t)[1], 1.0 - 0.25 * 0.3 / 0.5);
  EXPECT_DOUBLE_EQ(moved(5, 0.5, 0.5, t)[1], 0.6);
  // Code 7: the layer 0.5 < y <= 0.6 moves as a whole by N - 0.5.
  const Box layer{0, 2, 0, 1, 1.0, 0.7, 0.5, 0.1};
  const double a = moved(7, 1.0, 0.55, layer)[1], c = moved(7, 1.0, 0.6, layer)[1];
  EXPECT_NEAR(a, 0.75, 1e-15);
  EXPECT_NEAR(c - a, 0.05, 1e-15) << "distances inside the layer are kept";
  // Code 6 moves x along the tent of the inner line x = 1.
  const Box xt{0, 2, 0, 1, 1.3, 0.5, 1.0};
  EXPECT_DOUBLE_EQ(moved(6, 1.0, 0.5, xt)[0], 1.3);
  EXPECT_EQ(moved(6, 1.0, 0.5, xt)[1], 0.5);
}

TEST(StructuredDeform, SmoothCodeRaisesWithTheWeight) {
  // Code 101 raising the top edge from 1 to 1.2 everywhere: the node halfway
  // between the fixed and the old line moves by half of the rise.
  const Box up{0, 2, 0, 1, 1.0, 1.2, 0.0, 1.2, 2.0, 1.2};
  EXPECT_NEAR(moved(101, 0.7, 0.5, up)[1], 0.6, 1e-15);
  EXPECT_NEAR(moved(101, 0.7, 1.0, up)[1], 1.2, 1e-15);
  EXPECT_NEAR(moved(1, 0.7, 0.5, up)[1], 0.6, 1e-15) << "the linear rule gives the same here";
  EXPECT_NEAR(moved(101, 0.7, 0.25, up)[1], 0.25 + 0.2 * (0.5 + 0.5 * std::sin(sp(3.14159265358979) * -0.25)),
              1e-15);
  // Lowering it: the linear stretch even under code 101.
  const Box down{0, 2, 0, 1, 1.0, 0.8, 0.0, 0.8, 2.0, 0.8};
  EXPECT_DOUBLE_EQ(moved(101, 0.7, 0.25, down)[1], 0.2);
}

TEST(StructuredDeform, BoxesActOnTheNodesInsideInTheirOrder) {
  DeformationTables d;
  d.ndeformboundary = 3;
  d.deformcode.allocate(2, 3);
  d.deformpar.allocate(12, 3);
  const Box boxes[3] = {
      {0, 1, 0, 1, 0.5, 1.5, 0.0, 1.5, 1.0, 1.5},  // code 1: top edge to 1.5
      {0, 1, 0, 1.5, 0.5, 3.0, 0.0, 3.0, 1.0, 3.0},  // code 1: the new top to 3
      {0, 1, 0, 9, 0.5, 0.0, 0.0, 0.0, 1.0, 0.0},  // kind 2: never applied
  };
  const int kinds[3] = {1, 1, 2};
  for (int j = 1; j <= 3; ++j) {
    d.deformcode(1, j) = kinds[j - 1];
    d.deformcode(2, j) = 1;
    for (int k = 1; k <= 12; ++k) d.deformpar(k, j) = boxes[j - 1][k - 1];
  }
  Array1<double> x(5), y(5);
  const double px[] = {0.5, 0.5, 1.0 + 1e-10, 1.0 + 2e-10, 0.5};
  const double py[] = {1.0, 0.5, 1.0, 1.0, 1.5};
  for (int i = 1; i <= 5; ++i) x(i) = px[i - 1], y(i) = py[i - 1];
  deformnodes(d, 5, x, y);
  EXPECT_DOUBLE_EQ(y(1), 3.0) << "moved by both boxes, the second seeing the first's result";
  EXPECT_DOUBLE_EQ(y(2), 1.5);
  EXPECT_DOUBLE_EQ(y(3), 3.0) << "within 1e-10 of the outline counts as inside";
  EXPECT_EQ(y(4), 1.0) << "2e-10 outside does not";
  EXPECT_DOUBLE_EQ(y(5), 3.0) << "outside the first box, inside the second";
}

TEST(StructuredDeform, ZeroDivisorsAreFound) {
  struct Case {
    int kind, code;
    Box b;
    bool fault;
  };
  const std::vector<Case> cases = {
      {1, 1, {0, 2, 0, 1, 1.0, 0.8, 0.0, 1.0, 2.0, 1.0}, false},
      {1, 1, {0, 2, 0, 1, 1.0, 0.8, 1.0, 1.0, 2.0, 1.0}, true},   // b7 = b5
      {1, 101, {0, 2, 0, 1, 1.0, 0.8, 0.0, 1.0, 1.0, 1.0}, true},  // b9 = b5
      {1, 1, {0, 2, 0, 1, -1.0, 0.8, -1.0, 1.0, 2.0, 1.0}, false},  // left branch unused
      {1, 3, {0, 2, 0, 1, 1.8, 0.5, 1.5, 0.5, 2.0, 1.0}, true},   // b8 = b6
      {1, 5, {0, 2, 0, 1, 0.0, 0.8, 0.5}, true},                  // apex on the left edge
      {1, 5, {0, 2, 0, 1, 2.0, 0.8, 0.5}, true},                  // on the right edge
      {1, 5, {0, 2, 0, 1, 1.0, 0.8, 0.5}, false},
      {1, 8, {0, 2, 0, 1, 0.5, 1.0, 1.0, 0.1}, true},             // b4 = b6
      {1, 11, {0, 2, 0, 0, 0.1, 1.0, 0.0, 1.0}, false},           // flat box: no division
      {2, 1, {0, 2, 0, 1, 1.0, 0.8, 1.0, 1.0, 2.0, 1.0}, false},  // kind 2 is never applied
  };
  for (const Case& c : cases)
    EXPECT_EQ(!deform_box_fault(c.kind, c.code, c.b.data()).empty(), c.fault)
        << "kind " << c.kind << " code " << c.code;
  // Where no fault is found, every node of the box gets finite coordinates.
  for (const Case& c : cases) {
    if (c.fault || c.kind != 1) continue;
    for (double x = c.b[0] - 1e-10; x <= c.b[1] + 1e-10; x += 0.125)
      for (double y = c.b[2] - 1e-10; y <= c.b[3] + 1e-10; y += 0.125) {
        const auto p = moved(c.code, x, y, c.b);
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1])) << c.code << " at " << x << " " << y;
      }
  }
}

}  // namespace
}  // namespace semitri
