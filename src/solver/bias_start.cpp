#include "solver/bias_start.hpp"

#include <cmath>
#include <vector>

#include "run/simulation.hpp"
#include "solver/bias_point.hpp"
#include "transport/continuity_contacts.hpp"

namespace semitri {

namespace {

// At most this many steps of the line beyond its last point are
// extrapolated; a larger jump starts from the last point as it is.
constexpr double kLongestExtrapolation = 2.0;

std::vector<double> gather(const Simulation& sim) {
  const Systems& sys = sim.systems;
  const int n = sim.mesh.nnode;
  std::vector<double> x(3 * static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const size_t k = 3 * static_cast<size_t>(i - 1);
    x[k] = sys.potential(i);
    x[k + 1] = sys.efn(i);
    x[k + 2] = sys.efp(i);
  }
  return x;
}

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

void extrapolate(Simulation& sim, const std::array<double, 3>& p) {
  StartHistory& h = sim.state.starts;
  if (h.bias.size() < 2 || h.state.back().size() != 3 * static_cast<size_t>(sim.mesh.nnode))
    return;
  const std::array<double, 3>& p1 = h.bias[h.bias.size() - 2];
  const std::array<double, 3>& p2 = h.bias.back();
  const int c = line_coordinate(p1, p2, p);
  if (c < 0 || p2[c] == p1[c] || p[c] == p2[c]) return;
  const double t = (p[c] - p2[c]) / (p2[c] - p1[c]);
  if (!(std::abs(t) <= kLongestExtrapolation)) return;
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
}

// The quasi-Fermi levels that the contacts hold, at their nodes (the first
// contact object that lists a node decides, as in the contact rows).
void contact_levels(Simulation& sim) {
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  const int nn = m.nnode;
  for (int carrier = 1; carrier <= 2; ++carrier) {
    std::vector<char> held(static_cast<size_t>(nn) + 1, 0);
    Array1<double>& level = carrier == 1 ? sys.efn : sys.efp;
    for (int o = 1; o <= m.nobject; ++o) {
      const int code = m.objectinfo(3, o);
      double probe = 0.0;
      if (!continuity_contact_level(sim, code, carrier, 0.0, probe)) continue;
      for (int k = 1; k <= m.objectinfo(1, o); ++k) {
        const int n = m.objectnode(k, o);
        if (n < 1 || n > nn || held[static_cast<size_t>(n)]) continue;
        held[static_cast<size_t>(n)] = 1;
        continuity_contact_level(sim, code, carrier, m.gapnode(n), level(n));
      }
    }
  }
}

}  // namespace

void bias_point_start(Simulation& sim, double vg, double vs, double vd) {
  contactfermibounds(sim);
  extrapolate(sim, {vg, vs, vd});
  if (point_is_biased(sim) && !gate_bias_without_current(sim)) contact_levels(sim);
}

void record_bias_point(Simulation& sim, double vg, double vs, double vd) {
  StartHistory& h = sim.state.starts;
  if (!sim.state.converged) {
    h.clear();
    return;
  }
  h.bias.push_back({vg, vs, vd});
  h.state.push_back(gather(sim));
  if (h.bias.size() > 2) {
    h.bias.erase(h.bias.begin());
    h.state.erase(h.state.begin());
  }
}

}  // namespace semitri
