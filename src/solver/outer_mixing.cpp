#include "solver/outer_mixing.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"
#include "run/simulation.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/thermal_dos.hpp"

namespace semitri {

void OuterMixing::reset() {
  input.clear();
  last_out.clear();
  last_res.clear();
  dout.clear();
  dres.clear();
  last_norm = 0.0;
  key.fill(0.0);
  have_input = have_last = false;
}

namespace {

// With the heat relaxed into the iteration (from the point's latch on) the
// lattice temperature is part of the state, and the relaxed heat solve part
// of the map.
bool mixes_temperature(const Simulation& sim) {
  return relaxes_heat(sim.settings) && sim.state.relaxlatch;
}

// The mixed state: gather_state, then the lattice temperature of every node
// when it is mixed.
std::vector<double> mixing_state(const Simulation& sim) {
  std::vector<double> x = gather_state(sim);
  if (mixes_temperature(sim))
    for (int i = 1; i <= sim.mesh.nnode; ++i) x.push_back(sim.systems.tlattice(i));
  return x;
}

std::array<double, kMixingKey> map_key(const Simulation& sim) {
  const Settings& s = sim.settings;
  const State& st = sim.state;
  const Systems& sys = sim.systems;
  // Temperatures and landscape shifts that an iteration relaxes change the
  // map too; their sums tell when they moved.
  double temperature = 0.0, shift = 0.0;
  const bool mixed = mixes_temperature(sim);
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    if (!mixed) temperature += sys.tlattice(i);
    shift += sys.landshiftn(i) + sys.landshifthh(i) + sys.landshiftlh(i);
  }
  // The series-resistor corrections show in the contact voltages: counting
  // them as well would forget the history at every iteration near the
  // solution, where they are made whether a resistor is set or not.
  return {st.vgate,      s.vdrain,    s.vsource,
          s.vbase,       s.vref,      st.constigoffset,
          st.updlimitkt, st.recombon ? 1.0 : 0.0, s.impacton ? 1.0 : 0.0,
          st.damping,    temperature, shift};
}

// Squared weights: the potential in full, each level by its carrier's share,
// a mixed temperature as kT.
std::vector<double> weights(const Simulation& sim, size_t size) {
  const Mesh& m = sim.mesh;
  const int n = m.nnode;
  std::vector<double> w(size, kBoltzmannEv * kBoltzmannEv);
  for (int i = 1; i <= n; ++i) {
    const size_t k = 3 * static_cast<size_t>(i - 1);
    const double a = std::max(m.ndens(i), 0.0), b = std::max(m.pdens(i), 0.0);
    const double total = a + b;
    w[k] = 1.0;
    w[k + 1] = total > 0.0 ? a / total : 0.0;
    w[k + 2] = total > 0.0 ? b / total : 0.0;
  }
  return w;
}

double dot(const std::vector<double>& a, const std::vector<double>& b,
           const std::vector<double>& w) {
  double s = 0.0;
  for (size_t k = 0; k < a.size(); ++k) s += w[k] * a[k] * b[k];
  return s;
}

// Solves the small symmetric system g x = r (m unknowns) by Gaussian
// elimination with partial pivoting; false when it is singular.
bool solve_small(std::vector<double> g, std::vector<double>& r, int m) {
  for (int c = 0; c < m; ++c) {
    int p = c;
    for (int i = c + 1; i < m; ++i)
      if (std::abs(g[i * m + c]) > std::abs(g[p * m + c])) p = i;
    if (!(std::abs(g[p * m + c]) > 0.0)) return false;
    if (p != c) {
      for (int j = 0; j < m; ++j) std::swap(g[c * m + j], g[p * m + j]);
      std::swap(r[c], r[p]);
    }
    for (int i = c + 1; i < m; ++i) {
      const double f = g[i * m + c] / g[c * m + c];
      for (int j = c; j < m; ++j) g[i * m + j] -= f * g[c * m + j];
      r[i] -= f * r[c];
    }
  }
  for (int c = m - 1; c >= 0; --c) {
    double s = r[c];
    for (int j = c + 1; j < m; ++j) s -= g[c * m + j] * r[j];
    r[c] = s / g[c * m + c];
  }
  for (int c = 0; c < m; ++c)
    if (!std::isfinite(r[c])) return false;
  return true;
}

// The mixing coefficients for the residual f over the held differences.
bool coefficients(const OuterMixing& h, const std::vector<double>& f,
                  const std::vector<double>& w, std::vector<double>& gamma) {
  const int m = static_cast<int>(h.dres.size());
  std::vector<double> g(static_cast<size_t>(m) * m);
  gamma.assign(static_cast<size_t>(m), 0.0);
  double trace = 0.0;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) g[i * m + j] = g[j * m + i] = dot(h.dres[i], h.dres[j], w);
    gamma[i] = dot(h.dres[i], f, w);
    trace += g[i * m + i];
  }
  if (!(trace > 0.0)) return false;
  // A little Tikhonov regularisation keeps nearly parallel differences from
  // giving huge coefficients of opposite sign.
  for (int i = 0; i < m; ++i) g[i * m + i] += 1e-10 * trace;
  if (!solve_small(g, gamma, m)) return false;
  double size = 0.0;
  for (double c : gamma) size += std::abs(c);
  return size <= kMixingBound;
}

