// The ion-drift example end to end: mobile ions in an n-type bar between two
// contacts drift to the source while the drain is ramped and held, the
// device re-solved with their charge; the drain current falls as they pile
// up at the contact, and the snapshots keep the ion number.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;
using test::table_of;

// The ions in a snapshot: the node volumes of the triangle list times the
// densities, per unit depth.
double ion_number(const std::vector<std::vector<double>>& nodes,
                  const std::vector<std::vector<double>>& tri) {
  std::vector<double> vol(nodes.size() + 1, 0.0);
  for (const auto& t : tri) {
    const auto& a = nodes[static_cast<size_t>(t[0]) - 1];
    const auto& b = nodes[static_cast<size_t>(t[1]) - 1];
    const auto& c = nodes[static_cast<size_t>(t[2]) - 1];
    const double area = 0.5 * std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    for (int k = 0; k < 3; ++k) vol[static_cast<size_t>(t[static_cast<size_t>(k)])] += area / 3.0;
  }
  double n = 0.0;
  for (size_t i = 0; i < nodes.size(); ++i) n += vol[i + 1] * nodes[i][3];
  return n;
}

TEST(IonExample, DrainCurrentFallsAsTheIonsPileUpAtTheSource) {
  test::ScratchDir dir("example-ion-drift");
  test::copy_example(dir, "ion-drift");
  std::string console;
  ASSERT_EQ(test::run_binary("ion-drift.inp", console), 0) << console;

  // The ramp: one summary row at every drain step, 0.05 V apart.
  std::map<double, int> ramp;
  for (const auto& r : table_of(dir.read("ion-drift-Loop-1.iv"))) ++ramp[std::round(r[1] * 1e3)];
  for (const double v : {50.0, 100.0, 150.0, 200.0}) EXPECT_GE(ramp[v], 1) << v;

  // The hold at 0.2 V: the drain current falls from row to row as the bar
  // loses the ions' charge, by more than a tenth in all.
  const auto hold = table_of(dir.read("ion-drift-Loop-2.iv"));
  ASSERT_GE(hold.size(), 5u);
  double previous = 1e30;
  for (const auto& r : hold) {
    EXPECT_DOUBLE_EQ(r[1], 0.2);
    const double id = std::abs(r[4] - r[7]);
    EXPECT_LE(id, previous * (1.0 + 1e-7));
    previous = id;
  }
  const double first = std::abs(hold.front()[4] - hold.front()[7]);
  EXPECT_LT(previous, 0.9 * first);

  // Ten snapshots over both stages; the first and the last hold the same
  // number of ions, the last has them gathered at the source (y = 0).
  const auto tri = table_of(dir.read("ion-drift.tri"));
  const auto start = table_of(dir.read("ion-drift.vd0.000vg0.000vs0.000-Loop-1.time_ion"));
  const auto end = table_of(dir.read("ion-drift.vd0.200vg0.000vs0.000-Loop-10.time_ion"));
  ASSERT_FALSE(tri.empty());
  ASSERT_EQ(start.size(), end.size());
  EXPECT_NEAR(ion_number(end, tri) / ion_number(start, tri), 1.0, 1e-5);
  double source = 0.0, drain = 0.0;
  for (const auto& r : end) {
    if (r[1] == 0.0) source = r[3];
    if (std::abs(r[1] - 2e-4) < 1e-12) drain = r[3];
  }
  EXPECT_GT(source, 2e15);
  EXPECT_LT(drain, 1e-2 * source);
  EXPECT_TRUE(fs::exists(dir.path() / "ion-drift.vd0.200vg0.000vs0.000-Loop-2.fet"));
}

}  // namespace
}  // namespace semitri
