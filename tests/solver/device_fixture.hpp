// A small device on a structured rectangle for the solver tests: regions of
// given materials, contact objects on the sides, and the node and triangle
// parameters that the material set-up would give (Boltzmann statistics at
// 300 K), with the pattern, geometry and quadrature of the numerics.
#pragma once

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "mesh/mesh.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri::test {

struct Material {
  double doping = 0.0;      // cm^-3, donors positive
  double dopenergy = 0.0;   // eV
  double gap = 1.12;        // eV
  double epsr = 11.7;       // relative permittivity
  double nc = 2.8e19, nvh = 1.04e19, nvl = 0.0;  // cm^-3
  double fixed = 0.0;       // fixed charge, cm^-3
  double par6 = 0.0;        // conduction-band share of a gap difference
  double affinity = 4.05;   // eV
  double polx = 0.0, poly = 0.0;  // polarization, q/cm^2
  double mun = 1350.0, mup = 480.0;
};

inline Material silicon(double doping) {
  Material m;
  m.doping = doping;
  return m;
}

inline Material oxide() {
  Material m;
  m.gap = 9.0;
  m.epsr = 3.9;
  m.affinity = 0.95;
  return m;
}

enum class Side { left, right, bottom, top };

struct ContactSide {
  int code;
  Side side;
  double lo = -1e30, hi = 1e30;  // range along the side, cm
};

struct DeviceLayout {
  int nx = 10, ny = 2;
  double width = 1e-4, height = 1e-5;  // cm
  std::vector<Material> regions;
  // Region of a triangle by its centroid and of a node by its position.
  std::function<int(double, double)> elem_region = [](double, double) { return 1; };
  std::function<int(double, double)> node_region;  // default: elem_region
  std::vector<ContactSide> contacts;
  double opertemp = 300.0;
  // Graded grids: when given, the node coordinates along x or y (cm, rising),
  // in place of the uniform nx or ny cells over width or height.
  std::vector<double> xs, ys;
};

// Nodes are numbered column by column (along y first), so that a long thin
// device has a narrow band.
inline int grid_node(const DeviceLayout& d, int i, int j) { return i * (d.ny + 1) + j + 1; }

