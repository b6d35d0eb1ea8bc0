// Impact ionisation of a triangle: its switches, the coefficients' field
// law, and the direction rule (a carrier ionises when it moves along the
// field that accelerates it).
#include <gtest/gtest.h>

#include <cmath>

#include "transport/element_fields.hpp"
#include "transport/impact_ionization.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

struct ImpactTest : ::testing::Test {
  test::Device d;
  void SetUp() override {
    test::BarShape b;
    b.nx = 1, b.ny = 1;
    d.build(b);
    Settings& s = d.sim.settings;
    s.ifimpaction = true;
    s.impacton = true;
    // a_n, b_n, c_n, a_p, b_p, c_p
    const double par[6] = {7e5, 1.2e6, 1.0, 1.6e6, 2.0e6, 1.0};
    for (int k = 1; k <= 6; ++k) s.impactpar(k, 1) = par[k - 1];
  }
  // Potential gradient (eV/cm) and current densities of triangle 1.
  void set(double gx, double gy, double jnx, double jny, double jpx, double jpy) {
    Mesh& m = d.sim.mesh;
    m.elemfield(1, kGradpotx) = gx, m.elemfield(1, kGradpoty) = gy;
    m.elemfield(1, kJnx) = jnx, m.elemfield(1, kJny) = jny;
    m.elemfield(1, kJpx) = jpx, m.elemfield(1, kJpy) = jpy;
  }
  double value() { return impactionization(d.sim.settings, d.sim.mesh, d.sim.systems, 1); }
};

TEST_F(ImpactTest, DriftCurrentsOfBothCarriersIonise) {
  // Potential falling along +x at 3e5 V/cm: electrons move down it (jn along
  // +x), holes up it (jp, against their motion, along +x too).
  const double e = 3e5, jn = 100.0, jp = 40.0;
  set(-e, 0.0, jn, 0.0, jp, 0.0);
  const double an = 7e5 * std::exp(-1.2e6 / e), ap = 1.6e6 * std::exp(-2.0e6 / e);
  const double gn = an * jn / kElementaryCharge, gp = ap * jp / kElementaryCharge;
  EXPECT_NEAR(value(), -(gn + gp), 1e-12 * (gn + gp));
  EXPECT_NEAR(d.sim.systems.impactgen(1, 1), -gn, 1e-12 * gn);
  EXPECT_NEAR(d.sim.systems.impactgen(2, 1), -gp, 1e-12 * gp);
  // The field along the current counts: an oblique current sees |J| / |s|.
  set(-e, 0.0, jn, jn, 0.0, 0.0);
  const double eff = e / std::sqrt(2.0);
  const double g = 7e5 * std::exp(-1.2e6 / eff) * std::sqrt(2.0) * jn / kElementaryCharge;
  EXPECT_NEAR(value(), -g, 1e-12 * g);
}

TEST_F(ImpactTest, CarriersMovingAgainstTheirDriveDoNotIonise) {
  set(-3e5, 0.0, -100.0, 0.0, -40.0, 0.0);
  EXPECT_EQ(value(), 0.0);
  // Only the hole term when the electron current is zero.
  set(-3e5, 0.0, 0.0, 0.0, 40.0, 0.0);
  EXPECT_EQ(d.sim.systems.impactgen(1, 1), 0.0);
  EXPECT_LT(value(), 0.0);
  EXPECT_EQ(d.sim.systems.impactgen(1, 1), 0.0);
  EXPECT_LT(d.sim.systems.impactgen(2, 1), 0.0);
}

TEST_F(ImpactTest, SwitchesAndTheSmallGradientLeaveNoGeneration) {
  Settings& s = d.sim.settings;
  struct Case {
    bool model, on;
    double g;
  };
  const Case cases[] = {{false, true, -3e5}, {true, false, -3e5}, {true, true, -1.0}};
  for (const Case& c : cases) {
    set(-3e5, 0.0, 100.0, 0.0, 40.0, 0.0);
    value();  // leaves non-zero records
    s.ifimpaction = c.model;
    s.impacton = c.on;
    set(c.g, 0.0, 100.0, 0.0, 40.0, 0.0);
    EXPECT_EQ(value(), 0.0);
    EXPECT_EQ(d.sim.systems.impactgen(1, 1), 0.0);
    EXPECT_EQ(d.sim.systems.impactgen(2, 1), 0.0);
    s.ifimpaction = s.impacton = true;
  }
}

}  // namespace
}  // namespace semitri
