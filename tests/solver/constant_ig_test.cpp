// The constant-gate-current search against mocked gate currents that rise
// with the gate offset: its path over the trial table, convergence to the
// target, the range stops, and the faults it mends (no range stop inside a
// found bracket, trials that reach the last offset, a target below the
// first trial's current). Then the search drives a MOS capacitor whose mocked
// gate current follows its surface band bending.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/constant_ig.hpp"
#include "solver/device_fixture.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using Law = std::function<double(double)>;  // gate current (A) of the offset (V)

struct Search {
  std::ostringstream console;
  Simulation sim{console, 3};
  Search(double target, double vstart, double vstop, double dv) {
    Settings& s = sim.settings;
    s.useconstig = true;
    s.vgstart = s.vgstop = 0.3;
    s.constigtarget = target;
    s.constigvstart = vstart;
    s.constigvstop = vstop;
    s.constigdv = dv;
    adjustconstig(sim, 0);
    adjustconstig(sim, -1);
  }
  // One step at the current the law gives for the present offset; returns
  // the index the step started from.
  int step(const Law& law) {
    const int index = sim.state.constigindex;
    sim.state.curpgate = law(sim.state.constigoffset);
    sim.state.curngate = 0.0;
    adjustconstig(sim, 1);
    return index;
  }
  bool met(const Law& law) const {
    const double ig = law(sim.state.constigoffset);
    return sim.settings.constigtol > std::abs((sim.settings.constigtarget - ig) / ig);
  }
  // Steps until the current meets the target; the indices passed.
  std::vector<int> run(const Law& law, int limit = 60) {
    std::vector<int> path;
    for (int k = 0; k < limit; ++k) {
      path.push_back(step(law));
      if (k >= 1 && met(law)) break;
    }
    return path;
  }
};

int status_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunStop& stop) {
    return stop.status();
  }
  return -1;
}

