// Trap-memory sweeps: the ranges each table row gives the next pass, the trap
// state carried into it, the refusals, and a whole run whose passes write
// their own "-Loop-" files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/stages.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/device_fixture.hpp"
#include "solver/result_names.hpp"
#include "solver/trap_memory.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

// Bare run context with a table of n rows, three regions and four nodes
// (node j in region (j - 1) % 3 + 1) with two trap levels.
struct Table {
  std::ostringstream console;
  Simulation sim{console, 1};
  explicit Table(int n) {
    Settings& s = sim.settings;
    s.trapmemorymode = true;
    s.ntrapmemsweep = n;
    s.trapmemsweep.allocate(5, n);
    s.trapmemsweeptype.allocate(n);
    s.trapmemsweeppar.allocate(10, n);
    s.ntotalregion = 3;
    s.trapmemregion.allocate(3);
    s.trapmemregpar.allocate(10, 3);
    Mesh& m = sim.mesh;
    m.nnode = 4;
    m.noderegion.allocate(4);
    m.trapocclevel.allocate(2, 4);
    m.trapmemlevel.allocate(2, 4);
    for (int j = 1; j <= 4; ++j) {
      m.noderegion(j) = (j - 1) % 3 + 1;
      m.trapocclevel(1, j) = 1e16 * j;
      m.trapocclevel(2, j) = -3e15 * j;
    }
  }
  void row(int k, int type, double a, double b, double c, double t = 0.0, double tau = 0.0) {
    Settings& s = sim.settings;
    s.trapmemsweeptype(k) = type;
    s.trapmemsweep(1, k) = a;
    s.trapmemsweep(2, k) = b;
    s.trapmemsweep(3, k) = c;
    s.trapmemsweep(4, k) = t;
    s.trapmemsweeppar(1, k) = tau;
  }
};

TEST(TrapMemorySweep, EachRowGivesTheRangesOfTheNextPass) {
  Table tb(3);
  Settings& s = tb.sim.settings;
  s.vgstart = 0.0, s.vgstop = 5.0, s.vgstep = 0.3;  // repeated sums do not reach 5 exactly
  s.vdstart = 0.0, s.vdstop = 0.2, s.vdstep = 0.1;
  tb.row(1, 4, 0.0, 1.0, 0.05);   // drain sweep at the last gate stop
  tb.row(2, 4, -1.0, 0.5, 0.25);  // a second one keeps the same gate
  tb.row(3, 2, 1.0, -1.0, -0.5);  // a gate sweep at the last drain stop

  bool flag = false;
  nexttrapmemorysweep(tb.sim, flag, 1);
  EXPECT_TRUE(flag);
  EXPECT_EQ(s.vdstart, 0.0);
  EXPECT_EQ(s.vdstop, 1.0);
  EXPECT_EQ(s.vdstep, 0.05);
  EXPECT_EQ(s.vgstart, 5.0);
  EXPECT_EQ(s.vgstop, 5.0);
  EXPECT_EQ(s.vgstep, 1.0);
  EXPECT_EQ(sweep_count(tb.sim, s.vgstart, s.vgstop, s.vgstep, "gate"), 1);
  EXPECT_EQ(sweep_count(tb.sim, s.vdstart, s.vdstop, s.vdstep, "drain"), 21);

  flag = false;
  nexttrapmemorysweep(tb.sim, flag, 2);
  EXPECT_TRUE(flag);
  EXPECT_EQ(s.vgstart, 5.0);
  EXPECT_EQ(s.vdstart, -1.0);
  EXPECT_EQ(s.vdstop, 0.5);

  flag = false;
  nexttrapmemorysweep(tb.sim, flag, 3);
  EXPECT_TRUE(flag);
  EXPECT_EQ(s.vgstart, 1.0);
  EXPECT_EQ(s.vgstop, -1.0);
  EXPECT_EQ(s.vgstep, -0.5);
  EXPECT_EQ(s.vdstart, 0.5);
  EXPECT_EQ(s.vdstop, 0.5);
  EXPECT_EQ(s.vdstep, 1.0);
  EXPECT_EQ(sweep_count(tb.sim, s.vgstart, s.vgstop, s.vgstep, "gate"), 5);

  // Past the table: the sequence ends, the ranges stay those of the last row.
  flag = false;
  nexttrapmemorysweep(tb.sim, flag, 4);
  EXPECT_FALSE(flag);
  EXPECT_EQ(s.vgstart, 1.0);
  EXPECT_EQ(s.vdstart, 0.5);
}

