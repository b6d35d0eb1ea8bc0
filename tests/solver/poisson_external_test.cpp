// The external Poisson dump on a MOS capacitor: with the pulse voltage at the
// gate voltage the frozen-charge solve reproduces the converged point; its
// response to the pulse voltage is linear; its columns follow the ".fet"
// layout with the snapshot charges; and the run's state is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/linear_solve.hpp"
#include "run/stages.hpp"
#include "solver/device_fixture.hpp"
#include "solver/poisson_external.hpp"
#include "solver/result_names.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

constexpr double kTsi = 2e-5, kTox = 5e-7;

test::DeviceLayout mos_capacitor() {
  test::DeviceLayout d;
  test::Material si = test::silicon(-1e17);
  si.dopenergy = -1.0;
  d.regions = {si, test::oxide()};
  d.nx = 2;
  d.width = 1e-6;
  for (int j = 0; j <= 40; ++j) d.ys.push_back(kTsi * (1.0 - std::pow(1.0 - j / 40.0, 3.0)));
  for (int j = 1; j <= 4; ++j) d.ys.push_back(kTsi + kTox * j / 4.0);
  d.ny = static_cast<int>(d.ys.size()) - 1;
  d.elem_region = [](double, double y) { return y < kTsi ? 1 : 2; };
  d.node_region = [](double, double y) { return y <= kTsi ? 1 : 2; };
  d.contacts = {{3, test::Side::bottom}, {2, test::Side::top}};
  return d;
}

struct Mos {
  test::DeviceLayout d = mos_capacitor();
  test::Device dev{d};
  Simulation& sim = dev.sim;
  explicit Mos(double vg, double vshift = 0.0) {
    Settings& s = sim.settings;
    s.affinity = true;
    s.schottky = 3.66;
    s.convtol = 1e-7;
    s.maxiter = 300;
    s.vshift = vshift;
    s.vgstart = s.vgstop = vg;
    s.vgstep = 0.5;
  }
};

