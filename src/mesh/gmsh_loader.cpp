#include "mesh/gmsh_loader.hpp"

#include <algorithm>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "mesh/gmsh_reader.hpp"

namespace semitri {

GmshBoundaryRows::GmshBoundaryRows(std::initializer_list<std::pair<int, int>> rows) {
  ngmshlinebnd = static_cast<int>(rows.size());
  gmshlinebnd.allocate(ngmshlinebnd);
  gmshlinecode.allocate(ngmshlinebnd);
  int b = 0;
  for (const auto& [entity, code] : rows) {
    ++b;
    gmshlinebnd(b) = entity;
    gmshlinecode(b) = code;
  }
}

namespace {

// The segments of one boundary row and its node chain.
struct BoundaryCurve {
  std::vector<int> segments;  // element positions, in file order
  std::vector<int> chain;     // system node numbers
  bool broken = false;        // the segments hold more nodes than one chain
};

void write_row(std::ostream& os, const Mesh& m, int row) {
  std::vector<FmtValue> v;
  for (int b = 1; b <= m.totalobject; ++b) v.emplace_back(m.objectinfo(row, b));
  write_record(os, "(100(2X,I5))", v);
}

}  // namespace

void loadgmshmesh(std::ostream& os, Mesh& m, const std::string& meshfilename,
                  GmshBoundaryRows& bnd, int ntraplevel, int ntrapmemsweep) {
  GmshFile g;
  readgmsh(os, g, meshfilename);

  // Nodes: only the vertices of triangles are kept.
  std::vector<char> used(static_cast<size_t>(g.ngmshnode) + 1, 0);
  for (int k : g.gmshtris)
    for (int a = 1; a <= 3; ++a) used[g.gmshelemnode(a, k)] = 1;
  int nused = 0;
  for (int l = 1; l <= g.ngmshnode; ++l) {
    if (used[l]) {
      ++nused;
    } else {
      say(os, "warning, node(", l,
          "), is not use in the trimesh. Mesh is from gmsh, the point will be tried to "
          "removed. Please becareful about the result");
    }
  }

  const int nrow = std::max(0, bnd.ngmshlinebnd);
  allocatemesh(os, m, nused, g.ngmshtri, nrow, ntraplevel, ntrapmemsweep);

  say(os, "read in the mesh nodes");
  for (int l = 1; l <= g.ngmshnode; ++l) {
    if (!used[l]) continue;
    const int n = g.gmshorder(l);
    m.xnode(n) = g.gmshnodex(l) * kMicronToCm;
    m.ynode(n) = g.gmshnodey(l) * kMicronToCm;
    m.nodesurface(n) = g.gmshnodetag(l);
  }

  say(os, "read in the entities of triagular mesh");
  m.elemfileline.allocate(g.ngmshtri);
  for (int t = 1; t <= g.ngmshtri; ++t) {
    const int e = g.gmshtris[t - 1];
    for (int i = 1; i <= 3; ++i) m.elemnode(i, t) = g.gmshorder(g.gmshelemnode(i, e));
    m.elemsurface(t) = g.gmshentity(e);
    m.elemfileline(t) = g.gmshelemline(e);
  }

  // Boundary rows: every line group of the row's curve, in file order (the
  // segments of a curve interrupted by another curve's are all kept).
  bnd.gmshlinework.allocate(nrow);
  std::vector<BoundaryCurve> curve(static_cast<size_t>(nrow) + 1);
  for (int b = 1; b <= nrow; ++b) {
    BoundaryCurve& c = curve[b];
    for (int gr = 1; gr <= g.ngmshlinegroup; ++gr) {
      if (g.gmshlinegrouptag(gr) != bnd.gmshlinebnd(b)) continue;
      bnd.gmshlinework(b) = gr;
      for (int j = 0; j < g.gmshlinegroupsize(gr); ++j)
        c.segments.push_back(g.gmshlines[g.gmshlinegroupfirst(gr) - 1 + j]);
    }
    const std::string row_curve = "$gmshlineboundary row " + std::to_string(b) +
                                  " (gmsh curve " + std::to_string(bnd.gmshlinebnd(b));
    const std::string row = row_curve + ")";
    m.objectorigin[static_cast<size_t>(b - 1)] = {bnd.gmshlinecode(b),
                                                  row_curve + " of " + g.name + ")"};
    // A row whose curve has no line elements gives an empty object, which
    // keeps the row's code: a contact that the sweep biases and that holds
    // no node is refused when the sweep sets up its contacts.
    if (c.segments.empty())
      say(os, "Warning! " + row + " matches no line elements of the gmsh mesh file " + g.name +
                  ": its object holds no node and no edge; the run goes on");
    for (int e : c.segments)
      for (int a = 1; a <= 2; ++a)
        if (g.gmshorder(g.gmshelemnode(a, e)) == -1)
          stop_run(os, {"Error! " + row + ": the line element at line " +
                        std::to_string(g.gmshelemline(e)) + " of " + g.name + " ends at node " +
                        std::to_string(g.gmshelemnode(a, e)) + ", which is on no triangle"},
                   1);
    // The node chain: each segment's first end, then its second, each one
    // the chain does not hold yet (both compared with the chain before the
    // segment). A chain of n segments holds n + 1 nodes, a closed one n.
    const size_t limit = c.segments.size() + 1;
    for (int e : c.segments) {
      const int p = g.gmshorder(g.gmshelemnode(1, e)), q = g.gmshorder(g.gmshelemnode(2, e));
      const bool has_p = std::find(c.chain.begin(), c.chain.end(), p) != c.chain.end();
      const bool has_q = std::find(c.chain.begin(), c.chain.end(), q) != c.chain.end();
      if (!has_p) c.chain.push_back(p);
      if (!has_q) c.chain.push_back(q);
      if (c.chain.size() > limit) {
        c.broken = true;
        break;
      }
    }
    m.objectinfo(1, b) = c.broken ? static_cast<int>(limit) : static_cast<int>(c.chain.size());
    m.objectinfo(2, b) = static_cast<int>(c.segments.size());
    m.objectinfo(3, b) = bnd.gmshlinecode(b);
  }

  say(os, "read in the object number");
  for (int row = 1; row <= 3; ++row) write_row(os, m, row);

  int longest_edges = 0, longest_nodes = 0;
  for (int b = 1; b <= nrow; ++b) {
    longest_edges = std::max(longest_edges, m.objectinfo(2, b));
    longest_nodes = std::max(longest_nodes, m.objectinfo(1, b));
  }
  allocate_object_edges(os, m, longest_edges);
  for (int b = 1; b <= nrow; ++b)
    for (int j = 1; j <= m.objectinfo(2, b); ++j) {
      const int e = curve[b].segments[j - 1];
      m.objectedge(1, j, b) = g.gmshorder(g.gmshelemnode(1, e));
      m.objectedge(2, j, b) = g.gmshorder(g.gmshelemnode(2, e));
    }
  allocate_object_nodes(os, m, longest_nodes);

  for (int b = 1; b <= nrow; ++b) {
    write_record(os, "('The ',I5,' Contact includes ',I6,' nodes')", {b, m.objectinfo(1, b)});
    if (curve[b].broken) {
      say(os, "error, ncount > boundary node number");
      stop_run(os,
               {"the segments of $gmshlineboundary row " + std::to_string(b) + " (gmsh curve " +
                std::to_string(bnd.gmshlinebnd(b)) + ") do not form one chain"},
               1);
    }
    for (size_t d = 0; d < curve[b].chain.size(); ++d)
      m.objectnode(static_cast<int>(d) + 1, b) = curve[b].chain[d];
    write_record(os, "('The first node number of',I5,'th Contact are ',3(I9,1X))",
                 {b, object_node_or_none(m, 1, b), object_node_or_none(m, 2, b),
                  object_node_or_none(m, 3, b)});
  }
}

}  // namespace semitri
