#include "solver/bias_point.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/external.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/constant_ig.hpp"
#include "solver/landscape.hpp"
#include "solver/outer_mixing.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "solver/poisson_newton.hpp"
#include "thermal/electro_thermal.hpp"
#include "thermal/heat_solve.hpp"
#include "transport/continuity.hpp"
#include "transport/element_current.hpp"
#include "transport/material_laws.hpp"

namespace semitri {

namespace {

// Intrinsic density below which a material carries no carriers, cm^-3.
constexpr double kInsulatorNi = 1e-20;

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void equilibrium_levels(Simulation& sim) {
  Systems& sys = sim.systems;
  State& st = sim.state;
  const double level = -sim.settings.vshift;
  sys.efn.fill(level);
  sys.efp.fill(level);
  // With no bias no current flows through any contact.
  st.curndrain = st.curnsource = st.curngate = 0.0;
  st.curpdrain = st.curpsource = st.curpgate = 0.0;
  st.curnbase = st.curnvref = st.curnother = 0.0;
  st.curpbase = st.curpvref = st.curpother = 0.0;
}

// The biased part of one iteration, after the Newton step. setd and sets are
// the drain and source set values that the series-resistor correction starts
// from.
void biased_steps(Simulation& sim, double setd, double sets) {
  Settings& s = sim.settings;
  State& st = sim.state;
  const double err = std::abs(st.error);
  contactfermibounds(sim);
  if (s.thermaldiff && s.heatiterative && !s.timeevolve && s.usechannelavet)
    channelaveraget(sim);
  evaluate_carrier_densities(sim);
  if (s.usedynataunrfunc) updatetaunp(sim.out);
  if (s.usetaunrbyfunc) updatetaunrbyfunc(sim);
  if (s.usemubydopet) updatemubydopet(sim);
  ddsolve(sim);
  ddsolvehole(sim);
  calculateej(sim);
  if (err < sp(0.05)) st.relaxlatch = true;
  if (st.relaxlatch && relaxes_heat(s)) relaxed_heat_solve(sim);
  if (s.recombine && (err < sp(0.1) || st.iteration > 10)) {
    st.recombon = true;
    st.updlimitkt = 40.0;
  }
  if (s.ifimpaction && err < sp(0.01)) {
    s.impacton = true;
    say(sim.out, "If solve impact now is on");
  }
  if (err < 3.0 * s.convtol && st.rescorrections < 4) {
    s.vdrain = (st.curndrain - st.curpdrain) * s.rdrain + setd;
    s.vsource = (st.curnsource - st.curpsource) * s.rsource + sets;
    ++st.rescorrections;
  }
  if (s.useconstig) {
    ++st.constigcount;
    if ((err < sp(0.001) || err < 10.0 * s.convtol) && st.constigcount > kConstigWait) {
      adjustconstig(sim, 1);
      st.constigcount = 0;
    }
  }
}

// One iteration: Newton step, landscapes, the biased or unbiased steps.
// Returns the processor time it took.
double one_iteration(Simulation& sim, double setd, double sets) {
  Settings& s = sim.settings;
  State& st = sim.state;
  const double t0 = cpu_seconds();
  // A point driven by an insulated gate alone carries no current: its
  // carriers stay at the equilibrium Fermi level, which is what the
  // continuity equations give there.
  const bool biased = carries_current(sim);
  if (biased) mix_outer_state(sim);
  ++st.iteration;
  poissonnewton(sim, st.iteration, st.error, st.damping);
  if (!std::isfinite(st.error))
    stop_run(sim.out, {"Error! the Poisson update is not a finite number at iteration " +
                       std::to_string(st.iteration) + " of the bias point Vd= " +
                       free_item(s.vdrain) + " Vg= " + free_item(st.vgate) +
                       " Vs= " + free_item(s.vsource)});
  if (s.landscape2d && s.landscapedos && (std::abs(st.error) < 0.1 || st.iteration > 20))
    landscape_pass(sim);
  if (carries_current(sim))
    biased_steps(sim, setd, sets);
  else
    equilibrium_levels(sim);
  return cpu_seconds() - t0;
}

void solve_line(Simulation& sim, int iteration, double cpu) {
  const State& st = sim.state;
  const Settings& s = sim.settings;
  write_record(sim.out,
               "('-Solve ',' Vd= ',F9.4,' Vg=',F9.4,' Vs=',F9.4,', Step=',I5,' JG= ',ES11.3,"
               "' JD ',ES11.3,' JS ',ES11.3,' Error=',ES11.3,', CPU t= ',ES11.3)",
               {s.vdrain, st.vgate, s.vsource, iteration, st.curngate - st.curpgate,
                st.curndrain - st.curpdrain, st.curnsource - st.curpsource, st.error, cpu});
}

// With the heat relaxed into the iteration a point also waits for its
// lattice temperature; a point that carries no current relaxes nothing.
bool temperature_settled(const Simulation& sim) {
  if (!relaxes_heat(sim.settings) || !carries_current(sim)) return true;
  return relaxed_temperature_settled(sim);
}

bool point_converged(const Simulation& sim) {
  return std::abs(sim.state.error) <= sim.settings.convtol && temperature_settled(sim);
}

void report_unconverged(Simulation& sim) {
  const State& st = sim.state;
  if (std::abs(st.error) <= sim.settings.convtol)
    say(sim.out, "Warning: the bias point did not converge in", st.iteration,
        "iterations; the last Poisson error is", st.error,
        "but its lattice temperature has not settled: the last relaxed heat solve asked for a "
        "change of",
        st.heat.asked, "K");
  else
    say(sim.out, "Warning: the bias point did not converge in", st.iteration,
        "iterations; the last Poisson error is", st.error);
}

// The constant-gate-current search has settled: it met its target, it can
// move no further, or the point gives it no current to work on. Until then
// the point goes on iterating, so that its results never pair the gate
// offset of one search step with the currents of another.
bool constig_settled(const Simulation& sim) {
  const State& st = sim.state;
  return !sim.settings.useconstig || st.constigmet || st.constigstuck ||
         !carries_current(sim);
}

// After the iteration: converged when the Poisson error met convtol (and the
// relaxed lattice temperature settled) and the gate-current search its
// target; either failure is said on the console.
void judge_point(Simulation& sim) {
  State& st = sim.state;
  const Settings& s = sim.settings;
  const bool poisson = point_converged(sim);
  const bool search = !s.useconstig || st.constigmet;
  st.converged = poisson && search;
  if (st.iteration < 1) return;
  if (!poisson) report_unconverged(sim);
  if (!search) {
    const char* why = !carries_current(sim) ? "no current flows through the gate at this point"
                      : st.constigstuck     ? "the search can move no further"
                                            : "the search was still moving at the iteration limit";
    say(sim.out, "Warning: the constant gate current search did not meet its target",
        s.constigtarget, "A/cm: the gate current is", st.curpgate - st.curngate,
        "A/cm at the gate offset", st.constigoffset, "V (" + std::string(why) +
        "); the point counts as not converged");
  }
}

}  // namespace

void contactfermibounds(Simulation& sim) {
  const Settings& s = sim.settings;
  State& st = sim.state;
  double lo = 1e300, hi = -1e300;
  // The gate's contact rows carry the constant-gate-current offset, so the
  // bounds take the gate at the voltage its rows are solved with.
  for (double v : {st.vgate + st.constigoffset, s.vdrain, s.vsource, s.vbase, s.vref}) {
    lo = std::min(lo, -(v + s.vshift));
    hi = std::max(hi, -(v + s.vshift));
  }
  st.contfermimin = lo;
  st.contfermimax = hi;
}

bool point_is_biased(const Simulation& sim) {
  const Settings& s = sim.settings;
  const State& st = sim.state;
  return st.vgate != 0.0 || s.vdrain != 0.0 || s.vsource != 0.0 || s.vbase != 0.0 ||
         s.vref != 0.0 || st.constigoffset != 0.0 || s.generation;
}

bool gate_bias_without_current(const Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& mesh = sim.mesh;
  if (s.generation || s.vdrain != 0.0 || s.vsource != 0.0 || s.vbase != 0.0 || s.vref != 0.0)
    return false;
  // A gate node carries carriers when it lies in a semiconductor: an
  // intrinsic density that is not negligible, or doping (a doped wide-gap
  // semiconductor has ni far below any threshold and still conducts), or a
  // gate barrier that gives the node's bands a density that is not
  // negligible (an undoped wide-gap layer under a Schottky gate conducts,
  // an oxide under its gate does not).
  const double kt = kBoltzmannEv * s.opertemp;
  for (int o = 1; o <= mesh.nobject; ++o) {
    const PoissonContact kind = poisson_contact_kind(mesh.objectinfo(3, o));
    if (kind != PoissonContact::gate && kind != PoissonContact::steady_gate) continue;
    for (int j = 1; j <= mesh.objectinfo(1, o); ++j) {
      const int i = mesh.objectnode(j, o);
      if (i < 1 || i > mesh.nnode) continue;
      if (!(mesh.ninode(i) < kInsulatorNi) || mesh.dopnode(i) != 0.0) return false;
      const double edge = gate_band_edge(sim, kind, i);
      const double electrons = mesh.ncnode(i) * std::exp(-edge / kt);
      const double holes =
          (mesh.nvnode(i) + mesh.nvlhnode(i)) * std::exp((edge - mesh.gapnode(i)) / kt);
      if (!(electrons < kInsulatorNi) || !(holes < kInsulatorNi)) return false;
    }
  }
  // Schottky boundaries driven by the gate voltage emit carriers, and so do
  // the edges of a code-22 gate, whose electrons see a Schottky term.
  for (int o = 1; o <= mesh.nobject; ++o) {
    const int code = mesh.objectinfo(3, o);
    if ((code == 11 || code == 12 || code == 22) && mesh.objectinfo(2, o) > 0) return false;
  }
  return true;
}

bool carries_current(const Simulation& sim) {
  return point_is_biased(sim) && !gate_bias_without_current(sim);
}

void sweep_point_iteration(Simulation& sim, double vg, double vs, double vd, int loop) {
  State& st = sim.state;
  const Settings& s = sim.settings;
  st.converged = false;
  st.mixing.reset();
  while ((!point_converged(sim) || st.iteration < 5 || !constig_settled(sim)) &&
         st.iteration < s.maxiter) {
    const double cpu = one_iteration(sim, vd, vs);
    solve_line(sim, st.iteration, cpu);
    if (st.iteration == 1 || st.iteration % 1000 == 0)
      write_snapshot(sim, st.iteration, st.error, vg, vs, vd, loop);
  }
  judge_point(sim);
}

void biaspointsolve(Simulation& sim, double& error, double, double vsset, double vdset) {
  Settings& s = sim.settings;
  State& st = sim.state;
  Systems& sys = sim.systems;
  Mesh& mesh = sim.mesh;
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  s.impacton = false;
  st.relaxlatch = false;
  st.iteration = 0;
  st.rescorrections = 0;
  st.updlimitkt = 50.0;
  st.error = 1e20;
  mesh.qdens.fill(0.0);
  mesh.badnode.fill(-1);
  fillpoisson(sim, 0);
  st.damping = 0.5;
  Array1<double> saved = st.tprevious;
  st.tprevious.allocate(mesh.nnode);
  st.tprevious.fill(s.opertemp);
  double cpu = 0.0;
  st.mixing.reset();
  // The search goes on from where it stands, but its last match belongs to
  // the state before this solve.
  st.constigmet = false;
  st.heat.reset();
  while ((!point_converged(sim) || st.iteration <= 3 || !constig_settled(sim)) &&
         st.iteration < s.maxiter)
    cpu = one_iteration(sim, vdset, vsset);
  solve_line(sim, st.iteration, cpu);
  judge_point(sim);
  st.tprevious = saved;
  error = st.error;
}

}  // namespace semitri
