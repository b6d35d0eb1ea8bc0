// The bound-state driver: assembly of the electron and hole problems on the
// storage of the electron continuity matrix, the solves, the overlaps.
#include <algorithm>
#include <chrono>

#include "common/console.hpp"
#include "numerics/sprs_entry.hpp"
#include "quantum/bound_state.hpp"
#include "run/simulation.hpp"
#include "solver/result_names.hpp"

namespace semitri {

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The energy window of a solve: the smallest and the largest node value.
void window_of(const Array1<double>& v, double& emin, double& emax) {
  // An empty array gives the window [0, 0], which also keeps minmax_element from being
  // dereferenced at the end iterator.
  emin = emax = 0.0;
  if (v.empty()) return;
  const auto mm = std::minmax_element(v.vec().begin(), v.vec().end());
  emin = *mm.first;
  emax = *mm.second;
}

// Kind 1 is the electron problem and kind 2 the hole problem. The matrix must already be assembled
// for that kind. The two ARPACK calls take emax before emin, the reverse of the FEAST call.
void solve_states(Simulation& sim, double emin, double emax, int kind) {
  int info = 0;
  if (sim.settings.usefeast)
    feastboundstate(sim, emin, emax, info, kind, 0.0);
  else if (kind == 1)
    arpackelectron(sim, 0.0, emax, emin);
  else
    arpackhole(sim, 0.0, emax, emin);
}

}  // namespace

// Gradients of the three linear shape functions, constant over the triangle, with the area as
// return value. For vertices (0,0), (1,0), (0,1) the area is 0.5 and w is 1, so dx = (-1, 1, 0)
// and dy = (-1, 0, 1). Each set sums to zero because the shape functions sum to one. Mesh indices
// start at 1, the local arrays at 0.
double triangle_gradients(const Mesh& mesh, int e, int (&node)[3], double (&dx)[3],
                          double (&dy)[3]) {
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    node[k] = mesh.elemnode(k + 1, e);
    x[k] = mesh.xnode(node[k]);
    y[k] = mesh.ynode(node[k]);
  }
  const double area = mesh.elemarea(e);
  const double w = 1.0 / (2.0 * area);
  dx[0] = (y[1] - y[2]) * w;
  dx[1] = (y[2] - y[0]) * w;
  dx[2] = (y[0] - y[1]) * w;
  dy[0] = (x[2] - x[1]) * w;
  dy[1] = (x[0] - x[2]) * w;
  dy[2] = (x[1] - x[0]) * w;
  return area;
}

// Adds kinetic plus potential energy into a.val and the overlap of the shape functions into
// a.val2, giving a generalised eigenproblem. Entries are accumulated, so both arrays must be zero
// on entry. xrow and yrow pick the rows of massnode used along x and y.
void assemble_bound_state(std::ostream& out, const Mesh& mesh, const Array1<double>& v,
                          int xrow, int yrow, double offset, sprsmatrix& a) {
  const double c0 = kHbarSquared / (2.0 * kElectronMass);  // eV cm^2 for unit mass
  for (int e = 1; e <= mesh.nelem; ++e) {
    int node[3];
    double dx[3], dy[3];
    const double area = triangle_gradients(mesh, e, node, dx, dy);
    double mx = 0.0, my = 0.0, vm = 0.0;
    for (int k = 0; k < 3; ++k) {
      mx += mesh.massnode(xrow, node[k]);
      my += mesh.massnode(yrow, node[k]);
      vm += v(node[k]);
    }
    // One mean mass and one mean potential per triangle keep the element matrix symmetric. The
    // masses are averaged before the inversion: node values 1, 1, 4 give mx = 2 and cx = c0 / 2.
    mx /= 3.0;
    my /= 3.0;
    vm /= 3.0;
    const double cx = c0 / mx, cy = c0 / my;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const double k = area * (cx * dx[i] * dx[j] + cy * dy[i] * dy[j]);
        // Exact integral of two linear shape functions: A/6 on the diagonal and A/12 off it, so
        // the nine entries add up to the area.
        const double m = area * (i == j ? 2.0 : 1.0) / 12.0;
        sprsadd(out, node[i], node[j], a, k + (vm - offset) * m);
        sprsadd2(out, node[i], node[j], a, m);
      }
  }
}

