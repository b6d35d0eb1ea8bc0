/*
 * Prepares the next pass of a trap-memory run: a table row replaces the sweep ranges in the
 * settings, then the kept trap occupation is rebuilt from the last one, scaled by a decay factor.
 * The ranges and the flag are set before the trap part, so a run without traps still gets its next
 * pass.
 */
#include "solver/trap_memory.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

void check_trapmemory_rows(std::ostream& out, const Settings& s) {
  if (s.ntrapmemsweep > kMaxTrapMemorySweeps)
    stop_run(out, {free_line("Error in $Trapmemorymode, the sweep table has", s.ntrapmemsweep,
                             "rows; at most", kMaxTrapMemorySweeps,
                             "sweeps can follow the first one, Program stop")
                       .substr(1)});
}

namespace {

// The decay factor exp(-|t| / tau) of a kept trap state; tau must be positive.
double decay_factor(std::ostream& out, double t, double tau, const std::string& what) {
  // Written as a negated comparison so that NaN fails too; an infinite decay time is also refused.
  if (!(tau > 0.0) || !std::isfinite(tau))
    stop_run(out, {free_line("Error in $Trapmemorymode,", what, "has the decay time", tau,
                             "; it must be positive, Program stop")
                       .substr(1)});
  return std::exp(-std::abs(t) / tau);
}

}  // namespace

void trapmemory_row_ranges(const Settings& s, int k, double& vgstart, double& vgstop,
                           double& vgstep, double& vdstart, double& vdstop, double& vdstep) {
  // The stop value of the held contact is an input, left by the previous pass. A type 4 row of 0,
  // 1, 0.1 with vgstop = 2 sweeps the drain from 0 to 1 and holds the gate at 2.
  const double a = s.trapmemsweep(1, k), b = s.trapmemsweep(2, k), c = s.trapmemsweep(3, k);
  if (s.trapmemsweeptype(k) == 4) {
    vdstart = a;
    vdstop = b;
    vdstep = c;
    vgstart = vgstop;
    vgstep = 1.0;
  } else {
    vgstart = a;
    vgstop = b;
    vgstep = c;
    vdstart = vdstop;
    vdstep = 1.0;
  }
}

void nexttrapmemorysweep(Simulation& sim, bool& flag, int k) {
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  if (k > s.ntrapmemsweep || k < 1) return;
  check_trapmemory_rows(sim.out, s);
  trapmemory_row_ranges(s, k, s.vgstart, s.vgstop, s.vgstep, s.vdstart, s.vdstop, s.vdstep);
  flag = true;
  if (!(s.gaussiantraps || s.usetraps)) return;

  // Clearing first means that nodes skipped below, and kinds that return early, keep no charge
  // from an earlier pass.
  m.trapmemlevel.fill(0.0);
  const int kind = s.trapmemorypar;
  if (kind != 1 && kind != 12 && kind != 13) return;
  const int nlevel = m.trapmemlevel.extent(1);
  const double t = s.trapmemsweep(4, k);
  double rowfactor = 1.0;
  if (kind == 12) rowfactor = decay_factor(sim.out, t, s.trapmemsweeppar(1, k),
                                           "sweep row " + std::to_string(k));
  // The factor of each region is found once.
  const int nreg = s.trapmemregion.extent();
  // Slot 0 is unused so that region numbers index directly. Decay times of kind 13 are checked
  // only for marked regions.
  std::vector<double> factor(static_cast<size_t>(nreg) + 1, 0.0);
  for (int r = 1; r <= nreg; ++r) {
    // Only the lowest bit marks a region: 1 and 3 are marked, 2 is not.
    if ((s.trapmemregion(r) & 1) == 0) continue;
    factor[static_cast<size_t>(r)] =
        kind == 13 ? decay_factor(sim.out, t, s.trapmemregpar(1, r),
                                  "region " + std::to_string(r))
                   : rowfactor;
  }
  for (int j = 1; j <= m.nnode; ++j) {
    const int r = m.noderegion(j);
    if (r < 1 || r > nreg || (s.trapmemregion(r) & 1) == 0) continue;
    const double f = factor[static_cast<size_t>(r)];
    // An occupation of 0.8 with a factor of 0.5 is kept as 0.4; trapocclevel itself is not
    // changed.
    for (int l = 1; l <= nlevel; ++l) m.trapmemlevel(l, j) = m.trapocclevel(l, j) * f;
  }
}

}  // namespace semitri
