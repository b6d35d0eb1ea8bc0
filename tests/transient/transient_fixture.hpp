// Devices for the transient tests: the structured test devices of the
// solver tests, a constant-voltage time segment, the sweep's solution of a
// bias point as the start state, plain time stepping, and runs whose stop
// is caught with what they printed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/device_fixture.hpp"
#include "support/deck_run.hpp"
#include "transient/transient.hpp"

namespace semitri::test {

inline constexpr double kT = kBoltzmannEv * 300.0;

// A bar along x between a left and a right contact: one region, or a pn
// junction in the middle when the two dopings differ in sign.
inline DeviceLayout bar_device(double left, double right, int nx, double width, int codel = 3,
                               int coder = 4) {
  DeviceLayout d;
  d.nx = nx;
  d.ny = 1;
  d.width = width;
  d.height = 1e-5;
  if (left == right) {
    d.regions = {silicon(left)};
  } else {
    d.regions = {silicon(left), silicon(right)};
    d.elem_region = [w = width](double x, double) { return x < 0.5 * w ? 1 : 2; };
  }
  d.contacts = {{codel, Side::left}, {coder, Side::right}};
  return d;
}

// The deck's time segments: one per row of (code, target, dt, duration,
// offset), with amplitude, frequency and phase 0 unless given.
struct Segment {
  int wave = 1, target = 4;
  double dt = 1e-12, dur = 1e-11, offset = 0.0, amp = 0.0, freq = 0.0, phase = 0.0;
};
inline void set_segments(Settings& s, const std::vector<Segment>& seg) {
  const int n = static_cast<int>(seg.size());
  s.ntimeseg = n;
  s.timesegwave.allocate(n);
  s.timesegtarget.allocate(n);
  for (auto* a : {&s.timesegdt, &s.timesegdur, &s.timesegoffset, &s.timesegamp, &s.timesegfreq,
                  &s.timesegphase})
    a->allocate(n);
  for (int k = 1; k <= n; ++k) {
    const Segment& g = seg[static_cast<size_t>(k - 1)];
    s.timesegwave(k) = g.wave;
    s.timesegtarget(k) = g.target;
    s.timesegdt(k) = g.dt;
    s.timesegdur(k) = g.dur;
    s.timesegoffset(k) = g.offset;
    s.timesegamp(k) = g.amp;
    s.timesegfreq(k) = g.freq;
    s.timesegphase(k) = g.phase;
  }
}

// The sweep from 0 to vd on the drain (steps of 0.1 V), converged tightly;
// run in the current (scratch) folder.
inline void solve_bias(Simulation& sim, double vd) {
  Settings& s = sim.settings;
  s.vdstart = 0.0;
  s.vdstop = vd;
  s.vdstep = vd >= 0.0 ? 0.1 : -0.1;
  s.convtol = 1e-10;
  biassweep(sim);
}

// The deck's segments and the transient started on the present state, in
// segment 1 (the contacts at the state's bias).
inline void start_segments(Simulation& sim, const std::vector<Segment>& seg) {
  set_segments(sim.settings, seg);
  start_transient_state(sim);
  sim.transient.itimeseg = 1;
}

// n time steps of segment 1 from the present state.
inline void take_steps(Simulation& sim, const std::vector<Segment>& seg, int n) {
  start_segments(sim, seg);
  for (int k = 1; k <= n; ++k) timesolve(sim, k);
}

// What a run printed on the device's console from its start, and whether it
// stopped (with the status of the stop) or returned.
struct RunOutcome {
  bool stopped = false;
  int status = 0;
  std::string out;
};
inline RunOutcome run_caught(Device& dev, const std::function<void()>& run) {
  const size_t start = dev.console.str().size();
  RunOutcome r;
  try {
    run();
  } catch (const RunStop& stop) {
    r.stopped = true;
    r.status = stop.status();
  }
  r.out = dev.console.str().substr(start);
  return r;
}

// The deck's transient run (transientsolve) on the device's present state.
inline RunOutcome run_transient(Device& dev) {
  return run_caught(dev, [&] { transientsolve(dev.sim); });
}

// A run that must stop with status 1: what it printed (a failure of the
// test when it returns instead).
inline std::string stop_message(Device& dev, const std::function<void()>& run) {
  const RunOutcome r = run_caught(dev, run);
  if (r.stopped)
    EXPECT_EQ(r.status, 1);
  else
    ADD_FAILURE() << "the run did not stop";
  return r.out;
}

// Net terminal current (electron minus hole part), A per unit depth.
inline double drain_current(const State& st) { return st.curndrain - st.curpdrain; }
inline double source_current(const State& st) { return st.curnsource - st.curpsource; }

}  // namespace semitri::test
