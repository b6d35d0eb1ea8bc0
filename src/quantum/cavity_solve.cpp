// The cavity-mode run.
//
// The operator is the one the run has always assembled: the Laplacian
// stiffness plus the consistent mass of each triangle with every column
// scaled by the square of its own node's wave number, and a second matrix
// that receives only zeros. That pencil is no symmetric-definite problem (the
// second matrix is zero, the operator is not symmetric where the index
// changes), so the eigensolver refuses it with its "B not positive definite"
// status, no mode is kept and both files are written empty.
#include <algorithm>
#include <chrono>
#include <vector>

#include "common/console.hpp"
#include "numerics/sprs_entry.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/cavity.hpp"
#include "quantum/eigen_window.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_names.hpp"

namespace semitri {

void assemble_cavity(std::ostream& out, const Settings& s, const Mesh& mesh, sprsmatrix& a) {
  const double twopi = 6.283185307179586;
  for (int e = 1; e <= mesh.nelem; ++e) {
    int node[3];
    double dx[3], dy[3], k2[3];
    const double area = triangle_gradients(mesh, e, node, dx, dy);
    for (int v = 0; v < 3; ++v) {
      const double k = twopi * s.cavityindex(mesh.noderegion(node[v])) / s.cavitypar;
      k2[v] = k * k;
    }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double stiff = area * (dx[i] * dx[j] + dy[i] * dy[j]);
        const double t = stiff + (i == j ? 2.0 : 1.0) * (area / 12.0) * k2[j];
        sprsadd(out, node[i], node[j], a, t);
        sprsadd2(out, node[i], node[j], a, 0.0);
      }
  }
}

void feastcavity(Simulation& sim, double emin, double emax, int& info) {
  const sprsmatrix& t = sim.systems.sprselectron;
  BoundStates& bs = sim.boundstates;
  const int n = t.n;
  const int m0 = sim.settings.neigel;
  const WindowStates st = contour_states(t, emin, emax, m0);
  info = st.info;
  const bool failed = st.failed();
  const int m = st.m;
  if (bs.eigenel.extent() != m0) bs.eigenel.allocate(m0);
  bs.wavel.allocate(n, m0);
  for (int k = 1; k <= m0; ++k) bs.eigenel(k) = k <= m ? st.e[k - 1] : 0.0;
  for (int k = 1; k <= m; ++k)
    std::copy(window_column(st, n, k), window_column(st, n, k) + n, bs.wavel.ptr(1, k));
  if (info != 0) {
    say(sim.out, "Error info in feast cavity eigen solver", info);
    if (info == -3)
      say(sim.out, "The second matrix of the cavity problem is not positive definite:"
                   " no mode is computed and the cavity files are empty");
    else if (failed)
      say(sim.out, "The eigen solver failed: no mode is computed and the cavity files are empty");
  } else {
    say(sim.out, "Cavity eigen value found ", m);
  }
  write_energy_file(sim.out, setup_file_name(sim.settings.outfilename, ".caval"), bs.eigenel, m);
  write_state_file(sim.out, setup_file_name(sim.settings.outfilename, ".cavTE"),
                   "(5001(ES14.5E3,1X))", bs.wavel, n, m);
}

void cavitysolve(Simulation& sim) {
  const auto t0 = std::chrono::steady_clock::now();
  say(sim.out, "Start to solve cavity mode!");
  Systems& sys = sim.systems;
  clear_eigen_storage(sys);
  assemble_cavity(sim.out, sim.settings, sim.mesh, sys.sprselectron);
  sim.boundstates.eigenel.allocate(sim.settings.neigel);
  int info = 0;
  feastcavity(sim, 0.0, 2.0, info);
  const double t =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  say(sim.out, "It took ", t, "seconds to run (cavity).");
  sim.boundstates.eigenel.deallocate();
}

}  // namespace semitri