TEST(ConstantIg, TrialsRunFromTheFirstToTheLastOffset) {
  struct Case {
    double start, stop, dv;
    int n;
  } cases[] = {{0.0, 0.3, 0.1, 4}, {0.0, 0.5, 0.1, 6}, {-1.0, 1.0, 0.25, 9}, {0.0, 0.8, 0.1, 9},
               {0.0, 0.001, 0.001, 2}, {0.0, 0.0005, 0.001, 0}, {1.0, 0.0, 0.1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(constig_trial_count(c.start, c.stop, c.dv), c.n) << c.start << " " << c.stop;
    if (c.n == 0) continue;
    Search sr(1.0, c.start, c.stop, c.dv);
    const Settings& s = sr.sim.settings;
    ASSERT_EQ(s.nconstig, c.n);
    EXPECT_EQ(s.constigtable(1, 1, 1), c.start);
    EXPECT_NEAR(s.constigtable(1, 1, c.n), c.stop, 1e-12);
    EXPECT_EQ(sr.sim.state.constigoffset, c.start);
  }
  Search sr(1.0, 0.0, 0.5, 0.1);
  sr.sim.settings.constigvstart = 0.5;  // a range with no whole step
  EXPECT_EQ(status_of([&] { adjustconstig(sr.sim, 0); }), 1);
  EXPECT_NE(sr.console.str().find("Error in $useconstIg"), std::string::npos);
  EXPECT_EQ(status_of([&] { adjustconstig(sr.sim, 2); }), 1);
}

// Nine trials 0 .. 0.8 V, a current of 1 A/V: first, last, then the index
// bisection 5, 3, 4, a bracket between trials 4 and 5 and the interpolated
// offset, exact for a linear law.
TEST(ConstantIg, WalksTheTableThenInterpolatesInTheBracket) {
  Search sr(0.33, 0.0, 0.8, 0.1);
  const Law linear = [](double v) { return v; };
  const std::vector<int> path = sr.run(linear);
  EXPECT_EQ(path, (std::vector<int>{1, 9, 5, 3, 4}));
  EXPECT_NEAR(sr.sim.state.constigoffset, 0.33, 1e-12);
  EXPECT_FALSE(sr.sim.state.constigscan);
  EXPECT_NEAR(sr.sim.state.constiglow, 0.3, 1e-12);
  EXPECT_NEAR(sr.sim.state.constighigh, 0.4, 1e-12);
  const std::string con = sr.console.str();
  EXPECT_NE(con.find(" For const Ig, ddV now = 0.4 , ind= 5"), std::string::npos) << con;
  // Met: a further step changes nothing and says nothing.
  const double offset = sr.sim.state.constigoffset;
  sr.step(linear);
  EXPECT_EQ(sr.sim.state.constigoffset, offset);
  EXPECT_EQ(sr.console.str(), con);
}

TEST(ConstantIg, ConvergesOnMonotoneCurrents) {
  struct Case {
    const char* what;
    Law law;
    double target, start, stop, dv;
  } cases[] = {
      {"exponential", [](double v) { return 1e-9 * std::exp(v / 0.05); }, 3e-6, 0.0, 1.0, 0.05},
      {"square", [](double v) { return v * v; }, 0.005, 0.0, 0.1, 0.1},
      {"between the first trials", [](double v) { return 2.0 + v; }, 2.05, 0.0, 1.0, 0.1},
      {"at the last trial only", [](double v) { return v; }, 0.295, 0.0, 0.3, 0.1},
      {"negative currents", [](double v) { return v; }, -0.4, -1.0, 0.0, 0.125},
  };
  for (const Case& c : cases) {
    Search sr(c.target, c.start, c.stop, c.dv);
    sr.run(c.law);
    EXPECT_TRUE(sr.met(c.law)) << c.what << ": offset " << sr.sim.state.constigoffset;
    EXPECT_GE(sr.sim.state.constigoffset, c.start - 1e-12) << c.what;
    EXPECT_LE(sr.sim.state.constigoffset, c.stop + 1e-12) << c.what;
  }
}

// Two trials: the bracket between them is found at the second trial, the
// index stays 2, and a bisection step whose current falls below the target
// goes on inside the bracket (a range check there would stop the run with
// "U" although the root lies between the trials).
TEST(ConstantIg, BisectionInsideTheBracketHasNoRangeStop) {
  Search sr(0.005, 0.0, 0.1, 0.1);
  const Law square = [](double v) { return v * v; };
  sr.step(square);
  sr.step(square);
  EXPECT_EQ(sr.sim.state.constigindex, 2);
  EXPECT_FALSE(sr.sim.state.constigscan);
  EXPECT_NEAR(sr.sim.state.constigoffset, 0.05, 1e-15);
  ASSERT_LT(square(0.05), 0.005);
  EXPECT_EQ(status_of([&] { sr.step(square); }), -1);
  EXPECT_NEAR(sr.sim.state.constigoffset, 0.075, 1e-15);
  sr.run(square);
  EXPECT_NEAR(sr.sim.state.constigoffset, std::sqrt(0.005), 1e-3 * std::sqrt(0.005));
}

// A target the trials cannot reach stops the run at the second step: above
// the last trial's current with "U", below the first trial's with "D".
TEST(ConstantIg, TargetsOutsideTheTrialsStop) {
  struct Case {
    double target;
    const char* text;
  } cases[] = {{0.9, "The setting of dV ranges cannot find the solution U"},
               {-0.1, "The setting of dV ranges cannot find the solution D"}};
  for (const Case& c : cases) {
    Search sr(c.target, 0.0, 0.8, 0.1);
    const Law linear = [](double v) { return v; };
    EXPECT_EQ(status_of([&] { sr.step(linear); }), -1);  // the first trial is not tested
    EXPECT_EQ(status_of([&] { sr.step(linear); }), 1) << c.target;
    EXPECT_NE(sr.console.str().find(c.text), std::string::npos) << sr.console.str();
  }
}

TEST(ConstantIg, RestartForgetsTheCurrentsButKeepsTheTrials) {
  Search sr(0.33, 0.0, 0.8, 0.1);
  const Law linear = [](double v) { return v; };
  sr.run(linear);
  Settings& s = sr.sim.settings;
  adjustconstig(sr.sim, -1);
  EXPECT_EQ(sr.sim.state.constigindex, 1);
  EXPECT_TRUE(sr.sim.state.constigscan);
  EXPECT_EQ(sr.sim.state.constigoffset, 0.0);
  for (int i = 1; i <= s.nconstig; ++i) {
    EXPECT_EQ(s.constigmeasured(i), 0);
    EXPECT_NEAR(s.constigtable(1, 1, i), 0.1 * (i - 1), 1e-12);
  }
  // A new point with another law finds its own offset.
  const Law steeper = [](double v) { return 2.0 * v; };
  sr.run(steeper);
  EXPECT_NEAR(sr.sim.state.constigoffset, 0.165, 1e-12);
}

// A MOS capacitor at zero gate voltage whose gate current is mocked as
// 1 uA per volt of surface band bending: the search finds the offset whose
// band bending gives the target, the Poisson iteration following every
// change of the gate's contact value.
// A MOS capacitor (gate on oxide over p-type silicon, back contact); nodes
// numbered along y, the surface node of the silicon is row 40.
test::DeviceLayout mos_capacitor() {
  test::DeviceLayout d;
  test::Material si = test::silicon(-1e17);
  si.dopenergy = -1.0;
  d.regions = {si, test::oxide()};
  d.nx = 1;
  d.width = 1e-6;
  const double tsi = 2e-5, tox = 5e-7;
  for (int j = 0; j <= 40; ++j) d.ys.push_back(tsi * (1.0 - std::pow(1.0 - j / 40.0, 3.0)));
  for (int j = 1; j <= 4; ++j) d.ys.push_back(tsi + tox * j / 4.0);
  d.ny = static_cast<int>(d.ys.size()) - 1;
  d.elem_region = [tsi](double, double y) { return y < tsi ? 1 : 2; };
  d.node_region = [tsi](double, double y) { return y <= tsi ? 1 : 2; };
  d.contacts = {{3, test::Side::bottom}, {2, test::Side::top}};
  return d;
}

TEST(ConstantIg, FindsTheGateOffsetOfAMosCapacitor) {
  const test::DeviceLayout d = mos_capacitor();
  test::Device dev(d);
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  State& st = sim.state;
  Systems& sys = sim.systems;
  s.affinity = true;
  s.schottky = 3.66;
  s.convtol = 1e-7;
  s.useconstig = true;
  s.constigtarget = 0.5e-6;
  s.constigvstart = -0.5;
  s.constigvstop = 1.0;
  s.constigdv = 0.1;
  const int bulk = test::grid_node(d, 0, 0);
  const int surface = test::grid_node(d, 0, 40);
  auto gate_current = [&] { return 1e-6 * (sys.potential(bulk) - sys.potential(surface)); };

  sys.idiag.allocate(sim.mesh.nnode);
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  adjustconstig(sim, 0);
  adjustconstig(sim, -1);
  fillpoisson(sim, 0);
  guesspotential(sim, 1);
  double error = 1e20, damping = 0.5;
  int since = 0, steps = 0;
  bool met = false;
  for (int it = 1; it <= 3000 && !(met && std::abs(error) <= s.convtol); ++it) {
    poissonnewton(sim, it, error, damping);
    if (std::abs(error) < 1e-3 && ++since > 3) {
      st.curpgate = gate_current();
      st.curngate = 0.0;
      met = s.constigtol > std::abs((s.constigtarget - st.curpgate) / st.curpgate);
      adjustconstig(sim, 1);
      since = 0;
      ++steps;
    }
  }
  ASSERT_TRUE(met) << dev.console.str();
  EXPECT_NEAR(gate_current(), s.constigtarget, 2e-3 * s.constigtarget);
  EXPECT_GT(st.constigoffset, s.constigvstart);
  EXPECT_LT(st.constigoffset, s.constigvstop);
  EXPECT_GT(steps, 3);
  // The gate contact carries the offset.
  const int gate = test::grid_node(d, 0, static_cast<int>(d.ys.size()) - 1);
  EXPECT_NEAR(sys.potential(gate), 3.66 - st.constigoffset, 1e-12);
}


// In the sweep every gate value rebuilds the trials and every point starts
// the search at the first trial offset, which the gate contact adds to the
// gate voltage: with no gate current flowing the point stays there, and its
// potential is that of the plain point at the gate voltage plus the offset.
TEST(ConstantIg, SweepPointsStartAtTheFirstTrialOffset) {
  const test::DeviceLayout d = mos_capacitor();
  auto solve = [&](double vg, bool constig) {
    test::Device dev(d);
    Settings& s = dev.sim.settings;
    s.affinity = true;
    s.schottky = 3.66;
    s.convtol = 1e-9;
    s.maxiter = 200;
    s.vgstart = s.vgstop = vg;
    s.vgstep = 0.1;
    if (constig) {
      s.useconstig = true;
      s.constigtarget = 1e-6;
      s.constigvstart = 0.3;
      s.constigvstop = 0.6;
      s.constigdv = 0.1;
      s.nconstig = 1;  // the card's count; the sweep sizes the table itself
      s.constigtable.allocate(2, 2, 1);
      s.constigmeasured.allocate(1);
    }
    test::ScratchDir dir(constig ? "constig-sweep" : "constig-plain");
    biassweep(dev.sim);
    EXPECT_EQ(dev.console.str().find("not available"), std::string::npos);
    if (constig) {
      EXPECT_EQ(s.nconstig, 4);
      EXPECT_EQ(dev.sim.state.constigoffset, 0.3);
    }
    return dev.sim.systems.potential.vec();
  };
  const auto with = solve(0.0, true), plain = solve(0.3, false);
  ASSERT_EQ(with.size(), plain.size());
  for (size_t i = 0; i < with.size(); ++i) EXPECT_NEAR(with[i], plain[i], 1e-9) << i;
}

}  // namespace
}  // namespace semitri
namespace semitri {
namespace {

// A real device: a Schottky gate (barrier 0.6 eV) on n-type silicon with an
// ohmic source at the far end, the gate at 0.3 V and trial offsets from
// -0.25 to 0 V. Its gate current is the diode's forward current, which the
// continuity equations give, rising with the offset from about 1e-7 to
// 6e-4 A/cm.
struct SchottkyGate {
  test::DeviceLayout d;
  std::unique_ptr<test::Device> dev;
  explicit SchottkyGate(double target, double convtol, int maxiter = 400) {
    test::Material n = test::silicon(1e16);
    n.dopenergy = -1.0;
    d.regions = {n};
    d.nx = 100;
    d.ny = 1;
    d.width = 2e-4;
    d.height = 2e-6;
    d.contacts = {{2, test::Side::left}, {3, test::Side::right}};
    dev = std::make_unique<test::Device>(d);
    Settings& s = dev->sim.settings;
    s.schottky = 0.6;
    s.convtol = convtol;
    s.maxiter = maxiter;
    s.vgstart = s.vgstop = 0.3;
    s.vgstep = 0.1;
    s.useconstig = true;
    s.constigtarget = target;
    s.constigvstart = -0.25;
    s.constigvstop = 0.0;
    s.constigdv = 0.05;
  }
};

// The search meets each target within the tolerance, also at the examples'
// tolerance, where a point converges on its Poisson error before the search
// has taken a step: the point goes on until the search has met its target,
// so that its row pairs the offset with the current of that offset.
TEST(ConstantIg, SchottkyGateMeetsTheTargetCurrent) {
  struct Case {
    double target, convtol;
  } cases[] = {{1e-6, 1e-7}, {1e-5, 1e-7}, {2e-4, 1e-7}, {1e-6, 1e-11}};
  for (const Case& c : cases) {
    SchottkyGate g(c.target, c.convtol);
    test::ScratchDir dir("constig-schottky");
    biassweep(g.dev->sim);
    const State& st = g.dev->sim.state;
    const Settings& s = g.dev->sim.settings;
    EXPECT_TRUE(st.converged) << c.target << " " << c.convtol;
    const double ig = st.curpgate - st.curngate;
    EXPECT_LT(std::abs(ig - c.target), s.constigtol * c.target) << c.target << ": " << ig;
    EXPECT_GT(st.constigoffset, -0.25) << c.target;
    EXPECT_LT(st.constigoffset, 0.0) << c.target;
    // The row: the gate voltage with the offset, and the gate current of it.
    const auto iv = test::table_of(dir.read("dev.iv"), 1);
    ASSERT_EQ(iv.size(), 1u);
    EXPECT_NEAR(iv[0][0], 0.3 + st.constigoffset, 1e-6);
    EXPECT_LT(std::abs((iv[0][6] - iv[0][3]) - c.target), 2.0 * s.constigtol * c.target)
        << iv[0][6] - iv[0][3];
    EXPECT_NE(g.dev->console.str().find(" For const Ig, ddV now ="), std::string::npos);
    EXPECT_TRUE(st.unconvergedpoints.empty());
  }
}

// A point whose iteration limit comes while the search still moves is no
// solution of the mode: it says so and counts as not converged.
TEST(ConstantIg, SearchThatCannotFinishCountsThePointUnconverged) {
  SchottkyGate g(1e-6, 1e-7, 14);
  test::ScratchDir dir("constig-unfinished");
  biassweep(g.dev->sim);
  const State& st = g.dev->sim.state;
  EXPECT_FALSE(st.converged);
  ASSERT_EQ(st.unconvergedpoints.size(), 1u);
  const std::string con = g.dev->console.str();
  EXPECT_NE(con.find(" Warning: the constant gate current search did not meet its target 1e-06 "
                     "A/cm: the gate current is"),
            std::string::npos)
      << con;
  EXPECT_NE(con.find("(the search was still moving at the iteration limit); the point counts as "
                     "not converged"),
            std::string::npos)
      << con;
}

}  // namespace
}  // namespace semitri