// The kept state per kind: regions 1 and 3 are marked (odd values), region 2
// is not (even value).
TEST(TrapMemorySweep, MarkedRegionsKeepTheirTrapChargeByKind) {
  const double e1 = std::exp(-1.0);
  struct Case {
    int kind;
    double t, tau;           // row interval and decay time
    double f1, f3;           // expected factors of regions 1 and 3
  } cases[] = {
      {1, 5.0, 0.0, 1.0, 1.0},        // unchanged, the interval is not used
      {12, 2e-3, 2e-3, e1, e1},       // the row's decay time
      {12, 0.0, 1.0, 1.0, 1.0},       // no interval: undecayed
      {12, -2e-3, 2e-3, e1, e1},      // a negative interval decays like its size
      {13, 1.0, 0.0, std::exp(-0.5), std::exp(-0.25)},  // each region's time
      {14, 1.0, 1.0, 0.0, 0.0},       // other kinds keep nothing
  };
  for (const Case& c : cases) {
    Table tb(1);
    Settings& s = tb.sim.settings;
    s.usetraps = true;
    s.trapmemorypar = c.kind;
    s.trapmemregion(1) = 1;
    s.trapmemregion(2) = 2;
    s.trapmemregion(3) = 3;
    s.trapmemregpar(1, 1) = 2.0;
    s.trapmemregpar(1, 3) = 4.0;
    tb.row(1, 2, 0.0, 1.0, 0.1, c.t, c.tau);
    Mesh& m = tb.sim.mesh;
    m.trapmemlevel.fill(9.0);  // the state of an earlier pass
    bool flag = false;
    nexttrapmemorysweep(tb.sim, flag, 1);
    for (int j = 1; j <= 4; ++j) {
      const int r = m.noderegion(j);
      const double f = r == 1 ? c.f1 : r == 3 ? c.f3 : 0.0;
      for (int l = 1; l <= 2; ++l)
        EXPECT_NEAR(m.trapmemlevel(l, j), m.trapocclevel(l, j) * f,
                    1e-15 * std::abs(m.trapocclevel(l, j)))
            << "kind " << c.kind << " node " << j << " level " << l;
    }
  }
}

TEST(TrapMemorySweep, WithoutTrapsOnlyTheRangesChange) {
  Table tb(1);
  tb.sim.settings.trapmemorypar = 1;
  tb.sim.settings.trapmemregion(1) = 1;
  tb.row(1, 2, 0.0, 1.0, 0.1);
  tb.sim.mesh.trapmemlevel.fill(7.0);
  bool flag = false;
  nexttrapmemorysweep(tb.sim, flag, 1);
  EXPECT_TRUE(flag);
  EXPECT_EQ(tb.sim.settings.vgstop, 1.0);
  for (int j = 1; j <= 4; ++j) EXPECT_EQ(tb.sim.mesh.trapmemlevel(1, j), 7.0);
}

