// One implicit time step of the transient: the previous level kept, its
// densities, fields and recombination laws evaluated, the linear Poisson
// equation solved for the new potential with the kept factors, the
// landscapes re-solved when they set the densities of states, and then the
// hole and the electron continuity steps (trapezoidal rule with an inner
// fixed-point iteration on the quasi-Fermi level).
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_product.hpp"
#include "run/simulation.hpp"
#include "solver/landscape.hpp"
#include "solver/poisson_assembly.hpp"
#include "transient/transient.hpp"
#include "transport/continuity.hpp"

namespace semitri {

namespace {

constexpr int kPoissonPasses = 100;  // residual corrections of timepoisson2

// A negative entry of a continuity solution is rounding, and is taken by its
// magnitude, when its density is at most kNegligibleLocal of the local
// density scale (the largest carrier or dopant density at the node and its
// neighbours) or at most kNegligibleDevice of that scale over the device.
// Larger ones stop the run.
constexpr double kNegligibleLocal = 1e-6;
constexpr double kNegligibleDevice = 1e-12;

std::string step_place(const Simulation& sim) {
  return "time step " + std::to_string(sim.transient.timestep) + " of segment " +
         std::to_string(sim.transient.itimeseg);
}

std::string node_place(const Mesh& m, int i) {
  return "node " + std::to_string(i) + " (x= " + free_item(m.xnode(i)) +
         " cm, y= " + free_item(m.ynode(i)) + " cm)";
}

}  // namespace

std::vector<std::string> charge_limit_lines(Simulation& sim) {
  const int k = sim.transient.itimeseg;
  const Array1<double>& dt = sim.settings.timesegdt;
  if (k < 1 || k > dt.extent()) return {};
  const double limit =
      sim.transient.segmentlimit > 0.0 ? sim.transient.segmentlimit : explicit_charge_limit(sim);
  std::vector<std::string> lines = {
      "The time step of segment " + std::to_string(k) + " is " + free_item(dt(k)) +
      " s; the explicit space charge of the Poisson step is stable below " + free_item(limit) +
      " s (twice the shortest dielectric relaxation time of the device)"};
  if (dt(k) > limit)
    lines.push_back("A longer time step makes the steps oscillate with a growing amplitude "
                    "until they break down; use a time step below the limit");
  return lines;
}

namespace {

[[noreturn]] void stop_with_limit(Simulation& sim, std::vector<std::string> lines) {
  for (const std::string& l : charge_limit_lines(sim)) lines.push_back(l);
  for (const std::string& l : lines) say(sim.out, l);
  stop_run(1);
}

// Solves linear system id for the step. When the solver stops the run (after
// its own lines), the step's lines follow, then the line that names the
// system, the step and the segment, and the step length against the
// stability limit of the explicit space charge: past the factorisation of
// the Poisson matrix (which does not depend on the step), a failure nearly
// always comes from a step beyond it, whose oscillations grow until a system
// cannot be solved.
void solve_step_system(Simulation& sim, int id, const char* system, int istep,
                       std::initializer_list<std::string> lines = {}) {
  int status = 0;
  try {
    solvelinearsystem(sim, id, status);
  } catch (const RunStop& stop) {
    status = stop.status() != 0 ? stop.status() : 1;
  }
  if (status == 0) return;
  const int k = sim.transient.itimeseg;
  for (const std::string& line : lines) say(sim.out, line);
  const std::string what = std::string("Error! the transient ") + system + " (linear system " +
                           std::to_string(id) + ") of time step " + std::to_string(istep) +
                           " in segment " + std::to_string(k) + " was not solved";
  if (id == 81) stop_run(sim.out, {what}, status);
  say(sim.out, what);
  for (const std::string& l : charge_limit_lines(sim)) say(sim.out, l);
  stop_run(status);
}

// The node volumes of the mesh, once per transient.
const std::vector<double>& node_volumes(Simulation& sim) {
  const Mesh& m = sim.mesh;
  std::vector<double>& v = sim.transient.nodevolume;
  if (v.size() == static_cast<size_t>(m.totalnode) + 1) return v;
  v.assign(static_cast<size_t>(m.totalnode) + 1, 0.0);
  for (int e = 1; e <= m.nelem; ++e)
    for (int k = 1; k <= 3; ++k) v[static_cast<size_t>(m.elemnode(k, e))] += m.elemarea(e) / 3.0;
  return v;
}

// Density of node i for its solved Slotboom value: the magnitude times the
// lumped mass of the present level over the node volume.
double node_density(const sprsmatrix& a, const Array1<double>& mass,
                    const std::vector<double>& volume, const Array1<double>& slot, int i) {
  const double vol = volume[static_cast<size_t>(i)];
  if (!(vol > 0.0)) return 0.0;
  for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k)
    if (a.jcol(k) == i) return std::abs(slot(i)) * mass(k) / vol;
  return 0.0;
}

// The entries of a solution that are not numbers stop the run; negative
// ones mark their nodes in badnode and, when their density is not
// negligible against the local density scale, stop the run too. Round-off
// leaves such entries where the carrier is all but absent (insulators, the
// minority carrier of a depleted floating body), and the step goes on with
// their magnitude.
void check_solution(Simulation& sim, bool el, const sprsmatrix& a, const Array1<double>& slot) {
  const Mesh& m = sim.mesh;
  const int nn = m.totalnode;
  const std::string what = std::string("Error! the transient ") + (el ? "electron" : "hole") +
                           " continuity solution is ";
  bool negative = false;
  for (int i = 1; i <= nn; ++i) {
    if (!std::isfinite(slot(i)))
      stop_with_limit(sim, {what + free_item(slot(i)) + " at " + node_place(m, i) + " in " +
                            step_place(sim)});
    if (slot(i) < 0.0) negative = true;
  }
  if (!negative) return;
  // Density scale of every node: the carriers of the previous level and the
  // ionised dopants there, and the new density of this carrier.
  const std::vector<double>& vol = node_volumes(sim);
  const Array1<double>& mass = sim.transient.timematval;
  std::vector<double> fixed(static_cast<size_t>(nn) + 1), solved(static_cast<size_t>(nn) + 1);
  double device = 0.0;
  for (int j = 1; j <= nn; ++j) {
    const size_t u = static_cast<size_t>(j);
    fixed[u] = std::abs(m.ndens(j)) + std::abs(m.pdens(j)) + std::abs(m.iondop(j));
    solved[u] = node_density(a, mass, vol, slot, j);
    device = std::max(device, fixed[u] + solved[u]);
  }
  for (int i = 1; i <= nn; ++i) {
    if (!(slot(i) < 0.0)) continue;
    sim.mesh.badnode(i) = 0;
    const double dens = solved[static_cast<size_t>(i)];
    double local = fixed[static_cast<size_t>(i)];
    for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k) {
      const size_t j = static_cast<size_t>(a.jcol(k));
      if (a.jcol(k) != i) local = std::max(local, fixed[j] + solved[j]);
    }
    if (dens <= kNegligibleLocal * local || dens <= kNegligibleDevice * device) continue;
    stop_with_limit(sim, {what + free_item(slot(i)) + " at " + node_place(m, i) + " in " +
                              step_place(sim),
                          "Its density, -" + free_item(dens) +
                              " cm^-3, is not negligible against the local density scale of " +
                              free_item(local) + " cm^-3 (the carriers and dopants at the node "
                              "and its neighbours): a negative carrier density has no "
                              "quasi-Fermi level; try a shorter time step"});
  }
}