// Builds the device into sim (mesh, parameters, pattern, settings).
inline void build_device(Simulation& sim, DeviceLayout d) {
  if (!d.xs.empty()) d.nx = static_cast<int>(d.xs.size()) - 1;
  if (!d.ys.empty()) d.ny = static_cast<int>(d.ys.size()) - 1;
  Mesh& m = sim.mesh;
  Settings& s = sim.settings;
  const int nn = (d.nx + 1) * (d.ny + 1), ne = 2 * d.nx * d.ny;
  const int no = static_cast<int>(d.contacts.size());
  allocatemesh(sim.out, m, nn, ne, no, 1, 0);
  for (int j = 0; j <= d.ny; ++j)
    for (int i = 0; i <= d.nx; ++i) {
      m.xnode(grid_node(d, i, j)) = d.xs.empty() ? d.width * i / d.nx : d.xs[static_cast<size_t>(i)];
      m.ynode(grid_node(d, i, j)) = d.ys.empty() ? d.height * j / d.ny : d.ys[static_cast<size_t>(j)];
    }
  int e = 0;
  for (int j = 0; j < d.ny; ++j)
    for (int i = 0; i < d.nx; ++i) {
      const int p00 = grid_node(d, i, j), p10 = grid_node(d, i + 1, j);
      const int p01 = grid_node(d, i, j + 1), p11 = grid_node(d, i + 1, j + 1);
      const int tri[2][3] = {{p00, p10, p11}, {p00, p11, p01}};
      for (const auto& t : tri) {
        ++e;
        for (int k = 0; k < 3; ++k) m.elemnode(k + 1, e) = t[k];
      }
    }
  // Contact objects: the side's nodes in the range, in order, and the edges
  // between neighbours.
  std::vector<std::vector<int>> lists;
  size_t longest = 1;
  for (const ContactSide& c : d.contacts) {
    std::vector<int> nodes;
    const bool vertical = c.side == Side::left || c.side == Side::right;
    const int n = vertical ? d.ny : d.nx;
    for (int k = 0; k <= n; ++k) {
      int node;
      if (c.side == Side::left) node = grid_node(d, 0, k);
      else if (c.side == Side::right) node = grid_node(d, d.nx, k);
      else if (c.side == Side::bottom) node = grid_node(d, k, 0);
      else node = grid_node(d, k, d.ny);
      const double along = vertical ? m.ynode(node) : m.xnode(node);
      if (along >= c.lo && along <= c.hi) nodes.push_back(node);
    }
    longest = std::max(longest, nodes.size());
    lists.push_back(nodes);
  }
  allocate_object_nodes(sim.out, m, static_cast<int>(longest));
  allocate_object_edges(sim.out, m, static_cast<int>(longest));
  for (int o = 1; o <= no; ++o) {
    const auto& l = lists[static_cast<size_t>(o - 1)];
    m.objectinfo(1, o) = static_cast<int>(l.size());
    m.objectinfo(2, o) = l.empty() ? 0 : static_cast<int>(l.size()) - 1;
    m.objectinfo(3, o) = d.contacts[static_cast<size_t>(o - 1)].code;
    for (size_t k = 0; k < l.size(); ++k) {
      m.objectnode(static_cast<int>(k) + 1, o) = l[k];
      if (k + 1 < l.size()) {
        m.objectedge(1, static_cast<int>(k) + 1, o) = l[k];
        m.objectedge(2, static_cast<int>(k) + 1, o) = l[k + 1];
      }
    }
  }

  // Settings and region tables.
  const int nreg = static_cast<int>(d.regions.size());
  s.ntotalregion = nreg;
  create_region_tables(s, nreg);
  s.opertemp = d.opertemp;
  s.devicetemp = d.opertemp;
  s.iffermiboltzman = true;
  s.outfilename = "dev";
  s.vgstep = 0.1;
  s.vdstep = 0.1;
  const double kt = kBoltzmannEv * d.opertemp;
  for (int r = 1; r <= nreg; ++r) {
    const Material& mt = d.regions[static_cast<size_t>(r - 1)];
    s.doping(r) = mt.doping;
    s.dopantenergy(r) = mt.dopenergy;
    s.bandgap(r) = mt.gap;
    s.dielectric(1, r) = s.dielectric(2, r) = mt.epsr * kEps0;
    s.offsetratio(r) = mt.par6;
    s.fixedcharge(r) = mt.fixed;
    s.mun(r) = mt.mun;
    s.mup(r) = mt.mup;
    s.ncregion(r) = mt.nc;
    s.nvhregion(r) = mt.nvh;
    s.nvlregion(r) = mt.nvl;
    s.affinityreg(r) = mt.affinity;
    s.polcharge(1, r) = mt.poly;
    s.polcharge(2, r) = mt.polx;
  }
  auto node_region = d.node_region ? d.node_region : d.elem_region;
  for (int i = 1; i <= nn; ++i) {
    const int r = node_region(m.xnode(i), m.ynode(i));
    const Material& mt = d.regions[static_cast<size_t>(r - 1)];
    m.noderegion(i) = r;
    m.dopnode(i) = mt.doping;
    m.dopenergy(i) = mt.dopenergy;
    m.gapnode(i) = mt.gap;
    m.dopextra(i) = mt.fixed;
    m.par6node(i) = mt.par6;
    m.affinitynode(i) = mt.affinity;
    m.polnode(1, i) = mt.poly;
    m.polnode(2, i) = mt.polx;
    m.ncnode(i) = mt.nc;
    m.nvnode(i) = mt.nvh;
    m.nvlhnode(i) = mt.nvl;
    m.ninode(i) = std::sqrt(mt.nc * (mt.nvh + mt.nvl)) * std::exp(-mt.gap / (2.0 * kt));
    for (int k = 1; k <= 4; ++k) m.massnode(k, i) = 1.0;
    m.taunnode(i) = m.taupnode(i) = 1e-7;
  }
  for (int k = 1; k <= ne; ++k) {
    double xc = 0.0, yc = 0.0;
    for (int v = 1; v <= 3; ++v) {
      xc += m.xnode(m.elemnode(v, k)) / 3.0;
      yc += m.ynode(m.elemnode(v, k)) / 3.0;
    }
    const int r = d.elem_region(xc, yc);
    const Material& mt = d.regions[static_cast<size_t>(r - 1)];
    m.elemregion(k) = r;
    m.xelem(k) = xc;
    m.yelem(k) = yc;
    m.gapelem(k) = mt.gap;
    m.affinityelem(k) = mt.affinity;
    m.epselem(1, k) = m.epselem(2, k) = mt.epsr * kEps0;
    m.munelem(k) = mt.mun;
    m.mupelem(k) = mt.mup;
    m.ncelem(k) = mt.nc;
    m.nvelem(k) = mt.nvh;
    m.nvlhelem(k) = mt.nvl;
    m.telement(k) = d.opertemp;
  }
  calculatearea(sim);
  setquadrature(sim, 1);
  initialtotalmatrix(sim);
  setflbp(sim);
  sim.systems.tlattice.fill(d.opertemp);
}

// A fresh run context with its own console and a device.
struct Device {
  std::ostringstream console;
  Simulation sim{console, 7};
  explicit Device(const DeviceLayout& d) { build_device(sim, d); }
};

// The potential along the bottom row, node by node from the left.
inline std::vector<double> bottom_row(const Simulation& sim, const DeviceLayout& d,
                                      const Array1<double>& v) {
  std::vector<double> row;
  for (int i = 0; i <= d.nx; ++i) row.push_back(v(grid_node(d, i, 0)));
  (void)sim;
  return row;
}

}  // namespace semitri::test
