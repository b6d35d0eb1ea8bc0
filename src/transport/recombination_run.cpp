/*
 * Unpacks a Simulation into the separate settings, mesh, statistics and state arguments that the
 * same-named recombination overloads take, keeping the computation there.
 */
#include "run/simulation.hpp"
#include "transport/recombination.hpp"

namespace semitri {

NodeRecombination node_recombination(const Simulation& sim, int i) {
  return node_recombination(sim.settings, sim.statistics, sim.mesh, sim.systems,
                            sim.state.recombon, i);
}

double calculaterecomb(Simulation& sim, int i, int carrier) {
  return calculaterecomb(sim.settings, sim.mesh, i, carrier, node_recombination(sim, i));
}

}  // namespace semitri