void scatter(Simulation& sim, const std::vector<double>& x) {
  Systems& sys = sim.systems;
  const State& st = sim.state;
  const int n = sim.mesh.nnode;
  if (x.size() > 3 * static_cast<size_t>(n)) {
    // A mixed temperature stays below the relaxation's ceiling and above 0 K
    // (else the node keeps its own); the band parameters follow it.
    for (int i = 1; i <= n; ++i) {
      const double t = x[3 * static_cast<size_t>(n) + static_cast<size_t>(i - 1)];
      if (t > 0.0) sys.tlattice(i) = std::min(kRelaxedLimit, t);
    }
    element_temperatures(sim);
    updatethermaldos(sim);
  }
  const double kt = kBoltzmannEv * sim.settings.opertemp;
  const double nbound = sim.settings.heatiterative ? st.contfermimin - kt : st.contfermimin;
  for (int i = 1; i <= n; ++i) {
    const size_t k = 3 * static_cast<size_t>(i - 1);
    sys.potential(i) = x[k];
    sys.efn(i) = std::max(x[k + 1], nbound);
    sys.efp(i) = std::min(x[k + 2], st.contfermimax);
  }
}

}  // namespace

std::vector<double> gather_state(const Simulation& sim) {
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

void mix_outer_state(Simulation& sim) {
  OuterMixing& h = sim.state.mixing;
  std::vector<double> out = mixing_state(sim);
  const std::array<double, kMixingKey> key = map_key(sim);
  if (!h.have_input || key != h.key || h.input.size() != out.size()) {
    // A new map: its history starts with this state as the input.
    h.reset();
    h.key = key;
    h.input = std::move(out);
    h.have_input = true;
    return;
  }
  const std::vector<double> w = weights(sim, out.size());
  // The share each component takes of the combination: its weight, a
  // temperature in full.
  std::vector<double> share = w;
  for (size_t k = 3 * static_cast<size_t>(sim.mesh.nnode); k < share.size(); ++k) share[k] = 1.0;
  std::vector<double> res(out.size());
  for (size_t k = 0; k < out.size(); ++k) res[k] = out[k] - h.input[k];
  const double norm = std::sqrt(dot(res, res, w));
  const double ratio = h.have_last && h.last_norm > 0.0 ? norm / h.last_norm : 1.0;
  if (!(std::abs(sim.state.error) < kMixingStart) || (h.have_last && norm > 10.0 * h.last_norm)) {
    // Far from the solution the map is not smooth enough for its history
    // to predict it, and a growing residual has left the history behind.
    h.dout.clear();
    h.dres.clear();
  } else if (h.have_last) {
    std::vector<double> a(out.size()), b(out.size());
    for (size_t k = 0; k < out.size(); ++k) {
      a[k] = out[k] - h.last_out[k];
      b[k] = res[k] - h.last_res[k];
    }
    h.dout.push_back(std::move(a));
    h.dres.push_back(std::move(b));
    if (static_cast<int>(h.dres.size()) > kMixingDepth) {
      h.dout.erase(h.dout.begin());
      h.dres.erase(h.dres.begin());
    }
  }
  h.last_out = out;
  h.last_res = res;
  h.last_norm = norm;
  h.have_last = true;

  std::vector<double> gamma;
  // Where the plain map contracts fast it is left alone.
  if (!h.dres.empty() && std::abs(sim.state.error) < kMixingStart && ratio > kMixingRatio &&
      coefficients(h, res, w, gamma)) {
    // Each component takes the combination by its weight: the potential
    // in full, a level by its carrier's share (a minority level keeps the
    // map's own value).
    for (size_t j = 0; j < gamma.size(); ++j)
      for (size_t k = 0; k < out.size(); ++k) out[k] -= share[k] * gamma[j] * h.dout[j][k];
    scatter(sim, out);
    h.input = mixing_state(sim);
  } else {
    h.input = std::move(out);
  }
}

}  // namespace semitri
