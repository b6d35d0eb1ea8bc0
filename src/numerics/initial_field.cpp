/*
 * Sets the starting values of the solution vectors, either from constants in the settings or from
 * a field file, which also fills four mesh vectors. The file path makes two passes: every record
 * is first read into a local buffer and checked against the mesh coordinates, and the values are
 * copied out only after that. The node count and coordinates of the mesh must therefore be in
 * place before the call.
 */
#include "numerics/initial_field.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <vector>

#include "common/console.hpp"
#include "common/file_lines.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Unlike the file path, this also sets poisresid, slotn, slotp and tlattice; poisupdate and the
// mesh vectors keep what they held.
void default_state(const Settings& settings, Systems& sys) {
  sys.potential.fill(-settings.vshift);
  sys.poisresid.fill(0.0);
  sys.efn.fill(0.0);
  sys.efp.fill(0.0);
  sys.slotn.fill(0.0);
  sys.slotp.fill(0.0);
  sys.tlattice.fill(settings.opertemp);
}

// Largest distance at which a node of the file still counts as the mesh's
// node: a small fraction of the size of the device (coordinates written with
// six or more significant digits pass).
double coordinate_tolerance(const Mesh& mesh) {
  // An empty mesh has no node 1 to start the ranges from. The zero is never compared with
  // anything, since the record loop then makes no pass.
  if (mesh.nnode < 1) return 0.0;
  double xmin = mesh.xnode(1), xmax = xmin, ymin = mesh.ynode(1), ymax = ymin, amax = 0.0;
  for (int i = 1; i <= mesh.nnode; ++i) {
    xmin = std::min(xmin, mesh.xnode(i));
    xmax = std::max(xmax, mesh.xnode(i));
    ymin = std::min(ymin, mesh.ynode(i));
    ymax = std::max(ymax, mesh.ynode(i));
    amax = std::max({amax, std::abs(mesh.xnode(i)), std::abs(mesh.ynode(i))});
  }
  // amax takes part because the rounding of written digits grows with the coordinate itself, not
  // with the extent. A mesh from 0 to 2 gets 2e-5; the same mesh shifted to 100 to 102 gets
  // 1.02e-3.
  return 1e-5 * std::max({xmax - xmin, ymax - ymin, amax});
}

}  // namespace

void loadinitialfield(std::ostream& out, Settings& settings, Mesh& mesh, Systems& sys) {
  std::string& name = settings.initialfile;
  if (name.compare(0, 2, "NO") == 0) {
    default_state(settings, sys);
    return;
  }
  const std::string path = trim_right(name);
  std::ifstream in(path);
  if (!in) {
    say(out, "open initial field Error !!!!");
    say(out, "The initial field file " + path +
                 " named by $initial cannot be opened; the run starts from the default guess");
    if (name.size() < 2) name.resize(2, ' ');
    // The caller's settings change here, so a later call with them takes the default branch at
    // once: "field.dat" becomes "NOeld.dat".
    name.replace(0, 2, "NO");
    default_state(settings, sys);
    return;
  }
  say(out, "loading the initial field profile from", pad(name, 200));

  const int n = mesh.nnode;
  const double tol = coordinate_tolerance(mesh);
  // A negative node count would turn into a huge size_t; max makes it an empty buffer.
  std::vector<std::array<double, 10>> rec(static_cast<size_t>(std::max(n, 0)));
  FileLines lines(in, out, path);
  for (int i = 1; i <= n; ++i) {
    std::array<double, 10>& v = rec[static_cast<size_t>(i - 1)];
    v.fill(0.0);
    const auto targets = list_targets(v.data(), 10);
    const int status = list_read(lines, targets);
    if (status < 0)
      stop_run(out, {"The initial field file " + path + " ends before record " +
                         std::to_string(i) + " of " + std::to_string(n) +
                         " (one record per mesh node)"});
    if (status > 0)
      stop_run(out, {"The initial field file " + path + ": record " + std::to_string(i) +
                     " (line " + std::to_string(lines.line_no) + ") cannot be read"});
    // The test is written as "not within tolerance" so that a NaN coordinate, for which every
    // comparison is false, counts as a mismatch.
    if (!(std::abs(v[0] - mesh.xnode(i)) <= tol && std::abs(v[1] - mesh.ynode(i)) <= tol))
      stop_run(out, {"The initial field file " + path + " does not match the mesh: record " +
                         std::to_string(i) + " (line " + std::to_string(lines.line_no) +
                         ") is at" + free_line(v[0], v[1]) + ", mesh node " +
                         std::to_string(i) + " at" + free_line(mesh.xnode(i), mesh.ynode(i))});
  }
  const double vshift = settings.vshift;
  for (int i = 1; i <= n; ++i) {
    const std::array<double, 10>& v = rec[static_cast<size_t>(i - 1)];
    sys.potential(i) = v[2] - vshift;
    sys.poisupdate(i) = v[3];
    mesh.ndens(i) = v[4];
    mesh.pdens(i) = v[5];
    mesh.iondop(i) = v[6];
    mesh.dopextra(i) = v[7];
    sys.efn(i) = v[8] - vshift;
    sys.efp(i) = v[9] - vshift;
  }
}

void loadinitialfield(Simulation& sim) {
  loadinitialfield(sim.out, sim.settings, sim.mesh, sim.systems);
}

}  // namespace semitri
