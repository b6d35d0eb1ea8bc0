// Polynomial evaluation against hand values: Horner's rule below eight
// coefficients, pairwise folding from eight on, the vector and masked
// forms and the Horner partial sums.
#include <gtest/gtest.h>

#include <vector>

#include "mesh_fixture.hpp"
#include "numerics/polynomials.hpp"

namespace semitri {
namespace {

TEST(Polynomials, ValueAtOnePoint) {
  const std::vector<float> one{2.5f}, cubic{1.0f, -2.0f, 0.0f, 3.0f}, ones8(8, 1.0f);
  EXPECT_EQ(realpolyeval(7.0f, one), 2.5f);
  EXPECT_EQ(realpolyeval(7.0f, std::vector<float>{}), 0.0f);
  EXPECT_EQ(realpolyeval(2.0f, cubic), 1.0f - 4.0f + 24.0f);
  // Eight ones at 2 fold 3,3,3,3 -> 15,15 -> 255.
  EXPECT_EQ(realpolyeval(2.0f, ones8), 255.0f);
  std::vector<double> c(11);
  for (int i = 0; i < 11; ++i) c[i] = i + 1.0;
  double horner = 0.0;
  for (int i = 10; i >= 0; --i) horner = horner * 0.5 + c[i];
  EXPECT_NEAR(dblpolyeval(0.5, c), horner, 1e-14);
  // Complex points: (0, 1) at i is i; a real cubic at i; complex coefficients.
  EXPECT_EQ(realpolyevalcplx({0.0f, 1.0f}, std::vector<float>{0.0f, 1.0f}), complex_sp(0, 1));
  EXPECT_EQ(realpolyevalcplx({0.0f, 1.0f}, cubic), complex_sp(1.0f, -5.0f));
  const std::vector<complex_sp> cc{{1, 1}, {0, 2}};
  EXPECT_EQ(cplxpolyeval({3.0f, 0.0f}, cc), complex_sp(1.0f, 7.0f));
  const std::vector<float> ones9(9, 1.0f);
  EXPECT_EQ(realpolyevalcplx({0.0f, 1.0f}, ones9), complex_sp(1.0f, 0.0f));  // 1 + i - 1 - i ...
}

TEST(Polynomials, VectorAndMaskedForms) {
  std::ostringstream os;
  const std::vector<float> x3{1.0f, 2.0f, -1.0f};
  const std::vector<float> c10(10, 1.0f), c5{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  auto geometric = [](auto x, int m) {
    decltype(x) s = 0, p = 1;
    for (int i = 0; i < m; ++i, p *= x) s += p;
    return s;
  };
  // 3 points, 10 coefficients: folded per point; 5 coefficients: Horner.
  for (const auto* c : {&c10, &c5}) {
    const Array1<float> v = realpolyevalvec(x3, *c);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(v(k), geometric(x3[k - 1], c->size())) << k;
  }
  std::vector<double> x20(20);
  for (int k = 0; k < 20; ++k) x20[k] = 0.1 * k;
  const std::vector<double> d10(10, 2.0);
  const Array1<double> dv = dblpolyevalvec(x20, d10);
  for (int k = 1; k <= 20; ++k) EXPECT_NEAR(dv(k), 2.0 * geometric(x20[k - 1], 10), 1e-12);
  EXPECT_EQ(realpolyevalvec(x3, std::vector<float>{}).vec(), std::vector<float>(3, 0.0f));
  // Masks: all false gives zeros, all true the vector form; two selected
  // points of thirty with ten coefficients.
  std::vector<float> x30(30);
  for (int k = 0; k < 30; ++k) x30[k] = 0.05f * k;
  std::vector<logical4> none(30, kFalse), all(30, kTrue), two(30, kFalse);
  two[4] = kTrue;
  two[20] = 1;  // any value with its lowest bit set is true
  two[21] = 2;  // and one without is false
  EXPECT_EQ(realpolyevalmask(os, x30, c10, none).vec(), std::vector<float>(30, 0.0f));
  EXPECT_EQ(realpolyevalmask(os, x30, c10, all).vec(), realpolyevalvec(x30, c10).vec());
  const Array1<float> sel = realpolyevalmask(os, x30, c10, two);
  for (int k = 1; k <= 30; ++k)
    EXPECT_EQ(sel(k), k == 5 || k == 21 ? realpolyeval(x30[k - 1], c10) : 0.0f) << k;
  const Array1<double> dsel = dblpolyevalmask(os, x20, d10, std::vector<logical4>(20, kTrue));
  EXPECT_EQ(dsel.vec(), dv.vec());
  auto r = test::run_catching([&](std::ostream& o) {
    dblpolyevalmask(o, x20, d10, std::vector<logical4>(19, kTrue));
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " nrerror: an assert_eq failed with this tag: dblpolyevalmask\n"
                       " program terminated by assert_eq2\n");
}

TEST(Polynomials, HornerPartialSums) {
  EXPECT_EQ(realpolypartials(std::vector<float>{1.0f, 2.0f, 3.0f}, 10.0f).vec(),
            (std::vector<float>{1.0f, 12.0f, 123.0f}));
  EXPECT_TRUE(realpolypartials(std::vector<float>{}, 2.0f).vec().empty());
  // Eight digits at 10 recurse once on the pairs at 100.
  const std::vector<float> digits{1, 2, 3, 4, 5, 6, 7, 8};
  const Array1<float> u = realpolypartials(digits, 10.0f);
  const float expected[8] = {1, 12, 123, 1234, 12345, 123456, 1234567, 12345678};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(u(k), expected[k - 1]) << k;
  const std::vector<complex_sp> ca{{1, 0}, {0, 1}, {2, 0}};
  const Array1<complex_sp> cu = cplxpolypartials(ca, {0.0f, 1.0f});
  EXPECT_EQ(cu(2), complex_sp(0, 2));
  EXPECT_EQ(cu(3), complex_sp(0, 0));  // (2i) i + 2
}

}  // namespace
}  // namespace semitri
