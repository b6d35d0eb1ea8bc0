/*
 * Sums the analytic generation profiles at each node and adds the total to the rate already stored
 * there. Earlier contributions therefore survive, and a second call on the same rates adds the
 * profiles again.
 */
#include "materials/generation_profiles.hpp"

#include <cmath>

#include "run/settings_generation.hpp"

namespace semitri {

double specgenterm(const GenerationSettings& g, int j, double x, double y) {
  const double amp = g.specgenpar1(j) * g.specgenpar2(j);
  const double a = g.specgenpar3(j), b = g.specgenpar4(j);
  const double dx = x - g.specgenpar5(j), dy = y - g.specgenpar6(j);
  switch (g.specgentype(j)) {
    case 1:
      return amp * std::exp(-(dx * dx) / (2.0 * a * a)) * std::exp(-(dy * dy) / (2.0 * b * b));
    case 2:
      // The profile is zero on the line dy = 0 and has two lobes: dy^2 exp(-|dy|/b) peaks at |dy|
      // = 2b. Type 3 does the same along x.
      return amp * std::exp(-(dx * dx) / (a * a)) * (dy * dy) * std::exp(-std::abs(dy) / b);
    case 3:
      return amp * std::exp(-(dy * dy) / (b * b)) * (dx * dx) * std::exp(-std::abs(dx) / a);
    default:
      return 0.0;
  }
}

void addspecgen(const GenerationSettings& g, int count, std::span<const double> x,
                std::span<const double> y, std::span<const double> /*gap*/,
                std::span<double> rate) {
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<size_t>(i);
    double sum = 0.0;
    for (int j = 1; j <= g.nspecgen; ++j) sum += specgenterm(g, j, x[k], y[k]);
    rate[k] = sum + rate[k];
  }
}

}  // namespace semitri
