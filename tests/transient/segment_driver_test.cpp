// The segment driver: the waveform table, the snapshot names, and a run
// over segments that checks the step times, the skipped and the one-step
// segments, the contacts that a segment drives, the light that stays off
// after a dark segment, the time-sum rows, the snapshots and the single
// factorisation of the Poisson matrix; the time-sum columns of the window
// sums, the snapshot columns that a later run reloads, and the runs without
// segments and with a segment of no step.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/initial_field.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

const double kHalfTurn = std::acos(-1.0);

TEST(SegmentDriver, WaveformTable) {
  struct Case {
    int code;
    double t;          // s, with 1 Hz and phase 0 (phase pi/2 where given)
    double phase;
    double value;      // contact value
    double light;      // light scale after the step (0.7 before)
    bool dark;
  } cases[] = {
      {1, 0.3, 0.0, 0.5, 0.7, false},
      {2, 0.25, 0.0, 0.5 + 0.1, 0.7, false},          // offset + amp/2 sin
      {2, 0.0, 0.5 * kHalfTurn, 0.5 + 0.1, 0.7, false},       // the phase adds to the angle
      {3, 0.25, 0.0, 0.5 + 0.1, 0.7, false},          // sin >= 0: offset + amp/2
      {3, 0.0, 0.0, 0.5 + 0.1, 0.7, false},
      {3, 0.75, 0.0, 0.5 - 0.1, 0.7, false},          // sin < 0: offset - amp/2
      {4, 0.3, 0.0, 0.5, 0.0, true},
      {5, 0.0, 0.0, 0.5, 1.0, false},                 // 0.5 cos + 0.5
      {7, 0.5, 0.0, 0.5, 0.0, false},
      {5, 1.0 / 3.0, 0.0, 0.5, 0.25, false},
      {6, 0.2, 0.0, 0.5, 1.0, false},                 // cos >= 0: on
      {8, 0.3, 0.0, 0.5, 0.0, false},                 // cos < 0: off
      {9, 0.3, 0.0, -7.0, 0.7, false},                // unknown: the previous value
  };
  for (const Case& c : cases) {
    Settings s;
    test::set_segments(s, {{c.code, 4, 1e-3, 1.0, 0.5, 0.2, 1.0, c.phase}});
    double value = 0.0, light = 0.7;
    const bool dark = segment_waveform(s, 1, c.t, -7.0, value, light);
    EXPECT_NEAR(value, c.value, 1e-6) << c.code << " at " << c.t;
    EXPECT_NEAR(light, c.light, 1e-6) << c.code << " at " << c.t;
    EXPECT_EQ(dark, c.dark) << c.code;
  }
}

TEST(SegmentDriver, SnapshotNamePieces) {
  struct Case {
    int n;
    double t;
    const char* piece;
  } cases[] = {{3, 2.5e-9, "3.2.50000E-09"},
               {12, 1e-12, "12.1.00000E-12"},
               {999, 1.234566e-3, "999.1.23457E-03"},
               {1000, 7e-10, "1000.7.00000E-10"}};
  for (const Case& c : cases) EXPECT_EQ(snapshot_piece(c.n, c.t), c.piece);
}

