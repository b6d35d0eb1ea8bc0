// The schedule of the ion migration: stage step counts with the overshoot
// of the last step, snapshots on the overall step count against the
// interval of the present stage, re-solves on the stage step count, and the
// voltage changes of the ramps.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "transient/ion_fixture.hpp"

namespace semitri {
namespace {

using test::IonStage;

struct Schedule {
  std::vector<int> steps;  // steps taken per stage
  std::vector<int> snapshots, changes, resolves;  // overall step numbers
};

Schedule walk(const Settings& s) {
  Schedule r;
  IonClock clock(s);
  for (int k = 1; k <= s.nionstage; ++k) {
    clock.begin_stage(k);
    int n = 0;
    while (clock.more()) {
      const IonStepEvents ev = clock.step();
      ++n;
      if (ev.snapshot) r.snapshots.push_back(clock.step_number());
      if (ev.change) r.changes.push_back(clock.step_number());
      if (ev.resolve) r.resolves.push_back(clock.step_number());
    }
    r.steps.push_back(n);
  }
  return r;
}

std::vector<int> every(int first, int step, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; i += step) v.push_back(i);
  return v;
}

TEST(IonSchedule, StagesSnapshotsResolvesAndRamps) {
  struct Case {
    const char* what;
    int snapshots;
    std::vector<IonStage> stages;
    bool coupled;
    double patdt;
    Schedule expect;
  } cases[] = {
      // 100 whole steps of a binary-exact dt: the stage takes one more, and
      // the snapshots of the densities after 24, 49, 74 and 99 steps fall
      // on steps 25 to 100.
      {"100 steps, 4 snapshots", 4, {{1, 25.0, 0.25}}, false, 1e-20,
       {{101}, {25, 50, 75, 100}, {}, {}}},
      {"re-solve every step by default", 1, {{1, 1.0, 0.25}}, true, 1e-20,
       {{5}, {4}, {}, {1, 2, 3, 4, 5}}},
      {"re-solve interval 1e-9 s with steps of 1e-10 s", 1, {{1, 3e-9, 1e-10}}, true, 1e-9,
       {{30}, {30}, {}, {10, 20, 30}}},
      // 0 to 1 V over 1 s, a change every 0.1 s, steps of 0.01 s: 0.1 V
      // every 10 steps.
      {"gate ramp under coupling", 1, {{2, 1.0, 0.01, 0.0, 1.0, 0.1}}, true, 1e-20,
       {{100}, {100}, every(10, 10, 100), every(1, 1, 100)}},
      // A ramp ends at its end voltage: 4 changes of 0.25 V, none on the
      // steps after the last one.
      {"a change interval of a step and an overshoot step", 1, {{2, 1.0, 0.25, 0.0, 1.0, 0.25}},
       true, 1e-20, {{5}, {4}, {1, 2, 3, 4}, every(1, 1, 5)}},
      {"a change interval of two and a half steps", 1, {{3, 1.0, 0.1, 0.0, 1.0, 0.25}}, true,
       1e-20, {{11}, {10}, {2, 4, 6, 8}, every(1, 1, 11)}},
      {"a ramp stage without coupling leaves the bias alone", 1,
       {{2, 1.0, 0.01, 0.0, 1.0, 0.1}}, false, 1e-20, {{100}, {100}, {}, {}}},
      // The second stage starts from the overshoot of the first; its
      // snapshots fall on multiples of its own interval in the overall count,
      // its re-solves on its own step count.
      {"two stages", 2, {{1, 1.0, 0.25}, {1, 1.0, 0.5}}, true, 0.5,
       {{5, 2}, {2, 4, 6, 7}, {}, {2, 4, 6, 7}}},
      {"a stage used up by the overshoot takes no step", 1, {{1, 1.0, 0.25}, {1, 0.2, 0.2}},
       false, 1e-20, {{5, 0}, {4}, {}, {}}},
  };
  for (const Case& c : cases) {
    Settings s;
    test::set_ion_stages(s, c.snapshots, c.stages);
    s.ionmovewithpoisson = c.coupled;
    s.ionpatdt = c.patdt;
    const Schedule r = walk(s);
    EXPECT_EQ(r.steps, c.expect.steps) << c.what;
    EXPECT_EQ(r.snapshots, c.expect.snapshots) << c.what;
    EXPECT_EQ(r.changes, c.expect.changes) << c.what;
    EXPECT_EQ(r.resolves, c.expect.resolves) << c.what;
  }
}

TEST(IonSchedule, StagePlanCounts) {
  Settings s;
  test::set_ion_stages(s, 4, {{1, 25.0, 0.25}, {3, 1.0, 0.01, 0.5, -0.5, 0.1}, {1, 3e-9, 1e-10}});
  s.ionmovewithpoisson = true;
  s.ionpatdt = 1e-9;
  const IonStagePlan a = ion_stage_plan(s, 1), b = ion_stage_plan(s, 2), c = ion_stage_plan(s, 3);
  EXPECT_EQ(a.steps, 100);
  EXPECT_EQ(a.snapshot_every, 25);
  EXPECT_EQ(a.resolve_every, 1);  // dt above ionpatdt
  EXPECT_FALSE(a.ramp);
  EXPECT_EQ(b.steps, 100);  // 1 / 0.01 is 99.99999999999999 before the tolerance
  EXPECT_TRUE(b.ramp);
  EXPECT_EQ(b.steps_per_change, 10);
  EXPECT_EQ(b.nchanges, 10);
  EXPECT_DOUBLE_EQ(b.increment, -0.1);
  EXPECT_EQ(c.steps, 30);
  EXPECT_EQ(c.snapshot_every, 7);
  EXPECT_EQ(c.resolve_every, 10);
}

}  // namespace
}  // namespace semitri
