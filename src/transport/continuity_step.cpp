#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/linear_solve.hpp"
#include "run/simulation.hpp"
#include "transport/continuity.hpp"
#include "transport/element_fields.hpp"
#include "transport/terminal_currents.hpp"

namespace semitri {

namespace {

// Repairs the solution of a continuity system before the quasi-Fermi level
// is taken from it: an exact zero becomes 1e-300 (with one message line), a
// negative value marks the node in badnode and counts by its absolute value.
// A value that is not finite stops the run.
void repair_solution(Simulation& sim, Array1<double>& slot, const char* zero_message,
                     const char* name) {
  Mesh& m = sim.mesh;
  const int nn = m.totalnode;
  bool zero = false;
  for (int i = 1; i <= nn; ++i) {
    if (!std::isfinite(slot(i)))
      stop_run(sim.out, {std::string("Error! the ") + name + " continuity solution is " +
                         free_item(slot(i)) + " at node " + std::to_string(i)},
               1);
    if (slot(i) == 0.0) zero = true;
  }
  if (zero) say(sim.out, zero_message);
  for (int i = 1; i <= nn; ++i) {
    if (slot(i) == 0.0) slot(i) = 1e-300;
    if (slot(i) < 0.0) m.badnode(i) = 0;
  }
}

// Solves continuity system `id`; a failure that the solver stops on (after
// its own lines) becomes a non-zero status, so that the step's own messages
// follow before the run stops.
int continuity_solve(Simulation& sim, int id) {
  int status = 0;
  try {
    solvelinearsystem(sim, id, status);
  } catch (const RunStop& stop) {
    status = stop.status() != 0 ? stop.status() : 1;
  }
  return status;
}

}  // namespace

void efn_from_slotn(Simulation& sim) {
  Systems& sys = sim.systems;
  repair_solution(sim, sys.slotn, "error to solve the inverse", "electron");
  const double bound0 = sim.state.contfermimin;
  for (int i = 1; i <= sim.mesh.totalnode; ++i) {
    const double kt = kBoltzmannEv * sys.tlattice(i);
    const double e = sys.potential(i) + kt * std::log(std::abs(sys.slotn(i)));
    const double bound = sim.settings.heatiterative ? bound0 - kt : bound0;
    sys.efn(i) = bound > e ? bound : e;
  }
}

void efp_from_slotp(Simulation& sim) {
  Systems& sys = sim.systems;
  repair_solution(sim, sys.slotp, "error to solve the inverse for Efp", "hole");
  const double bound = sim.state.contfermimax;
  for (int i = 1; i <= sim.mesh.totalnode; ++i) {
    const double kt = kBoltzmannEv * sys.tlattice(i);
    const double e =
        sys.potential(i) - sim.mesh.gapnode(i) - kt * std::log(std::abs(sys.slotp(i)));
    sys.efp(i) = bound < e ? bound : e;
  }
}

void update_element_fields(Simulation& sim) {
  Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const bool affinity = sim.settings.affinity;
  const int ne = m.nelem;
#pragma omp parallel for schedule(static) num_threads(loop_team(ne))
  for (int e = 1; e <= ne; ++e) {
    double potx, poty, bandx, bandy;
    potential_gradients(m, sys, affinity, e, potx, poty, bandx, bandy);
    m.elemfield(e, kGradpotx) = potx;
    m.elemfield(e, kGradpoty) = poty;
    m.elemfield(e, kEfieldx) = bandx;
    m.elemfield(e, kEfieldy) = bandy;
  }
}

void ddsolve(Simulation& sim) {
  update_element_fields(sim);
  const ContinuityRows rows = fill_continuity(sim, 1);
  const int status = continuity_solve(sim, 2);
  if (status != 0)
    stop_run(sim.out,
             {"There is an error in solving Efn inverse with lapck",
              "The program jumps out of calculating Efn"},
             1);
  efn_from_slotn(sim);
  contactcurrentn(sim, rows);
  State& st = sim.state;
  st.curnsource *= kElementaryCharge;
  st.curndrain *= kElementaryCharge;
  st.curngate *= kElementaryCharge;
  st.curnother *= kElementaryCharge;
}

void ddsolvehole(Simulation& sim) {
  const ContinuityRows rows = fill_continuity(sim, 2);
  const int status = continuity_solve(sim, 3);
  if (status != 0)
    stop_run(sim.out,
             {"There is an error in solving Efp inverse with lapck",
              "The program jumps out of calculating Efp"},
             1);
  efp_from_slotp(sim);
  contactcurrentp(sim, rows);
  State& st = sim.state;
  st.curpsource *= kElementaryCharge;
  st.curpdrain *= kElementaryCharge;
  st.curpgate *= kElementaryCharge;
  st.curpother *= kElementaryCharge;
}

}  // namespace semitri