// The continuity step of one carrier.
void time_continuity(Simulation& sim, int carrier, int istep) {
  const bool el = carrier == 1;
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  TransientState& tr = sim.transient;
  State& st = sim.state;
  const double dt = sim.settings.timesegdt(tr.itimeseg);
  const int nn = m.totalnode;
  Array1<double>& ef = el ? sys.efn : sys.efp;
  Array1<double>& slot = el ? sys.slotn : sys.slotp;
  sprsmatrix& a = el ? sys.sprselectron : sys.sprshole;
  const Array1<double>& prev = tr.potentialprev;

  // Old level: (M - dt/2 K) u_old + dt/2 L_old.
  if (el)
    fillddntime(sim, 0, prev, tr.landshiftnprev);
  else
    fillddptime(sim, 0, prev, tr.landshifthhprev, tr.landshiftlhprev);
  for (int i = 1; i <= nn; ++i) {
    const double kt = kBoltzmannEv * sys.tlattice(i);
    sys.poisupdate(i) = el ? std::exp((sys.efn(i) - prev(i)) / kt)
                           : std::exp((prev(i) - sys.efp(i) - m.gapnode(i)) / kt);
  }
  sprsax_dp(sim.out, a, sys.poisupdate, sys.poisresid);
  for (int i = 1; i <= nn; ++i)
    sys.poisresid(i) += 0.5 * dt * (sys.rhsload(i) + sys.rhsbnd(i));
  tr.fillvgate = tr.timevgate;
  tr.fillvdrain = tr.timevdrain;
  tr.fillvsource = tr.timevsource;

  // New level, pass by pass.
  double change = 1.0;
  int pass = 0;
  while (change > tr.timeinnertol) {
    if (++pass > kTimeInnerPasses)
      stop_run(sim.out,
               {std::string("Error! the transient ") + (el ? "electron" : "hole") +
                    " continuity step did not settle in " + std::to_string(kTimeInnerPasses) +
                    " passes: the quasi-Fermi level still moved by " + free_item(change) + " eV",
                "Try a shorter time step in segment " + std::to_string(tr.itimeseg)});
    ++tr.innerpasses;
    tr.efiterprev.vec() = ef.vec();
    if (el)
      fillddntime(sim, 1, sys.potential, sys.landshiftn);
    else
      fillddptime(sim, 1, sys.potential, sys.landshifthh, sys.landshiftlh);
    for (int i = 1; i <= nn; ++i)
      sys.rhsvec(i) = 0.5 * dt * (sys.rhsload(i) + sys.rhsbnd(i)) + sys.rhscont(i) + sys.poisresid(i);
    if (el)
      solve_step_system(sim, 2, "electron continuity system", istep,
                        {"There is an error in solving ddntime inverse with lapck",
                         "The program jumps out of calculating Efn"});
    else
      solve_step_system(sim, 3, "hole continuity system", istep,
                        {"There is an error in solving Efp inverse with lapck",
                         "The program jumps out of calculating Efp"});
    check_solution(sim, el, a, slot);
    bool zero = false;
    for (int i = 1; i <= nn; ++i)
      if (slot(i) == 0.0) zero = true;
    if (zero) say(sim.out, el ? "error to solve the inverse" : "error to solve the inverse for Efp");
    // A negative entry stays negative; the quasi-Fermi level comes from its
    // magnitude, and the next step starts from that.
    change = 0.0;
    for (int i = 1; i <= nn; ++i) {
      if (slot(i) == 0.0) slot(i) = 1e-300;
      const double kt = kBoltzmannEv * sys.tlattice(i);
      const double ln = std::log(std::abs(slot(i)));
      ef(i) = el ? prev(i) + kt * ln : prev(i) - m.gapnode(i) - kt * ln;
      sys.poisupdate(i) = std::abs(tr.efiterprev(i) - ef(i));
      if (sys.poisupdate(i) > change) change = sys.poisupdate(i);
    }
  }

  // Terminal currents, all six in A per unit depth.
  const double q = kElementaryCharge;
  if (el) {
    contactcurrentntime(sim, prev);
    for (double* c : {&st.curndrain, &st.curnsource, &st.curngate, &st.curnother, &st.curnbase,
                      &st.curnvref})
      *c *= q;
  } else {
    contactcurrentptime(sim, prev);
    for (double* c : {&st.curpdrain, &st.curpsource, &st.curpgate, &st.curpother, &st.curpbase,
                      &st.curpvref})
      *c *= q;
  }
}

}  // namespace