// The numbers of a result file, line by line.
std::vector<std::vector<double>> table_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::vector<double> row;
    for (double v; l >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

const std::string kBase = "dev.vd0.000vg0.500vs0.000";

TEST(PoissonExternal, ReproducesTheConvergedPointAtTheGateVoltage) {
  Mos mos(0.5, 0.2);
  Settings& s = mos.sim.settings;
  s.callpoissonexternal = true;
  s.pulsevoltage = 0.5;
  test::ScratchDir dir("poissext-match");
  biassweep(mos.sim);
  const auto fet = table_of(dir.read(kBase + ".fet"));
  const auto ext = table_of(dir.read(kBase + ".POISSEXT.fet"));
  const Mesh& m = mos.sim.mesh;
  const Systems& sys = mos.sim.systems;
  ASSERT_EQ(static_cast<int>(ext.size()), m.nnode);
  ASSERT_EQ(fet.size(), ext.size());
  double worst = 0.0;
  for (int i = 1; i <= m.nnode; ++i) {
    const auto& r = ext[static_cast<size_t>(i - 1)];
    ASSERT_EQ(r.size(), 22u);
    EXPECT_EQ(r[0], fet[static_cast<size_t>(i - 1)][0]);
    // Against the converged potential (the printed column has 6 digits).
    const double p = sys.potential(i) + 0.2;
    worst = std::max(worst, std::abs(r[2] - p) - 5e-6 * std::abs(p));
    EXPECT_NEAR(r[3], r[2] - 0.2, 1e-5 * (std::abs(r[2]) + 0.2));
    EXPECT_NEAR(r[16], r[2] - m.gapnode(i), 1e-5 * (std::abs(r[2]) + m.gapnode(i)));
    // The snapshot charges are those of the point.
    EXPECT_NEAR(r[4], m.ndens(i), 1e-5 * m.ndens(i));
    EXPECT_NEAR(r[5], m.pdens(i), 1e-5 * m.pdens(i));
    EXPECT_NEAR(r[6], m.iondop(i), 1e-5 * std::abs(m.iondop(i)));
    EXPECT_EQ(r[10], m.trapocc(i));
    EXPECT_EQ(r[21], m.noderegion(i));
  }
  EXPECT_LT(worst, 10.0 * s.convtol);
  // The same solve in full precision: the frozen-charge fill and system 1.
  Simulation& sim = mos.sim;
  const std::vector<double> converged = sys.potential.vec();
  fillpoissonext(sim);
  sim.systems.poisresid.vec() = sim.systems.rhsvec.vec();
  sim.systems.poisupdate.fill(0.0);
  int status = 0;
  solvelinearsystem(sim, 1, status);
  double largest = 0.0;
  for (int i = 1; i <= m.nnode; ++i)
    largest = std::max(largest, std::abs(sys.poisupdate(i) - converged[static_cast<size_t>(i - 1)]));
  EXPECT_LT(largest, 10.0 * s.convtol);
  EXPECT_EQ(sys.sprspoisson.val2.vec(), std::vector<double>(sys.sprspoisson.val2.vec().size(), 0.0));
}

// The dump freezes the charge: its potential is the linear response to the
// gate's pulse voltage, -1 per volt at the gate nodes, 0 at the back contact
// and in between elsewhere. A first call that reuses a snapshot finds it
// zero.
TEST(PoissonExternal, IsLinearInThePulseVoltage) {
  Mos mos(0.5);
  Simulation& sim = mos.sim;
  test::ScratchDir dir("poissext-linear");
  biassweep(sim);
  const std::string name = kBase + ".POISSEXT.fet";
  sim.settings.pulsevoltage = 0.5;
  poissonexternal(sim, 0.5, 0.0, 0.0, 1);
  for (const auto& r : table_of(dir.read(name)))
    for (int c : {4, 5, 6}) EXPECT_EQ(r[static_cast<size_t>(c)], 0.0);
  poissonexternal(sim, 0.5, 0.0, 0.0, 0);
  const auto one = table_of(dir.read(name));
  sim.settings.pulsevoltage = -0.25;
  poissonexternal(sim, 0.5, 0.0, 0.0, 1);
  const auto two = table_of(dir.read(name));
  const test::DeviceLayout& d = mos.d;
  const int top = static_cast<int>(d.ys.size()) - 1;
  for (int i = 0; i <= d.nx; ++i)
    for (int j = 0; j <= top; ++j) {
      const size_t k = static_cast<size_t>(test::grid_node(d, i, j) - 1);
      const double diff = one[k][2] - two[k][2];
      if (j == 0)
        EXPECT_NEAR(diff, 0.0, 1e-5);
      else if (j == top)
        EXPECT_NEAR(diff, -0.75, 1e-5);
      else
        EXPECT_TRUE(diff < 1e-5 && diff > -0.75 - 1e-5) << j << " " << diff;
      EXPECT_EQ(one[k][4], two[k][4]);  // the same snapshot
    }
}

// The dump is a diagnostic: after it the run's state is bit for bit what it
// was, and a sweep that dumps after every point writes the same field files
// as one that does not.
TEST(PoissonExternal, LeavesTheRunStateAsItWas) {
  {
    Mos mos(0.5);
    Simulation& sim = mos.sim;
    test::ScratchDir dir("poissext-state");
    biassweep(sim);
    const Systems& sys = sim.systems;
    const Mesh& m = sim.mesh;
    const std::vector<const Array1<double>*> arrays = {
        &sys.potential, &sys.poisupdate, &sys.poisresid, &sys.pulsesol, &sys.rhsvec,
        &sys.rhspol,    &sys.rhscont,    &sys.rhsload,   &sys.rhsbnd,   &sys.rhsdiag,
        &sys.sprspoisson.val, &sys.sprspoisson.val2, &m.ndens, &m.pdens, &m.iondop};
    std::vector<std::vector<double>> before;
    for (const auto* a : arrays) before.push_back(a->vec());
    sim.settings.pulsevoltage = 1.5;
    poissonexternal(sim, 0.5, 0.0, 0.0, 0);
    for (size_t k = 0; k < arrays.size(); ++k) EXPECT_EQ(arrays[k]->vec(), before[k]) << k;
    EXPECT_FALSE(dir.read(kBase + ".POISSEXT.fet").empty());
  }
  auto second_point = [](bool dump) {
    Mos mos(0.0);
    Settings& s = mos.sim.settings;
    s.vgstop = 0.5;
    s.callpoissonexternal = dump;
    s.pulsevoltage = 1.0;
    test::ScratchDir dir(dump ? "poissext-sweep" : "poissext-plain");
    biassweep(mos.sim);
    EXPECT_EQ(dir.read("dev.vd0.000vg0.000vs0.000.POISSEXT.fet").empty(), !dump);
    return dir.read(kBase + ".fet");
  };
  const std::string with = second_point(true), without = second_point(false);
  EXPECT_FALSE(with.empty());
  EXPECT_EQ(with, without);
}

}  // namespace
}  // namespace semitri
