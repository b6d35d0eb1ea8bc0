/*
 * Advances tlattice in fixed steps of heattstep through one step routine and one check of its
 * result, driven in three ways: a heated and then cooled run for a power, a heated run after a
 * bias point, and a single step for a caller that keeps its own time loop. Each driver switches
 * heattimemode on before it steps and off when done, since the steady solve shares the assembly.
 * The two loops release the kept factors after their last step; the single step leaves them for
 * the next call.
 */
#include "thermal/heat_time.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_product.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "thermal/heat_assembly.hpp"
#include "thermal/heat_names.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/thermal_dos.hpp"

namespace semitri {

namespace {

const char* kRow2 = "(2(ES14.5E3,1X))";
const char* kRow3 = "(3(ES14.5E3,1X))";
const char* kFinished = "finish time dependent heat calculation";
const char* kCoarseBiasTag =
    "the heat tag tells bias points apart by 0.1 V only (F4.1 and F3.1 fields); use bias "
    "steps of at least 0.1 V with heat by time";

// Starts at minus infinity, the result for an empty mesh. A NaN is passed over by std::max, so the
// step loops call check_step_temperatures before they record a maximum.
double max_temperature(const Simulation& sim) {
  double t = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= sim.mesh.nnode; ++i) t = std::max(t, sim.systems.tlattice(i));
  return t;
}

// Appends one row to a file that grows across calls and runs.
void append_row(Simulation& sim, const std::string& name, const char* layout,
                const std::vector<FmtValue>& values) {
  std::ofstream f = open_result_file(sim.out, name, "result", true);
  write_record(f, layout, values);
  close_result_file(sim.out, f, name, "result");
}

// The node count, then x and y of every node: the head of the snapshot files.
void write_node_table(const Mesh& m, std::ostream& f) {
  write_record(f, "(I6)", {m.nnode});
  for (int i = 1; i <= m.nnode; ++i)
    write_record(f, "(ES14.5E3,1X,ES14.5E3)", {m.xnode(i), m.ynode(i)});
}

void write_node_temperatures(const Simulation& sim, std::ostream& f) {
  const Mesh& m = sim.mesh;
  for (int i = 1; i <= m.nnode; ++i)
    write_record(f, kRow3, {m.xnode(i), m.ynode(i), sim.systems.tlattice(i)});
}

void formatted_line(std::ostream& out, const char* text) { out << text << '\n'; }

}  // namespace

// The division drops the remainder: 105 steps with heatsavenum 10 give 10, so a loop of 105 steps
// saves at 10, 20, up to 100 and not at its end. Callers take a remainder by this value, so it
// must not be zero.
int heat_save_interval(const Settings& s) {
  return s.heatnsteps <= 10 ? 1 : s.heatnsteps / s.heatsavenum;
}

void heat_time_step(Simulation& sim) {
  Systems& sys = sim.systems;
  const int n = sim.mesh.nnode;
  const double dt = sim.settings.heattstep;
  sprsmatrix& a = sys.sprselectron;
  sprsmatrix& scratch = sys.sprshole;
  fillheat(sim);
  // Both matrices are scaled before the capacities in rhsdiag join the diagonal below; in the
  // other order the capacities would be multiplied by dt/2 too.
  for (int k = 1; k <= a.len; ++k) {
    a.val(k) *= dt / 2.0;
    scratch.val(k) = dt / 2.0 * a.val2(k);
  }
  for (int k = 1; k <= n; ++k) a.val(sys.idiag(k)) += sys.rhsdiag(k);
  // This product needs the old temperatures, so it comes before the solve replaces tlattice. For a
  // single node with C = 2, A = K = 4, dt = 0.1, T_old = 300 and q = 0, the matrix is 2.2 and the
  // right-hand side 600 - 60 = 540, giving about 245.5.
  sprsax_dp(sim.out, scratch, sys.tlattice, sys.poisupdate);
  for (int k = 1; k <= n; ++k)
    sys.rhsvec(k) = dt * (sys.rhsbnd(k) + sys.rhscont(k) + sys.rhsload(k)) +
                    sys.rhsdiag(k) * sys.tlattice(k) - sys.poisupdate(k);
  // The matrix is the same at every step of a routine: its factors are
  // made once and kept.
  solve_with_kept_factors(sim, 4, sim.thermal.heatfactors);
}

void check_step_temperatures(Simulation& sim, long long step, double time) {
  const Array1<double>& t = sim.systems.tlattice;
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    // A node passes only if all three tests hold, so NaN and infinity fail; exactly
    // kAbsurdTemperature still passes.
    if (std::isfinite(t(i)) && t(i) > 0.0 && t(i) <= kAbsurdTemperature) continue;
    stop_run(sim.out,
             {free_line("Error! heat time step", step, "(t =", time,
                        "s) gives the lattice temperature", t(i), "K at node", i,
                        "(x =", sim.mesh.xnode(i), "cm, y =", sim.mesh.ynode(i),
                        "cm): the time stepping is not stable or the heat source runs away. "
                        "Program stop")
                  .substr(1)},
             1);
  }
}

