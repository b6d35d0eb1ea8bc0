#include "transport/density_cache.hpp"

#include "common/threads.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Everything the Boltzmann sums read, in one vector.
std::vector<double> sum_inputs(const Simulation& sim) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const int nn = m.nnode, ne = m.nelem;
  std::vector<double> v;
  v.reserve(5 * static_cast<size_t>(nn) + 5 * static_cast<size_t>(ne) + 4 * kQuadCapacity + 3);
  v.push_back(nn);
  v.push_back(ne);
  v.push_back(sys.quadnpt);
  for (int q = 1; q <= sys.quadnpt; ++q) {
    v.push_back(sys.quadx(q));
    v.push_back(sys.quady(q));
    v.push_back(sys.quadw(q));
  }
  for (const Array1<double>* a : {&sys.potential, &m.gapnode, &sys.landshiftn, &sys.landshifthh,
                                  &sys.landshiftlh})
    for (int i = 1; i <= nn; ++i) v.push_back((*a)(i));
  for (const Array1<double>* a : {&m.telement, &m.elemarea, &m.ncelem, &m.nvelem, &m.nvlhelem})
    for (int e = 1; e <= ne; ++e) v.push_back((*a)(e));
  return v;
}

}  // namespace

const DensityCache& boltzmann_density_sums(Simulation& sim) {
  DensityCache& c = sim.densitycache;
  std::vector<double> inputs = sum_inputs(sim);
  if (inputs == c.inputs) return c;
  const Mesh& m = sim.mesh;
  const int ne = m.nelem;
  const ElementData d{sim.settings, sim.statistics, m, sim.systems};
  c.electron.assign(static_cast<size_t>(ne), ScaledSum{});
  c.hole.assign(static_cast<size_t>(ne), ScaledSum{});
#pragma omp parallel for schedule(static) num_threads(loop_team(ne))
  for (int e = 1; e <= ne; ++e) {
    const ElectronTriples t = electron_triples(m, sim.systems, e);
    const HoleTriples h = hole_triples(m, sim.systems, e);
    c.electron[static_cast<size_t>(e - 1)] = electron_density_sum(d, e, t.a, t.b, t.s, false);
    c.hole[static_cast<size_t>(e - 1)] =
        hole_density_sum(d, e, h.ah, h.bh, h.al, h.bl, h.sh, false);
  }
  c.inputs = std::move(inputs);
  return c;
}

}  // namespace semitri
