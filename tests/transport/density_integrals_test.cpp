// Density integrals of the exponential fitting: the triangle means of the
// band-edge factor, both carriers, and products with large exponentials
// formed without overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <sstream>

#include "materials/statistics_functions.hpp"
#include "numerics/quadrature.hpp"
#include "transport/density_integrals.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

struct DensityIntegralTest : ::testing::Test {
  test::Device d;
  ElementData data() const { return {d.sim.settings, d.sim.statistics, d.sim.mesh, d.sim.systems}; }
  void SetUp() override {
    test::BarShape b;
    b.nx = 1, b.ny = 1, b.length = 3e-6, b.width = 2e-6;
    d.build(b);
  }
};

VertexValues triple(double a, double b, double c) {
  VertexValues v;
  v(1) = a, v(2) = b, v(3) = c;
  return v;
}

TEST_F(DensityIntegralTest, FlatBandGivesDensityOfStatesTimesArea) {
  const VertexValues zero;
  const double area = d.sim.mesh.elemarea(1);
  EXPECT_NEAR(integrateboltzn(data(), 1, zero), 2.8e19 * area, 1e-12 * 2.8e19 * area);
  EXPECT_NEAR(integrateboltzp(data(), 1, zero, zero), 1.04e19 * area, 1e-12 * 1.04e19 * area);
  // Under Boltzmann statistics the Fermi-Dirac forms agree.
  const VertexValues b = triple(-0.1, 0.2, 0.05);
  EXPECT_DOUBLE_EQ(integratedensityn(data(), 1, zero, b, zero), integrateboltzn(data(), 1, zero));
  EXPECT_DOUBLE_EQ(integratedensityp(data(), 1, zero, b, zero, b, zero),
                   integrateboltzp(data(), 1, zero, zero));
  // No quadrature points: 0.
  d.sim.systems.quadnpt = 0;
  EXPECT_EQ(integrateboltzn(data(), 1, zero), 0.0);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The Boltzmann sums of the kept density factors, with the rule taken out
// once, are the general routines' values bit for bit: every product rule
// (1 to 81 points), exponents of either sign and size, heavy and light holes
// alike and apart, another triangle temperature, and a NaN.
TEST_F(DensityIntegralTest, RuleTakenOutGivesTheGeneralSumsBitForBit) {
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> energy(-2.0, 2.0), scale(-30.0, 1.0);
  auto draw = [&] {
    const double s = std::exp(scale(gen));
    return triple(s * energy(gen), s * energy(gen), s * energy(gen));
  };
  const VertexValues zero;
  int compared = 0;
  for (int n = 1; n <= 9; ++n) {
    std::ostringstream out;
    Systems& sys = d.sim.systems;
    triangleproductrule(out, n, sys.quadnpt, sys.quadx, sys.quady, sys.quadw);
    const BoltzmannRule rule(sys);
    for (int k = 0; k < 200; ++k) {
      d.sim.mesh.telement(1) = k % 2 ? 300.0 : 412.5;
      VertexValues a = draw(), ah = draw(), al = k % 3 ? draw() : ah;
      if (k == 7) a(2) = ah(3) = std::nan("");
      const ScaledSum e = electron_density_sum(data(), 1, a, zero, zero, false);
      const ScaledSum h = hole_density_sum(data(), 1, ah, zero, al, zero, zero, false);
      const ScaledSum ek = boltzmann_electron_sum(rule, d.sim.mesh, 1, a);
      const ScaledSum hk = boltzmann_hole_sum(rule, d.sim.mesh, 1, ah, al);
      ASSERT_TRUE(same_bits(ek.sum, e.sum) && same_bits(ek.logscale, e.logscale))
          << n * n << " points, case " << k;
      ASSERT_TRUE(same_bits(hk.sum, h.sum) && same_bits(hk.logscale, h.logscale))
          << n * n << " points, case " << k;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 1800);
}

TEST_F(DensityIntegralTest, FermiDiracCorrectionAtTheQuadraturePoints) {
  // A uniform Fermi argument 0.1 eV into the band: the sum is the density of
  // states times the area times gamma, for electrons and both hole bands.
  d.use_fermi_dirac();
  const VertexValues zero, b = triple(0.1, 0.1, 0.1);
  const double area = d.sim.mesh.elemarea(1);
  const double g = fermigamma(d.sim.settings, d.sim.statistics, 0.1, 300.0, 0, 0.0);
  EXPECT_GT(g, 0.1);  // F1/2(3.87) / e^3.87
  EXPECT_LT(g, 0.15);
  EXPECT_NEAR(integratedensityn(data(), 1, zero, b, zero), 2.8e19 * area * g, 1e-12 * 2.8e19 * area);
  EXPECT_NEAR(integratedensityp(data(), 1, zero, b, zero, b, zero), 1.04e19 * area * g,
              1e-12 * 1.04e19 * area);
  // The Boltzmann forms ignore the argument.
  EXPECT_NEAR(integrateboltzn(data(), 1, zero), 2.8e19 * area, 1e-12 * 2.8e19 * area);
}

TEST_F(DensityIntegralTest, LinearExponentAgainstTheTriangleMean) {
  // One vertex at exponent delta, two at 0: the mean of exp is
  // 2 (e^delta - 1 - delta) / delta^2 (to the accuracy of the product rule).
  const double area = d.sim.mesh.elemarea(1);
  for (double delta : {-3.0, -0.5, 0.7, 2.0}) {
    for (int v = 1; v <= 3; ++v) {
      VertexValues a;
      a(v) = delta * test::kT300;
      const double mean = 2.0 * (std::exp(delta) - 1.0 - delta) / (delta * delta);
      EXPECT_NEAR(integrateboltzn(data(), 1, a), 2.8e19 * area * mean, 1e-5 * 2.8e19 * area * mean)
          << delta << " at vertex " << v;
      EXPECT_NEAR(integrateboltzp(data(), 1, a, a), 1.04e19 * area * mean,
                  1e-5 * 1.04e19 * area * mean);
    }
  }
  // Heavy and light holes each with their own exponent.
  VertexValues ah, al;
  ah(2) = 1.0 * test::kT300;
  al(3) = -2.0 * test::kT300;
  auto mean = [](double x) { return 2.0 * (std::exp(x) - 1.0 - x) / (x * x); };
  const double want = area * (0.8e19 * mean(1.0) + 0.24e19 * mean(-2.0));
  EXPECT_NEAR(integrateboltzp(data(), 1, ah, al), want, 1e-5 * want);
}

TEST_F(DensityIntegralTest, ScaledSumsMultiplyWithoutOverflow) {
  // The band edge falls by 20 eV from vertex 1 to the others: the density
  // factor alone is far beyond a double, its product with the column factor
  // exp(-20 eV / kT) is below 1 everywhere.
  const VertexValues a = triple(0.0, 20.0, 20.0), zero;
  const ScaledSum s = electron_density_sum(data(), 1, a, zero, zero, false);
  EXPECT_TRUE(std::isinf(s.value()) || s.value() > 1e300);
  const double product = s.times_exp(-20.0 / test::kT300);
  ASSERT_TRUE(std::isfinite(product));
  // The same sum written out with the exponents combined first.
  const Systems& sys = d.sim.systems;
  double want = 0.0;
  for (int q = 1; q <= sys.quadnpt; ++q) {
    const double l1 = sys.quadx(q), l2 = sys.quady(q), l3 = 1.0 - l1 - l2;
    want += sys.quadw(q) * std::exp((20.0 * (l2 + l3) - 20.0) / test::kT300);
  }
  want *= 2.8e19 * d.sim.mesh.elemarea(1);
  EXPECT_NEAR(product, want, 1e-10 * want);
}

TEST_F(DensityIntegralTest, HarmonicFormIsTheHarmonicMean) {
  const VertexValues zero;
  const double area = d.sim.mesh.elemarea(1);
  EXPECT_NEAR(integratedensityn2(data(), 1, zero, zero, zero), 2.8e19 * area, 1e-3 * 2.8e19 * area);
  VertexValues a;
  a(1) = test::kT300;
  // Harmonic mean below the arithmetic one.
  EXPECT_LT(integratedensityn2(data(), 1, a, zero, zero), integrateboltzn(data(), 1, a));
}

}  // namespace
}  // namespace semitri
