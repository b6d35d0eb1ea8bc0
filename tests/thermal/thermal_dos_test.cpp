// The densities of states that follow the lattice temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/stop.hpp"
#include "support/deck_run.hpp"
#include "thermal/thermal_dos.hpp"
#include "thermal/thermal_fixture.hpp"

namespace semitri {
namespace {

// Runs updatethermaldos on a small slab and checks the densities of states it writes to the mesh
// from the lattice temperature, masses and gaps. Inputs are set before the call, because the
// routine reads them from the simulation and leaves its results in the node and element arrays.
// This constant is the density for unit mass at 300 K, about 2.509e19.
const double kG300 = 4829363996718209.0 * std::pow(300.0, 1.5);

TEST(ThermalDos, NodeValuesFromMassesGapAndTemperature) {
  test::HeatSlab d;
  d.build_slab({.nx = 2, .ny = 1});
  Mesh& m = d.sim.mesh;
  d.sim.systems.tlattice.fill(300.0);
  for (int i = 1; i <= m.nnode; ++i) {
    for (int k = 1; k <= 4; ++k) m.massnode(k, i) = 1.0;
    m.gapnode(i) = 0.0;
  }
  // Node 2: the first electron mass counts twice, the second once.
  m.massnode(1, 2) = 0.2;
  // The mass factor is sqrt(0.2 * 0.2 * 0.9), about 0.190.
  m.massnode(2, 2) = 0.9;
  m.gapnode(3) = 1.1;
  updatethermaldos(d.sim);
  EXPECT_NEAR(m.ncnode(1) / 2.5094111e19, 1.0, 1e-7);
  EXPECT_DOUBLE_EQ(m.ncnode(1), kG300);
  EXPECT_DOUBLE_EQ(m.nvnode(1), kG300);
  EXPECT_DOUBLE_EQ(m.nvlhnode(1), kG300);
  EXPECT_DOUBLE_EQ(m.ninode(1), std::sqrt(2.0) * kG300);
  EXPECT_DOUBLE_EQ(m.ncnode(2), kG300 * std::sqrt(0.04 * 0.9));
  // 1.7234e-4 eV/K is twice the Boltzmann constant, so the exponent is -1.1 / 0.0517, about -21.3.
  EXPECT_DOUBLE_EQ(m.ninode(3), std::sqrt(2.0) * kG300 * std::exp(-1.1 / (1.7234e-4 * 300.0)));
}

TEST(ThermalDos, TriangleTakesTheVertexMeanAndARepeatChangesNothing) {
  test::HeatSlab d;
  d.build_slab({.nx = 2, .ny = 1});
  Mesh& m = d.sim.mesh;
  Array1<double>& t = d.sim.systems.tlattice;
  // Unequal temperatures (290, 330, 370 and so on) separate the mean of the vertex densities from
  // the density at the mean temperature, since T^1.5 is not linear.
  for (int i = 1; i <= m.nnode; ++i) t(i) = 250.0 + 40.0 * i;
  updatethermaldos(d.sim);
  const int a = m.elemnode(1, 1), b = m.elemnode(2, 1), c = m.elemnode(3, 1);
  EXPECT_DOUBLE_EQ(m.ncelem(1), (m.ncnode(a) + m.ncnode(b) + m.ncnode(c)) / 3.0);
  const double tmean = (t(a) + t(b) + t(c)) / 3.0;
  EXPECT_GT(std::abs(m.ncelem(1) / (4829363996718209.0 * std::pow(tmean, 1.5)) - 1.0), 1e-6);
  const Array1<double> nc = m.ncnode, ncel = m.ncelem, ni = m.ninode;
  updatethermaldos(d.sim);
  for (int i = 1; i <= m.nnode; ++i) EXPECT_EQ(m.ncnode(i), nc(i));
  for (int i = 1; i <= m.nnode; ++i) EXPECT_EQ(m.ninode(i), ni(i));
  for (int e = 1; e <= m.nelem; ++e) EXPECT_EQ(m.ncelem(e), ncel(e));
}

TEST(ThermalDos, TemperatureThatIsNotPositiveStopsNamingTheNode) {
  // NaN fails every ordered comparison, so a bare test for t <= 0 would let it through.
  for (double bad : {0.0, -20.0, std::numeric_limits<double>::quiet_NaN()}) {
    test::HeatSlab d;
    d.build_slab({.nx = 2, .ny = 1});
    Mesh& m = d.sim.mesh;
    d.sim.systems.tlattice.fill(300.0);
    d.sim.systems.tlattice(4) = bad;
    const Array1<double> nc = m.ncnode;
    // Stays -1 if nothing is thrown, which fails the status check.
    int status = -1;
    try {
      updatethermaldos(d.sim);
    } catch (const RunStop& stop) {
      status = stop.status();
    }
    EXPECT_EQ(status, 1) << bad;
    EXPECT_TRUE(test::has(d.console.str(), "of node 4 at x =")) << d.console.str();
    // Nodes 1 to 3 come before the bad one, so even they must keep their old densities when the
    // run stops.
    for (int i = 1; i <= m.nnode; ++i) EXPECT_EQ(m.ncnode(i), nc(i));
  }
}

}  // namespace
}  // namespace semitri
