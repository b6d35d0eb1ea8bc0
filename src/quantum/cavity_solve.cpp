// The cavity-mode run.
//
// The wave operator of each triangle is the Laplacian stiffness plus its
// consistent mass scaled by k^2, and the second matrix is that mass term
// alone:
//   T(i, j) = A (dNi/dx dNj/dx + dNi/dy dNj/dy) + (1 + d_ij) (A / 12) k_t^2
//   B(i, j) = (1 + d_ij) (A / 12) k_t^2
// with one k_t^2 per triangle, the mean of k^2 = (2 pi n / cavitypar)^2 over
// its three vertices. Both matrices are then symmetric, element by element,
// also where the index changes from one region to the next, and B is
// positive definite. T u = lambda B u is the Helmholtz problem
// -div grad u = (lambda - 1) k^2 u with zero normal derivative on the outer
// boundary: lambda = 1 + (k_mode / k)^2, where k_mode = 2 pi / lambda_mode
// is the free-space wave number of the mode and k the one of cavitypar, so
// the fixed window [0, 2] holds the modes from the uniform one (lambda = 1)
// up to resonance at the wavelength cavitypar.
#include <algorithm>
#include <chrono>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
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
    double dx[3], dy[3];
    const double area = triangle_gradients(mesh, e, node, dx, dy);
    double k2 = 0.0;
    for (int v = 0; v < 3; ++v) {
      const double k = twopi * s.cavityindex(mesh.noderegion(node[v])) / s.cavitypar;
      k2 += k * k;
    }
    k2 /= 3.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double stiff = area * (dx[i] * dx[j] + dy[i] * dy[j]);
        const double mass = (i == j ? 2.0 : 1.0) * (area / 12.0) * k2;
        sprsadd(out, node[i], node[j], a, stiff + mass);
        sprsadd2(out, node[i], node[j], a, mass);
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
  const int m = st.m;
  // The uniform mode (lambda = 1) lies in every window that reaches 1, so a
  // solve that keeps no mode has failed, whatever its status says: the run
  // stops rather than leave empty files behind as if they were its result.
  if (st.failed() || m == 0) {
    say(sim.out, "Error info in feast cavity eigen solver", info);
    if (info == -3)
      say(sim.out, "The second matrix of the cavity problem is not positive definite"
                   " (a region without refractive index?)");
    else if (info == 201)
      say(sim.out, "The subspace size neigel =", m0, "of $eigensetting exceeds the", n,
          "nodes of the mesh");
    stop_run(sim.out, {"No cavity mode is computed and no cavity file is written, Program stop"},
             1);
  }
  if (bs.eigenel.extent() != m0) bs.eigenel.allocate(m0);
  bs.wavel.allocate(n, m0);
  for (int k = 1; k <= m0; ++k) bs.eigenel(k) = k <= m ? st.e[k - 1] : 0.0;
  for (int k = 1; k <= m; ++k)
    std::copy(window_column(st, n, k), window_column(st, n, k) + n, bs.wavel.ptr(1, k));
  if (info != 0) {
    say(sim.out, "Error info in feast cavity eigen solver", info);
    if (info == 3)
      say(sim.out, "The window holds more than", m0, "modes: the lowest", m,
          "are kept ($eigensetting sets the number)");
    else if (info == 2)
      say(sim.out, "The eigen solver did not converge: the modes are those of its last loop");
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
