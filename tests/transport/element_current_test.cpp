// Current densities of the triangles: zero at a flat quasi-Fermi level,
// independent of the vertex orientation, and the drift current of a
// uniformly doped bar.
#include <gtest/gtest.h>

#include <limits>

#include "common/stop.hpp"

#include <omp.h>

#include <cmath>

#include "common/threads.hpp"
#include "transport/continuity.hpp"
#include "transport/element_current.hpp"
#include "transport/element_fields.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

using test::kT300;

// An n-type bar with the drain at +vd: the band edge and efn fall linearly
// along x, the density stays nd.
void biased_bar(test::Device& d, bool clockwise, double vd) {
  test::BarShape b;
  b.nx = 8, b.ny = 3, b.clockwise = clockwise;
  test::BarMaterial mat;
  mat.doping = 1e17;
  d.build(b, mat);
  const double v0 = d.edge_for_electrons(1e17), len = b.length;
  d.set_state([=](double x, double) { return v0 - vd * x / len; },
              [=](double x, double) { return -vd * x / len; },
              [=](double x, double) { return -vd * x / len; });
}

TEST(ElementCurrent, FlatQuasiFermiLevelsCarryNoCurrent) {
  test::Device d;
  biased_bar(d, false, 0.5);
  Systems& sys = d.sim.systems;
  for (int i = 1; i <= d.sim.mesh.nnode; ++i) sys.efn(i) = -0.1;
  calculateej(d.sim);
  for (int e = 1; e <= d.sim.mesh.nelem; ++e) {
    EXPECT_NEAR(d.sim.mesh.elemfield(e, kJnx), 0.0, 1e-20) << e;
    EXPECT_NEAR(d.sim.mesh.elemfield(e, kJny), 0.0, 1e-20) << e;
    EXPECT_NE(d.sim.mesh.elemfield(e, kJpx), 0.0) << e;
  }
  for (int i = 1; i <= d.sim.mesh.nnode; ++i) sys.efp(i) = 0.3;
  calculateej(d.sim);
  for (int e = 1; e <= d.sim.mesh.nelem; ++e) {
    EXPECT_NEAR(d.sim.mesh.elemfield(e, kJpx), 0.0, 1e-20) << e;
    EXPECT_NEAR(d.sim.mesh.elemfield(e, kJpy), 0.0, 1e-20) << e;
  }
}

TEST(ElementCurrent, ANonFiniteCurrentStopsTheRun) {
  test::Device d;
  biased_bar(d, false, 0.5);
  d.sim.systems.efn(1) = std::numeric_limits<double>::quiet_NaN();
  try {
    calculateej(d.sim);
    FAIL() << "a NaN quasi-Fermi level must not give currents";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
}

TEST(ElementCurrent, DriftCurrentOfAUniformBar) {
  // 1 mV over 8 cells: delta = 0.005 kT per cell. A triangle's value is
  // first order in delta (its density mean leans to one side), the mean over
  // the two triangles of a cell second order.
  const double vd = 1e-3;
  test::Device d;
  biased_bar(d, false, vd);
  calculateej(d.sim);
  const double delta = vd / (d.shape.nx * kT300);
  const double want = kElementaryCharge * 1000.0 * 1e17 * vd / d.shape.length;
  const double wantp = kElementaryCharge * 400.0 * d.sim.mesh.pdens(1) * vd / d.shape.length;
  double meann = 0.0, meanp = 0.0, area = 0.0;
  const Mesh& m = d.sim.mesh;
  for (int e = 1; e <= m.nelem; ++e) {
    // Electrons move to the drain (+x), holes to the source: the
    // conventional current -(jn + jp) flows from drain to source.
    EXPECT_NEAR(m.elemfield(e, kJnx), want, 0.25 * delta * want) << e;
    EXPECT_NEAR(m.elemfield(e, kJny), 0.0, 1e-9 * want) << e;
    EXPECT_NEAR(m.elemfield(e, kJpx), wantp, 0.25 * delta * wantp) << e;
    meann += m.elemarea(e) * m.elemfield(e, kJnx);
    meanp += m.elemarea(e) * m.elemfield(e, kJpx);
    area += m.elemarea(e);
  }
  EXPECT_NEAR(meann / area, want, 1e-5 * want);
  EXPECT_NEAR(meanp / area, wantp, 1e-5 * wantp);
}

TEST(ElementCurrent, VertexOrientationDoesNotMatter) {
  test::Device ccw, cw;
  biased_bar(ccw, false, 0.3);
  biased_bar(cw, true, 0.3);
  calculateej(ccw.sim);
  calculateej(cw.sim);
  for (int e = 1; e <= ccw.sim.mesh.nelem; ++e)
    for (int k : {kJnx, kJny, kJpx, kJpy}) {
      const double a = ccw.sim.mesh.elemfield(e, k), b = cw.sim.mesh.elemfield(e, k);
      EXPECT_NEAR(a, b, 1e-9 * (std::abs(a) + 1e-30)) << e << " " << k;
    }
}

TEST(ElementCurrent, ThreadsGiveTheSerialResult) {
  // A mesh above the size at which the element loops go parallel, with a
  // potential and quasi-Fermi levels of some shape.
  auto run = [](int threads) {
    test::Device d;
    test::BarShape b;
    b.nx = 96, b.ny = 48, b.alternate = true;
    d.build(b);
    d.set_state([](double x, double y) { return 0.3 * std::sin(4e4 * x) + 2e3 * y; },
                [](double x, double y) { return -0.2 * std::cos(3e4 * x + 5e4 * y); },
                [](double x, double) { return 0.1 - 1e3 * x; });
    const int old = omp_get_max_threads();
    omp_set_num_threads(threads);
    update_element_fields(d.sim);
    calculateej(d.sim);
    omp_set_num_threads(old);
    return d.sim.mesh.elemfield;
  };
  const Array2<double> serial = run(1), parallel = run(4);
  ASSERT_GE(serial.extent(1), 2 * kItemsPerThread);
  for (int e = 1; e <= serial.extent(1); ++e)
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(serial(e, k), parallel(e, k)) << e << " " << k;
}

}  // namespace
}  // namespace semitri
