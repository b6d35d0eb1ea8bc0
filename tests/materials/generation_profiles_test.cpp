// The analytic generation profiles: the peak of the Gaussian, the zero line
// and the maxima of the two decaying profiles, unknown types, and the sum
// added to the existing rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "materials/generation_profiles.hpp"
#include "run/settings_generation.hpp"

namespace semitri {
namespace {

struct Profile {
  int type;
  double p1, p2, a, b, x0, y0;
};

GenerationSettings profiles(const std::vector<Profile>& rows) {
  GenerationSettings g;
  g.nspecgen = static_cast<int>(rows.size());
  g.specgentype.allocate(g.nspecgen);
  for (auto* a : {&g.specgenpar1, &g.specgenpar2, &g.specgenpar3, &g.specgenpar4,
                  &g.specgenpar5, &g.specgenpar6})
    a->allocate(g.nspecgen);
  for (int j = 1; j <= g.nspecgen; ++j) {
    const Profile& r = rows[static_cast<size_t>(j - 1)];
    g.specgentype(j) = r.type;
    g.specgenpar1(j) = r.p1;
    g.specgenpar2(j) = r.p2;
    g.specgenpar3(j) = r.a;
    g.specgenpar4(j) = r.b;
    g.specgenpar5(j) = r.x0;
    g.specgenpar6(j) = r.y0;
  }
  return g;
}

TEST(SpecGen, ShapesOfTheThreeTypes) {
  const double a = 2e-5, b = 3e-5, x0 = 1e-4, y0 = -2e-5;
  const GenerationSettings g = profiles(
      {{1, 4e20, 2.5, a, b, x0, y0}, {2, 1e30, 1.0, a, b, x0, y0}, {3, 1e30, 1.0, a, b, x0, y0}});
  // Type 1: exactly A at its centre, and a Gaussian of standard deviation a, b.
  EXPECT_EQ(specgenterm(g, 1, x0, y0), 1e21);
  EXPECT_NEAR(specgenterm(g, 1, x0 + a, y0 + b), 1e21 * std::exp(-1.0), 1e7);
  // Types 2 and 3 vanish on their centre line and peak at 2b (2a) from it.
  for (double t : {-3e-5, 0.0, 5e-5}) {
    EXPECT_EQ(specgenterm(g, 2, x0 + t, y0), 0.0);
    EXPECT_EQ(specgenterm(g, 3, x0, y0 + t), 0.0);
  }
  auto argmax = [&](int j, bool along_y) {
    double best = 0.0, at = 0.0;
    for (int k = 1; k <= 20000; ++k) {
      const double d = k * 1e-8;
      const double v = along_y ? specgenterm(g, j, x0, y0 - d) : specgenterm(g, j, x0 + d, y0);
      if (v > best) best = v, at = d;
    }
    return at;
  };
  EXPECT_NEAR(argmax(2, true), 2 * b, 1e-8);
  EXPECT_NEAR(argmax(3, false), 2 * a, 1e-8);
  // Type 2 is a Gaussian in x without the factor 2 of type 1.
  EXPECT_NEAR(specgenterm(g, 2, x0 + a, y0 + b) / specgenterm(g, 2, x0, y0 + b), std::exp(-1.0),
              1e-14);
}

TEST(SpecGen, SumIsAddedToTheExistingRates) {
  const GenerationSettings g =
      profiles({{1, 1e20, 1.0, 1e-5, 1e-5, 0, 0}, {7, 1e20, 1.0, 1e-5, 1e-5, 0, 0},
                {2, 1e28, 1.0, 1e-5, 1e-5, 0, 0}});
  const std::vector<double> x = {0.0, 1e-5, 2e-5}, y = {0.0, 1e-5, -3e-5};
  std::vector<double> rate = {5e20, 0.0, 1e19};
  const std::vector<double> before = rate, gap(3, 1.12);
  addspecgen(g, 3, x, y, gap, rate);
  EXPECT_EQ(rate[0], 1e20 + 5e20);  // the type-2 term is 0 at y = y0
  for (size_t i = 0; i < 3; ++i) {
    const double sum = specgenterm(g, 1, x[i], y[i]) + specgenterm(g, 3, x[i], y[i]);
    EXPECT_EQ(specgenterm(g, 2, x[i], y[i]), 0.0);  // type 7 adds nothing
    EXPECT_EQ(rate[i], sum + before[i]);
  }
  // No profile of a known type: the rates stay.
  const GenerationSettings none = profiles({{0, 1e20, 1, 1e-5, 1e-5, 0, 0}});
  std::vector<double> r2 = before;
  addspecgen(none, 3, x, y, gap, r2);
  EXPECT_EQ(r2, before);
}

}  // namespace
}  // namespace semitri
