#include "transport/density_cache.hpp"

#include "common/threads.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Everything the Boltzmann sums read, in order, handed to `take` one
// value at a time; false as soon as take does.
template <class Take>
bool each_sum_input(const Simulation& sim, Take&& take) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const int nn = m.nnode, ne = m.nelem;
  if (!take(nn) || !take(ne) || !take(sys.quadnpt)) return false;
  for (int q = 1; q <= sys.quadnpt; ++q)
    if (!take(sys.quadx(q)) || !take(sys.quady(q)) || !take(sys.quadw(q))) return false;
  for (const Array1<double>* a : {&sys.potential, &m.gapnode, &sys.landshiftn, &sys.landshifthh,
                                  &sys.landshiftlh})
    for (int i = 1; i <= nn; ++i)
      if (!take((*a)(i))) return false;
  for (const Array1<double>* a : {&m.telement, &m.elemarea, &m.ncelem, &m.nvelem, &m.nvlhelem})
    for (int e = 1; e <= ne; ++e)
      if (!take((*a)(e))) return false;
  return true;
}

// True when the inputs are those the sums were built from (compared in
// place: the electron, hole and current passes of one iteration find them
// unchanged).
bool same_inputs(const Simulation& sim, const std::vector<double>& kept) {
  size_t k = 0;
  const bool same = each_sum_input(sim, [&](double x) {
    // Compared as a vector of doubles compares: NaN never equals.
    return k < kept.size() && kept[k++] == x;
  });
  return same && k == kept.size();
}

std::vector<double> sum_inputs(const Simulation& sim) {
  std::vector<double> v;
  v.reserve(5 * static_cast<size_t>(sim.mesh.nnode) + 5 * static_cast<size_t>(sim.mesh.nelem) +
            4 * kQuadCapacity + 3);
  each_sum_input(sim, [&](double x) {
    v.push_back(x);
    return true;
  });
  return v;
}

}  // namespace

const DensityCache& boltzmann_density_sums(Simulation& sim) {
  DensityCache& c = sim.densitycache;
  if (!c.inputs.empty() && same_inputs(sim, c.inputs)) return c;
  std::vector<double> inputs = sum_inputs(sim);
  const Mesh& m = sim.mesh;
  const int ne = m.nelem;
  const BoltzmannRule rule(sim.systems);
  c.electron.assign(static_cast<size_t>(ne), ScaledSum{});
  c.hole.assign(static_cast<size_t>(ne), ScaledSum{});
#pragma omp parallel for schedule(static) num_threads(loop_team(ne))
  for (int e = 1; e <= ne; ++e) {
    const ElectronTriples t = electron_triples(m, sim.systems, e);
    const HoleTriples h = hole_triples(m, sim.systems, e);
    c.electron[static_cast<size_t>(e - 1)] = boltzmann_electron_sum(rule, m, e, t.a);
    c.hole[static_cast<size_t>(e - 1)] = boltzmann_hole_sum(rule, m, e, h.ah, h.al);
  }
  c.inputs = std::move(inputs);
  return c;
}

}  // namespace semitri
