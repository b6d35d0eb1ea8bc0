#include "solver/bias_start.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "numerics/element_entries.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/sparse_lu.hpp"
#include "run/simulation.hpp"
#include "solver/bias_point.hpp"
#include "solver/outer_mixing.hpp"
#include "solver/poisson_assembly.hpp"
#include "transport/continuity_contacts.hpp"
#include "transport/mobility.hpp"

namespace semitri {

namespace {

// At most this many steps of the line beyond its last point are
// extrapolated; a larger jump starts from the last point as it is.
constexpr double kLongestExtrapolation = 2.0;

// The coordinate in which the points a, b and c differ (the others equal),
// or -1 when they do not lie on such a line.
int line_coordinate(const std::array<double, 3>& a, const std::array<double, 3>& b,
                    const std::array<double, 3>& c) {
  int moving = -1;
  for (int k = 0; k < 3; ++k) {
    if (a[k] == b[k] && b[k] == c[k]) continue;
    if (moving >= 0) return -1;
    moving = k;
  }
  return moving;
}

// True when the start was extrapolated.
bool extrapolate(Simulation& sim, const std::array<double, 3>& p) {
  StartHistory& h = sim.state.starts;
  if (h.bias.size() < 2 || h.state.back().size() != 3 * static_cast<size_t>(sim.mesh.nnode))
    return false;
  const std::array<double, 3>& p1 = h.bias[h.bias.size() - 2];
  const std::array<double, 3>& p2 = h.bias.back();
  const int c = line_coordinate(p1, p2, p);
  if (c < 0 || p2[c] == p1[c] || p[c] == p2[c]) return false;
  const double t = (p[c] - p2[c]) / (p2[c] - p1[c]);
  if (!(std::abs(t) <= kLongestExtrapolation)) return false;
  const std::vector<double>& x1 = h.state[h.state.size() - 2];
  const std::vector<double>& x2 = h.state.back();
  Systems& sys = sim.systems;
  const State& st = sim.state;
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    const size_t k = 3 * static_cast<size_t>(i - 1);
    sys.potential(i) = x2[k] + t * (x2[k] - x1[k]);
    sys.efn(i) = std::max(x2[k + 1] + t * (x2[k + 1] - x1[k + 1]), st.contfermimin);
    sys.efp(i) = std::min(x2[k + 2] + t * (x2[k + 2] - x1[k + 2]), st.contfermimax);
  }
  return true;
}

// Calls visit(node, level) once for every node whose carrier level a
// contact holds (carrier 1 electrons, 2 holes), with that level; the first
// contact object that lists a node decides, as in the contact rows.
template <class Visit>
void for_each_contact_level(const Simulation& sim, int carrier, Visit visit) {
  const Mesh& m = sim.mesh;
  const int nn = m.nnode;
  std::vector<char> held(static_cast<size_t>(nn) + 1, 0);
  for (int o = 1; o <= m.nobject; ++o) {
    const int code = m.objectinfo(3, o);
    double level = 0.0;
    if (!continuity_contact_level(sim, code, carrier, 0.0, level)) continue;
    for (int k = 1; k <= m.objectinfo(1, o); ++k) {
      const int n = m.objectnode(k, o);
      if (n < 1 || n > nn || held[static_cast<size_t>(n)]) continue;
      held[static_cast<size_t>(n)] = 1;
      continuity_contact_level(sim, code, carrier, m.gapnode(n), level);
      visit(n, level);
    }
  }
}

// The change of the contact levels from the present state to the point's
// contacts, at the contact nodes (NaN elsewhere): the electron level where a
// contact holds it, else the hole level.
std::vector<double> contact_steps(const Simulation& sim) {
  const Systems& sys = sim.systems;
  std::vector<double> step(static_cast<size_t>(sim.mesh.nnode) + 1, std::nan(""));
  for_each_contact_level(sim, 1, [&](int n, double level) {
    step[static_cast<size_t>(n)] = level - sys.efn(n);
  });
  for_each_contact_level(sim, 2, [&](int n, double level) {
    if (std::isnan(step[static_cast<size_t>(n)])) step[static_cast<size_t>(n)] = level - sys.efp(n);
  });
  return step;
}

// Where a point is not extrapolated (the sweep's own first point, which
// starts from the guess of the sweep's start, the first biased point after
// equilibrium, the first of a new line), the contacts' new levels meet an
// interior that holds the old state: the whole change of a contact falls
// across its first row of triangles, and the decoupled iteration spends its
// first passes on depleted nodes and on minority levels pulled far from
// their carriers. The start spreads each contact's change over the device
// as a small-signal current does: the shift d solves div(sigma grad d) = 0
// with the conductivity sigma = mun n + mup p of the present state (one
// value per triangle, a floor of 1e-12 of the largest keeping insulators
// solvable) and d at the contact nodes their level change. The potential
// and both quasi-Fermi levels move by d, so that every density keeps its
// value: in a uniform resistor this is the solution itself, in a junction
// the change falls across the depletion region. Where the solve fails the
// start is left as it is.
void conductivity_start(Simulation& sim) {
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  const int nn = m.nnode;
  const sprsmatrix& a = sys.sprspoisson;
  if (a.n != nn || a.len <= 0) return;
  const std::vector<double> step = contact_steps(sim);
  bool moves = false, held = false;
  for (int i = 1; i <= nn; ++i) {
    const double d = step[static_cast<size_t>(i)];
    if (std::isnan(d)) continue;
    held = true;
    if (d != 0.0) moves = true;
  }
  if (!held || !moves) return;

  // The densities of the present state (the matrix rebuild of the point
  // cleared them). The contact nodes already carry the potential of the new
  // point, so their densities are not those of the state and are left out.
  evaluate_carrier_densities(sim);
  std::vector<double> sigma(static_cast<size_t>(m.nelem) + 1, 0.0);
  double largest = 0.0;
  for (int e = 1; e <= m.nelem; ++e) {
    const double mun = std::max(elementmobility(sim.out, sim.settings, m, e, 1), 0.0);
    const double mup = std::max(elementmobility(sim.out, sim.settings, m, e, 3), 0.0);
    double c = 0.0;
    int count = 0;
    for (int k = 1; k <= 3; ++k) {
      const int i = m.elemnode(k, e);
      if (!std::isnan(step[static_cast<size_t>(i)])) continue;
      c += mun * std::max(m.ndens(i), 0.0) + mup * std::max(m.pdens(i), 0.0);
      ++count;
    }
    const double mean = count > 0 ? c / count : 0.0;
    sigma[static_cast<size_t>(e)] = std::isfinite(mean) ? mean : 0.0;
    largest = std::max(largest, sigma[static_cast<size_t>(e)]);
  }
  if (!(largest > 0.0) || !std::isfinite(largest)) return;

  const Array2<int>& entries = element_entries(sim.out, m, sys);
  std::vector<double> values(static_cast<size_t>(a.len), 0.0);
  for (int e = 1; e <= m.nelem; ++e) {
    const ShapeGradients g = shape_gradients(m, e);
    const double c = g.area * std::max(sigma[static_cast<size_t>(e)], 1e-12 * largest);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        values[static_cast<size_t>(entries(3 * i + j + 1, e) - 1)] +=
            c * (g.b[i] * g.b[j] + g.c[i] * g.c[j]);
  }
  std::vector<double> rhs(static_cast<size_t>(nn), 0.0), d(static_cast<size_t>(nn), 0.0);
  for (int i = 1; i <= nn; ++i) {
    const double s = step[static_cast<size_t>(i)];
    if (std::isnan(s)) continue;
    for (int q = a.rowptr(i); q < a.rowptr(i + 1); ++q)
      values[static_cast<size_t>(q - 1)] = a.jcol(q) == i ? 1.0 : 0.0;
    rhs[static_cast<size_t>(i - 1)] = s;
  }

  std::shared_ptr<const SparsePattern> pattern = sys.sparsepattern;
  if (!pattern || !pattern->same_pattern(nn, a.rowptr.data(), a.jcol.data())) {
    int status = 0;
    pattern = SparsePattern::analyse(nn, a.rowptr.data(), a.jcol.data(), status);
    if (!pattern || status != 0) return;
  }
  SparseLU lu;
  if (lu.factorise(pattern, values.data(), false) != 0) return;
  if (lu.solve(rhs.data(), d.data()) != 0) return;
  for (double v : d)
    if (!std::isfinite(v)) return;

  const State& st = sim.state;
  for (int i = 1; i <= nn; ++i) {
    if (!std::isnan(step[static_cast<size_t>(i)])) continue;
    const double v = d[static_cast<size_t>(i - 1)];
    sys.potential(i) += v;
    sys.efn(i) = std::max(sys.efn(i) + v, st.contfermimin);
    sys.efp(i) = std::min(sys.efp(i) + v, st.contfermimax);
  }
}

// The quasi-Fermi levels that the contacts hold, at their nodes.
void contact_levels(Simulation& sim) {
  Systems& sys = sim.systems;
  for_each_contact_level(sim, 1, [&](int n, double level) { sys.efn(n) = level; });
  for_each_contact_level(sim, 2, [&](int n, double level) { sys.efp(n) = level; });
}

}  // namespace

void bias_point_start(Simulation& sim, double vg, double vs, double vd) {
  contactfermibounds(sim);
  const bool biased = carries_current(sim);
  // Also at the sweep's first point: left at the guess's levels, a biased
  // contact's level spreads through its region by the continuity steps
  // while the potential stays (in a transistor's base the holes then exceed
  // the doping by e^(Vbe/kT)), and the Newton steps crawl back by one kT
  // each while the damping falls to its floor.
  if (!extrapolate(sim, {vg, vs, vd}) && biased)
    conductivity_start(sim);
  if (biased) contact_levels(sim);
}

void record_bias_point(Simulation& sim, double vg, double vs, double vd) {
  StartHistory& h = sim.state.starts;
  if (!sim.state.converged) {
    h.clear();
    return;
  }
  h.bias.push_back({vg, vs, vd});
  h.state.push_back(gather_state(sim));
  if (h.bias.size() > 2) {
    h.bias.erase(h.bias.begin());
    h.state.erase(h.state.begin());
  }
}

}  // namespace semitri
