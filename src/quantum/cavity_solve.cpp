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
#include "quantum/eigen_csr_copy.hpp"
#include "quantum/feast_layer.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_names.hpp"

namespace semitri {

void assemble_cavity(std::ostream& out, const Settings& s, const Mesh& mesh, sprsmatrix& a) {
  const double twopi = 6.283185307179586;
  for (int e = 1; e <= mesh.nelem; ++e) {
    int node[3];
    double x[3], y[3], k2[3];
    for (int v = 0; v < 3; ++v) {
      node[v] = mesh.elemnode(v + 1, e);
      x[v] = mesh.xnode(node[v]);
      y[v] = mesh.ynode(node[v]);
      const double k = twopi * s.cavityindex(mesh.noderegion(node[v])) / s.cavitypar;
      k2[v] = k * k;
    }
    const double area = mesh.elemarea(e);
    const double w = 1.0 / (2.0 * area);
    const double dx[3] = {(y[1] - y[2]) * w, (y[2] - y[0]) * w, (y[0] - y[1]) * w};
    const double dy[3] = {(x[2] - x[1]) * w, (x[0] - x[2]) * w, (x[1] - x[0]) * w};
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
  const CsrCopy a = csr_copy(t, false);
  const CsrCopy b = csr_copy(t, true);
  const int n = t.n;
  const int m0 = sim.settings.neigel;
  int fpm[kFeastParams];
  feastinit(fpm);
  fpm[1] = 48;
  const long long cols = std::max(m0, 0);
  std::vector<double> e(cols), x(static_cast<size_t>(std::max(n, 0)) * cols), res(cols);
  double epsout = 0.0;
  int loop = 0, m = 0;
  dfeast_scsrgv("F", &n, a.val.data(), a.rowptr.data(), a.col.data(), b.val.data(),
                b.rowptr.data(), b.col.data(), fpm, &epsout, &loop, &emin, &emax, &m0, e.data(),
                x.data(), &m, res.data(), &info);
  const bool failed = info < 0 || info >= 100;
  if (failed) m = 0;
  m = std::clamp(m, 0, std::max(m0, 0));
  if (bs.eigenel.extent() != m0) bs.eigenel.allocate(m0);
  bs.wavel.allocate(n, m0);
  for (int k = 1; k <= m0; ++k) bs.eigenel(k) = k <= m ? e[k - 1] : 0.0;
  for (int k = 1; k <= m; ++k)
    std::copy(x.begin() + (k - 1) * static_cast<long long>(n),
              x.begin() + k * static_cast<long long>(n), bs.wavel.ptr(1, k));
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
