// The ion set-up from the region tables: the last region that holds a node
// or a triangle gives its values, densities are taken as absolute values, a
// quadrilateral shape region holds the points of its second half, and a node
// that no region holds stops the run.
#include <gtest/gtest.h>

#include "common/stop.hpp"
#include "support/deck_run.hpp"
#include "transient/ion_fixture.hpp"

namespace semitri {
namespace {

// A 3 x 3 um square of 3 x 3 cells; regions: 1 a rectangle over everything,
// 2 a rectangle over the left column of cells, 3 a quadrilateral shape
// (code 44) with corners (1.5, 1.5), (3.5, 1.5), (1.5, 3.5) and (3.5, 3.5) um.
struct RegionSquare {
  test::Device dev;
  RegionSquare() : dev(layout()) {
    Settings& s = dev.sim.settings;
    const double um = 1e-4;
    test::set_ion_tables(s, 3 * um, {1.0, -1.0},
                         {{0.0, 3 * um, {1e15, -2e15}, {1e-5, 2e-5}},
                          {0.0, 1 * um, {3e15, 4e15}, {3e-5, 4e-5}},
                          {0.0, 0.0, {5e15, 6e15}, {5e-5, 6e-5}}});
    s.ntriregion = 1;
    s.triregiontype.allocate(1);
    s.triregiontype(1) = 44;
    s.triperiod.allocate(1);
    s.triperiod(1) = 1;
    s.trispacing.allocate(1);
    s.trirangepts.allocate(2, 5, 1);
    const double corners[4][2] = {{1.5, 1.5}, {3.5, 1.5}, {1.5, 3.5}, {3.5, 3.5}};
    for (int p = 1; p <= 4; ++p)
      for (int c = 1; c <= 2; ++c) s.trirangepts(c, p, 1) = corners[p - 1][c - 1] * um;
  }
  static test::DeviceLayout layout() {
    test::DeviceLayout d;
    d.nx = 3;
    d.ny = 3;
    d.width = d.height = 3e-4;
    d.regions = {test::silicon(1e16), test::silicon(1e16), test::silicon(1e16)};
    d.contacts = {{3, test::Side::left}, {4, test::Side::right}};
    return d;
  }
};

TEST(IonParameters, LastHoldingRegionGivesTheValues) {
  RegionSquare f;
  Simulation& sim = f.dev.sim;
  assignionparameter(sim);
  const Mesh& m = sim.mesh;
  const double um = 1e-4;
  const auto region_of_node = [&](int i) {
    const double x = m.xnode(i) / um, y = m.ynode(i) / um;
    if (x >= 1.5 && y >= 1.5) return 3;  // the quadrilateral
    if (x <= 1.0 + 1e-9) return 2;  // the node on the right edge belongs to it
    return 1;
  };
  const double dens[3][2] = {{1e15, 2e15}, {3e15, 4e15}, {5e15, 6e15}};
  for (int i = 1; i <= m.nnode; ++i) {
    const int r = region_of_node(i);
    for (int j = 1; j <= 2; ++j)
      EXPECT_EQ(sim.ions.iondens(i, j), dens[r - 1][j - 1]) << "node " << i << " region " << r;
  }
  // (3, 3) um lies only in the second half of the quadrilateral, which
  // needs the fourth corner.
  EXPECT_EQ(sim.ions.iondens(test::grid_node(RegionSquare::layout(), 3, 3), 1), 5e15);
  const double mob[3][2] = {{1e-5, 2e-5}, {3e-5, 4e-5}, {5e-5, 6e-5}};
  for (int e = 1; e <= m.nelem; ++e) {
    const double x = m.xelem(e) / um, y = m.yelem(e) / um;
    const int r = (x >= 1.5 && y >= 1.5) ? 3 : x < 1.0 ? 2 : 1;
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(sim.ions.ionmobelem(e, j), mob[r - 1][j - 1]) << e;
  }
  EXPECT_EQ(sim.ions.iondensinit.extent(1), m.nnode);
  EXPECT_EQ(sim.ions.iondensnew.extent(2), 2);
}

TEST(IonParameters, NodeOutsideEveryRegionStops) {
  RegionSquare f;
  Simulation& sim = f.dev.sim;
  Settings& s = sim.settings;
  s.ntriregion = 0;
  s.ntotalregion = 1;
  s.regionranges(2, 1) = 3e-4 - 2e-9;  // the right column of nodes lies 2e-9 cm outside
  try {
    assignionparameter(sim);
    FAIL() << "an uncovered node must stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_TRUE(test::has(f.dev.console.str(),
                        " Error in setup the parameters, input file does not cover whole region!\n"
                        "The point at (  3.00000E-004 ,   0.00000E+000) (unit cm) is not covered "
                        "by the range setting\n"
                        " Please go back to the range setting to make sure you covered the whole "
                        "mesh area\n"))
      << f.dev.console.str();
}

}  // namespace
}  // namespace semitri
