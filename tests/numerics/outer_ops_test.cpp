// Roots of unity, outer operations, scatter, diagonal operations, masks and
// the single-precision norm against hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "mesh_fixture.hpp"
#include "numerics/outer_ops.hpp"

namespace semitri {
namespace {

// Gives the full console text of a stop on mismatched sizes. run_catching returns what was printed
// up to the stop, so comparing whole strings also catches extra output. The tag is the name of the
// routine that stopped.
std::string stop_line(const std::string& tag) {
  return " nrerror: an assert_eq failed with this tag: " + tag +
         "\n program terminated by assert_eq2\n";
}

TEST(OuterOps, RootsOfUnity) {
  const Array1<complex_sp> v = unityroots(4, 4);
  // Single precision from the start, because the second and third roots are compared bit for bit
  // with cosines and sines of this angle.
  const float theta = 6.2831855f / 4.0f;
  EXPECT_EQ(v(1), complex_sp(1.0f, 0.0f));
  EXPECT_EQ(v(2), complex_sp(std::cos(theta), std::sin(theta)));
  EXPECT_EQ(v(3), complex_sp(std::cos(2.0f * theta), std::sin(2.0f * theta)));
  // The fourth root must be the complex product of the third and second, not a fresh cosine and
  // sine. That is why its imaginary part is only held near -1.
  EXPECT_EQ(v(4), cmul(v(3), v(2)));
  EXPECT_NEAR(v(4).imag(), -1.0f, 1e-6f);
  EXPECT_EQ(unityroots(3, 1).extent(), 1);
  EXPECT_EQ(unityroots(3, 0).extent(), 0);
  const Array1<complex_sp> w = unityroots(12, 12);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_NEAR(w(k).real(), std::cos(2.0 * M_PI * (k - 1) / 12.0), 1e-6) << k;
    EXPECT_NEAR(w(k).imag(), std::sin(2.0 * M_PI * (k - 1) / 12.0), 1e-6) << k;
  }
  // Order 0 is not refused: the angle becomes infinite, and the cosine of infinity is NaN.
  EXPECT_TRUE(std::isnan(unityroots(0, 3)(2).real()));
}

TEST(OuterOps, OuterOperations) {
  const std::vector<float> a{1.0f, 2.0f}, b{10.0f, 20.0f, 30.0f};
  const Array2<float> d = realouterdiff(a, b);
  ASSERT_EQ(d.extent(1), 2);
  ASSERT_EQ(d.extent(2), 3);
  // Rows follow a and columns follow b, so row 2, column 1 is 2 - 10 = -8.
  const float expected[2][3] = {{-9, -19, -29}, {-8, -18, -28}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(d(i, j), expected[i - 1][j - 1]);
  EXPECT_EQ(realouterproduct(a, b)(2, 3), 60.0f);
  EXPECT_EQ(realouterquotient(a, b)(1, 2), 1.0f / 20.0f);
  EXPECT_EQ(realoutersum(a, b)(2, 1), 12.0f);
  EXPECT_EQ(dblouterproduct(std::vector<double>{0.5}, std::vector<double>{4.0})(1, 1), 2.0);
  EXPECT_EQ(dblouterdiff(std::vector<double>{0.5}, std::vector<double>{4.0})(1, 1), -3.5);
  // INT32_MIN - 1 has to wrap to INT32_MAX. Plain signed subtraction would be undefined in C++
  // here.
  EXPECT_EQ(intouterdiff(std::vector<int>{INT32_MIN}, std::vector<int>{1})(1, 1), INT32_MAX);
  // The second operand holds a 1, which counts as true by its lowest bit. The entry for it is
  // expected to stay 1.
  const Array2<logical4> l =
      logouterand(std::vector<logical4>{kTrue, kFalse}, std::vector<logical4>{kTrue, 1});
  EXPECT_EQ(l(1, 1), kTrue);
  EXPECT_EQ(l(1, 2), 1);
  EXPECT_EQ(l(2, 1), kFalse);
  // An empty operand gives extent 0 in its own dimension instead of a stop.
  EXPECT_EQ(realouterdiff(std::vector<float>{}, b).extent(1), 0);
  EXPECT_EQ(realouterdiff(a, std::vector<float>{}).extent(2), 0);
}

TEST(OuterOps, Scatter) {
  std::ostringstream os;
  std::vector<float> dest{1.0f, 1.0f, 1.0f, 1.0f};
  // Positions count from 1 and duplicates accumulate: 1 + 2 + 3 = 6 in the first slot. Positions
  // 5, 0 and -2 lie outside 1 to 4 and are skipped without a message.
  scatter_add_r(os, dest, std::vector<float>{2.0f, 3.0f, 4.0f, 5.0f, 6.0f},
                std::vector<int>{1, 1, 5, 0, -2});
  EXPECT_EQ(dest, (std::vector<float>{6.0f, 1.0f, 1.0f, 1.0f}));
  std::vector<double> dd{0.0, 0.0};
  scatter_add_d(os, dd, std::vector<double>{1.5, 2.5}, std::vector<int>{2, 2});
  EXPECT_EQ(dd, (std::vector<double>{0.0, 4.0}));
  // Max: ties and NaNs take the source value.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> m{5.0f, nan, 2.0f, 7.0f};
  scatter_max_r(os, m, std::vector<float>{3.0f, 1.0f, nan, 7.0f}, std::vector<int>{1, 2, 3, 4});
  // A destination survives only if it is greater than the source: 5 > 3 holds, but NaN > 1 and 2 >
  // NaN are false, so the source is stored. std::max(destination, source) would keep the NaN in
  // m[1].
  EXPECT_EQ(m[0], 5.0f);
  EXPECT_EQ(m[1], 1.0f);
  EXPECT_TRUE(std::isnan(m[2]));
  EXPECT_EQ(m[3], 7.0f);
  std::vector<double> md{1.0, 2.0};
  scatter_max_d(os, md, std::vector<double>{3.0, 0.0}, std::vector<int>{1, 2});
  EXPECT_EQ(md, (std::vector<double>{3.0, 2.0}));
  // Source and index lists of different length must stop the run, whichever of the two is longer.
  for (auto [name, call] :
       std::vector<std::pair<std::string, std::function<void(std::ostream&)>>>{
           {"scatter_add_r", [&](std::ostream& o) { scatter_add_r(o, dest, std::vector<float>{1}, std::vector<int>{}); }},
           {"scatter_max_d", [&](std::ostream& o) { scatter_max_d(o, md, std::vector<double>{}, std::vector<int>{1}); }},
       }) {
    auto r = test::run_catching(call);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.console, stop_line(name));
  }
}

TEST(OuterOps, DiagonalsUnitMatrixAndMasks) {
  std::ostringstream os;
  // Entry (1, 1) runs through 2 + 1 = 3, 3 * 2 = 6, 6 + 1 = 7 and 7 * 0.5 = 3.5. With 3 rows and 5
  // columns the diagonal has 3 entries.
  Array2<float> m(3, 5);
  m.fill(2.0f);
  diagadd_rv(os, m, std::vector<float>{1.0f, 2.0f, 3.0f});
  EXPECT_EQ(m(3, 3), 5.0f);
  EXPECT_EQ(m(3, 4), 2.0f);
  diagmult_rv(os, m, std::vector<float>{2.0f, 2.0f, 2.0f});
  EXPECT_EQ(m(2, 2), 8.0f);
  diagaddscalar(m, 1.0f);
  diagmultscalar(m, 0.5f);
  EXPECT_EQ(m(1, 1), 3.5f);
  put_diag_rv(os, std::vector<float>{7.0f, 8.0f, 9.0f}, m);
  // The strides 1 and 3 step down a column and across to the next, since a column of m holds 3
  // values. Entry (3, 3) is outside the block and keeps its 9.
  putdiagscalar(4.0f, MatView<float>(m.data(), 2, 2, 1, 3));  // the leading 2 x 2 block
  EXPECT_EQ(m(1, 1), 4.0f);
  EXPECT_EQ(m(2, 2), 4.0f);
  EXPECT_EQ(m(3, 3), 9.0f);
  // The vector forms need exactly 3 values, so 5 (the column count), 2 and 4 are refused.
  // get_diag_rv takes no vector and stops because m is not square.
  for (auto [name, call] :
       std::vector<std::pair<std::string, std::function<void(std::ostream&)>>>{
           {"diagadd_rv", [&](std::ostream& o) { diagadd_rv(o, m, std::vector<float>(5, 1.0f)); }},
           {"diagmult_rv", [&](std::ostream& o) { diagmult_rv(o, m, std::vector<float>(2, 1.0f)); }},
           {"put_diag_rv", [&](std::ostream& o) { put_diag_rv(o, std::vector<float>(4, 1.0f), m); }},
           {"get_diag_rv", [&](std::ostream& o) { get_diag_rv(o, m); }},
       }) {
    auto r = test::run_catching(call);
    EXPECT_TRUE(r.stopped) << name;
    EXPECT_EQ(r.console, stop_line(name));
  }
  Array2<double> sq(2, 2);
  sq(1, 1) = 1.5;
  sq(2, 2) = -2.0;
  EXPECT_EQ(get_diag_dv(os, sq).vec(), (std::vector<double>{1.5, -2.0}));
  Array2<float> u(2, 3);
  // Filled with 5 first, so the test fails if unitmatrix sets the diagonal without clearing the
  // rest.
  u.fill(5.0f);
  unitmatrix(u);
  const float unit[2][3] = {{1, 0, 0}, {0, 1, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(u(i, j), unit[i - 1][j - 1]);
  // Masks on 3 x 3: strict triangles, with the diagonal for extra 1.
  auto pattern = [](const Array2<logical4>& a) {
    std::string s;
    for (int i = 1; i <= a.extent(1); ++i) {
      // The '?' marks a value that is neither kTrue nor kFalse, so a mask holding another true
      // value fails too.
      for (int j = 1; j <= a.extent(2); ++j) s += a(i, j) == kTrue ? 'T' : (a(i, j) == kFalse ? '.' : '?');
      s += '/';
    }
    return s;
  };
  // The upper mask is true where i - j < extra and the lower where j - i < extra. Extra 1
  // therefore adds the diagonal, and -1 removes the first diagonal above it.
  EXPECT_EQ(pattern(uppertrianglemask(3, 3)), ".TT/..T/.../");
  EXPECT_EQ(pattern(uppertrianglemask(3, 3, 1)), "TTT/.TT/..T/");
  EXPECT_EQ(pattern(lowertrianglemask(3, 3)), ".../T../TT./");
  EXPECT_EQ(pattern(lowertrianglemask(2, 4, 1)), "T.../TT../");
  EXPECT_EQ(pattern(uppertrianglemask(3, 3, -1)), "..T/.../.../");
  EXPECT_EQ(uppertrianglemask(0, 3).size(), 0);
  EXPECT_EQ(realtwonorm(std::vector<float>{3.0f, 4.0f}), 5.0f);
  EXPECT_EQ(realtwonorm(std::vector<float>{}), 0.0f);
  // The square of 1e20 is 1e40, above the float limit of about 3.4e38, so the norm is expected to
  // overflow and not to be rescaled.
  EXPECT_TRUE(std::isinf(realtwonorm(std::vector<float>{1e20f, 1.0f})));
}

}  // namespace
}  // namespace semitri
