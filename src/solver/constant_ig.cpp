/*
 * Each call to adjustconstig moves one step of a search whose whole progress lives in sim.state
 * (index, offset, bracket ends, flags) and in the trial table of sim.settings. Mode 0 or -1 must
 * set the first offset before mode 1 hands in a current, because a step credits that current to
 * the offset chosen by the previous one. While constigscan is true the steps halve the index range
 * between measured trials; once it turns false they halve a voltage bracket. The search ends with
 * constigmet or constigstuck set, and both leave the offset unchanged.
 */
#include "solver/constant_ig.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

// From -1 to 1 in steps of 0.25 the quotient is 8, which gives 9 trials. A falling range with a
// negative dv counts the same way, since only the sign of the quotient matters.
int constig_trial_count(double vstart, double vstop, double dv) {
  const double q = (vstop - vstart) / dv;
  // Rejects a zero dv, a dv pointing away from vstop and a quotient too large for steps + 1 to fit
  // an int.
  if (!std::isfinite(q) || !(q > 0.0) || q >= 2147483646.0) return 0;
  const int steps = count_steps(q);
  return steps >= 1 ? steps + 1 : 0;
}

namespace {

// Relative width (to the offset, at least 1 V) below which a bracket of the
// final bisection no longer resolves its offsets.
constexpr double kNarrowestBracket = 1e-12;

void build_trial_table(Simulation& sim) {
  Settings& s = sim.settings;
  State& st = sim.state;
  const int n = constig_trial_count(s.constigvstart, s.constigvstop, s.constigdv);
  // The search measures the two ends first, so it needs at least two trials.
  if (n < 2)
    stop_run(sim.out, {free_line("Error in $useconstIg, the trial gate offsets from",
                                 s.constigvstart, "to", s.constigvstop, "in steps of",
                                 s.constigdv, "hold no whole step, Program stop")
                           .substr(1)});
  // The trials run from the first offset to the last one, both included.
  if (s.constigtable.extent(3) != n || s.constigtable.extent(1) != 2 ||
      s.constigtable.extent(2) != 2)
    s.constigtable.allocate(2, 2, n);
  if (s.constigmeasured.extent() != n) s.constigmeasured.allocate(n);
  s.nconstig = n;
  s.constigtable.fill(0.0);
  s.constigmeasured.fill(0);
  // Row 1 holds the offset and row 2 the measured current. Multiplying from the start keeps
  // rounding from adding up over the trials.
  for (int i = 1; i <= n; ++i) s.constigtable(1, 1, i) = s.constigvstart + s.constigdv * (i - 1);
  st.constigindex = 1;
  st.constigscan = true;
  st.constigoffset = s.constigtable(1, 1, 1);
  st.constigmet = st.constigstuck = false;
}

void restart_search(Simulation& sim) {
  Settings& s = sim.settings;
  State& st = sim.state;
  // Lets mode -1 work even when no table has been built yet.
  if (s.nconstig < 1 || s.constigtable.extent(3) < s.nconstig) build_trial_table(sim);
  // Old currents stay in the table; only the flags mark them as forgotten, so a past trial must
  // pass measured() before its current is used.
  s.constigmeasured.fill(0);
  st.constigindex = 1;
  st.constigscan = true;
  st.constigoffset = s.constigtable(1, 1, 1);
  st.constigmet = st.constigstuck = false;
}

void search_step(Simulation& sim, double ig) {
  Settings& s = sim.settings;
  State& st = sim.state;
  // Must come before the index is read, because building the table sets it back to 1.
  if (s.nconstig < 1 || s.constigtable.extent(3) < s.nconstig) build_trial_table(sim);
  const int n = s.nconstig;
  const int i0 = st.constigindex;
  auto v = [&](int i) { return s.constigtable(1, 1, i); };
  auto cur = [&](int i) -> double& { return s.constigtable(1, 2, i); };
  auto measured = [&](int i) { return s.constigmeasured(i) == 1; };

  st.constigmet = false;
  // The first trial is followed by the last one.
  if (i0 == 1) {
    cur(1) = ig;
    s.constigmeasured(1) = 1;
    st.constigoffset = v(n);
    st.constigindex = n;
    return;
  }
  if (st.constigscan) {
    // During the final bisection constigindex still names the last trial, so storing then would
    // overwrite its current with one from another offset.
    cur(i0) = ig;
    s.constigmeasured(i0) = 1;
  }
  const double target = s.constigtarget;
  const double d = target - ig;
  // The target outside the currents the trials reach. Inside the bracket of
  // the final bisection the target is known to be reachable: no check there.
  if (st.constigscan) {
    if (d > 0.0 && (i0 >= n || (measured(n) && cur(n) < target)))
      stop_run(sim.out, {"The setting of dV ranges cannot find the solution U",
                         "Error in $useconstIg: the trial gate offsets from " +
                             free_item(s.constigvstart) + " to " + free_item(s.constigvstop) +
                             " V give no gate current up to the target " + free_item(target) +
                             " A"});
    if (d < 0.0 && (i0 <= 1 || (measured(1) && cur(1) > target)))
      stop_run(sim.out, {"The setting of dV ranges cannot find the solution D",
                         "Error in $useconstIg: the trial gate offsets from " +
                             free_item(s.constigvstart) + " to " + free_item(s.constigvstop) +
                             " V give no gate current down to the target " + free_item(target) +
                             " A"});
  }
  // The tolerance is relative to the measured current, not to the target.
  if (s.constigtol > std::abs(d / ig)) {
    st.constigmet = true;
    return;
  }

  if (!st.constigscan) {
    // A bracket that the offsets no longer resolve: the current cannot be
    // brought nearer its target (it does not follow the offset smoothly).
    const double width = std::abs(st.constighigh - st.constiglow);
    // Written as a negated comparison so that a NaN width also ends the search.
    if (!(width > kNarrowestBracket * std::max(1.0, std::abs(st.constigoffset)))) {
      st.constigstuck = true;
      say(sim.out, "Warning: the constant gate current search has narrowed its bracket to",
          width, "V at the offset", st.constigoffset, "V with the gate current", ig,
          "against the target", target, "; it can move no further");
      return;
    }
    // Too little current raises the low end to the present offset, too much lowers the high end.
    // With the bracket 0.5 to 0.75 V and too little current at 0.5625 V, the next offset is
    // 0.65625 V.
    if (d > 0.0) {
      st.constiglow = st.constigoffset;
      st.constigoffset = (st.constighigh + st.constigoffset) / 2.0;
    } else if (d < 0.0) {
      st.constighigh = st.constigoffset;
      st.constigoffset = (st.constiglow + st.constigoffset) / 2.0;
    }
  } else if (d != 0.0) {
    // The nearest measured trial on the other side of the current just
    // measured.
    int found = 0;
    // Both comparisons are strict, so trial i0 never finds itself and the two currents always
    // differ, which the interpolation below divides by.
    if (d > 0.0) {
      for (int i = i0; i <= n && found == 0; ++i)
        if (measured(i) && cur(i) > ig) found = i;
    } else {
      for (int i = i0; i >= 1 && found == 0; --i)
        if (measured(i) && ig > cur(i)) found = i;
    }
    if (found == 0) {
      st.constigstuck = true;
      say(sim.out, "Warning: the gate current is not monotone over the trial gate offsets;",
          "no bracket of the target", target, "is found and the offset stays at",
          st.constigoffset);
      return;
    }
    const int i = found;
    // With a gap of at least 2 the integer mean lies strictly between both trials, so the scan
    // always advances: trials 1 and 9 lead to 5, then to 3 or 7.
    if (std::abs(i - i0) > 1) {
      st.constigindex = (i0 + i) / 2;
      st.constigoffset = v(st.constigindex);
    } else {
      // Low and high refer to the current, not the voltage: with a negative constigdv the low end
      // is the larger offset.
      st.constiglow = d > 0.0 ? v(i0) : v(i);
      st.constighigh = d > 0.0 ? v(i) : v(i0);
      // Trials at 0.5 and 0.75 V with currents 2 and 6 and a target of 3 give 0.5 + 1 / 4 * 0.25 =
      // 0.5625 V.
      st.constigoffset = v(i0) + d / (cur(i) - cur(i0)) * (v(i) - v(i0));
      st.constigscan = false;
    }
  }
  say(sim.out, "For const Ig, ddV now =", st.constigoffset, ", ind=", st.constigindex);
}

}  // namespace

void adjustconstig(Simulation& sim, int mode) {
  State& st = sim.state;
  switch (mode) {
    case 0: build_trial_table(sim); break;
    case -1: restart_search(sim); break;
    case 1: search_step(sim, st.curpgate - st.curngate); break;
    default:
      stop_run(sim.out, {"Error! ADJUSTCONSTIG called with the unknown mode " +
                         std::to_string(mode)});
  }
}

}  // namespace semitri
