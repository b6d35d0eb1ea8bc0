// Test-only helpers of the structured generator's tests: consistency checks
// of a finished mesh (node numbers in range, counter-clockwise triangles of
// positive area, every node on a triangle, object lists filled exactly to
// their lengths, object edges that are edges of the mesh), and a builder
// that runs the generator's stages on a setting-file text.
#pragma once

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri::test {

inline double signed_det(const Mesh& m, int t) {
  const int a = m.elemnode(1, t), b = m.elemnode(2, t), c = m.elemnode(3, t);
  return (m.xnode(b) - m.xnode(a)) * (m.ynode(c) - m.ynode(a)) -
         (m.ynode(b) - m.ynode(a)) * (m.xnode(c) - m.xnode(a));
}

// Sum of the triangle areas (in the unit of the coordinates, squared).
inline double total_area(const Mesh& m) {
  double s = 0;
  for (int t = 1; t <= m.nelem; ++t) s += 0.5 * signed_det(m, t);
  return s;
}

// The edges of the mesh as sorted node pairs.
inline std::set<std::pair<int, int>> mesh_edges(const Mesh& m) {
  std::set<std::pair<int, int>> e;
  for (int t = 1; t <= m.nelem; ++t)
    for (int a = 1; a <= 3; ++a)
      for (int b = a + 1; b <= 3; ++b) {
        const int p = m.elemnode(a, t), q = m.elemnode(b, t);
        e.insert({std::min(p, q), std::max(p, q)});
      }
  return e;
}

// Every fault found, one per line; empty when the mesh is consistent.
inline std::string mesh_faults(const Mesh& m) {
  std::ostringstream f;
  auto in_range = [&](int n) { return n >= 1 && n <= m.nnode; };
  if (m.nnode < 1 || m.nelem < 1) f << "empty mesh\n";
  std::vector<int> used(static_cast<size_t>(std::max(0, m.nnode)) + 1, 0);
  for (int t = 1; t <= m.nelem; ++t) {
    bool ok = true;
    for (int j = 1; j <= 3; ++j) {
      const int n = m.elemnode(j, t);
      if (!in_range(n)) {
        f << "triangle " << t << " vertex " << j << " = " << n << " out of range\n";
        ok = false;
      } else {
        used[n] = 1;
      }
    }
    if (ok && !(signed_det(m, t) > 0)) f << "triangle " << t << " has det " << signed_det(m, t) << "\n";
  }
  for (int i = 1; i <= m.nnode; ++i)
    if (!used[i]) f << "node " << i << " is on no triangle\n";
  for (int i = 1; i <= m.nnode; ++i)
    if (!std::isfinite(m.xnode(i)) || !std::isfinite(m.ynode(i))) f << "node " << i << " is not finite\n";

  const auto edges = mesh_edges(m);
  for (int k = 1; k <= m.nobject; ++k) {
    const int nn = m.objectinfo(1, k), ne = m.objectinfo(2, k);
    if (nn < 0 || nn > m.objectnode.extent(1)) {
      f << "object " << k << " node count " << nn << "\n";
      continue;
    }
    for (int j = 1; j <= nn; ++j)
      if (!in_range(m.objectnode(j, k)))
        f << "object " << k << " node " << j << " = " << m.objectnode(j, k) << "\n";
    for (int j = nn + 1; j <= m.objectnode.extent(1); ++j)
      if (m.objectnode(j, k) != -1) f << "object " << k << " entry " << j << " past its end\n";
    if (ne > m.objectedge.extent(2)) f << "object " << k << " edge count " << ne << "\n";
    for (int j = 1; j <= std::min(ne, m.objectedge.extent(2)); ++j) {
      const int p = m.objectedge(1, j, k), q = m.objectedge(2, j, k);
      if (!in_range(p) || !in_range(q)) {
        f << "object " << k << " edge " << j << " nodes " << p << " " << q << "\n";
        continue;
      }
      if (!edges.count({std::min(p, q), std::max(p, q)}))
        f << "object " << k << " edge " << j << " (" << p << ", " << q << ") is no mesh edge\n";
    }
  }
  return f.str();
}



// ------------------------------------------------------------------ building

// A structured mesh built from a setting-file text, stage by stage.
struct StructuredBuild {
  std::ostringstream out;
  StructuredMesh sm;
  Mesh mesh;
  int status = -1;  // -1: every stage asked for ran; otherwise the stop status
  std::string console() const { return out.str(); }
};

enum class Upto { read = 1, grading, grid, complete };

inline void build_structured(StructuredBuild& b, const std::string& text,
                             Upto upto = Upto::complete) {
  try {
    std::istringstream in(text);
    b.sm.meshsettingname = "test.set";
    readmeshsetting(b.sm, in, "test.set", b.out);
    if (upto >= Upto::grading) gradeddivisions(b.sm, b.out);
    if (upto >= Upto::grid) structuredgrid(b.sm);
    if (upto >= Upto::complete) completestructured(b.sm, b.mesh, 1, 0, b.out);
  } catch (const RunStop& s) {
    b.status = s.status();
  }
}

// The console lines, without the leading blank of free-format lines.
inline std::vector<std::string> console_lines(const std::string& console) {
  std::vector<std::string> v;
  std::istringstream in(console);
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

}  // namespace semitri::test
