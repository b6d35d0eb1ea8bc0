// Region and window sums of the transient: a constant node quantity sums to
// its value times the region's area in its own table, a window that holds
// every triangle's reference point repeats the region tables, and the edge
// rules of a window.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "transient_fixture.hpp"

namespace semitri {
namespace {

using test::Device;

struct Table {
  const char* name;
  Array1<double> Settings::*reg;
  Array1<double> Settings::*win;
};
const Table kTables[] = {
    {"n", &Settings::regsumn, &Settings::winsumn},
    {"p", &Settings::regsump, &Settings::winsump},
    {"dop", &Settings::regsumdop, &Settings::winsumdop},
    {"rad", &Settings::regsumrad, &Settings::winsumrad},
    {"srh", &Settings::regsumsrh, &Settings::winsumsrh},
    {"auger", &Settings::regsumauger, &Settings::winsumauger},
    {"gen", &Settings::regsumgen, &Settings::winsumgen},
    {"trap", &Settings::regsumtrap, &Settings::winsumtrap},
    {"posq", &Settings::regsumposq, &Settings::winsumposq},
    {"negq", &Settings::regsumnegq, &Settings::winsumnegq},
};

void windows(Settings& s, const std::vector<std::array<double, 4>>& w) {
  s.assignsumrange = true;
  s.nsumrange = static_cast<int>(w.size());
  for (auto* a : {&s.sumxleft, &s.sumxright, &s.sumytop, &s.sumybottom})
    a->allocate(s.nsumrange);
  for (auto* a : {&s.winsumn, &s.winsump, &s.winsumrad, &s.winsumgen, &s.winsumsrh,
                  &s.winsumauger, &s.winsumdop, &s.winsumposq, &s.winsumnegq, &s.winsumtrap})
    a->allocate(s.ntotalregion);
  for (int k = 1; k <= s.nsumrange; ++k) {
    const auto& r = w[static_cast<size_t>(k - 1)];
    s.sumxleft(k) = r[0];
    s.sumxright(k) = r[1];
    s.sumybottom(k) = r[2];
    s.sumytop(k) = r[3];
  }
}

// Constant values: n, p, the dopants, the rates and the trapped charge.
void constant_state(Simulation& sim) {
  Mesh& m = sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    m.ndens(i) = 3.0;
    m.pdens(i) = 5.0;
    m.iondop(i) = 1.0;
    m.dopextra(i) = 0.0;
    for (int k = 1; k <= 4; ++k) m.ratenode(i, k) = 10.0 * k;
    m.trapocc(i) = 0.5;
  }
}

TEST(RegionSums, ConstantValuesGiveValueTimesArea) {
  Device dev(test::bar_device(1e15, -1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  Mesh& m = sim.mesh;
  const Settings& s = sim.settings;
  double area[3] = {0, 0, 0};
  for (int e = 1; e <= m.nelem; ++e) area[m.elemregion(e)] += m.elemarea(e);
  // Net charge 5 - 3 + iondop: positive with iondop 1, negative with -7.
  for (double iondop : {1.0, -7.0}) {
    constant_state(sim);
    for (int i = 1; i <= m.nnode; ++i) m.iondop(i) = iondop;
    sumregions(sim);
    const double q = 2.0 + iondop;
    for (int r = 1; r <= 2; ++r) {
      const double a = area[r], tol = 1e-12 * a;
      EXPECT_NEAR(s.regsumn(r), 3.0 * a, tol);
      EXPECT_NEAR(s.regsump(r), 5.0 * a, tol);
      EXPECT_NEAR(s.regsumdop(r), iondop * a, tol);
      EXPECT_NEAR(s.regsumrad(r), 10.0 * a, tol);
      EXPECT_NEAR(s.regsumsrh(r), 20.0 * a, tol);
      EXPECT_NEAR(s.regsumauger(r), 30.0 * a, tol);
      EXPECT_NEAR(s.regsumgen(r), 40.0 * a, tol);
      EXPECT_NEAR(s.regsumtrap(r), 0.5 * a, tol);
      EXPECT_NEAR(s.regsumposq(r), q > 0 ? q * a : 0.0, tol) << iondop;
      EXPECT_NEAR(s.regsumnegq(r), q < 0 ? q * a : 0.0, tol) << iondop;
    }
  }
}

TEST(RegionSums, WindowHoldingEveryTriangleRepeatsTheRegionTables) {
  Device dev(test::bar_device(1e15, -1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  constant_state(sim);
  windows(sim.settings, {{-1.0, 1.0, -1.0, 1.0}});
  sumregions(sim);
  const Settings& s = sim.settings;
  for (const Table& t : kTables)
    for (int r = 1; r <= s.ntotalregion; ++r)
      EXPECT_DOUBLE_EQ((s.*t.win)(r), (s.*t.reg)(r)) << t.name << " " << r;
}

// A window around one triangle's reference point (xc, yc): the top edge on
// it counts, the bottom, left and right edges do not, overlapping windows
// count it once, and no window leaves the window tables empty.
TEST(RegionSums, WindowEdges) {
  Device dev(test::bar_device(1e15, 1e15, 10, 1e-4));
  Simulation& sim = dev.sim;
  Mesh& m = sim.mesh;
  constant_state(sim);
  const int e = 7;
  const double xc = m.xelem(e), yc = m.yelem(e), h = 1e-9;
  const double area = m.elemarea(e);
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> w;  // left, right, bottom, top
    double triangles;                      // times the triangle's area
  } cases[] = {
      {"inside", {{xc - h, xc + h, yc - h, yc + h}}, 1},
      {"on the top edge", {{xc - h, xc + h, yc - h, yc}}, 1},
      {"on the bottom edge", {{xc - h, xc + h, yc, yc + h}}, 0},
      {"on the left edge", {{xc, xc + h, yc - h, yc + h}}, 0},
      {"on the right edge", {{xc - h, xc, yc - h, yc + h}}, 0},
      {"two windows", {{xc - h, xc + h, yc - h, yc + h}, {xc - 2 * h, xc + h, yc - h, yc + 2 * h}}, 1},
      {"no window", {}, 0},
  };
  for (const Case& c : cases) {
    windows(sim.settings, c.w);
    sumregions(sim);
    EXPECT_NEAR(sim.settings.winsumn(1), 3.0 * c.triangles * area, 1e-12 * area) << c.name;
  }
}

}  // namespace
}  // namespace semitri
