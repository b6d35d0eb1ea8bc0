#include "quantum/schrod_poisson.hpp"

#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "quantum/cross_section_lines.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/poisson_newton.hpp"
#include "thermal/heat_solve.hpp"

namespace semitri {

namespace {

// Clears the switch of the quantum density on every way out of the loop.
struct QuantumDensityOn {
  bool& flag;
  explicit QuantumDensityOn(bool& f) : flag(f) { flag = true; }
  ~QuantumDensityOn() { flag = false; }
};

}  // namespace

void schrodpoisson(Simulation& sim, double& err, double vg, double vs, double vd, double tol,
                   int& iter, double& damp) {
  const Settings& s = sim.settings;
  CrossSectionQuantum& xs = sim.xsection;
  err = 1.0;
  xs.quantumdensity = false;
  if (tol >= 1.0) return;
  // The side file starts anew at every bias point: the field files of the
  // classical iteration took its output channel.
  xs.sidefileopen = false;
  const int limit = 2 * s.maxiter;
  {
    const QuantumDensityOn on(xs.quantumdensity);
    while (iter < limit) {
      ++iter;
      calwave2(sim, vg, vs, vd);
      poissonnewton(sim, iter, err, damp);
      if (!std::isfinite(err))
        stop_run(sim.out, {"Error! the Poisson update of the Schrodinger-Poisson loop is not a "
                           "finite number at iteration " + std::to_string(iter) +
                           " of the bias point Vd= " + free_item(vd) + " Vg= " +
                           free_item(vg) + " Vs= " + free_item(vs)});
      if (s.thermaldiff && (s.useevversust || s.heatiterative)) heatsolve(sim);
      if (iter % 500 == 0) {
        writeresults(sim, iter, err, vg, vs, vd, 0);
        xs.sidefileopen = false;
      }
      if (std::abs(err) <= tol) break;
    }
  }
  if (std::abs(err) <= tol) return;
  say(sim.out, "Warning: the Schrodinger-Poisson loop stopped at the iteration limit", limit,
      "without convergence; the last Poisson error is", err);
  // The point's result is then no solution of the quantum-corrected
  // equations: it counts with the unconverged points of the sweep, which
  // set the run's exit status.
  State& st = sim.state;
  if (st.converged) {
    st.converged = false;
    st.unconvergedpoints.push_back({vd, vg, vs, iter, "of the Schrodinger-Poisson loop"});
  }
}

}  // namespace semitri
