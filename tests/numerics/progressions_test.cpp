// Progressions and cumulative operations against hand values, including the
// blocked order of operations that decides their last bits.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "mesh_fixture.hpp"
#include "numerics/progressions.hpp"

namespace semitri {
namespace {

template <class T>
std::vector<T> values(const Array1<T>& a) {
  return a.vec();
}

TEST(Progressions, ArithmeticProgressions) {
  struct Case {
    const char* name;
    Array1<float> got;
    std::vector<float> expected;
  } cases[] = {
      {"empty", realprogression(1.0f, 2.0f, 0), {}},
      {"negative count", realprogression(1.0f, 2.0f, -3), {}},
      {"one value", realprogression(1.5f, 2.0f, 1), {1.5f}},
      {"running sum", realprogression(1.0f, 0.5f, 4), {1.0f, 1.5f, 2.0f, 2.5f}},
  };
  for (const auto& c : cases) EXPECT_EQ(values(c.got), c.expected) << c.name;
  // Sixteen values are the plain running sum; from seventeen on, values 9 to
  // 16 are 8 increments added to values 1 to 8, value 17 is 16 increments
  // added to value 1.
  const float inc = 0.1f;
  const Array1<float> v16 = realprogression(0.0f, inc, 16);
  float run = 0.0f;
  for (int k = 1; k <= 16; ++k) {
    EXPECT_EQ(v16(k), run) << k;
    run += inc;
  }
  const Array1<float> v20 = realprogression(0.0f, inc, 20);
  const float eight = 8.0f * inc, sixteen = eight + eight;
  for (int k = 9; k <= 16; ++k) EXPECT_EQ(v20(k), eight + v20(k - 8)) << k;
  EXPECT_EQ(v20(17), sixteen + v20(1));
  EXPECT_EQ(v20(9), 8.0f * inc);
  EXPECT_EQ(v20(11), 1.0f);
  EXPECT_NE(v16(11), 1.0f);  // the running sum ends a few units higher
  // Doubles follow the same blocks; integers count and wrap without notice.
  const Array1<double> d = dblprogression(1.0, 0.25, 40);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(d(k), 1.0 + 0.25 * (k - 1));
  const Array1<int> i = intprogression(1, 1, 40);
  for (int k = 1; k <= 40; ++k) EXPECT_EQ(i(k), k);
  const Array1<int> w = intprogression(0, INT_MAX, 3);
  EXPECT_EQ(w(3), -2);  // 2 * INT_MAX wrapped
}

TEST(Progressions, GeometricProgressions) {
  EXPECT_EQ(values(realgeomprogression(3.0f, 2.0f, 4)),
            (std::vector<float>{3.0f, 6.0f, 12.0f, 24.0f}));
  EXPECT_TRUE(realgeomprogression(3.0f, 2.0f, 0).vec().empty());
  // Five values: value 5 is (f f)(f f) times the first.
  const float f = 1.1f;
  const Array1<float> v = realgeomprogression(0.7f, f, 5);
  EXPECT_EQ(v(3), (f * f) * 0.7f);
  EXPECT_EQ(v(5), ((f * f) * (f * f)) * v(1));
  const Array1<double> d = dblgeomprogression(1.0, 2.0, 20);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(d(k), std::ldexp(1.0, k - 1));
  const Array1<int> i = intgeomprogression(1, 3, 21);
  EXPECT_EQ(i(20), 1162261467);     // 3^19
  EXPECT_EQ(i(21), -808182895);     // 3^20 wrapped to 32 bits
  // Complex: powers of i cycle.
  const Array1<complex_sp> c = cplxgeomprogression({1.0f, 0.0f}, {0.0f, 1.0f}, 9);
  const complex_sp cycle[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(c(k), cycle[(k - 1) % 4]) << k;
}

TEST(Progressions, VectorGeometricProgression) {
  std::ostringstream os;
  const std::vector<double> first{1.0, 2.0}, factor{3.0, 0.5, 99.0};
  for (int n : {3, 6}) {
    const Array2<double> m = dblvecgeomprogression(os, first, factor, n);
    ASSERT_EQ(m.extent(1), 2);
    ASSERT_EQ(m.extent(2), n);
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(m(1, k), std::pow(3.0, k - 1));
      EXPECT_EQ(m(2, k), 2.0 * std::pow(0.5, k - 1));
    }
  }
  const Array2<double> none = dblvecgeomprogression(os, std::vector<double>{}, factor, 4);
  EXPECT_EQ(none.extent(1), 0);
  EXPECT_EQ(none.extent(2), 4);
  // A factor shorter than first would be read past its end: refused.
  auto r = test::run_catching([&](std::ostream& o) {
    dblvecgeomprogression(o, first, std::vector<double>{3.0}, 4);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " nrerror: an assert_eq failed with this tag: dblvecgeomprogression\n"
                       " program terminated by assert_eq2\n");
}

TEST(Progressions, CumulativeSumsAndProducts) {
  const std::vector<float> three{1.0f, 2.0f, 3.0f};
  EXPECT_EQ(values(realcumsum(three, 10.0f)), (std::vector<float>{11.0f, 13.0f, 16.0f}));
  EXPECT_EQ(values(realcumsum(three)), (std::vector<float>{1.0f, 3.0f, 6.0f}));
  EXPECT_TRUE(realcumsum(std::vector<float>{}).vec().empty());
  EXPECT_EQ(values(realcumproduct(std::vector<float>{2.0f, 3.0f, 4.0f})),
            (std::vector<float>{2.0f, 6.0f, 24.0f}));
  // Long inputs: the pairs are accumulated and the odd positions filled in;
  // with whole numbers the result is the running sum exactly.
  std::vector<int> ints(37);
  for (int k = 0; k < 37; ++k) ints[k] = k * k - 5;
  const Array1<int> ic = intcumsum(ints, 3);
  int run = 3;
  for (int k = 1; k <= 37; ++k) {
    run += ints[k - 1];
    EXPECT_EQ(ic(k), run) << k;
  }
  std::vector<float> halves(8, 2.0f);
  const Array1<float> pc = realcumproduct(halves, 0.5f);
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(pc(k), std::ldexp(0.5f, k));
  // Sixteen values recurse once: u(2i) are the sums of the pair sums, which
  // differs from the running sum in the last bits.
  std::vector<float> tenths(16, 0.1f);
  const Array1<float> s = realcumsum(tenths);
  float pairs = 0.0f;
  for (int i = 1; i <= 8; ++i) {
    pairs += 0.1f + 0.1f;
    EXPECT_EQ(s(2 * i), pairs) << i;
    EXPECT_EQ(s(2 * i - 1), i == 1 ? 0.1f : s(2 * i - 2) + 0.1f);
  }
  // A strided section: every other value of a longer array.
  const std::vector<float> wide{1.0f, -9.0f, 2.0f, -9.0f, 3.0f};
  EXPECT_EQ(values(realcumsum(VecView<const float>(wide.data(), 3, 2))),
            (std::vector<float>{1.0f, 3.0f, 6.0f}));
}

}  // namespace
}  // namespace semitri
