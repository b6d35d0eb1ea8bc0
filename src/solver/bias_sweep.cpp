#include "solver/bias_sweep.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/initial_field.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_entry.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/cross_section_outputs.hpp"
#include "quantum/schrod_poisson.hpp"
#include "run/external.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_point.hpp"
#include "solver/bias_start.hpp"
#include "solver/constant_ig.hpp"
#include "solver/landscape.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "solver/poisson_external.hpp"
#include "solver/poisson_newton.hpp"
#include "solver/results_summary.hpp"
#include "solver/trap_memory.hpp"
#include "transient/transient.hpp"
#include "thermal/electro_thermal.hpp"
#include "thermal/exciton.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/heat_time.hpp"
#include "transient/ion_migration.hpp"

namespace semitri {

namespace {

// The flat equilibrium state: Fermi levels at -vshift, the potential at
// -vshift, doped regions at their charge-neutral level (a potential at the
// Fermi level there is far from any solution).
void flat_start(Simulation& sim, bool neutral) {
  const double level = -sim.settings.vshift;
  sim.systems.efn.fill(level);
  sim.systems.efp.fill(level);
  sim.systems.potential.fill(level);
  if (neutral) neutral_start_levels(sim);
  sim.state.starts.clear();
}

// A bias of the progress line: six significant digits, so that the sums of
// the sweep steps read as the user wrote them.
std::string volts(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

bool no_initial_file(const Settings& s) { return s.initialfile.compare(0, 2, "NO") == 0; }

// The post-point steps of the later stages; each stops the run until it is
// part of this build.
void post_point_steps(Simulation& sim, double vd, double vg, double vs, bool files_in_flight) {
  Settings& s = sim.settings;
  State& st = sim.state;
  Systems& sys = sim.systems;
  if (s.ifpulsemode) {
    fillpoisson(sim, -2);
    int status = 0;
    solvelinearsystem(sim, 5, status);
    if (status != 0)
      stop_run(sim.out, {"Error! the pulse-mode Poisson system was not solved",
                         "It is the Poisson system of $ifpulsemode"});
  }
  if (s.thermaldiff && s.heatsolvebytime && s.timeevolve && s.heatiterative)
    electrothermal_after_point(sim, vd, vg, vs);
  if (s.useschrodn)
    schrodpoisson(sim, st.error, vg, vs, vd, s.convtol, st.iteration, st.damping);
  if (s.outputwave) crosssectionschrod(sim, vg, vs, vd);
  if (s.thermaldiff && !s.heatiterative && !s.timeevolve) heat_after_point(sim);
  if (s.landscape2d) landscape_pass(sim);
  if (s.call2dexciton) excitonsolve(sim);
  // The converged point's files go to the writer thread too when nothing
  // after them in this point writes files of its own; the next write of
  // result files (the next point's snapshot) or the end of the sweep waits
  // for them.
  const bool later_writers = (s.thermaldiff && s.heatsolvebytime) || s.solveeigenvalue ||
                             s.call2dnegf || s.callpoissonexternal;
  if (later_writers || !files_in_flight)
    writeresults(sim, st.iteration, st.error, vg, vs, vd, st.loopnumber);
  else
    write_snapshot(sim, st.iteration, st.error, vg, vs, vd, st.loopnumber);
  writebiaspoint(sim.out, s, st, sys.tlattice, st.error, st.iteration, vg, vs, vd,
                 st.loopnumber);
  if (s.thermaldiff && s.heatsolvebytime && !s.timeevolve)
    biasheattimesolve(sim, vd, vg, vs);
  if (s.thermaldiff && !s.heatiterative) reset_lattice_temperature(sim);
  if (s.thermaldiff && s.heatsolvebytime && s.timeevolve) reset_lattice_temperature(sim);
  if (s.solveeigenvalue &&
      (!s.solveeigenbias || (s.eigbias[3] <= vd && vd <= s.eigbias[4] && s.eigbias[1] <= vg &&
                             vg <= s.eigbias[2])))
    boundstatesolve(sim);
  if (s.call2dnegf) callnegf(sim.out, s.outfilename, st.biastag);
  if (s.callpoissonexternal) poissonexternal(sim, vg, vs, vd, 0);
}

void sweep_start(Simulation& sim) {
  Settings& s = sim.settings;
  State& st = sim.state;
  Systems& sys = sim.systems;
  Mesh& mesh = sim.mesh;
  check_contact_objects(mesh, sim.out);
  if (count_poisson_contact_nodes(mesh) == 0)
    stop_run(sim.out, {"Error! the device has no contact for the Poisson equation: no mesh "
                       "object of a gate, source, drain, base, reference or mid-gap code holds "
                       "a node. Check the object codes of the mesh.",
                       "The mesh is that of " + trim_right(s.meshfilename) +
                           " ($infile); its object codes come from " +
                           (s.meshtype == 3   ? "$gmshlineboundary"
                            : s.meshtype == 2 ? "$contact of the setting file"
                                              : "row 3 of #objectnumber")});
  if (s.maxiter < 1)
    stop_run(sim.out, {"Error! the iteration limit $maxiter must be at least 1"});
  heat_setup(sim);
  if (sys.idiag.extent() != mesh.nnode) sys.idiag.allocate(mesh.nnode);
  st.vgate = s.vgstart;
  sys.tlattice.fill(s.opertemp);
  loadinitialfield(sim);
  write_record(sim.out, "('Vdstart= ',F6.3,'Vdfinal= ',F6.3,' Vdstep= ',F7.4)",
               {s.vdrain, s.vdstop, s.vdstep});
  writeresults(sim, -1, 0.0, st.vgate, s.vsource, s.vdrain, 0);
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  fillpoisson(sim, 0);
  write_summary_headers(sim.out, s.outfilename);
  say(sim.out, "guessing the potential profile!");
  const bool restart = !no_initial_file(s);
  if (!restart) flat_start(sim, false);
  st.vsset = s.vsource;
  sys.tlattice.fill(s.opertemp);
  mesh.telement.fill(s.opertemp);
  st.constigoffset = 0.0;
  // A restart keeps the potential of its field file; otherwise the linear
  // solution for the contact values starts the sweep.
  if (!restart) guesspotential(sim, 1);
  st.tprevious.allocate(mesh.nnode);
  st.tprevious.fill(s.opertemp);
  st.recombon = false;
}

}  // namespace

std::string unconverged_summary(const std::vector<UnconvergedPoint>& points) {
  // Each point with the iterations that ran; one count for all when they
  // share it (the sweep's own points at maxiter).
  bool shared = true;
  for (const UnconvergedPoint& p : points)
    shared = shared && p.stage.empty() && p.iterations == points.front().iterations;
  std::string line = "Warning! " + std::to_string(points.size()) + " bias points did not converge";
  if (shared) line += " within " + std::to_string(points.front().iterations) + " iterations";
  line += ", (Vd, Vg, Vs) =";
  for (size_t k = 0; k < points.size(); ++k) {
    const UnconvergedPoint& p = points[k];
    line += (k > 0 && !shared ? ", (" : " (") + bias_voltage(p.vd) + ", " + bias_voltage(p.vg) +
            ", " + bias_voltage(p.vs) + ")";
    if (!shared)
      line += " after " + std::to_string(p.iterations) + " iterations" +
              (p.stage.empty() ? "" : " " + p.stage);
  }
  return line;
}

int sweep_count(Simulation& sim, double start, double stop, double step, const char* what) {
  if (step == 0.0) return start == stop ? 1 : 0;
  const double q = (stop - start + step) / step;
  try {
    return std::max(0, count_steps(q));
  } catch (const std::domain_error&) {
    stop_run(sim.out, {std::string("Error! the ") + what + " sweep from " + free_item(start) +
                       " to " + free_item(stop) + " in steps of " + free_item(step) +
                       " cannot be counted"});
  }
}

void sweep_bias_point(Simulation& sim, double vd, double vs, bool files_in_flight) {
  Settings& s = sim.settings;
  State& st = sim.state;
  Mesh& mesh = sim.mesh;
  st.relaxlatch = false;
  st.heat.reset();
  s.impacton = false;
  st.updlimitkt = 50.0;
  s.vdrain = vd;
  st.iteration = 0;
  st.error = 1e20;
  // The damping starts afresh: carried over, a point that ended at the floor
  // would hand it to the next one, which then cannot recover.
  st.damping = 0.5;
  s.vsource = vs;
  mesh.qdens.fill(0.0);
  write_record(sim.out, "('Vd= ',F8.5,' Vg= ',F8.5,' Vs= ',F8.5)", {vd, st.vgate, vs});
  st.rescorrections = 0;
  mesh.badnode.fill(-1);
  fillpoisson(sim, 0);
  st.constigoffset = 0.0;
  if (s.useconstig) {
    adjustconstig(sim, -1);
    st.constigcount = 0;
  }
  const double vg = st.vgate;
  bias_point_start(sim, vg, vs, vd);
  sweep_point_iteration(sim, vg, vs, vd, st.loopnumber);
  // A point whose Poisson error converged may have failed on the gate-current
  // target.
  if (!st.converged)
    st.unconvergedpoints.push_back(
        {vd, vg, vs, st.iteration,
         s.useconstig && !st.constigmet && std::abs(st.error) <= s.convtol
             ? "with its constant gate current short of the target"
             : ""});
  post_point_steps(sim, vd, vg, vs, files_in_flight);
  record_bias_point(sim, vg, vs, vd);
}

void biassweep(Simulation& sim) {
  Settings& s = sim.settings;
  State& st = sim.state;
  sweep_start(sim);
  double lastgate = s.vgstart, lastdrain = s.vdstart;
  while (st.repeatsweep) {
    // A new pass (new trap memory) is no continuation of the points before.
    st.starts.clear();
    if (std::abs(lastgate - s.vgstart) > 14.0) flat_start(sim, true);
    const int ngate = sweep_count(sim, s.vgstart, s.vgstop, s.vgstep, "gate");
    // The points of this pass, for the progress line of each point.
    const long long npoint = static_cast<long long>(ngate) *
                             sweep_count(sim, s.vdstart, s.vdstop, s.vdstep, "drain");
    long long point = 0;
    double gate = s.vgstart;
    for (int ig = 1; ig <= ngate; ++ig) {
      st.vgate = gate;
      if (s.useconstig) {
        adjustconstig(sim, 0);
        st.constigcount = 0;
      }
      if (std::abs(lastdrain - s.vdstart) > 14.0) flat_start(sim, true);
      const int ndrain = sweep_count(sim, s.vdstart, s.vdstop, s.vdstep, "drain");
      double drain = s.vdstart;
      for (int id = 1; id <= ndrain; ++id) {
        say(sim.out, "Bias point " + std::to_string(++point) + " of " + std::to_string(npoint) +
                         ": Vg = " + volts(gate) + " V, Vd = " + volts(drain) +
                         " V, Vs = " + volts(st.vsset) + " V");
        sweep_bias_point(sim, drain, st.vsset, true);
        lastdrain = drain;
        drain += s.vdstep;
      }
      if (ndrain >= 1) lastgate = gate;
      gate += s.vgstep;
    }
    st.repeatsweep = false;
    if (s.trapmemorymode) {
      ++st.loopnumber;
      nexttrapmemorysweep(sim, st.repeatsweep, st.loopnumber);
    }
  }
  // The last point's files are on disk before anything else runs.
  sim.fieldwriter.wait(sim.out);
  if (s.withionmove) {
    // The migration runs at the stop values of the sweeps; a ramp changes
    // copies of them, not the sweep's settings.
    double vg = s.vgstop, vs = st.vsset, vd = s.vdstop;
    ionmovesolve(sim, vg, vs, vd);
  }
  if (s.solvetimestep2d) transientsolve(sim);
  st.tprevious.deallocate();
  // The results of every point stay written; the run's status tells that
  // some of them are not solutions.
  if (!st.unconvergedpoints.empty()) say(sim.out, unconverged_summary(st.unconvergedpoints));
}

}  // namespace semitri
