// The ion snapshots: the tag of their names, the ".time_ion" layout read
// back, the triangle list of the first snapshot, and the driver's snapshots
// with their field files and summary rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run/stages.hpp"
#include "support/deck_run.hpp"
#include "transient/ion_fixture.hpp"
#include "transient/ion_snapshot.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;
using test::table_of;

TEST(IonSnapshot, TagOfVoltagesAndNumber) {
  struct Case {
    double vd, vg, vs;
    int n;
    const char* tag;
  } cases[] = {
      {0.5, 1.0, 0.0, 3, "vd0.500vg1.000vs0.000-Loop-3"},
      {0.5, 1.0, 0.0, 10, "vd0.500vg1.000vs0.000-Loop-10"},
      {0.5, 1.0, 0.0, 999, "vd0.500vg1.000vs0.000-Loop-999"},
      {0.5, 1.0, 0.0, 0, "vd0.500vg1.000vs0.000"},
      {-0.5, 1.0, 0.0, 3, "vd-0.500vg1.000vs0.000-Loop-3"},
      {-12.0, 1.0, 0.0, 3, "vd-12.000vg1.000vs0.000-Loop-3"},
      {-150.0, 1.0, 0.0, 3, "vd-150.000vg1.000vs0.000-Loop-3"},
      {0.0, 25.0, -3.25, 1, "vd0.000vg25.000vs-3.250-Loop-1"},
      // No blanks and no asterisks where a fixed field would not fit, no
      // minus sign on a zero.
      {0.5, 1.0, 0.0, 12345, "vd0.500vg1.000vs0.000-Loop-12345"},
      {-9.996, 9.9996, -0.0, 1, "vd-9.996vg10.000vs0.000-Loop-1"},
      {-99.996, 1000.0, 0.0, 1, "vd-99.996vg1000.000vs0.000-Loop-1"},
      // Never cut: snapshots 100 and 1000 keep their own names.
      {-150.0, -150.0, -150.0, 1000, "vd-150.000vg-150.000vs-150.000-Loop-1000"},
      {-150.0, -150.0, -150.0, 100, "vd-150.000vg-150.000vs-150.000-Loop-100"},
  };
  for (const Case& c : cases) EXPECT_EQ(ion_snapshot_tag(c.vg, c.vs, c.vd, c.n), c.tag);
}

// A small mesh with nsp species of known densities.
struct SnapshotMesh {
  test::DeviceLayout d;
  test::Device dev;
  explicit SnapshotMesh(int nsp) : d(layout()), dev(d) {
    Simulation& sim = dev.sim;
    std::vector<double> signs(static_cast<size_t>(nsp), 1.0);
    test::set_ion_tables(sim.settings, d.height, signs,
                         {{0.0, d.width, std::vector<double>(signs.size(), 1.0),
                           std::vector<double>(signs.size(), 0.0)}});
    assignionparameter(sim);
    for (int i = 1; i <= sim.mesh.nnode; ++i) {
      sim.systems.potential(i) = -0.25 * i;
      for (int j = 1; j <= nsp; ++j) sim.ions.iondens(i, j) = 1.2345678e15 * i + j * 1e13;
    }
  }
  static test::DeviceLayout layout() {
    test::DeviceLayout d;
    d.nx = 3;
    d.ny = 2;
    d.width = 3e-5;
    d.height = 2e-5;
    d.regions = {test::silicon(1e16)};
    d.contacts = {{3, test::Side::left}, {4, test::Side::right}};
    return d;
  }
};

TEST(IonSnapshot, FileRoundTripAndTriangleList) {
  test::ScratchDir dir("ion-snapshot");
  SnapshotMesh f(2);
  Simulation& sim = f.dev.sim;
  const Mesh& m = sim.mesh;
  writeionsnapshot(sim, 1.0, 0.0, 0.5, 1);
  EXPECT_EQ(sim.state.biastag, "vd0.500vg1.000vs0.000-Loop-1  ");
  const auto rows = table_of(dir.read("dev.vd0.500vg1.000vs0.000-Loop-1.time_ion"));
  ASSERT_EQ(static_cast<int>(rows.size()), m.nnode);
  for (int i = 1; i <= m.nnode; ++i) {
    const auto& r = rows[static_cast<size_t>(i - 1)];
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[0], m.xnode(i), 1e-8 * 3e-5);
    EXPECT_NEAR(r[1], m.ynode(i), 1e-8 * 3e-5);
    EXPECT_DOUBLE_EQ(r[2], sim.systems.potential(i));  // no vshift added
    for (int j = 1; j <= 2; ++j)
      EXPECT_NEAR(r[static_cast<size_t>(2 + j)] / sim.ions.iondens(i, j), 1.0, 5e-6);
  }
  const auto tri = table_of(dir.read("dev.tri"));
  ASSERT_EQ(static_cast<int>(tri.size()), m.nelem);
  for (int e = 1; e <= m.nelem; ++e)
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(tri[static_cast<size_t>(e - 1)][static_cast<size_t>(k - 1)], m.elemnode(k, e));
  // Later snapshots write only their own file.
  fs::remove(dir.path() / "dev.tri");
  writeionsnapshot(sim, 1.0, 0.0, 0.5, 2);
  EXPECT_TRUE(fs::exists(dir.path() / "dev.vd0.500vg1.000vs0.000-Loop-2.time_ion"));
  EXPECT_FALSE(fs::exists(dir.path() / "dev.tri"));
}

