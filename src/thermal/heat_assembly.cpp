#include "thermal/heat_assembly.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "common/constants.hpp"
#include "common/console.hpp"
#include "common/stop.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "thermal/device_window.hpp"

namespace semitri {

namespace {

constexpr double kRateCap = 1e29;  // cm^-3 s^-1, largest rate taken as heat

uint64_t edge_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

bool valid_node(const Mesh& m, int i) { return i >= 1 && i <= m.nnode; }

// Calls f(j, k, a, b) for every edge j, from node a to node b, of every
// heat-exchange boundary object k, in the order of the objects and edges.
template <class F>
void for_each_exchange_side(const Mesh& m, F&& f) {
  for (int k = 1; k <= m.nobject; ++k) {
    if (m.objectinfo(3, k) != kHeatExchangeCode) continue;
    for (int j = 1; j <= m.objectinfo(2, k); ++j)
      f(j, k, m.objectedge(1, j, k), m.objectedge(2, j, k));
  }
}

// The window power density of the heat-only run at the triangle's centroid.
double window_power_density(const Simulation& sim, int e) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  if (!in_window_with_border(s, m.xelem(e), m.yelem(e))) return 0.0;
  return sim.thermal.heatpower / std::abs((s.xend[2] - s.xend[1]) * (s.yend[1] - s.yend[2]));
}

// Means of a node array over the three vertices of e.
double vertex_mean(const Mesh& m, int e, int rate) {
  double sum = 0.0;
  for (int v = 1; v <= 3; ++v) sum += m.ratenode(m.elemnode(v, e), rate);
  return sum / 3.0;
}

double vertex_gap(const Mesh& m, int e) {
  return (m.gapnode(m.elemnode(1, e)) + m.gapnode(m.elemnode(2, e)) +
          m.gapnode(m.elemnode(3, e))) /
         3.0;
}

}  // namespace

double calculateheatsource(const Simulation& sim, int e) {
  const Settings& s = sim.settings;
  if (s.heatsource) return window_power_density(sim, e);
  const Mesh& m = sim.mesh;
  const ElementGradients g = calculategradients(m, sim.systems, s.affinity, e);
  double h = std::abs(g.efnx * m.elemfield(e, 5)) + std::abs(g.efny * m.elemfield(e, 6)) +
             std::abs(g.efpx * m.elemfield(e, 7)) + std::abs(g.efpy * m.elemfield(e, 8));
  if (s.usenonraugrasheat) {
    const double eg = vertex_gap(m, e);
    if (s.ifshockley) h += std::min(kRateCap, vertex_mean(m, e, 2)) * eg * kElementaryCharge;
    if (s.useauger) h += std::min(kRateCap, vertex_mean(m, e, 3)) * eg * kElementaryCharge;
  }
  return std::max(0.0, h);
}

double jouleheat(const Simulation& sim, int e) {
  const Settings& s = sim.settings;
  if (s.heatsource) return window_power_density(sim, e);
  const Mesh& m = sim.mesh;
  if (!in_window_with_border(s, m.xelem(e), m.yelem(e))) return 0.0;
  double nav = 0.0, pav = 0.0;
  for (int v = 1; v <= 3; ++v) {
    nav += m.ndens(m.elemnode(v, e)) / 3.0;
    pav += m.pdens(m.elemnode(v, e)) / 3.0;
  }
  const double jnx = m.elemfield(e, 5), jny = m.elemfield(e, 6);
  const double jpx = m.elemfield(e, 7), jpy = m.elemfield(e, 8);
  // A carrier without conductance (no carriers or no mobility) carries no
  // Joule heat.
  const double sn = kElementaryCharge * nav * m.munelem(e);
  const double sp_ = kElementaryCharge * pav * m.mupelem(e);
  double h = 0.0;
  if (sn != 0.0) h += (jnx * jnx + jny * jny) / sn;
  if (sp_ != 0.0) h += (jpx * jpx + jpy * jpy) / sp_;
  if (s.ifshockley) h += vertex_mean(m, e, 2) * vertex_gap(m, e) * kElementaryCharge;
  return std::max(0.0, h);
}

