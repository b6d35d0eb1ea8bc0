#include "transient/ion_migration.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/element_entries.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/sprs_product.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_point.hpp"
#include "solver/results_summary.hpp"
#include "transient/ion_parameters.hpp"
#include "transient/ion_snapshot.hpp"

namespace semitri {

namespace {

// A negative ion density above this share of the species' peak is more than
// rounding.
constexpr double kIonRounding = 1e-12;

// The shape-function average of the drift velocity: one third, as the
// single-precision constant of the assembly.
const double kOneThird = sp(1.0 / 3.0);

// A count from a quotient that may exceed the integer range: such a count is
// never reached by the steps of a stage, which the deck reader keeps within
// it, so the largest integer stands for it.
int capped_count(double q) {
  if (!(q < static_cast<double>(INT_MAX))) return INT_MAX;
  return count_steps(q);
}

}  // namespace

IonStagePlan ion_stage_plan(const Settings& s, int k) {
  IonStagePlan p;
  const double dt = s.ionstagedt(k), dur = s.ionstagedur(k);
  p.steps = capped_count(dur / dt);
  // The quotient passes through single precision, as the stage count of the
  // snapshots always has.
  p.snapshot_every =
      static_cast<int>(static_cast<float>(p.steps / std::max(1, s.ionmovepar2)));
  p.resolve_every = dt >= s.ionpatdt ? 1 : capped_count(s.ionpatdt / dt);
  const int type = s.ionstagetype(k);
  p.ramp = s.ionmovewithpoisson && (type == 2 || type == 3);
  if (p.ramp) {
    const double every = s.ionstagepar(3, k);
    p.steps_per_change = capped_count(every / dt);
    p.nchanges = capped_count(dur / every);
    p.increment = (s.ionstagepar(2, k) - s.ionstagepar(1, k)) / p.nchanges;
  }
  return p;
}

const IonStagePlan& IonClock::begin_stage(int k) {
  stage_ = k;
  plan_ = ion_stage_plan(s_, k);
  tend_ += s_.ionstagedur(k);
  stagestep_ = 0;
  changes_ = 0;
  return plan_;
}

IonStepEvents IonClock::step() {
  t_ += s_.ionstagedt(stage_);
  ++count_;
  ++stagestep_;
  IonStepEvents ev;
  ev.snapshot = plan_.snapshot_every >= 1 && count_ % plan_.snapshot_every == 0;
  // A ramp makes its nchanges voltage changes and then holds the end
  // voltage: the steps after the last change (a change interval that is no
  // whole number of time steps, or the overshoot step of the stage) would
  // otherwise carry the voltage past it.
  ev.change = plan_.ramp && plan_.steps_per_change >= 1 && changes_ < plan_.nchanges &&
              stagestep_ % plan_.steps_per_change == 0;
  if (ev.change) ++changes_;
  ev.resolve = s_.ionmovewithpoisson && stagestep_ % plan_.resolve_every == 0;
  return ev;
}

void fillion(Simulation& sim, int s, int k) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  const Settings& set = sim.settings;
  const IonState& ions = sim.ions;
  sprsmatrix& a = sys.sprselectron;
  const Array2<int>& entry = element_entries(sim.out, m, sys);
  sys.rhsload.fill(0.0);
  a.val.fill(0.0);
  for (int e = 1; e <= m.nelem; ++e) {
    const ElementGradients g = calculategradients(m, sys, set.affinity, e);
    m.elemfield(e, 1) = g.potx;
    m.elemfield(e, 2) = g.poty;
    m.elemfield(e, 3) = g.bandx;
    m.elemfield(e, 4) = g.bandy;
  }
  const double z = set.ionsign(s);
  const VertexValues ones{{1.0, 1.0, 1.0}};
  for (int e = 1; e <= m.nelem; ++e) {
    const double area = m.elemarea(e);
    // The shape-function gradients from the signed coefficients, so that
    // the drift term has its sign whatever the vertex order.
    double b[3], c[3], temp = 0.0;
    for (int v = 0; v < 3; ++v) {
      b[v] = m.elemcoef(2, v + 1, e);
      c[v] = m.elemcoef(3, v + 1, e);
      temp += sys.tlattice(m.elemnode(v + 1, e));
    }
    const double mu = ions.ionmobelem(e, s);
    const double diff = mu * kBoltzmannEv * temp / 3.0;
    const double vx = mu * m.elemfield(e, 3) * kOneThird;
    const double vy = mu * m.elemfield(e, 4) * kOneThird;
    for (int i = 0; i < 3; ++i) {
      const double drift = z * (b[i] * vx + c[i] * vy);
      for (int j = 0; j < 3; ++j)
        a.val(entry(3 * i + j + 1, e)) += area * (drift - diff * (b[i] * b[j] + c[i] * c[j]));
    }
    VertexValues vol;
    integrateelement(m, sys, e, ones, vol);
    for (int v = 1; v <= 3; ++v) sys.rhsload(m.elemnode(v, e)) += vol(v);
  }
  const double dt = set.ionstagedt(k);
  for (int p = 1; p <= a.len; ++p) a.val(p) *= dt;
}

