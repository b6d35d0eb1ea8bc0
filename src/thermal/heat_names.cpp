#include "thermal/heat_names.hpp"

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "solver/result_names.hpp"

namespace semitri {

namespace {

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

int heat_power_count(double start, double stop, double step) {
  return count_steps((stop - start + step) / step);
}

void claim_heat_file(Simulation& sim, const std::string& name, const std::string& what) {
  if (sim.thermal.replacedfiles.insert(name).second) return;
  stop_run(sim.out, {"Error! the heat result file \"" + name +
                     "\" was written before in this run and would be overwritten: " + what +
                     ". Program stop"});
}

}  // namespace semitri