void heattimesolve(Simulation& sim) {
  Settings& s = sim.settings;
  ThermalState& th = sim.thermal;
  const Mesh& m = sim.mesh;
  th.heattimemode = true;
  sim.systems.tlattice.fill(s.heattinit);
  sim.state.biastag = heat_power_tag(th.heatpower);
  const std::string tag = sim.state.biastag;
  const std::string nbyt = bias_file_name(s.outfilename, tag, ".heattime");
  const std::string nmax = bias_file_name(s.outfilename, tag, ".maxTbyt");
  // The claim precedes the opening, so a repeated name stops the run before the earlier file is
  // replaced. Powers 0.12 and 0.14, for example, both print as 0.1 in the tag.
  claim_heat_file(sim, nbyt, "two powers give one heat tag");
  std::ofstream f = open_result_file(sim.out, nbyt, "result");
  write_node_table(m, f);
  const int u = heat_save_interval(s);
  // The cooling part is a whole-number fifth: 100 steps add 20, and 4 steps add none. The sum is
  // taken in 64 bits because it can exceed an int.
  const long long nsteps = s.heatnsteps + static_cast<long long>(s.heatnsteps / 5);
  for (long long i = 1; i <= nsteps; ++i) {
    // Cooling goes on with the factors made while heating, so the source may change the right-hand
    // side but not the matrix.
    if (i > s.heatnsteps) s.heatsource = false;
    heat_time_step(sim);
    const double time = i * s.heattstep;
    check_step_temperatures(sim, i, time);
    say(sim.out, i, time);
    if (i % u == 0) {
      write_record(f, "(ES14.5E3)", {time});
      write_node_temperatures(sim, f);
    }
    append_row(sim, nmax, kRow2, {sp(time), max_temperature(sim)});
  }
  th.heatfactors.release();
  // The steady solve below needs the source that cooling switched off, and heattimemode cleared,
  // or it would not give the heated steady state.
  s.heatsource = true;
  element_temperatures(sim);
  formatted_line(sim.out, kFinished);
  th.heattimemode = false;
  heatsolve(sim);
  append_row(sim, nmax, "('Infinity',1(ES14.5E3,1X))", {max_temperature(sim)});
  f << "steady state\n";
  write_node_temperatures(sim, f);
  // heatsweep sets this flag again before the next power.
  s.heatsource = false;
  close_result_file(sim.out, f, nbyt, "result");
}

void biasheattimesolve(Simulation& sim, double vd, double vg, double vs) {
  const Settings& s = sim.settings;
  ThermalState& th = sim.thermal;
  const Mesh& m = sim.mesh;
  th.heattimemode = true;
  // Each bias point starts from heattinit, not from the field the previous point left, so its
  // heating curve does not depend on the sweep order.
  sim.systems.tlattice.fill(s.heattinit);
  sim.state.biastag = heat_bias_tag(vd, vg, vs);
  const std::string tag = sim.state.biastag;
  const std::string nbyt = bias_file_name(s.outfilename, tag, ".heatbyt");
  const std::string nmax = bias_file_name(s.outfilename, tag, ".maxheatbyt");
  claim_heat_file(sim, nbyt, kCoarseBiasTag);
  std::ofstream f = open_result_file(sim.out, nbyt, "result");
  write_node_table(m, f);
  const int u = heat_save_interval(s);
  for (int i = 1; i <= s.heatnsteps; ++i) {
    heat_time_step(sim);
    const double time = i * s.heattstep;
    check_step_temperatures(sim, i, time);
    say(sim.out, i, time);
    if (i % u == 0) {
      write_record(f, "(ES14.5E3)", {time});
      // Only temperatures are written, in node order; the coordinates come from the table at the
      // head of the file.
      for (int k = 1; k <= m.nnode; ++k) write_record(f, "(ES14.5E3)", {sim.systems.tlattice(k)});
    }
    append_row(sim, nmax, kRow2, {sp(time), max_temperature(sim)});
  }
  th.heatfactors.release();
  element_temperatures(sim);
  formatted_line(sim.out, kFinished);
  th.heattimemode = false;
  close_result_file(sim.out, f, nbyt, "result");
}

// Unlike the two loops, this neither resets tlattice nor claims a file name: successive calls
// continue one field and add rows to the file of their bias tag.
void heattimestep(Simulation& sim, double vd, double vg, double vs, double time,
                  double& meantemp, double err) {
  const Settings& s = sim.settings;
  const State& st = sim.state;
  sim.thermal.heattimemode = true;
  sim.state.biastag = heat_bias_tag(vd, vg, vs);
  const std::string tag = trim_right(sim.state.biastag);
  say(sim.out, sim.state.biastag, tag, tag);
  heat_time_step(sim);
  // Rounding recovers the step number from the time: a quotient of 2.9999999 gives 3, where
  // truncation would give 2.
  check_step_temperatures(sim, std::llround(time / s.heattstep), time);
  element_temperatures(sim);
  double sum = 0.0;
  const int count = window_telement_sum(sim, sum);
  if (count > 0) meantemp = sum / count;
  if (s.thermaldiff && s.timeevolve && s.heatiterative) updatethermaldos(sim);
  append_row(sim, bias_file_name(s.outfilename, sim.state.biastag, ".maxheatbyt"),
             "(9(ES14.5E3,1X))",
             {time, meantemp, st.curndrain, st.curnsource, st.curngate, st.curpdrain,
              st.curpsource, st.curpgate, err});
  formatted_line(sim.out, kFinished);
  sim.thermal.heattimemode = false;
}

}  // namespace semitri