// Has to run before every assembly, because electrons, holes and the cavity share this one matrix
// and would otherwise add to the previous problem's values. Only values are zeroed; the matrix
// keeps its size.
void clear_eigen_storage(Systems& sys) {
  sys.rhsbnd.fill(0.0);
  sys.rhsload.fill(0.0);
  sys.rhsdiag.fill(0.0);
  sys.rhscont.fill(0.0);
  sys.sprselectron.val.fill(0.0);
  sys.sprselectron.val2.fill(0.0);
}

std::string bound_state_file(const Simulation& sim, const std::string& suffix) {
  return bias_file_name(sim.settings.outfilename, sim.state.biastag, suffix);
}

void boundstatesolve(Simulation& sim) {
  const auto t0 = std::chrono::steady_clock::now();
  Systems& sys = sim.systems;
  const Mesh& mesh = sim.mesh;
  BoundStates& bs = sim.boundstates;
  const Settings& s = sim.settings;
  // No count of an earlier bias point may describe this one's arrays.
  bs.nelfound = 0;
  bs.nholefound = 0;
  clear_eigen_storage(sys);
  const Array1<double> v = sys.potential;
  double emin, emax;
  window_of(v, emin, emax);
  assemble_bound_state(sim.out, mesh, v, 1, 2, 0.0, sys.sprselectron);
  const int n = sys.sprselectron.n;
  // The hole arrays are allocated here as well, since holestatesolve allocates none of them
  // itself.
  bs.eigenel.allocate(s.neigel);
  bs.eigenhole.allocate(s.neighole);
  bs.wavel.allocate(n, s.neigel);
  bs.wavhole.allocate(n, s.neighole);
  bs.efnstate.allocate(s.neigel);
  bs.efpstate.allocate(s.neighole);
  bs.ehoverlap.allocate(s.neigel, s.neighole);
  solve_states(sim, emin, emax, 1);
  const double t = seconds_since(t0);
  say(sim.out, "It took ", t, "seconds to run.");
  const auto t1 = std::chrono::steady_clock::now();
  say(sim.out, "It took ", t, "seconds to run.");
  holestatesolve(sim);
  say(sim.out, "It took ", seconds_since(t1), "seconds to run.");
  // Has to come after both solves and before release(), which frees the energies, states and
  // overlaps.
  calculateelspec(sim);
  bs.release();
}

void holestatesolve(Simulation& sim) {
  Systems& sys = sim.systems;
  const Mesh& mesh = sim.mesh;
  // From here on the electron matrix is gone; its storage now takes the hole problem.
  clear_eigen_storage(sys);
  // The hole problem on the inverted energy axis, where the hole states are
  // bound at the lowest eigenvalues.
  if (sys.evnode.extent() != mesh.nnode) sys.evnode.allocate(mesh.nnode);
  // The valence edge is the potential minus the gap, and this is its negative. A potential of 0.5
  // with a gap of 1.4 has its valence edge at -0.9 and enters as 0.9, so a valence-band maximum
  // becomes a well.
  for (int i = 1; i <= mesh.nnode; ++i) sys.evnode(i) = mesh.gapnode(i) - sys.potential(i);
  const Array1<double> v = sys.evnode;
  double emin, emax;
  window_of(v, emin, emax);
  // Row 3 serves both directions, so the hole mass is isotropic, while the electrons take rows 1
  // and 2 for x and y.
  assemble_bound_state(sim.out, mesh, v, 3, 3, 0.0, sys.sprselectron);
  solve_states(sim, emin, emax, 2);
}

}  // namespace semitri
