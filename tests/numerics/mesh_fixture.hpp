// Tiny meshes for the numerics tests (and the linear-solve benchmark): a
// mesh from listed nodes and triangles, a structured rectangle split into
// triangles in either vertex orientation, and a fan around one node; and the
// set-up of the systems on a mesh (geometry, pattern, quadrature).
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/quadrature.hpp"
#include "numerics/sparse_pattern.hpp"
#include "numerics/sprs_entry.hpp"
#include "numerics/systems.hpp"

namespace semitri::test {

using Node = std::pair<double, double>;
using Tri = std::array<int, 3>;

// A mesh of the listed nodes (cm) and triangles (vertex numbers from 1) with
// the listed objects (node lists); flbp has its usual 30 slots.
inline void make_mesh(Mesh& m, const std::vector<Node>& nodes, const std::vector<Tri>& tris,
                      const std::vector<std::vector<int>>& objects = {}) {
  allocatemesh(m, static_cast<int>(nodes.size()), static_cast<int>(tris.size()),
               static_cast<int>(objects.size()), 1, 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    m.xnode(static_cast<int>(i) + 1) = nodes[i].first;
    m.ynode(static_cast<int>(i) + 1) = nodes[i].second;
  }
  for (size_t e = 0; e < tris.size(); ++e)
    for (int v = 0; v < 3; ++v) m.elemnode(v + 1, static_cast<int>(e) + 1) = tris[e][v];
  size_t longest = 1;
  for (const auto& o : objects) longest = std::max(longest, o.size());
  const int no = std::max<int>(1, static_cast<int>(objects.size()));
  m.objectnode.allocate(static_cast<int>(longest), no);
  m.objectnode.fill(-1);
  m.flbp.allocate(2, 30, static_cast<int>(longest), no);
  for (size_t d = 0; d < objects.size(); ++d) {
    m.objectinfo(1, static_cast<int>(d) + 1) = static_cast<int>(objects[d].size());
    for (size_t i = 0; i < objects[d].size(); ++i)
      m.objectnode(static_cast<int>(i) + 1, static_cast<int>(d) + 1) = objects[d][i];
  }
}

struct Rectangle {
  int nx = 2, ny = 2;          // cells
  double width = 1.0, height = 1.0;
  double x0 = 0.0, y0 = 0.0;
  bool clockwise = false;      // vertex order of every triangle
  bool alternate = false;      // alternate the diagonal from cell to cell
};

// Node of column i (0..nx) and row j (0..ny); nodes are numbered row by row.
inline int rect_node(const Rectangle& r, int i, int j) { return j * (r.nx + 1) + i + 1; }

// The rectangle of nx x ny cells, each cut into two triangles; objects: the
// left, right, bottom and top edges.
inline void make_rectangle(Mesh& m, const Rectangle& r) {
  std::vector<Node> nodes;
  for (int j = 0; j <= r.ny; ++j)
    for (int i = 0; i <= r.nx; ++i)
      nodes.emplace_back(r.x0 + r.width * i / r.nx, r.y0 + r.height * j / r.ny);
  std::vector<Tri> tris;
  auto add = [&](int a, int b, int c) {  // a, b, c counter-clockwise
    if (r.clockwise)
      tris.push_back({a, c, b});
    else
      tris.push_back({a, b, c});
  };
  for (int j = 0; j < r.ny; ++j)
    for (int i = 0; i < r.nx; ++i) {
      const int p00 = rect_node(r, i, j), p10 = rect_node(r, i + 1, j);
      const int p01 = rect_node(r, i, j + 1), p11 = rect_node(r, i + 1, j + 1);
      if (r.alternate && (i + j) % 2 == 1) {
        add(p00, p10, p01);
        add(p10, p11, p01);
      } else {
        add(p00, p10, p11);
        add(p00, p11, p01);
      }
    }
  std::vector<std::vector<int>> objects(4);
  for (int j = 0; j <= r.ny; ++j) {
    objects[0].push_back(rect_node(r, 0, j));
    objects[1].push_back(rect_node(r, r.nx, j));
  }
  for (int i = 0; i <= r.nx; ++i) {
    objects[2].push_back(rect_node(r, i, 0));
    objects[3].push_back(rect_node(r, i, r.ny));
  }
  make_mesh(m, nodes, tris, objects);
}

// Node 1 at the origin surrounded by k nodes on the unit circle, k triangles
// (1, i, i+1) closing the fan; object 1 lists node 1.
inline void make_fan(Mesh& m, int k) {
  std::vector<Node> nodes{{0.0, 0.0}};
  for (int i = 0; i < k; ++i) {
    const double t = 2.0 * M_PI * i / k;
    nodes.emplace_back(std::cos(t), std::sin(t));
  }
  std::vector<Tri> tris;
  for (int i = 0; i < k; ++i) tris.push_back({1, 2 + i, 2 + (i + 1) % k});
  make_mesh(m, nodes, tris, {{1}});
}

// What a routine printed and whether it stopped the run.
struct Outcome {
  bool stopped = false;
  int status = 0;
  std::string console;
};

inline Outcome run_catching(const std::function<void(std::ostream&)>& f) {
  std::ostringstream os;
  Outcome r;
  try {
    f(os);
  } catch (const RunStop& s) {
    r.stopped = true;
    r.status = s.status();
  }
  r.console = os.str();
  return r;
}

// Geometry, pattern and quadrature of the systems on a mesh (console dropped).
inline void set_up_systems(Mesh& m, Systems& s) {
  std::ostringstream os;
  calculatearea(os, m);
  initialtotalmatrix(os, m, s);
  setquadrature(os, s, 1);
}

// A nonsymmetric finite-element matrix on the mesh: diffusion (stiffness),
// reaction (lumped mass times c) and the Galerkin convection of the velocity
// (bx, by), added into values (in the pattern's entry order).
inline void assemble_fe(const Mesh& m, const Systems& s, Array1<double>& values, double c,
                        double bx, double by) {
  std::ostringstream os;
  for (int e = 1; e <= m.nelem; ++e) {
    const double area = m.elemarea(e);
    for (int a = 1; a <= 3; ++a) {
      const int i = m.elemnode(a, e);
      for (int b = 1; b <= 3; ++b) {
        const int j = m.elemnode(b, e);
        const double gxa = m.elemcoef(2, a, e), gya = m.elemcoef(3, a, e);
        const double gxb = m.elemcoef(2, b, e), gyb = m.elemcoef(3, b, e);
        double v = area * (gxa * gxb + gya * gyb);          // diffusion
        v += area / 3.0 * (bx * gxb + by * gyb);            // convection
        if (a == b) v += c * area / 3.0;                    // reaction
        sprsaddvec(os, i, j, s.sprspoisson, v, values);
      }
    }
  }
}

}  // namespace semitri::test