void set_exchange_conductivity(Simulation& sim) {
  const Mesh& m = sim.mesh;
  ThermalState& th = sim.thermal;
  int longest = 0;
  for (int k = 1; k <= m.nobject; ++k)
    if (m.objectinfo(3, k) == kHeatExchangeCode) longest = std::max(longest, m.objectinfo(2, k));
  th.exchangecond.allocate(longest, m.nobject);
  // Every exchange edge, then one pass over the triangles for their owners.
  std::unordered_map<uint64_t, int> owner;
  for_each_exchange_side(m, [&](int, int, int a, int b) { owner.emplace(edge_key(a, b), 0); });
  if (!owner.empty())
    for (int e = 1; e <= m.nelem; ++e)
      for (int v = 1; v <= 3; ++v) {
        auto it = owner.find(edge_key(m.elemnode(v, e), m.elemnode(v % 3 + 1, e)));
        if (it != owner.end() && it->second == 0) it->second = e;
      }
  for_each_exchange_side(m, [&](int j, int k, int a, int b) {
    const int e = owner[edge_key(a, b)];
    if (e == 0)
      stop_run(sim.out,
               {free_line("Error! edge", j, "of the heat-exchange boundary object", k, "(nodes",
                          a, "and", b,
                          ") is not a side of any triangle, so it has no conductivity. "
                          "Check the mesh objects of code 99")
                    .substr(1)});
    th.exchangecond(j, k) = sim.settings.thermalcond(m.elemregion(e));
  });
  th.exchangeready = true;
}

namespace {

// The time form's exchange loss at node i, coef(i) (T(i) - opertemp), taken
// at the old temperature, is stable for the step dt only while dt coef(i) <
// 2 C(i) (C the node's lumped capacity, in rhsdiag after the element loop):
// about dt < c h d / kappa. Marks the nodes where it is not; the first time
// in a run that some are, one console line gives the stable limit.
std::vector<char> implicit_exchange_nodes(Simulation& sim, const std::vector<double>& coef) {
  const Systems& sys = sim.systems;
  const double dt = sim.settings.heattstep;
  std::vector<char> implicit(coef.size(), 0);
  double limit = std::numeric_limits<double>::infinity();
  int count = 0;
  for (size_t i = 1; i < coef.size(); ++i) {
    if (!(coef[i] > 0.0)) continue;
    const double c = sys.rhsdiag(static_cast<int>(i));
    limit = std::min(limit, 2.0 * c / coef[i]);
    if (dt * coef[i] < 2.0 * c) continue;
    implicit[i] = 1;
    ++count;
  }
  if (count > 0 && !sim.thermal.implicitexchangesaid) {
    sim.thermal.implicitexchangesaid = true;
    say(sim.out, "Note: the heat time step", dt, "s exceeds the stable limit", limit,
        "s of the heat-exchange loss at the old temperature at", count,
        "boundary nodes; there the loss is taken at the new temperature");
  }
  return implicit;
}

// Calls f(a, b, kb, half) for every edge (a, b) of the heat-exchange boundary
// objects, with its conductivity kb and half its length.
template <class F>
void for_each_exchange_edge(const Simulation& sim, F&& f) {
  const Mesh& m = sim.mesh;
  for_each_exchange_side(m, [&](int j, int k, int a, int b) {
    const double half = 0.5 * std::hypot(m.xnode(a) - m.xnode(b), m.ynode(a) - m.ynode(b));
    f(a, b, sim.thermal.exchangecond(j, k), half);
  });
}

}  // namespace

