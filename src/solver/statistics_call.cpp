/*
 * Binds the statistics and density routines to one simulation, so callers pass only an energy and
 * a temperature, or nothing but the simulation. Arguments not offered to the caller are fixed at
 * 0.
 */
#include "solver/statistics_call.hpp"

#include "materials/carrier_density.hpp"
#include "materials/statistics_functions.hpp"
#include "run/simulation.hpp"
#include "solver/poisson_assembly.hpp"

namespace semitri {

double fermigamma_of(const Simulation& sim, double e, double t, int slice) {
  return fermigamma(sim.settings, sim.statistics, e, t, slice, 0.0);
}

double fermihalf_of(const Simulation& sim, double e, double t) {
  return fermihalf(sim.settings, sim.statistics, e, t, 0, 0.0);
}

double fermihalfderiv_of(const Simulation& sim, double e, double t) {
  return fermihalfderiv(sim.settings, sim.statistics, e, t, 0, 0.0);
}

void evaluate_carrier_densities(Simulation& sim) {
  Systems& sys = sim.systems;
  const CrossSectionQuantum& xs = sim.xsection;
  // The derivative of the quantum density is handed over only when it has one entry per node of
  // totalnode; at any other size the field is null.
  const CarrierFields f{sys.potential,   sys.efn,           sys.efp,
                        sys.tlattice,    sys.landshiftn,    sys.landshifthh,
                        sys.landshiftlh, xs.quantumdensity,
                        xs.qdensderiv.extent() == sim.mesh.totalnode ? &xs.qdensderiv : nullptr};
  // The Boltzmann branch takes no statistics tables; both branches get the same fields.
  if (sim.settings.iffermiboltzman)
    carrierdensityboltz(sim.settings, f, sys.evnode, sim.mesh);
  else
    carrierdensity(sim.settings, sim.statistics, f, sys.evnode, sim.mesh);
}

}  // namespace semitri
