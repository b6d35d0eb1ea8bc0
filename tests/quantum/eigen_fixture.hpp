// Bound-state problems on structured rectangles for the eigen tests: a run
// context with the mesh, its pattern and the node fields that the
// bound-state solve reads (potential, masses, band gap, quasi-Fermi levels),
// and the oscillator and box problems with their analytic levels.
#pragma once

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../numerics/mesh_fixture.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/eigen_csr_copy.hpp"
#include "run/simulation.hpp"

namespace semitri::test {

// kinetic coefficient hbar^2 / (2 m0 m) in eV cm^2 for the mass m (m0 units).
inline double kinetic(double m) { return kHbarSquared / (2.0 * kElectronMass * m); }

struct EigenRig {
  std::ostringstream console;
  Simulation sim{console, 1};

  // nx x ny cells over [x0, x0 + width] x [y0, y0 + height] (cm), the
  // diagonals alternating so that the mesh is mirror symmetric for even nx
  // and ny; masses (m0 units) in x, y and for holes; potential and gap 0.
  void mesh(int nx, int ny, double width, double height, double x0, double y0, double mx,
            double my, double mh) {
    make_rectangle(sim.mesh, {nx, ny, width, height, x0, y0, false, true});
    set_up_systems(sim.mesh, sim.systems);
    Mesh& m = sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      m.massnode(1, i) = mx;
      m.massnode(2, i) = my;
      m.massnode(3, i) = mh;
      m.massnode(4, i) = mh;
      m.noderegion(i) = 1;
    }
    sim.settings.outfilename = "eig";
    sim.state.biastag = "vd0.000vg0.000vs0.000";
  }

  // potential(i) = f(x, y) at every node.
  void potential(const std::function<double(double, double)>& f) {
    for (int i = 1; i <= sim.mesh.nnode; ++i)
      sim.systems.potential(i) = f(sim.mesh.xnode(i), sim.mesh.ynode(i));
  }

  // H and M of the electron problem (massnode rows 1 and 2) in sprselectron.
  void assemble_electrons() {
    clear_eigen_storage(sim.systems);
    assemble_bound_state(console, sim.mesh, sim.systems.potential, 1, 2, 0.0,
                         sim.systems.sprselectron);
  }

  int n() const { return sim.mesh.nnode; }
};

// An isotropic or anisotropic harmonic oscillator V = (kx x^2 + ky y^2) / 2
// centred in a rectangle of `lengths` oscillator lengths on either side in
// each direction, on cells x cells triangles pairs, electron masses mx, my:
// levels hwx (p + 1/2) + hwy (q + 1/2), hw = sqrt(2 c k).
struct Oscillator {
  double mx = 0.067, my = 0.067;
  double hw = 0.05;          // hbar omega along x, eV
  double ky_over_kx = 1.0;
  double kx() const { return hw * hw / (2.0 * kinetic(mx)); }
  double ky() const { return kx() * ky_over_kx; }
  double hwx() const { return hw; }
  double hwy() const { return std::sqrt(2.0 * kinetic(my) * ky()); }
  double lengthx() const { return std::pow(2.0 * kinetic(mx) / kx(), 0.25); }
  double lengthy() const { return std::pow(2.0 * kinetic(my) / ky(), 0.25); }

  void set_up(EigenRig& rig, int cells, double lengths) const {
    const double hx = lengths * lengthx(), hy = lengths * lengthy();
    rig.mesh(cells, cells, 2 * hx, 2 * hy, -hx, -hy, mx, my, mx);
    const double k = kx(), kyv = ky();
    rig.potential([=](double x, double y) { return 0.5 * (k * x * x + kyv * y * y); });
  }

  // set_up, then H and M assembled into sprselectron.
  const sprsmatrix& assemble(EigenRig& rig, int cells, double lengths) const {
    set_up(rig, cells, lengths);
    rig.assemble_electrons();
    return rig.sim.systems.sprselectron;
  }

  // The lowest `count` analytic levels, ascending.
  std::vector<double> levels(int count) const {
    std::vector<double> e;
    for (int p = 0; p < 40; ++p)
      for (int q = 0; q < 40; ++q) e.push_back(hwx() * (p + 0.5) + hwy() * (q + 0.5));
    std::sort(e.begin(), e.end());
    e.resize(count);
    return e;
  }
};

// The numbers of a text file, one row per line.
inline std::vector<std::vector<double>> read_table(const std::string& name) {
  std::vector<std::vector<double>> rows;
  std::ifstream in(name);
  for (std::string line; std::getline(in, line);) {
    std::vector<double> row;
    std::istringstream l(line);
    for (std::string w; l >> w;) row.push_back(std::stod(w));
    rows.push_back(row);
  }
  return rows;
}

}  // namespace semitri::test