TEST(IonSnapshot, MoreThan21SpeciesContinueOnASecondLine) {
  test::ScratchDir dir("ion-snapshot-22");
  SnapshotMesh f(22);
  Simulation& sim = f.dev.sim;
  writeionsnapshot(sim, 0.0, 0.0, 0.0, 5);
  const auto rows = table_of(dir.read("dev.vd0.000vg0.000vs0.000-Loop-5.time_ion"));
  ASSERT_EQ(static_cast<int>(rows.size()), 2 * sim.mesh.nnode);
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    ASSERT_EQ(rows[static_cast<size_t>(2 * i - 2)].size(), 24u);
    ASSERT_EQ(rows[static_cast<size_t>(2 * i - 1)].size(), 1u);
    EXPECT_NEAR(rows[static_cast<size_t>(2 * i - 1)][0] / sim.ions.iondens(i, 22), 1.0, 5e-6);
  }
}

// The driver with the device frozen: a stage of 10 steps and 2 snapshots
// writes snapshots 1 and 2 on steps 5 and 10, holding the densities after 4
// and 9 steps, each with the field files and a summary row of the stage.
TEST(IonSnapshot, DriverSnapshotsHoldTheDensitiesBeforeTheirStep) {
  test::ScratchDir dir("ion-driver-snapshots");
  test::DeviceLayout d = SnapshotMesh::layout();
  d.nx = 10;
  d.width = 1e-4;
  test::Device dev(d);
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  s.vdstop = 0.1;
  s.vdstep = 0.1;
  for (int i = 1; i <= sim.mesh.nnode; ++i) sim.mesh.dopextrasave(i) = sim.mesh.dopextra(i);
  biassweep(sim);
  test::set_ion_tables(s, d.height, {1.0}, {{0.0, d.width, {1e15}, {1e-4}}});
  const double dt = 0.1 * 1e-10 / (1e-4 * kBoltzmannEv * 300.0);
  test::set_ion_stages(s, 2, {{1, 10 * dt, dt}});
  double vg = 0.0, vs = 0.0, vd = 0.1;
  ionmovesolve(sim, vg, vs, vd);
  const std::string tag = "vd0.100vg0.000vs0.000-Loop-";
  ASSERT_TRUE(fs::exists(dir.path() / ("dev." + tag + "2.time_ion")));
  EXPECT_FALSE(fs::exists(dir.path() / ("dev." + tag + "3.time_ion")));
  for (const char* suffix : {".fet", ".jn", ".e", ".inf"})
    EXPECT_TRUE(fs::exists(dir.path() / ("dev." + tag + "1" + suffix))) << suffix;
  EXPECT_EQ(table_of(dir.read("dev-Loop-1.iv")).size(), 2u);

  // The same steps again from the start.
  sim.ions.iondens = sim.ions.iondensinit;
  int done = 0;
  for (const int snapshot : {1, 2}) {
    test::advance_ions(sim, 1, 5 * snapshot - 1 - done);
    done = 5 * snapshot - 1;
    const auto rows = table_of(dir.read("dev." + tag + std::to_string(snapshot) + ".time_ion"));
    ASSERT_EQ(static_cast<int>(rows.size()), sim.mesh.nnode);
    for (int i = 1; i <= sim.mesh.nnode; ++i)
      ASSERT_NEAR(rows[static_cast<size_t>(i - 1)][3] / sim.ions.iondens(i, 1), 1.0, 5e-6)
          << "snapshot " << snapshot << " node " << i;
  }
}

}  // namespace
}  // namespace semitri