void ddtimesolve(Simulation& sim, int istep) { time_continuity(sim, 1, istep); }
void ddtimesolvehole(Simulation& sim, int istep) { time_continuity(sim, 2, istep); }

void timepoisson(Simulation& sim, int istep) {
  Systems& sys = sim.systems;
  fillpoissontime(sim, istep);
  sys.poisresid.vec() = sys.rhsvec.vec();
  sys.poisupdate.fill(0.0);
  if (istep == 1) solve_step_system(sim, 81, "Poisson system", istep);
  solve_step_system(sim, 82, "Poisson system", istep);
  sys.potential.vec() = sys.poisupdate.vec();
}

void timepoisson2(Simulation& sim, int istep) {
  Systems& sys = sim.systems;
  for (int pass = 1;; ++pass) {
    if (pass > kPoissonPasses)
      stop_run(sim.out, {"Error! the transient Poisson corrections did not settle in " +
                         std::to_string(kPoissonPasses) + " passes"});
    fillpoissontime(sim, istep);
    sprsax_dp(sim.out, sys.sprspoisson, sys.potential, sys.poisresid);
    for (int i = 1; i <= sys.poisresid.extent(); ++i)
      sys.poisresid(i) = sys.rhsvec(i) - sys.poisresid(i);
    solve_step_system(sim, 1, "Poisson correction", istep);
    double big = sys.poisupdate(1), small = sys.poisupdate(1);
    for (int i = 2; i <= sys.poisupdate.extent(); ++i) {
      big = std::max(big, sys.poisupdate(i));
      small = std::min(small, sys.poisupdate(i));
    }
    const double largest = std::abs(big) > std::abs(small) ? big : small;
    say(sim.out, largest);
    for (int i = 1; i <= sys.potential.extent(); ++i) sys.potential(i) += sys.poisupdate(i);
    if (std::abs(largest) <= sp(1e-6)) break;
  }
}

void timesolve(Simulation& sim, int istep) {
  const Settings& s = sim.settings;
  Systems& sys = sim.systems;
  TransientState& tr = sim.transient;
  tr.timestep = istep;
  tr.potentialprev.vec() = sys.potential.vec();
  tr.landshiftnprev.vec() = sys.landshiftn.vec();
  tr.landshifthhprev.vec() = sys.landshifthh.vec();
  tr.landshiftlhprev.vec() = sys.landshiftlh.vec();
  evaluate_carrier_densities(sim);
  freeze_recombination(sim);
  update_element_fields(sim);
  tr.chargelimit = explicit_charge_limit(sim);
  timepoisson(sim, istep);
  if (s.landscape2d && s.landscapedos) {
    landscapen(sim);
    landscapehh(sim);
    if (s.landwithlh) {
      landscapelh(sim);
    } else {
      sys.landpotlh.vec() = sys.landpothh.vec();
      sys.landshiftlh.vec() = sys.landshifthh.vec();
    }
  }
  tr.timeinnertol = 1e-6;
  ddtimesolvehole(sim, istep);
  ddtimesolve(sim, istep);
}

}  // namespace semitri