void setheatboundary(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  if (!sim.thermal.exchangeready) set_exchange_conductivity(sim);
  const bool timeform = sim.thermal.heattimemode;
  const double d = s.heatbndistance, t0 = s.opertemp;
  std::vector<char> implicit;
  std::vector<double> coef;
  if (timeform) {
    sys.rhsbnd.fill(0.0);
    coef.assign(static_cast<size_t>(m.nnode) + 1, 0.0);
    for_each_exchange_edge(sim, [&](int a, int b, double kb, double half) {
      coef[static_cast<size_t>(a)] += kb * half / d;
      coef[static_cast<size_t>(b)] += kb * half / d;
    });
    implicit = implicit_exchange_nodes(sim, coef);
  }
  for_each_exchange_edge(sim, [&](int a, int b, double kb, double half) {
    if (timeform) {
      if (!implicit[static_cast<size_t>(a)])
        sys.rhsbnd(a) -= kb * half * (sys.tlattice(a) - t0) / d;
      if (!implicit[static_cast<size_t>(b)])
        sys.rhsbnd(b) -= kb * half * (sys.tlattice(b) - t0) / d;
    } else {
      sys.rhsbnd(a) += t0 / d * kb * half;
      sys.rhsbnd(b) += t0 / d * kb * half;
      sys.rhsdiag(a) -= kb / d * half;
      sys.rhsdiag(b) -= kb / d * half;
    }
  });
  // Taken at the new temperature: the loss coef (T_new - opertemp) joins the
  // matrix of the new temperatures (the step scales the first value array
  // by dt/2, so its diagonal gets 2 coef) and its ambient part the load.
  for (size_t i = 1; i < implicit.size(); ++i) {
    if (!implicit[i]) continue;
    const int n = static_cast<int>(i);
    sys.rhsbnd(n) = coef[i] * t0;
    sys.sprselectron.val(sys.idiag(n)) += 2.0 * coef[i];
  }
}

void setheatsink(Simulation& sim) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprselectron;
  const bool timeform = sim.thermal.heattimemode;
  const double t0 = s.opertemp;
  const int nslot = m.flbp.extent(2);
  for (int k = 1; k <= m.nobject; ++k) {
    if (m.objectinfo(3, k) != kHeatSinkCode) continue;
    for (int j = 1; j <= m.objectinfo(1, k); ++j) {
      const int q = m.objectnode(j, k);
      if (!valid_node(m, q)) continue;
      for (int sl = 1; sl <= nslot; ++sl) {
        const int code = m.flbp(1, sl, j, k), p = m.flbp(2, sl, j, k);
        if (timeform) {
          if (code == 2) {
            a.val2(p) = 1.0;
            a.val(p) = -1.0;
          } else if (code == 3) {
            a.val2(p) = 0.0;
            a.val(p) = 0.0;
          }
        } else if (code == 1) {
          sys.rhscont(a.irow(p)) -= a.val(p) * t0;
          a.val(p) = 0.0;
        } else if (code == 2) {
          a.val(p) = 1.0;
        } else if (code == 3) {
          a.val(p) = 0.0;
        }
      }
      sys.rhsbnd(q) = sys.rhsload(q) = sys.rhsdiag(q) = 0.0;
      if (!timeform) {
        sys.tlattice(q) = t0;
        sys.rhscont(q) = t0;
      }
    }
  }
}

void fillheat(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprselectron;
  const bool timeform = sim.thermal.heattimemode;
  clear_fill(sys, a);
  for (int e = 1; e <= m.nelem; ++e) {
    const ShapeGradients g = shape_gradients(m, e);
    const double kappa = s.thermalcond(m.elemregion(e));
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        sprsadd(sim.out, g.node[i], g.node[j], a,
                kappa * g.area * (g.b[i] * g.b[j] + g.c[i] * g.c[j]));
    const double h = calculateheatsource(sim, e);
    VertexValues f, r;
    f(1) = f(2) = f(3) = h;
    integrateelement(m, sys, e, f, r);
    for (int v = 1; v <= 3; ++v) sys.rhsload(g.node[v - 1]) += r(v);
    if (timeform) {
      for (int v = 1; v <= 3; ++v) f(v) = s.heatcapacity(m.noderegion(g.node[v - 1]));
      integrateelement(m, sys, e, f, r);
      for (int v = 1; v <= 3; ++v) sys.rhsdiag(g.node[v - 1]) += r(v);
    }
  }
  if (timeform)
    for (int k = 1; k <= a.len; ++k) a.val2(k) = a.val(k);
  setheatboundary(sim);
  setheatsink(sim);
  if (sys.rhsvec.extent() != m.nnode) sys.rhsvec.allocate(m.nnode);
  for (int i = 1; i <= m.nnode; ++i) sys.rhsvec(i) = sys.rhsload(i) + sys.rhscont(i) + sys.rhsbnd(i);
}

}  // namespace semitri
