#include "solver/poisson_newton.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_product.hpp"
#include "run/simulation.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"

namespace semitri {

double signed_largest_update(const Array1<double>& update) {
  if (update.extent() == 0) return 0.0;
  double mx = update(1), mn = update(1);
  for (int k = 2; k <= update.extent(); ++k) {
    mx = std::max(mx, update(k));
    mn = std::min(mn, update(k));
  }
  // A NaN anywhere must reach the caller, which stops the point on it.
  for (int k = 1; k <= update.extent(); ++k)
    if (std::isnan(update(k))) return update(k);
  return std::abs(mx) > std::abs(mn) ? mx : mn;
}

double next_damping(int iter, double previous, double error, double damping) {
  if (!(std::abs(error) > 1e-4 || iter > 50)) return 1.0;
  const bool improved = std::abs(previous) >= std::abs(error) && previous * error > 0.0;
  double factor, floor;
  if (iter <= 100) {
    factor = improved ? 1.5 : sp(0.9);
    floor = 0.01;
  } else if (iter <= 200) {
    factor = improved ? 1.5 : sp(0.8);
    floor = 0.001;
  } else {
    factor = improved ? 1.5 : 0.5;
    floor = 1e-4;
  }
  return std::max(floor, std::min(1.0, damping * factor));
}

double logarithmic_limit(double u, double kt) {
  const double a = std::abs(u);
  if (!(a > kt)) return u;
  return std::copysign(kt * (1.0 + std::log(a / kt)), u);
}

namespace {

void solve_system_1(Simulation& sim) {
  Systems& sys = sim.systems;
  sys.poisupdate.fill(0.0);
  int status = 0;
  solvelinearsystem(sim, 1, status);
  if (status != 0)
    stop_run(sim.out, {"Error! the Poisson system could not be solved (status " +
                       std::to_string(status) + ")"});
}

}  // namespace

void subtract_charge_derivative(Systems& sys) {
  sprsmatrix& a = sys.sprspoisson;
  if (sys.poisjac.extent() == a.len) {
    for (int p = 1; p <= a.len; ++p) a.val(p) -= sys.poisjac(p);
  } else {
    for (int k = 1; k <= a.n; ++k) a.val(sys.idiag(k)) -= sys.rhsdiag(k);
  }
}

void poissonnewton(Simulation& sim, int iter, double& error, double& damping) {
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  const double previous = error;
  fillpoisson(sim, iter);
  sprsax_dp(sim.out, a, sys.potential, sys.poisresid);
  const int n = a.n;
  for (int k = 1; k <= n; ++k) sys.poisresid(k) = sys.rhsvec(k) - sys.poisresid(k);
  subtract_charge_derivative(sys);
  solve_system_1(sim);
  error = signed_largest_update(sys.poisupdate);
  // After the relaxed lattice temperature moved, the step answers another
  // equation than the step before, and the temperature's pull can flip the
  // sign of the largest update: the step counts as improved when its error
  // is not larger, and otherwise keeps the damping, so that a drifting
  // temperature does not drive the damping to its floor.
  const bool drift = sim.state.heat.drift;
  sim.state.heat.drift = false;
  if (!drift || !(std::abs(error) > 1e-4 || iter > 50)) {
    damping = next_damping(iter, previous, error, damping);
  } else if (std::abs(error) <= std::abs(previous)) {
    damping = next_damping(iter, std::copysign(std::abs(previous), error), error, damping);
  }
  const double kt = kBoltzmannEv * sim.settings.opertemp;
  const double limit = kt * sim.state.updlimitkt;
  for (int k = 1; k <= n; ++k) {
    // Where the node's carriers respond, the step is limited logarithmically
    // beyond kT; a node whose charge does not depend on the potential sees a
    // linear equation and takes its update as it is.
    const double u = sys.rhsdiag(k) != 0.0 ? logarithmic_limit(sys.poisupdate(k), kt)
                                           : sys.poisupdate(k);
    if (u > limit)
      sys.potential(k) += limit;
    else if (u < -limit)
      sys.potential(k) -= limit;
    else
      sys.potential(k) += damping * u;
  }
}

void neutral_start_levels(Simulation& sim) {
  Systems& sys = sim.systems;
  Mesh& mesh = sim.mesh;
  std::vector<char> contact(static_cast<size_t>(mesh.nnode) + 1, 0);
  for (int o = 1; o <= mesh.nobject; ++o) {
    if (poisson_contact_kind(mesh.objectinfo(3, o)) == PoissonContact::none) continue;
    for (int j = 1; j <= mesh.objectinfo(1, o); ++j) {
      const int i = mesh.objectnode(j, o);
      if (i >= 1 && i <= mesh.nnode) contact[static_cast<size_t>(i)] = 1;
    }
  }
  for (int i = 1; i <= mesh.nnode; ++i) {
    if (contact[static_cast<size_t>(i)] || mesh.dopnode(i) + mesh.dopextra(i) == 0.0) continue;
    const double level = neutral_level(sim, i);
    if (std::isfinite(level)) sys.potential(i) = level - sim.settings.vshift;
  }
}

void guesspotential(Simulation& sim, int iter) {
  Systems& sys = sim.systems;
  fillpoisson(sim, iter);
  sys.poisresid.vec() = sys.rhscont.vec();
  solve_system_1(sim);
  sys.potential.vec() = sys.poisupdate.vec();
  // The contact values alone interpolate across the doped regions; from there
  // the first Newton step overshoots by volts (a full-depletion response) and
  // the damped iteration crawls back by one kT per step with a shrinking
  // damping, so that an ordinary pn junction does not converge. Doped nodes
  // therefore start at their charge-neutral level.
  neutral_start_levels(sim);
}

void perturbpotential(Simulation& sim, double amplitude) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const int n = sim.mesh.totalnode;
  for (int k = 0; k < 200 && n > 0; ++k) {
    const double r1 = u(sim.rng), r2 = u(sim.rng);
    // Every node, the last one included, can be drawn.
    const int node = std::min(n, 1 + static_cast<int>(r2 * n));
    sim.systems.potential(node) += r1 * amplitude;
  }
}

}  // namespace semitri
