// The outer surface of a generated mesh: node-to-triangle incidence, the
// triangle across each edge, the boundary edges and nodes, and the boundary
// edges and nodes that each area contact claims.
#include <algorithm>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {

namespace {

constexpr int kMaxNodeElem = 30;  // triangles at one node

// Slot of the edge between vertex positions p and q (1..3): P1-P2 1,
// P1-P3 2, P2-P3 3.
int edge_slot(int p, int q) {
  const int lo = std::min(p, q), hi = std::max(p, q);
  if (lo == 1) return hi == 2 ? 1 : 2;
  return 3;
}

}  // namespace

void findsurface(StructuredMesh& sm, const Mesh& mesh, std::ostream& out) {
  const int nn = mesh.totalnode, ne = mesh.totalelem;
  const Array2<int>& en = mesh.elemnode;

  // 1. Incidence.
  Array2<int> nodeelem(kMaxNodeElem, nn);
  Array1<int> nnodeelem(nn);
  for (int t = 1; t <= ne; ++t) {
    for (int v = 1; v <= 3; ++v) {
      const int m = en(v, t);
      if (nnodeelem(m) >= kMaxNodeElem)
        stop_run(out, {"Find surface error, more than 30 neighbor for 1 node, stop",
                       "Node " + std::to_string(m) + " of the structured mesh of the setting file " +
                           trim_right(sm.meshsettingname) + " lies in more than " +
                           std::to_string(kMaxNodeElem) + " triangles"},
                 1);
      nodeelem(++nnodeelem(m), m) = t;
    }
  }

  // 2. Neighbours across the edges.
  Array2<int> elemnbr(3, ne);
  elemnbr.fill(-1);
  for (int t = 1; t <= ne; ++t) {
    for (int p = 1; p <= 3; ++p) {
      const int m = en(p, t);
      for (int s = 1; s <= nnodeelem(m); ++s) {
        const int u = nodeelem(s, m);
        if (u == t) continue;
        for (int q = 1; q <= 3; ++q) {
          if (q == p) continue;
          const int other = en(q, t);
          if (en(1, u) == other || en(2, u) == other || en(3, u) == other)
            elemnbr(edge_slot(p, q), t) = u;
        }
      }
    }
  }

  // 3. Boundary edges.
  sm.nbndedge = 0;
  for (int t = 1; t <= ne; ++t)
    for (int s = 1; s <= 3; ++s)
      if (elemnbr(s, t) == -1) ++sm.nbndedge;
  sm.bndedge.allocate(4, sm.nbndedge);
  sm.bndedge.fill(-1);
  int k = 0;
  for (int t = 1; t <= ne; ++t) {
    const int ends[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    for (int s = 1; s <= 3; ++s) {
      if (elemnbr(s, t) != -1) continue;
      ++k;
      sm.bndedge(1, k) = en(ends[s - 1][0], t);
      sm.bndedge(2, k) = en(ends[s - 1][1], t);
    }
    if (elemnbr(1, t) == -1 && elemnbr(2, t) == -1 && elemnbr(3, t) == -1)
      say(out, "warning, element number ", t, " in the mesh is isolated! ");
  }

  // 4. Boundary nodes, in order of first appearance (room for two per edge,
  // which a mesh with an edge in three triangles could need).
  sm.bndnode.allocate(3, 2 * sm.nbndedge);
  sm.bndnode.fill(-1);
  sm.nbndnode = 0;
  {
    Array1<int> seen(nn);
    for (int e = 1; e <= sm.nbndedge; ++e) {
      for (int r = 1; r <= 2; ++r) {
        const int node = sm.bndedge(r, e);
        if (seen(node)) continue;
        seen(node) = 1;
        sm.bndnode(1, ++sm.nbndnode) = node;
      }
    }
  }

  // 5. The local tables go; the area counts start at 0.
  const int na = sm.areacontact ? sm.nareacontact : 0;
  sm.areacount.allocate(3, std::max(0, sm.nareacontact));
  if (!sm.areacontact) return;

  // 6. Area contacts: the last rectangle that holds an edge or node wins.
  const Array1<double>& x = mesh.xnode;
  const Array1<double>& y = mesh.ynode;
  for (int a = 1; a <= na; ++a) {
    if (sm.areacontactshape(a) == 1) {
      const double xl = sm.areacontactpar(1, a), xh = sm.areacontactpar(2, a);
      const double yh = sm.areacontactpar(3, a), yl = sm.areacontactpar(4, a);
      auto inside = [&](int n) { return xl < x(n) && x(n) < xh && yl < y(n) && y(n) < yh; };
      for (int e = 1; e <= sm.nbndedge; ++e) {
        if (inside(sm.bndedge(1, e)) && inside(sm.bndedge(2, e))) {
          sm.bndedge(4, e) = a;
          sm.bndedge(3, e) = sm.areacontacttype(a);
        }
      }
      for (int i = 1; i <= sm.nbndnode; ++i) {
        if (inside(sm.bndnode(1, i))) {
          sm.bndnode(3, i) = a;
          sm.bndnode(2, i) = sm.areacontacttype(a);
        }
      }
    }
    sm.areacount(3, a) = sm.areacontacttype(a);
  }
  for (int e = 1; e <= sm.nbndedge; ++e)
    if (sm.bndedge(4, e) >= 1) ++sm.areacount(2, sm.bndedge(4, e));
  for (int i = 1; i <= sm.nbndnode; ++i)
    if (sm.bndnode(3, i) >= 1) ++sm.areacount(1, sm.bndnode(3, i));

  // Each list sized by its own longest count (edges may outnumber nodes
  // where the boundary pinches).
  int maxedge = 0, maxnode = 0;
  for (int a = 1; a <= na; ++a) {
    maxedge = std::max(maxedge, sm.areacount(2, a));
    maxnode = std::max(maxnode, sm.areacount(1, a));
  }
  sm.areaedge.allocate(3, maxedge, na);
  sm.areaedge.fill(-1);
  sm.areanode.allocate(3, maxnode, na);
  sm.areanode.fill(-1);
  Array1<int> filled(na);
  for (int e = 1; e <= sm.nbndedge; ++e) {
    const int a = sm.bndedge(4, e);
    if (a < 1) continue;
    const int j = ++filled(a);
    for (int r = 1; r <= 3; ++r) sm.areaedge(r, j, a) = sm.bndedge(r, e);
  }
  filled.fill(0);
  for (int i = 1; i <= sm.nbndnode; ++i) {
    const int a = sm.bndnode(3, i);
    if (a < 1) continue;
    const int j = ++filled(a);
    sm.areanode(1, j, a) = sm.bndnode(1, i);
    sm.areanode(2, j, a) = sm.bndnode(2, i);
  }
  for (int a = 1; a <= na; ++a)
    if (sm.areacount(1, a) == 0)
      say(out, "warning, the area contact", a, "holds no boundary node of the mesh");
  say(out, "Finish assigning the area contact");
}

}  // namespace semitri
