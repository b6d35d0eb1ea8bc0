/*
 * Builds the fixed-width tags that tell heat result files apart and guards against two results
 * sharing one name. The tags round the bias to 0.1 V, so different points can collide.
 * check_heat_bias_tags walks through the sweep's bias points and stops the run on a repeated tag,
 * while claim_heat_file catches a repeated name at the time of writing.
 */
#include "thermal/heat_names.hpp"

#include <algorithm>
#include <map>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/result_names.hpp"
#include "solver/trap_memory.hpp"

namespace semitri {

namespace {

// The record's closing line break must go before the padding, or it would end up inside the file
// name.
std::string tag_of(std::string_view layout, const std::vector<FmtValue>& values) {
  std::string t = format_record(layout, values);
  if (!t.empty() && t.back() == '\n') t.pop_back();
  return pad(t, kBiasTagWidth);
}

}  // namespace

std::string heat_power_tag(double power) { return tag_of("('heat',F6.1)", {power}); }

std::string heat_bias_tag(double vd, double vg, double vs) {
  return tag_of("('vd',F4.1,'vg',F4.1,'vs',F3.1)", {vd, vg, vs});
}

std::string electrothermal_tag(double vd, double vg, double vs, int step) {
  return tag_of("('vd',F4.1,'vg',F4.1,'vs',F3.1,'t-',I5)", {vd, vg, vs, step});
}

// Both ends count: from 10 to 50 in steps of 10 the quotient is 50 / 10 = 5 powers. step must not
// be 0.
int heat_power_count(double start, double stop, double step) {
  return count_steps((stop - start + step) / step);
}

void check_heat_bias_tags(Simulation& sim) {
  const Settings& s = sim.settings;
  const bool by_time = s.thermaldiff && s.heatsolvebytime && (!s.timeevolve || s.heatiterative);
  if (!by_time || s.heatsource) return;
  // The passes of the sweep: the deck's ranges, then in trap-memory mode one
  // pass per row of the sweep table, as the sweep loads them.
  double vgstart = s.vgstart, vgstop = s.vgstop, vgstep = s.vgstep;
  double vdstart = s.vdstart, vdstop = s.vdstop, vdstep = s.vdstep;
  const double vs = s.vsource;
  // The deck's own ranges are pass 1, so three table rows give four passes; a negative row count
  // adds none.
  const int passes = s.trapmemorymode ? 1 + std::max(0, s.ntrapmemsweep) : 1;
  std::map<std::string, std::string> tags;
  for (int pass = 1; pass <= passes; ++pass) {
    if (pass > 1) {
      const int k = pass - 1;
      if (k > s.trapmemsweep.extent(2) || k > s.trapmemsweeptype.extent()) break;
      trapmemory_row_ranges(s, k, vgstart, vgstop, vgstep, vdstart, vdstop, vdstep);
    }
    const int ngate = sweep_count(sim, vgstart, vgstop, vgstep, "gate");
    double vg = vgstart;
    for (int ig = 1; ig <= ngate; ++ig, vg += vgstep) {
      const int ndrain = sweep_count(sim, vdstart, vdstop, vdstep, "drain");
      double vd = vdstart;
      for (int id = 1; id <= ndrain; ++id, vd += vdstep) {
        const std::string point =
            "(" + free_item(vd) + ", " + free_item(vg) + ", " + free_item(vs) + ")";
        // emplace keeps the first point that gave a tag. Drain biases of 0.50 and 0.54 V both
        // print as 0.5, so the second is not fresh; the stored text then tells whether the same
        // point came again or two points collided, which need different messages.
        const auto [it, fresh] = tags.emplace(heat_bias_tag(vd, vg, vs), point);
        if (fresh) continue;
        if (it->second == point)
          stop_run(sim.out,
                   {"Error in $heatsolvebytime: the bias point (Vd, Vg, Vs) = " + point +
                    " comes again in a later pass of the trap-memory sweep, and its heat "
                    "files by time \"" + trim_right(it->first) +
                    "\" would overwrite those of the first pass, Program stop"},
                   1);
        stop_run(sim.out,
                 {"Error in $heatsolvebytime: the bias points (Vd, Vg, Vs) = " + it->second +
                  " and " + point + " give the same heat file tag \"" + trim_right(it->first) +
                  "\", so their heat files by time would overwrite each other; the tag tells "
                  "bias points apart by 0.1 V only (F4.1 and F3.1 fields): use bias steps of at "
                  "least 0.1 V with heat by time, Program stop"},
                 1);
      }
    }
  }
}

// The set remembers each claimed name, so a caller must claim a file once, before opening it. The
// text in what should carry no final period, as the message adds one.
void claim_heat_file(Simulation& sim, const std::string& name, const std::string& what) {
  if (sim.thermal.replacedfiles.insert(name).second) return;
  stop_run(sim.out, {"Error! the heat result file \"" + name +
                     "\" was written before in this run and would be overwritten: " + what +
                     ". Program stop"});
}

}  // namespace semitri