void ion_species_step(Simulation& sim, int s, int k, int ionstep, Array1<double>& x,
                      Array1<double>& y) {
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  IonState& ions = sim.ions;
  for (int i = 1; i <= m.nnode; ++i) x(i) = ions.iondens(i, s);
  sprsax_dp(sim.out, sys.sprselectron, x, y);
  int low = 0;  // the node of the most negative density
  double peak = 0.0;
  for (int i = 1; i <= m.nnode; ++i) {
    const double vol = sys.rhsload(i);
    // A node on no triangle has no volume and no flux: its ions stay.
    if (!(vol > 0.0)) {
      ions.iondensnew(i, s) = ions.iondens(i, s);
      continue;
    }
    x(i) = ions.iondens(i, s) * vol;
    const double c = (x(i) + y(i)) / vol;
    ions.iondensnew(i, s) = c;
    if (!std::isfinite(c))
      stop_run(sim.out,
               {"Error! The ion step " + std::to_string(ionstep) + " (stage " +
                    std::to_string(k) + ", species " + std::to_string(s) +
                    ") gives the ion density " + free_item(c) + " cm^-3 at node " +
                    std::to_string(i) + " (x= " + free_item(m.xnode(i)) +
                    " cm, y= " + free_item(m.ynode(i)) + " cm).",
                "The explicit ion steps have grown without bound, as they do at a time step "
                "beyond their stability limit on the smallest triangles; use a shorter time step "
                "for stage " + std::to_string(k) + " of $Withionmove."},
               1);
    peak = std::max(peak, c);
    if (c < 0.0 && (low == 0 || c < ions.iondensnew(low, s))) low = i;
  }
  // Negative densities are kept as they are: the Galerkin drift undershoots
  // ahead of a steep ion front whatever the time step. One warning per
  // species tells of the first that is more than rounding against the peak.
  if (low == 0) return;
  const double c = ions.iondensnew(low, s);
  if (!(-c > kIonRounding * peak)) return;
  std::vector<char>& warned = ions.negativewarned;
  if (warned.size() <= static_cast<size_t>(s)) warned.resize(static_cast<size_t>(s) + 1, 0);
  if (warned[static_cast<size_t>(s)]) return;
  warned[static_cast<size_t>(s)] = 1;
  say(sim.out, "Warning! The ion step " + std::to_string(ionstep) + " (stage " +
                   std::to_string(k) + ", species " + std::to_string(s) +
                   ") gives the ion density " + free_item(c) + " cm^-3 at node " +
                   std::to_string(low) + " (x= " + free_item(m.xnode(low)) +
                   " cm, y= " + free_item(m.ynode(low)) + " cm), against the peak " +
                   free_item(peak) + " cm^-3 of the species.");
  say(sim.out, "The explicit step's Galerkin drift undershoots ahead of steep ion fronts; "
               "negative densities are written as they are (once they grow from step to step, "
               "the time step is beyond the stability limit of the explicit step). This "
               "warning is not repeated for the species.");
}

void ionmovesolve(Simulation& sim, double& vg, double& vs, double& vd) {
  Settings& s = sim.settings;
  State& st = sim.state;
  Mesh& m = sim.mesh;
  IonState& ions = sim.ions;
  assignionparameter(sim);
  Array1<double> x(std::max(0, m.nnode)), y(std::max(0, m.nnode));
  const bool coupled = s.ionmovewithpoisson;
  if (coupled)
    for (int i = 1; i <= m.nnode; ++i) m.dopextra(i) = m.dopextrasave(i);
  const int nsp = std::max(0, s.nionspecies);
  IonClock clock(s);
  int nsnapshot = 0;
  double err = 0.0;
  const auto write_point = [&](int step, int k) {
    writeresults(sim, step, err, vg, vs, vd, k);
    writebiaspoint(sim.out, s, st, sim.systems.tlattice, err, 0, vg, vs, vd, k);
  };
  for (int k = 1; k <= s.nionstage; ++k) {
    say(sim.out, s.ionstagedur(k), s.ionstagedt(k), s.ionmovepar2);
    const IonStagePlan& plan = clock.begin_stage(k);
    const bool gate = s.ionstagetype(k) == 2;
    if (plan.ramp) {
      if (gate)
        st.vgate = vg = s.ionstagepar(1, k);
      else
        s.vdrain = vd = s.ionstagepar(1, k);
      biaspointsolve(sim, err, vg, vs, vd);
    }
    while (clock.more()) {
      const IonStepEvents ev = clock.step();
      const int step = clock.step_number();
      // Every species moves from the densities at the start of the step.
      for (int j = 1; j <= nsp; ++j) {
        fillion(sim, j, k);
        ion_species_step(sim, j, k, step, x, y);
      }
      if (ev.snapshot) {
        ++nsnapshot;
        err = 1e20;
        writeionsnapshot(sim, vg, vs, vd, nsnapshot);
        write_point(step, k);
      }
      ions.iondens = ions.iondensnew;
      if (coupled) {
        if (ev.change) {
          // The drain's set value ramps; the series-resistor correction of
          // the solve builds the drain voltage on it.
          if (gate)
            vg = st.vgate = st.vgate + plan.increment;
          else
            s.vdrain = vd = vd + plan.increment;
          biaspointsolve(sim, err, vg, vs, vd);
          write_point(step, k);
        }
        for (int i = 1; i <= m.nnode; ++i) {
          double q = m.dopextrasave(i);
          for (int j = 1; j <= nsp; ++j) q += s.ionsign(j) * ions.iondens(i, j);
          m.dopextra(i) = q;
        }
        err = 1e20;
        if (ev.resolve) biaspointsolve(sim, err, vg, vs, vd);
      }
      say(sim.out, "ion diffusion modeling step = ", step);
    }
    if (coupled) write_point(clock.step_number(), k);
  }
}

}  // namespace semitri
