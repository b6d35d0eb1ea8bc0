#include "thermal/heat_solve.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/linear_solve.hpp"
#include "run/simulation.hpp"
#include "thermal/device_window.hpp"
#include "thermal/heat_assembly.hpp"
#include "thermal/thermal_dos.hpp"

namespace semitri {

namespace {

void solve_heat_system(Simulation& sim) {
  int status = 0;
  solvelinearsystem(sim, 4, status);
  if (status != 0)
    stop_run(sim.out, {"Error! the heat equation (linear system 4) was not solved: status " +
                       std::to_string(status) + ". Program stop"});
}

void clip_nodes(Simulation& sim, double limit) {
  Array1<double>& t = sim.systems.tlattice;
  for (int i = 1; i <= sim.mesh.nnode; ++i) t(i) = std::min(limit, t(i));
}

bool has_sink_or_exchange(const Mesh& m) {
  for (int k = 1; k <= m.nobject; ++k) {
    const int code = m.objectinfo(3, k);
    if (code == kHeatSinkCode)
      for (int j = 1; j <= m.objectinfo(1, k); ++j) {
        const int q = m.objectnode(j, k);
        if (q >= 1 && q <= m.nnode) return true;
      }
    if (code == kHeatExchangeCode && m.objectinfo(2, k) > 0) return true;
  }
  return false;
}

}  // namespace

void element_temperatures(Simulation& sim) {
  Mesh& m = sim.mesh;
  const Array1<double>& t = sim.systems.tlattice;
  for (int e = 1; e <= m.nelem; ++e)
    m.telement(e) = (t(m.elemnode(1, e)) + t(m.elemnode(2, e)) + t(m.elemnode(3, e))) / 3.0;
}

int window_telement_sum(const Simulation& sim, double& sum) {
  const Mesh& m = sim.mesh;
  sum = 0.0;
  int count = 0;
  for (int e = 1; e <= m.nelem; ++e)
    if (in_window_strictly(sim.settings, m.xelem(e), m.yelem(e))) {
      sum += m.telement(e);
      ++count;
    }
  return count;
}

namespace {

// The device temperature: the mean triangle temperature of the device
// window. A window with no triangle inside leaves it as it was.
void set_device_temperature(Simulation& sim) {
  double sum = 0.0;
  const int count = window_telement_sum(sim, sum);
  if (count > 0) sim.settings.devicetemp = sum / sp(count);
}

}  // namespace

void heatsolve(Simulation& sim) {
  Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  fillheat(sim);
  for (int i = 1; i <= m.nnode; ++i) sys.sprselectron.val(sys.idiag(i)) -= sys.rhsdiag(i);
  solve_heat_system(sim);
  clip_nodes(sim, s.maxtlimit);
  element_temperatures(sim);
  if (s.thermaldiff && s.heatiterative) updatethermaldos(sim);
  set_device_temperature(sim);
  say(sim.out, "average T =", s.devicetemp);
}

// The bias sweep keeps its temperatures at or below 500 K. The device
// temperature is taken again from the temperatures the sweep keeps, so that
// it and the maximum of the summary rows come from one state.
void relaxed_heat_solve(Simulation& sim) {
  Systems& sys = sim.systems;
  HeatRelaxation& h = sim.state.heat;
  const int n = sim.mesh.nnode;
  Array1<double>& old = sim.state.tprevious;
  for (int i = 1; i <= n; ++i) old(i) = sys.tlattice(i);
  heatsolve(sim);
  for (int i = 1; i <= n; ++i)
    sys.tlattice(i) = std::min(kRelaxedLimit, sp(0.1) * sys.tlattice(i) + sp(0.9) * old(i));
  // What the point's convergence and the next Newton step's damping read:
  // the change since the last relaxation, over the relaxation's weight (the
  // change the heat solve asks for), and whether the lattice moved in this
  // one.
  double moved = 0.0, changed = 0.0;
  const bool first = h.last.extent() != n;
  for (int i = 1; i <= n; ++i) {
    moved = std::max(moved, std::abs(sys.tlattice(i) - old(i)));
    if (!first) changed = std::max(changed, std::abs(sys.tlattice(i) - h.last(i)));
  }
  h.asked = first ? 1e20 : changed / sp(0.1);
  h.drift = moved > 0.0;
  h.last = sys.tlattice;
  element_temperatures(sim);
  set_device_temperature(sim);
  updatethermaldos(sim);
  say(sim.out, "Finsihed solving thermal equations. ");
}

bool relaxes_heat(const Settings& s) {
  return s.thermaldiff && (s.heatiterative || s.useevversust) && !s.timeevolve;
}

bool relaxed_temperature_settled(const Simulation& sim) {
  return kBoltzmannEv * sim.state.heat.asked <= sim.settings.convtol;
}

void heat_after_point(Simulation& sim) {
  heatsolve(sim);
  clip_nodes(sim, kRelaxedLimit);
  element_temperatures(sim);
  set_device_temperature(sim);
  updatethermaldos(sim);
  say(sim.out, "Finsihed solving thermal equations. ");
  say(sim.out, "Heat solve finished");
}

void reset_lattice_temperature(Simulation& sim) {
  Settings& s = sim.settings;
  sim.systems.tlattice.fill(s.opertemp);
  sim.mesh.telement.fill(s.opertemp);
  s.devicetemp = s.opertemp;
  updatethermaldos(sim);
}

bool runs_steady_heat_solve(const Simulation& sim) {
  const Settings& s = sim.settings;
  if (!s.thermaldiff) return false;
  if (s.heatsource) return true;
  // Without the time evolution the sweep solves after each point or inside
  // the iteration; the Schrodinger-Poisson loop solves inside its own.
  if (!s.timeevolve) return true;
  return s.useschrodn && (s.heatiterative || s.useevversust);
}

void heat_setup(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  if (!s.thermaldiff) return;
  if (runs_steady_heat_solve(sim) && !has_sink_or_exchange(m))
    stop_run(sim.out,
             {"Error! the steady heat equation of $thermaldiff needs a heat sink (a mesh "
              "object of code 98) or a heat-exchange boundary (code 99): without one the "
              "temperature is not fixed and the heat system is singular. Check the object "
              "codes of the mesh."});
  if (s.heatsource) {
    const double area = std::abs((s.xend[2] - s.xend[1]) * (s.yend[1] - s.yend[2]));
    bool any = false;
    for (int e = 1; e <= m.nelem && !any; ++e) any = in_window_with_border(s, m.xelem(e), m.yelem(e));
    if (!(area > 0.0) || !any)
      stop_run(sim.out, {"Error! the device window of $xend and $yend holds no triangle or has "
                         "no area: the power of $heatsource has nowhere to go. Program stop"});
  }
  set_exchange_conductivity(sim);
}

}  // namespace semitri
