// Test devices for the transport routines: a rectangular bar of one
// silicon-like material on a structured triangle mesh, with its four edges
// as mesh objects, the systems and quadrature set up, and helpers that set
// the potential and quasi-Fermi levels and the Boltzmann densities that
// belong to them.
#pragma once

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "materials/carrier_density.hpp"
#include "materials/fermi_table.hpp"
#include "mesh/mesh.hpp"
#include "numerics/boundary_index.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/quadrature.hpp"
#include "numerics/sparse_pattern.hpp"
#include "run/simulation.hpp"

namespace semitri::test {

inline constexpr double kT300 = kBoltzmannEv * 300.0;

struct BarShape {
  int nx = 10, ny = 2;             // cells along x and y
  double length = 1e-4, width = 2e-5;  // cm
  // Codes of the left, right, bottom and top edges (0: no contact).
  int left = 3, right = 4, bottom = 0, top = 0;
  bool alternate = false;          // alternate the cell diagonals
  bool clockwise = false;          // vertex order of the triangles
};

// Material of the bar (per node and per triangle).
struct BarMaterial {
  double gap = 1.12, nc = 2.8e19, nv = 0.8e19, nvlh = 0.24e19;
  double mun = 1000.0, mup = 400.0, taun = 1e-6, taup = 1e-6;
  double doping = 0.0;
};

inline int bar_node(const BarShape& b, int i, int j) { return j * (b.nx + 1) + i + 1; }

// A fresh device: console in `console`.
struct Device {
  std::ostringstream console;
  Simulation sim{console, 4321};
  BarShape shape;
  BarMaterial mat;

  void build(const BarShape& b, const BarMaterial& mm = BarMaterial{}) {
    shape = b;
    mat = mm;
    Mesh& m = sim.mesh;
    Settings& s = sim.settings;
    s.ntotalregion = 1;
    create_region_tables(s, 1);
    s.doping(1) = mm.doping;
    s.iffermiboltzman = true;
    s.opertemp = 300.0;
    s.ntraplevel = 1;

    const int nnode = (b.nx + 1) * (b.ny + 1), nelem = 2 * b.nx * b.ny;
    const int codes[4] = {b.left, b.right, b.bottom, b.top};
    allocatemesh(m, nnode, nelem, 4, 1, 0);
    for (int j = 0; j <= b.ny; ++j)
      for (int i = 0; i <= b.nx; ++i) {
        m.xnode(bar_node(b, i, j)) = b.length * i / b.nx;
        m.ynode(bar_node(b, i, j)) = b.width * j / b.ny;
      }
    int e = 0;
    auto add = [&](int p, int q, int r) {
      ++e;
      m.elemnode(1, e) = p;
      m.elemnode(2, e) = b.clockwise ? r : q;
      m.elemnode(3, e) = b.clockwise ? q : r;
    };
    for (int j = 0; j < b.ny; ++j)
      for (int i = 0; i < b.nx; ++i) {
        const int p00 = bar_node(b, i, j), p10 = bar_node(b, i + 1, j);
        const int p01 = bar_node(b, i, j + 1), p11 = bar_node(b, i + 1, j + 1);
        if (b.alternate && (i + j) % 2 == 1) {
          add(p00, p10, p01);
          add(p10, p11, p01);
        } else {
          add(p00, p10, p11);
          add(p00, p11, p01);
        }
      }
    // Objects: left, right, bottom, top edges with their node and edge lists.
    std::vector<std::vector<int>> lists(4);
    for (int j = 0; j <= b.ny; ++j) {
      lists[0].push_back(bar_node(b, 0, j));
      lists[1].push_back(bar_node(b, b.nx, j));
    }
    for (int i = 0; i <= b.nx; ++i) {
      lists[2].push_back(bar_node(b, i, 0));
      lists[3].push_back(bar_node(b, i, b.ny));
    }
    int longest = 0;
    for (const auto& l : lists) longest = std::max(longest, static_cast<int>(l.size()));
    allocate_object_nodes(console, m, longest);
    allocate_object_edges(console, m, longest - 1);
    for (int o = 1; o <= 4; ++o) {
      const auto& l = lists[o - 1];
      m.objectinfo(1, o) = static_cast<int>(l.size());
      m.objectinfo(2, o) = static_cast<int>(l.size()) - 1;
      m.objectinfo(3, o) = codes[o - 1];
      for (size_t k = 0; k < l.size(); ++k) m.objectnode(static_cast<int>(k) + 1, o) = l[k];
      for (size_t k = 0; k + 1 < l.size(); ++k) {
        m.objectedge(1, static_cast<int>(k) + 1, o) = l[k];
        m.objectedge(2, static_cast<int>(k) + 1, o) = l[k + 1];
      }
    }
    calculatearea(console, m);
    initialtotalmatrix(console, m, sim.systems);
    setflbp(console, m, sim.systems);
    setquadrature(console, sim.systems, 1);

    for (int i = 1; i <= nnode; ++i) {
      m.noderegion(i) = 1;
      m.gapnode(i) = mm.gap;
      m.ncnode(i) = mm.nc;
      m.nvnode(i) = mm.nv;
      m.nvlhnode(i) = mm.nvlh;
      m.ninode(i) = std::sqrt(mm.nc * (mm.nv + mm.nvlh)) * std::exp(-mm.gap / (2.0 * kT300));
      m.taunnode(i) = mm.taun;
      m.taupnode(i) = mm.taup;
      m.dopnode(i) = mm.doping;
      for (int k = 1; k <= 4; ++k) m.massnode(k, i) = 1.0;
      sim.systems.tlattice(i) = 300.0;
    }
    for (int k = 1; k <= nelem; ++k) {
      m.elemregion(k) = 1;
      m.gapelem(k) = mm.gap;
      m.ncelem(k) = mm.nc;
      m.nvelem(k) = mm.nv;
      m.nvlhelem(k) = mm.nvlh;
      m.munelem(k) = mm.mun;
      m.mupelem(k) = mm.mup;
      m.telement(k) = 300.0;
      double xc = 0.0, yc = 0.0;
      for (int v = 1; v <= 3; ++v) {
        xc += m.xnode(m.elemnode(v, k)) / 3.0;
        yc += m.ynode(m.elemnode(v, k)) / 3.0;
      }
      m.xelem(k) = xc;
      m.yelem(k) = yc;
    }
  }

