// The heat-only run: the power per unit depth of $heatsource spread over the
// device window, one steady solve (".hT") or one heat run by time per power.
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "thermal/heat_names.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/heat_time.hpp"

namespace semitri {

void heatsweep(Simulation& sim) {
  Settings& s = sim.settings;
  Systems& sys = sim.systems;
  const Mesh& m = sim.mesh;
  sys.idiag.allocate(m.nnode);
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  sys.tlattice.fill(s.opertemp);
  // Without the heat equation there is nothing to sweep: the run that was
  // asked for a heat sweep did none, and says so.
  if (!s.thermaldiff) {
    sys.idiag.deallocate();
    stop_run(sim.out, {"Error! $heatsource asks for the heat-only power sweep, which solves the "
                       "heat equation of $thermaldiff, and the deck has no $thermaldiff card: "
                       "nothing is computed and no file is written. Program stop"},
             1);
  }
  heat_setup(sim);
  // The deck reader checked the count and that every power has a tag of its
  // own.
  int n = 0;
  try {
    n = heat_power_count(s.heatpowerstart, s.heatpowerstop, s.heatpowerstep);
  } catch (const std::domain_error&) {
    stop_run(sim.out, {"Error in $heatsource: the power values cannot be counted"});
  }
  double p = s.heatpowerstart;
  for (int k = 1; k <= n; ++k, p += s.heatpowerstep) {
    sim.thermal.heatpower = p;
    if (s.heatsolvebytime) {
      s.heatsource = true;
      heattimesolve(sim);
      continue;
    }
    sim.state.biastag = heat_power_tag(p);
    const std::string name = bias_file_name(s.outfilename, sim.state.biastag, ".hT");
    std::ofstream f = open_result_file(sim.out, name, "result");
    heatsolve(sim);
    f << "steady state\n";
    for (int i = 1; i <= m.nnode; ++i)
      write_record(f, "(3(ES14.5E3,1X))", {m.xnode(i), m.ynode(i), sys.tlattice(i)});
    close_result_file(sim.out, f, name, "result");
  }
  // The heat-only run ends here, without the closing banner.
  stop_run(0);
}

}  // namespace semitri
