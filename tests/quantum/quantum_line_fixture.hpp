// A mesh of vertical node columns for the cross-section line tests: the
// lines read only node coordinates, node values and the anchor objects, so
// the mesh has no triangles. Its nodes are numbered out of y order within
// each column, as a mesh read from a file may number them.
#pragma once

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "mesh/mesh.hpp"
#include "run/simulation.hpp"

namespace semitri::test {

struct LineMesh {
  std::ostringstream console;
  Simulation sim{console, 3};
  std::vector<double> xs, ys;
  std::vector<std::vector<int>> column;  // column[c][r]: node of column c at ys[r]

  // One object of code `code` whose node list holds the top node of each
  // column in `anchors`.
  LineMesh(std::vector<double> x, std::vector<double> y, int code,
           const std::vector<int>& anchors)
      : xs(std::move(x)), ys(std::move(y)) {
    Mesh& m = sim.mesh;
    const int nc = static_cast<int>(xs.size()), nr = static_cast<int>(ys.size());
    allocatemesh(sim.out, m, nc * nr, 0, 1, 1, 0);
    column.assign(static_cast<size_t>(nc), std::vector<int>(static_cast<size_t>(nr)));
    // Within a column the nodes run top down, odd rows first.
    int node = 0;
    for (int c = 0; c < nc; ++c) {
      std::vector<int> rows;
      for (int r = nr - 1; r >= 0; r -= 2) rows.push_back(r);
      for (int r = nr - 2; r >= 0; r -= 2) rows.push_back(r);
      for (int r : rows) {
        ++node;
        column[static_cast<size_t>(c)][static_cast<size_t>(r)] = node;
        m.xnode(node) = xs[static_cast<size_t>(c)];
        m.ynode(node) = ys[static_cast<size_t>(r)];
        for (int k = 1; k <= 4; ++k) m.massnode(k, node) = 1.0;
        m.gapnode(node) = 1.0;
      }
    }
    allocate_object_nodes(sim.out, m, std::max<int>(1, static_cast<int>(anchors.size())));
    allocate_object_edges(sim.out, m, 1);
    m.objectinfo(1, 1) = static_cast<int>(anchors.size());
    m.objectinfo(3, 1) = code;
    for (size_t k = 0; k < anchors.size(); ++k)
      m.objectnode(static_cast<int>(k) + 1, 1) =
          column[static_cast<size_t>(anchors[k])][static_cast<size_t>(nr - 1)];
    Systems& sys = sim.systems;
    for (auto* a : {&sys.potential, &sys.efn, &sys.efp}) a->allocate(nc * nr);
    Settings& s = sim.settings;
    s.opertemp = s.devicetemp = 300.0;
    s.outfilename = "line";
    // The grid counts of the structured generator for these columns and
    // rows as one section each: the divisions plus twice the two end points.
    sim.structured.meshgenint1 = nc + 3;
    sim.structured.meshgenint2 = nr + 3;
  }

  // potential(node) = f(x, y), efn = efp = ef everywhere.
  void fields(const std::function<double(double, double)>& f, double ef) {
    Mesh& m = sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      sim.systems.potential(i) = f(m.xnode(i), m.ynode(i));
      sim.systems.efn(i) = sim.systems.efp(i) = ef;
    }
  }
  // The grid of the lines: n points from ytop down over length.
  void grid(int n, double ytop, double length, double probe) {
    Settings& s = sim.settings;
    s.nschpoint = n;
    s.schrodnpar[2] = ytop;
    s.schrodnpar[1] = length;
    s.schrodnpar[3] = probe;
  }
};

}  // namespace semitri::test