  // potential, efn and efp as functions of (x, y), and the Boltzmann
  // densities that go with them.
  using Field = std::function<double(double, double)>;
  void set_state(const Field& potential, const Field& efn, const Field& efp) {
    Mesh& m = sim.mesh;
    Systems& sys = sim.systems;
    for (int i = 1; i <= m.nnode; ++i) {
      const double x = m.xnode(i), y = m.ynode(i);
      sys.potential(i) = potential(x, y);
      sys.efn(i) = efn(x, y);
      sys.efp(i) = efp(x, y);
    }
    boltzmann_densities();
  }

  void boltzmann_densities() {
    Mesh& m = sim.mesh;
    Systems& sys = sim.systems;
    for (int i = 1; i <= m.nnode; ++i) {
      const double kt = kBoltzmannEv * sys.tlattice(i);
      const double v = sys.potential(i);
      m.ndens(i) = m.ncnode(i) * std::exp((sys.efn(i) - v) / kt);
      m.pdens(i) = (m.nvnode(i) + m.nvlhnode(i)) *
                   std::exp((v - m.gapnode(i) - sys.efp(i)) / kt);
    }
  }

  // Fermi-Dirac statistics: the table (built once per test program) and the
  // densities of the statistics routine.
  void use_fermi_dirac() {
    static const Array3<double> table = [] {
      Array3<double> t(kFermiRows, 4, Bounds(0, 1));
      std::ostringstream os;
      build_plain_fermi_slice(t, os);
      return t;
    }();
    sim.settings.iffermiboltzman = false;
    sim.statistics.fermitab = table;
  }
  void statistics_densities() {
    Systems& sys = sim.systems;
    const CarrierFields f{sys.potential,  sys.efn,         sys.efp,        sys.tlattice,
                          sys.landshiftn, sys.landshifthh, sys.landshiftlh};
    if (sim.settings.iffermiboltzman)
      carrierdensityboltz(sim.settings, f, sys.evnode, sim.mesh);
    else
      carrierdensity(sim.settings, sim.statistics, f, sys.evnode, sim.mesh);
  }

  // The conduction-band edge above the Fermi level that makes n = nd.
  double edge_for_electrons(double nd) const { return -kT300 * std::log(nd / mat.nc); }
};

}  // namespace semitri::test
