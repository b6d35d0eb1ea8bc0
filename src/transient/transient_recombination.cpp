// Recombination and generation of a transient time step. The laws of every
// node are evaluated once per step, at the previous time level, by the
// routine the continuity equations of the sweep use: each law K (n p - ni^2)
// puts K n p into the matrix (times the Slotboom variable solved for) and
// -K ni^2 into the load, both with the same K and the same ni^2, so the net
// rate vanishes at equilibrium.
#include <string>

#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transport/recombination.hpp"

namespace semitri {

void freeze_recombination(Simulation& sim) {
  const int nn = sim.mesh.nnode;
  std::vector<NodeRecombination>& r = sim.transient.recomb;
  r.assign(static_cast<size_t>(nn) + 1, NodeRecombination{});
  for (int i = 1; i <= nn; ++i) r[static_cast<size_t>(i)] = node_recombination(sim, i);
}

double calculaterecombtime(Simulation& sim, int i, int carrier) {
  const std::vector<NodeRecombination>& r = sim.transient.recomb;
  if (r.size() != static_cast<size_t>(sim.mesh.nnode) + 1)
    stop_run(sim.out, {"Error! the recombination of the time step is not evaluated (node " +
                       std::to_string(i) + ")"});
  return calculaterecomb(sim.settings, sim.mesh, i, carrier, r[static_cast<size_t>(i)]);
}

}  // namespace semitri