// Segments of exact binary step lengths: 4 steps long, then 4 steps, then
// one that ended before the time the overshoot reached (skipped), then one
// whose end equals the time reached (one step).
TEST(SegmentDriver, SegmentsStepsFilesAndKeptFactors) {
  test::Device dev(test::bar_device(1e15, 1e15, 12, 1e-4));
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  test::ScratchDir dir("transient-driver");
  test::solve_bias(sim, 0.0);
  const double dt = std::ldexp(1.0, -40);
  test::set_segments(s, {{1, 4, dt, 4 * dt, 0.05},
                         {4, 99, dt, 4 * dt, 0.3},
                         {1, 4, dt, 0.5 * dt, 0.2},
                         {1, 2, dt, 0.5 * dt, 0.1}});
  s.savetimestep2d = true;
  s.savetimestep = 3;
  s.usepardiso = true;
  const std::string before = dev.console.str();
  transientsolve(sim);
  const std::string console = dev.console.str().substr(before.size());

  const std::string tag = "vd0.000vg0.000vs0.000";
  const auto rows = test::table_of(dir.read("dev." + tag + ".timesum.timeiv"));
  const double times[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_EQ(rows.size(), 10u) << console;
  for (size_t k = 0; k < rows.size(); ++k) {
    ASSERT_EQ(rows[k].size(), 16u);
    EXPECT_NEAR(rows[k][9], times[k] * dt, 1e-5 * dt) << k;  // six digits
    EXPECT_NEAR(rows[k][10], dt, 1e-5 * dt);
    // The drain follows segment 1; the dark segment drives no contact; the
    // last segment drives the gate only.
    EXPECT_DOUBLE_EQ(rows[k][1], 0.05) << k;
    EXPECT_DOUBLE_EQ(rows[k][0], k == 9 ? 0.1 : 0.0) << k;
    EXPECT_NEAR(rows[k][11], s.devicetemp, 1e-3);
  }
  // The light stays off after the dark segment.
  EXPECT_EQ(s.lightscale, 0.0);
  // Snapshots after steps 3, 6 and 9, numbered 1 to 3.
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "dev." + tag + ".time_" + snapshot_piece(n, 3 * n * dt) + ".time.fet";
    ASSERT_TRUE(std::filesystem::exists(dir.path() / name)) << name;
    const auto snap = test::table_of(dir.read(name));
    ASSERT_EQ(static_cast<int>(snap.size()), sim.mesh.nnode);
    for (const auto& r : snap) ASSERT_EQ(r.size(), 22u);
  }
  int snapshots = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (e.path().string().find(".time.fet") != std::string::npos) ++snapshots;
  EXPECT_EQ(snapshots, 3);
  // One console line per step, and the Poisson matrix factorised once.
  size_t lines = 0, factorisations = 0;
  for (size_t p = console.find("The step  is "); p != std::string::npos;
       p = console.find("The step  is ", p + 1))
    ++lines;
  for (size_t p = console.find("Factorization completed"); p != std::string::npos;
       p = console.find("Factorization completed", p + 1))
    ++factorisations;
  EXPECT_EQ(lines, 10u);
  EXPECT_EQ(factorisations, 1u);
  // The sweep's bias is left as it was.
  EXPECT_EQ(s.vdrain, 0.0);
  EXPECT_FALSE(sim.transient.potentialprev.allocated());
}

// Uniform light at a quarter of its strength (a light wave of no frequency
// with the phase 2 pi/3) on a resistor whose sum window holds its left
// half: the generation column of the time-sum rows is the window's, G times
// half the device area times the light scale; the snapshot holds the scaled
// generation, the valence-band edge and the regions, and its first ten
// columns reload as the state the transient reached (vshift included).
TEST(SegmentDriver, WindowSumsInTheRowsAndSnapshotsThatReload) {
  test::Device dev(test::bar_device(1e15, 1e15, 12, 1e-4));
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  test::ScratchDir dir("transient-columns");
  s.vshift = 0.2;
  test::solve_bias(sim, 0.0);
  const double g = 1e20, area = 0.5 * 1e-4 * 1e-5;
  s.generation = true;
  for (int i = 1; i <= m.nnode; ++i) m.ratenode(i, 4) = g;
  s.assignsumrange = true;
  s.nsumrange = 1;
  for (auto* a : {&s.sumxleft, &s.sumxright, &s.sumytop, &s.sumybottom}) a->allocate(1);
  s.sumxleft(1) = -1.0;
  s.sumxright(1) = 0.5e-4;
  s.sumybottom(1) = -1.0;
  s.sumytop(1) = 1.0;
  for (auto* a : {&s.winsumn, &s.winsump, &s.winsumrad, &s.winsumgen, &s.winsumsrh,
                  &s.winsumauger, &s.winsumdop, &s.winsumposq, &s.winsumnegq, &s.winsumtrap})
    a->allocate(s.ntotalregion);
  const double dt = 1e-13;
  test::set_segments(s, {{5, 4, dt, 2 * dt, 0.0, 0.0, 0.0, 2.0 * kHalfTurn / 3.0}});
  s.savetimestep2d = true;
  s.savetimestep = 3;
  transientsolve(sim);
  ASSERT_NEAR(s.lightscale, 0.25, 1e-12);

  const std::string base = "dev.vd0.000vg0.000vs0.000";
  const auto rows = test::table_of(dir.read(base + ".timesum.timeiv"));
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& r : rows) EXPECT_NEAR(r[15], g * area * 0.25, 1e-5 * g * area) << r[9];
  EXPECT_NEAR(s.regsumgen(1), 2.0 * g * area, 1e-9 * g * area);
  EXPECT_NEAR(rows.back()[4], sim.state.curndrain, 1e-5 * std::abs(sim.state.curndrain));

  const std::string name = base + ".time_" + snapshot_piece(1, 3 * dt) + ".time.fet";
  const auto snap = test::table_of(dir.read(name));
  ASSERT_EQ(static_cast<int>(snap.size()), m.nnode);
  for (int i = 1; i <= m.nnode; ++i) {
    const auto& r = snap[static_cast<size_t>(i - 1)];
    EXPECT_NEAR(r[11], 0.25 * g, 1e-5 * g) << i;
    EXPECT_NEAR(r[16], r[2] - m.gapnode(i), 1e-5) << i;
    EXPECT_EQ(r[21], m.noderegion(i)) << i;
  }
  const std::vector<double> pot = sim.systems.potential.vec(), efn = sim.systems.efn.vec(),
                            efp = sim.systems.efp.vec();
  sim.systems.potential.fill(0.0);
  sim.systems.efn.fill(0.0);
  sim.systems.efp.fill(0.0);
  s.initialfile = name;
  loadinitialfield(sim);
  for (int i = 1; i <= m.nnode; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    EXPECT_NEAR(sim.systems.potential(i), pot[k], 1e-5) << i;
    EXPECT_NEAR(sim.systems.efn(i), efn[k], 1e-5) << i;
    EXPECT_NEAR(sim.systems.efp(i), efp[k], 1e-5) << i;
  }
}

