/*
 * Solves the steady exciton density with linear finite elements. The quenching term is quadratic
 * in the density, so excitonsolve first solves without it and then repeats a linear solve whose
 * decay rate uses the previous density, until the change is small. Both kinds of solve go through
 * exciton_system, which leaves its result in slotn for the caller to copy.
 */
#include "thermal/exciton.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Assembles the exciton system with decay rate k1 (+ k2 excitondens when
// quench) and solves it into slotn.
void exciton_system(Simulation& sim, bool quench, const char* pattern_error) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprselectron;
  say(sim.out, "2D exciton begins");
  a.val.fill(0.0);
  a.val2.fill(0.0);
  sys.rhsvec.fill(0.0);
  for (int e = 1; e <= m.nelem; ++e) {
    const ShapeGradients g = shape_gradients(m, e);
    const double d = s.excitonpar(1, m.elemregion(e));
    double w[3];
    VertexValues rate, load;
    for (int v = 0; v < 3; ++v) {
      const int node = g.node[v], reg = m.noderegion(node);
      double k = s.excitonpar(2, reg);
      if (quench) k += s.excitonpar(3, reg) * sys.excitondens(node);
      // The decay term uses the full element mass matrix: 2 w on the diagonal, w beside it. With k
      // = 2 and an area of 6, w is 1 and the nine entries sum to 12, which is k times the area.
      // Since w belongs to the column's node, the matrix is not symmetric where k differs between
      // vertices.
      w[v] = k * g.area / 12.0;
      rate(v + 1) = m.ratenode(node, 1);
    }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        const double entry = g.area * d * (g.b[r] * g.b[c] + g.c[r] * g.c[c]) +
                             (r == c ? 2.0 : 1.0) * w[c];
        const int p = sprsfind(a, g.node[r], g.node[c]);
        if (p == 0) stop_run(sim.out, {pattern_error});
        a.val(p) += entry;
      }
    integrateelement(m, sys, e, rate, load);
    for (int r = 0; r < 3; ++r) sys.rhsvec(g.node[r]) += load(r + 1);
  }
  sys.slotn.fill(0.0);
  int status = 0;
  solvelinearsystem(sim, 6, status);
  if (status != 0)
    stop_run(sim.out, {"Error! the exciton diffusion (linear system 6) was not solved: status " +
                       std::to_string(status) + ". Program stop"});
}

}  // namespace

void excitonquench(Simulation& sim, Array1<double>& excitonnew) {
  exciton_system(sim, true, "Error of sprsmatrix in quench part");
  for (int i = 1; i <= sim.mesh.nnode; ++i) excitonnew(i) = sim.systems.slotn(i);
}

void excitonsolve(Simulation& sim) {
  Systems& sys = sim.systems;
  const int n = sim.mesh.nnode;
  exciton_system(sim, false, "Error of sprsmatrix in initial guess");
  for (int i = 1; i <= n; ++i) sys.excitondens(i) = sys.slotn(i);
  Array1<double> excitonnew(n);
  int c = 1;
  double ratio = 0.0;
  while (c < kExcitonMaxRuns) {
    excitonquench(sim, excitonnew);
    double top = -std::numeric_limits<double>::infinity(), change = 0.0;
    for (int i = 1; i <= n; ++i) {
      top = std::max(top, excitonnew(i));
      // The change has to be taken before the next line replaces the old density.
      change = std::max(change, std::abs(sys.excitondens(i) - excitonnew(i)));
      sys.excitondens(i) = excitonnew(i);
    }
    ++c;
    ratio = std::abs(change / top);
    // A ratio that is not a number (no excitons at all) ends it as well.
    if (!(ratio > kExcitonChange)) break;
  }
  say(sim.out, "maxrun= ", c);
  // c also reaches the limit when the last allowed iteration converges, so the ratio is tested
  // too.
  if (c == kExcitonMaxRuns && ratio > kExcitonChange)
    say(sim.out, "Warning: the exciton quenching iteration did not converge in",
        kExcitonMaxRuns - 1, "iterations; the last relative change is", ratio);
}

}  // namespace semitri
