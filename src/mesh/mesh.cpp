/*
 * Gives a mesh its storage in two steps and answers lookups about its objects. The allocatemesh
 * that takes a stream first weighs the estimate of mesh_table_bytes against the machine's memory,
 * then runs the plain overload, which stores the counts and sizes the node, triangle and object
 * arrays. The object lists come afterwards, since their extents use the nobject stored there. The
 * two lookups at the end read those tables and return a fallback where an entry is absent.
 */
#include "mesh/mesh.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace semitri {

void allocatemesh(Mesh& m, int totalnode, int totalelem, int totalobject,
                  int ntraplevel, int ntrapmemsweep) {
  // The counts are stored as given, even when negative; only the array extents are clipped at 0.
  // check_mesh reports a mesh whose two sets of counts later differ.
  m.totalnode = totalnode;
  m.totalelem = totalelem;
  m.totalobject = totalobject;
  m.nnode = totalnode;
  m.nelem = totalelem;
  m.nobject = totalobject;
  const int nn = std::max(0, totalnode);
  const int ne = std::max(0, totalelem);
  const int no = std::max(0, totalobject);
  const int nt = std::max(0, ntraplevel);

  m.xnode.allocate(nn);
  m.ynode.allocate(nn);
  m.elemnode.allocate(3, ne);
  m.elemsurface.allocate(ne);
  m.nodesurface.allocate(nn);
  m.objectinfo.allocate(3, no);
  // Replaces any earlier entries, so a source must fill in its origins after this call.
  m.objectorigin.assign(static_cast<size_t>(no), ObjectOrigin{});
  m.elemarea.allocate(ne);
  m.elemdet.allocate(ne);
  m.elemcoef.allocate(3, 3, ne);
  m.noderegion.allocate(nn);
  m.elemregion.allocate(ne);

  for (auto* a : {&m.dopnode, &m.dopenergy, &m.gapnode, &m.par6node, &m.dopextra,
                  &m.dopextrasave, &m.ncnode, &m.nvnode, &m.nvlhnode, &m.ninode,
                  &m.taunnode, &m.taupnode, &m.affinitynode, &m.ndens, &m.pdens,
                  &m.iondop, &m.trapocc, &m.trapderiv, &m.trapoccsave})
    a->allocate(nn);
  m.massnode.allocate(4, nn);
  m.polnode.allocate(2, nn);
  for (auto* a : {&m.trapnode1, &m.trapnode2, &m.trapnode3, &m.trapnode4, &m.trapnode5,
                  &m.trapocclevel, &m.trapderivlevel, &m.trapmemlevel})
    a->allocate(nt, nn);

  for (auto* a : {&m.gapelem, &m.telement, &m.ncelem, &m.nvelem, &m.nvlhelem, &m.munelem,
                  &m.mupelem, &m.munaux, &m.mupaux, &m.affinityelem, &m.xelem, &m.yelem})
    a->allocate(ne);
  m.epselem.allocate(2, ne);
  m.polelem.allocate(2, ne);

  // Here the node or triangle is the first index, unlike massnode or qdens, where it is the last.
  m.densderiv.allocate(nn, 3);
  m.qdens.allocate(2, nn);
  m.trapmemsave.allocate(nn, std::max(1, ntrapmemsweep));
  m.ratenode.allocate(nn, 4);
  m.elemfield.allocate(ne, 8);
  m.badnode.allocate(nn);
  m.badnode.fill(-1);
}

// The per-node and per-triangle factors tally the arrays of allocatemesh by hand, so an array
// added there must be added here too. With ntraplevel 2 and ntrapmemsweep 0, a node takes 36 + 16
// + 1 = 53 doubles and 3 ints.
double mesh_table_bytes(int totalnode, int totalelem, int totalobject, int ntraplevel,
                        int ntrapmemsweep) {
  // Held as doubles because the byte totals of a large mesh exceed the range of int.
  const double nn = std::max(0, totalnode), ne = std::max(0, totalelem);
  const double no = std::max(0, totalobject), nt = std::max(0, ntraplevel);
  const double node_doubles = 36 + 8 * nt + std::max(1, ntrapmemsweep);
  const double node_ints = 3, elem_doubles = 35, elem_ints = 5;
  // The node pairs of the triangles that the matrix pattern is built from.
  const double pair_ints = 18;
  return nn * (node_doubles * sizeof(double) + node_ints * sizeof(int)) +
         ne * (elem_doubles * sizeof(double) + (elem_ints + pair_ints) * sizeof(int)) +
         no * 3 * sizeof(int);
}

void allocatemesh(std::ostream& os, Mesh& m, int totalnode, int totalelem,
                  int totalobject, int ntraplevel, int ntrapmemsweep) {
  // The tables together, not only each one, must fit in the machine.
  const double need =
      mesh_table_bytes(totalnode, totalelem, totalobject, ntraplevel, ntrapmemsweep);
  if (need > physical_memory_bytes()) {
    char text[200];
    std::snprintf(text, sizeof text, "%.3g GB, the machine has %.3g GB", need / 1e9,
                  physical_memory_bytes() / 1e9);
    stop_run(os,
             {"Error! Not enough memory for the mesh arrays of " + std::to_string(totalnode) +
              " nodes, " + std::to_string(totalelem) + " triangles and " +
              std::to_string(totalobject) + " objects: they need " + text},
             1);
  }
  allocate_or_stop(os,
                   "the mesh arrays of " + std::to_string(totalnode) + " nodes, " +
                       std::to_string(totalelem) + " triangles and " +
                       std::to_string(totalobject) + " objects",
                   [&] { allocatemesh(m, totalnode, totalelem, totalobject, ntraplevel,
                                      ntrapmemsweep); });
}

void allocate_object_edges(std::ostream& os, Mesh& m, int longest_edges) {
  const int me = std::max(0, longest_edges);
  const int no = std::max(0, m.nobject);
  allocate_or_stop(os, "the object edge lists", [&] { m.objectedge.allocate(3, me, no); });
}

void allocate_object_nodes(std::ostream& os, Mesh& m, int longest_nodes) {
  const int ln = std::max(0, longest_nodes);
  const int no = std::max(0, m.nobject);
  allocate_or_stop(os, "the object node lists", [&] {
    m.objectnode.allocate(ln, no);
    // Marks unfilled entries as no node, so the tail of a shorter list cannot pass for node
    // numbers.
    m.objectnode.fill(-1);
    // Shares the extent ln with objectnode; check_mesh reports lists where the two differ.
    m.flbp.allocate(2, 30, ln, no);
  });
}

// k must be a valid object number, as only d is checked. If objectinfo claims 12 nodes but the
// array holds 10, d = 11 gives -1.
int object_node_or_none(const Mesh& m, int d, int k) {
  if (d < 1 || d > m.objectinfo(1, k) || d > m.objectnode.extent(1)) return -1;
  return m.objectnode(d, k);
}

ObjectOrigin object_origin(const Mesh& m, int k) {
  const size_t at = static_cast<size_t>(k - 1);
  // Testing k >= 1 first matters: for k = 0 the cast above wraps to a huge index.
  if (k >= 1 && at < m.objectorigin.size() && !m.objectorigin[at].where.empty())
    return m.objectorigin[at];
  // An object number outside objectinfo gets code 0 instead of an out-of-range read.
  return {k >= 1 && k <= m.objectinfo.extent(2) ? m.objectinfo(3, k) : 0,
          "object " + std::to_string(k) + " of the mesh"};
}

}  // namespace semitri