// No segment: no step, an empty time-sum file. A first segment of a type
// that the deck reader does not know has no step: it is solved once at the
// time 0, and the run stops with its message; the row already written stays.
TEST(SegmentDriver, NoSegmentsAndASegmentWithoutStep) {
  test::Device dev(test::bar_device(1e15, 1e15, 8, 1e-4));
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  test::ScratchDir dir("transient-nostep");
  test::solve_bias(sim, 0.0);
  const std::string sumname = "dev.vd0.000vg0.000vs0.000.timesum.timeiv";

  test::set_segments(s, {});
  transientsolve(sim);
  ASSERT_TRUE(std::filesystem::exists(dir.path() / sumname));
  EXPECT_EQ(dir.read(sumname), "");
  EXPECT_FALSE(sim.transient.potentialprev.allocated());

  test::set_segments(s, {{9, 0, 0.0, 0.0, 0.0}, {1, 4, 1e-13, 1e-12, 0.1}});
  const std::string console = test::stop_message(dev, [&] { transientsolve(sim); });
  EXPECT_NE(console.find("\n dt=0, program stop 1 0\n"), std::string::npos) << console;
  const auto rows = test::table_of(dir.read(sumname));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][9], 0.0);
  EXPECT_EQ(rows[0][1], 0.0);  // the drain keeps its voltage
}

// A segment whose step the time cannot resolve where the segment starts
// (1e-27 s at 1e-10 s, where the doubles lie 1.3e-26 s apart) on a
// uniformly excited 20 um bar: the run stops before the step with a
// message, instead of repeating the time without end; the rows of the
// earlier steps stay.
TEST(SegmentDriver, AStepBelowTheTimesResolutionStops) {
  test::Device dev(test::bar_device(1e15, 1e15, 20, 20e-4));
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  test::ScratchDir dir("transient-resolution");
  s.generation = true;
  s.ifshockley = true;
  for (int i = 1; i <= sim.mesh.nnode; ++i) sim.mesh.ratenode(i, 4) = 1e21;
  test::solve_bias(sim, 0.0);
  test::set_segments(s, {{1, 4, 5e-11, 0.99999999e-10, 0.0}, {1, 4, 1e-27, 2e-18, 0.0}});
  const std::string console = test::stop_message(dev, [&] { transientsolve(sim); });
  EXPECT_NE(console.find(" Error! the time step 1e-27 s of segment 2 does not advance the time "
                         "1e-10 s: it is below the resolution of the time there\n"
                         " Use a time step of at least 1.2924697071141057e-26 s for the "
                         "segment\n"),
            std::string::npos)
      << console;
  const auto rows = test::table_of(dir.read("dev.vd0.000vg0.000vs0.000.timesum.timeiv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(rows[1][9], 1e-10, 1e-15);
}

}  // namespace
}  // namespace semitri
