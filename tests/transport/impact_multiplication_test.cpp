// Avalanche multiplication in a one-dimensional drift region: with a
// constant field and ionisation coefficients independent of the field, a
// current injected by one carrier leaves multiplied by exp(alpha L) when
// only that carrier ionises, and by 1 / (1 - alpha L) when both ionise
// alike. The continuity steps run at fixed potential, with the impact source
// lagged by one iteration, until the currents settle.
#include <gtest/gtest.h>

#include <cmath>

#include "transport/continuity.hpp"
#include "transport/element_current.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

using test::kT300;

struct Avalanche {
  double an, ap;         // ionisation coefficients, 1/cm
  bool inject_holes;     // holes enter at x = 0, else electrons at x = L
};

// Runs the bar until the terminal currents settle; returns the ratio of the
// injected carrier's current where it leaves to where it enters.
double multiplication(const Avalanche& a) {
  test::Device d;
  test::BarShape b;
  b.nx = 400, b.ny = 1, b.length = 1e-4, b.width = 1e-5, b.left = 3, b.right = 4;
  d.build(b);
  Settings& s = d.sim.settings;
  State& st = d.sim.state;
  const double field = 2e4, v0 = 0.3, gap = 1.12;  // band edge rises by 2 eV along x
  // Both contacts 0.1 eV from the band edge of the injected carrier, so the
  // other carrier's injection is negligible.
  const double c = a.inject_holes ? gap - 0.1 : 0.1;
  const double l0 = v0 - c, l1 = v0 + field * b.length - c;
  s.vsource = -l0;
  s.vdrain = -l1;
  st.contfermimin = std::min(l0, l1);
  st.contfermimax = std::max(l0, l1);
  const double len = b.length;
  d.set_state([=](double x, double) { return v0 + field * x; },
              [=](double x, double) { return l0 + (l1 - l0) * x / len; },
              [=](double x, double) { return l0 + (l1 - l0) * x / len; });
  s.ifimpaction = true;
  s.impacton = true;
  s.impactpar(1, 1) = a.an, s.impactpar(2, 1) = 0.0, s.impactpar(3, 1) = 1.0;
  s.impactpar(4, 1) = a.ap, s.impactpar(5, 1) = 0.0, s.impactpar(6, 1) = 1.0;
  double last = 0.0, m = 0.0;
  for (int it = 1; it <= 200; ++it) {
    ddsolve(d.sim);
    ddsolvehole(d.sim);
    calculateej(d.sim);
    m = a.inject_holes ? st.curpdrain / st.curpsource : st.curnsource / st.curndrain;
    if (it > 2 && std::abs(m - last) < 1e-10 * std::abs(m)) break;
    last = m;
  }
  return std::abs(m);
}

TEST(ImpactMultiplication, HolesAloneMultiplyByExpAlphaL) {
  const double alpha = std::log(2.0) / 1e-4;
  EXPECT_NEAR(multiplication({0.0, alpha, true}), 2.0, 0.02);
}

TEST(ImpactMultiplication, ElectronsAloneMultiplyByExpAlphaL) {
  // Electrons moving down the potential ionise: the direction rule of both
  // carriers under drift.
  const double alpha = std::log(2.0) / 1e-4;
  EXPECT_NEAR(multiplication({alpha, 0.0, false}), 2.0, 0.02);
}

TEST(ImpactMultiplication, EqualCoefficientsGiveOneOverOneMinusAlphaL) {
  const double alpha = 0.5 / 1e-4;
  EXPECT_NEAR(multiplication({alpha, alpha, true}), 2.0, 0.03);
}

}  // namespace
}  // namespace semitri