// A zero decay time would divide by zero; more than 99 rows would give pass
// numbers without a "-Loop-" piece, whose files overwrite the first pass's.
TEST(TrapMemorySweep, RefusesZeroDecayTimesAndTablesBeyondNinetyNineRows) {
  {
    Table tb(1);
    tb.sim.settings.gaussiantraps = true;
    tb.sim.settings.trapmemorypar = 13;
    tb.sim.settings.trapmemregion(3) = 1;  // region 3 has no decay time
    tb.row(1, 2, 0.0, 1.0, 0.1, 1.0);
    bool flag = false;
    try {
      nexttrapmemorysweep(tb.sim, flag, 1);
      FAIL() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
    EXPECT_NE(tb.console.str().find("region 3 has the decay time 0"), std::string::npos)
        << tb.console.str();
  }
  {
    Table tb(kMaxTrapMemorySweeps);
    EXPECT_NO_THROW(check_trapmemory_rows(tb.console, tb.sim.settings));
  }
  {
    Table tb(kMaxTrapMemorySweeps + 1);
    bool flag = false;
    try {
      nexttrapmemorysweep(tb.sim, flag, 1);
      FAIL() << "no stop";
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
    EXPECT_FALSE(flag);
    EXPECT_NE(tb.console.str().find("the sweep table has 100 rows"), std::string::npos);
  }
}

// A MOS capacitor (gate on oxide over p-type silicon): no current flows, so
// every point is solved by the Poisson equation alone.
DeviceLayout small_mos() {
  DeviceLayout d;
  test::Material si = test::silicon(-1e17);
  si.dopenergy = -1.0;
  d.regions = {si, test::oxide()};
  d.nx = 1;
  d.width = 1e-6;
  const double tsi = 2e-5, tox = 5e-7;
  for (int j = 0; j <= 24; ++j) d.ys.push_back(tsi * (1.0 - std::pow(1.0 - j / 24.0, 2.0)));
  for (int j = 1; j <= 4; ++j) d.ys.push_back(tsi + tox * j / 4.0);
  d.elem_region = [tsi](double, double y) { return y < tsi ? 1 : 2; };
  d.node_region = [tsi](double, double y) { return y <= tsi ? 1 : 2; };
  d.contacts = {{3, Side::bottom}, {2, Side::top}};
  return d;
}

// The MOS capacitor's deck of a gate sweep from 0 to 0.5 V in steps of
// vgstep, the drain at 0 V, and a trap-memory table of two rows (kind 1, the
// trap state kept unchanged) whose rows the test fills.
void two_row_deck(Settings& s, double vgstep) {
  s.affinity = true;
  s.schottky = 3.66;
  s.vgstart = 0.0, s.vgstop = 0.5, s.vgstep = vgstep;
  s.vdstart = 0.0, s.vdstop = 0.0, s.vdstep = 0.1;
  s.trapmemorymode = true;
  s.trapmemorypar = 1;
  s.ntrapmemsweep = 2;
  s.trapmemsweep.allocate(5, 2);
  s.trapmemsweeptype.allocate(2);
  s.trapmemsweeppar.allocate(10, 2);
  s.trapmemregion.allocate(2);
  s.trapmemregpar.allocate(10, 2);
}

int lines_of(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The first pass runs the deck's ranges; each table row is one more pass,
// with its ranges, and its files carry "-Loop-" and the pass number.
TEST(TrapMemorySweep, PassesRunTheTableAndNameTheirFiles) {
  Device dev(small_mos());
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  two_row_deck(s, 0.5);
  s.trapmemsweeptype(1) = 2;  // gate from -0.5 to 0 V
  s.trapmemsweep(1, 1) = -0.5, s.trapmemsweep(2, 1) = 0.0, s.trapmemsweep(3, 1) = 0.25;
  s.trapmemsweeptype(2) = 4;  // one drain value, the gate held at 0 V
  s.trapmemsweep(1, 2) = 0.0, s.trapmemsweep(2, 2) = 0.0, s.trapmemsweep(3, 2) = 1.0;
  test::ScratchDir dir("trap-memory-passes");
  biassweep(sim);
  EXPECT_EQ(sim.state.loopnumber, 3);
  EXPECT_FALSE(sim.state.repeatsweep);

  struct Point {
    double vg;
    int loop;
  } points[] = {{0.0, 0}, {0.5, 0}, {-0.5, 1}, {-0.25, 1}, {0.0, 1}, {0.0, 2}};
  for (const Point& p : points) {
    const std::string name = bias_file_name("dev", biastag(p.vg, 0.0, 0.0, p.loop), ".fet");
    EXPECT_EQ(lines_of(dir.read(name)), sim.mesh.nnode) << name;
  }
  EXPECT_TRUE(dir.read(bias_file_name("dev", biastag(0.5, 0.0, 0.0, 1), ".fet")).empty());
  // The summary rows of each pass go to their own files; only the first has
  // the header line of the run's start.
  EXPECT_EQ(lines_of(dir.read("dev.iv")), 1 + 2);
  EXPECT_EQ(lines_of(dir.read("dev-Loop-1.iv")), 3);
  EXPECT_EQ(lines_of(dir.read("dev-Loop-2.iv")), 1);
  EXPECT_EQ(dev.console.str().find("not available"), std::string::npos);
}

// Every point of every pass writes its row, the first of the pass included
// (the "-Loop-" files have no header: their first line is that point). A
// drain pass runs at the stop value of the gate range before it, which the
// deck's gate steps (0 and 0.3 V of a range to 0.5 V) never reached; the
// gate pass after it holds the drain at the drain pass's stop.
TEST(TrapMemorySweep, EveryPointOfAPassIsWrittenAndDrainPassesRunAtTheGateStop) {
  Device dev(small_mos());
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  two_row_deck(s, 0.3);
  s.trapmemsweeptype(1) = 4;  // the drain from 0 to 0.2 V at the gate stop
  s.trapmemsweep(1, 1) = 0.0, s.trapmemsweep(2, 1) = 0.2, s.trapmemsweep(3, 1) = 0.1;
  s.trapmemsweeptype(2) = 2;  // the gate from 0.5 down to 0.1 V
  s.trapmemsweep(1, 2) = 0.5, s.trapmemsweep(2, 2) = 0.1, s.trapmemsweep(3, 2) = -0.2;
  test::ScratchDir dir("trap-memory-first-points");
  biassweep(sim);
  auto rows = [&](const std::string& name, size_t skip) { return test::table_of(dir.read(name), skip); };
  struct Want {
    const char* file;
    size_t skip;                                  // header lines
    std::vector<std::pair<double, double>> vgvd;  // the points in order
  } wants[] = {{"dev.iv", 1, {{0.0, 0.0}, {0.3, 0.0}}},
               {"dev-Loop-1.iv", 0, {{0.5, 0.0}, {0.5, 0.1}, {0.5, 0.2}}},
               {"dev-Loop-2.iv", 0, {{0.5, 0.2}, {0.3, 0.2}, {0.1, 0.2}}}};
  for (const Want& w : wants) {
    const auto t = rows(w.file, w.skip);
    ASSERT_EQ(t.size(), w.vgvd.size()) << w.file << "\n" << dir.read(w.file);
    for (size_t k = 0; k < t.size(); ++k) {
      EXPECT_NEAR(t[k][0], w.vgvd[k].first, 1e-9) << w.file << " row " << k;
      EXPECT_NEAR(t[k][1], w.vgvd[k].second, 1e-9) << w.file << " row " << k;
    }
  }
}


// The MOS capacitor example with the cards of the sweep modes: two
// trap-memory passes after the deck's gate sweep, the constant-gate-current
// search (no gate current flows, so each point stays at the first trial
// offset, which the ".iv" gate column adds, and counts as not converged:
// the mode's target is not met) and the external dump, whose files carry
// the passes' tags.
TEST(TrapMemorySweep, ExampleDeckRunsItsPassesWithTheOtherModes) {
  namespace fs = std::filesystem;
  test::ScratchDir dir("trap-memory-deck");
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "mos-capacitor";
  for (const auto& e : fs::directory_iterator(src))
    fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream(dir.path() / "mos-capacitor.inp", std::ios::app)
      << "$gatebias\n0.0 0.5 0.5\n"
      << "$useconstIg\n1e-6 -0.2 0.3 0.1 1e-3\n"
      << "$callpoissonexternal\n$ifpulsemode\n0.25\n"
      << "$Trapmemorymode\n1 2 1\n2 -0.5 0.0 0.5\n4 0.0 0.0 1.0\n1\n";
  std::string console;
  ASSERT_EQ(test::run_binary("mos-capacitor.inp", console), 2) << console;
  EXPECT_NE(console.find("(no current flows through the gate at this point); the point counts "
                         "as not converged"),
            std::string::npos)
      << console;
  // The closing warning tells the gate current, not the Poisson error, as
  // what the points missed.
  EXPECT_NE(console.find(" Warning! 5 bias points did not converge, (Vd, Vg, Vs) = (0.000, "
                         "0.000, 0.000) after 9 iterations with its constant gate current short "
                         "of the target"),
            std::string::npos)
      << console;
  auto gate_column = [&](const std::string& name, int skip) {
    std::istringstream in(dir.read(name));
    std::vector<double> vg;
    int n = 0;
    for (std::string line; std::getline(in, line); ++n)
      if (n >= skip) vg.push_back(std::stod(line));
    return vg;
  };
  auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (std::abs(a[k] - b[k]) > 1e-9) return false;
    return true;
  };
  EXPECT_TRUE(near(gate_column("mos-capacitor.iv", 1), {-0.2, 0.3}));
  EXPECT_TRUE(near(gate_column("mos-capacitor-Loop-1.iv", 0), {-0.7, -0.2}));
  EXPECT_TRUE(near(gate_column("mos-capacitor-Loop-2.iv", 0), {-0.2}));
  const int nnode = lines_of(dir.read("mos-capacitor.vd0.000vg0.000vs0.000.fet"));
  EXPECT_GT(nnode, 0);
  for (const char* tag : {"vd0.000vg0.000vs0.000", "vd0.000vg0.500vs0.000",
                          "vd0.000vg-0.500vs0.000-Loop-1", "vd0.000vg0.000vs0.000-Loop-1",
                          "vd0.000vg0.000vs0.000-Loop-2"})
    EXPECT_EQ(lines_of(dir.read(std::string("mos-capacitor.") + tag + ".POISSEXT.fet")), nnode)
        << tag;
}

}  // namespace
}  // namespace semitri
