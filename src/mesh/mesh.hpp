// The mesh of a run and every per-node and per-triangle array of the solver.
// One routine, allocatemesh, creates them all once the node, triangle and
// object counts are known; the object lists are created by each mesh source.
#pragma once

#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/stop.hpp"

namespace semitri {

inline constexpr int kMaxNode = 400000000;  // largest node count of a mesh

// Where a mesh object comes from, in its source's words, for the messages
// about it: the code the source meant it to carry (a gmsh boundary row whose
// curve is missing may leave 0 in objectinfo) and where it was expected
// ("$xd row 2 of dev.set: x from 0 to 1 um on the top boundary").
struct ObjectOrigin {
  int code = 0;
  std::string where;
};

struct Mesh {
  // Counts (the *total* twins are those handed to allocatemesh).
  int nnode = 0, nelem = 0, nobject = 0;
  int totalnode = 0, totalelem = 0, totalobject = 0;

  // Geometry and topology.
  Array1<double> xnode, ynode;   // cm
  Array2<int> elemnode;          // (3, nelem)
  Array1<int> elemsurface;       // gmsh entity of each triangle
  Array1<int> nodesurface;       // gmsh entity of each node
  Array1<int> elemfileline;      // line of the mesh file that gives each triangle, for
                                 // messages (the file sources; empty otherwise)
  Array2<int> objectinfo;        // (3, nobject): node count, edge count, code
  Array1<double> elemarea;       // cm^2
  Array1<double> elemdet;        // signed doubled area
  Array3<double> elemcoef;       // (3 terms, 3 vertices, nelem)
  Array1<int> noderegion, elemregion;

  // Node parameters.
  Array1<double> dopnode, dopenergy, gapnode;
  Array2<double> massnode;       // (4, nnode)
  Array1<double> par6node, dopextra, dopextrasave;
  Array2<double> polnode;        // (2, nnode)
  Array1<double> ncnode, nvnode, nvlhnode, ninode;
  Array1<double> taunnode, taupnode, affinitynode;
  Array2<double> trapnode1, trapnode2, trapnode3, trapnode4, trapnode5;  // (ntraplevel, nnode)

  // Triangle parameters.
  Array1<double> gapelem;
  Array2<double> epselem, polelem;  // (2, nelem)
  Array1<double> telement, ncelem, nvelem, nvlhelem;
  Array1<double> munelem, mupelem, munaux, mupaux, affinityelem;
  Array1<double> xelem, yelem;

  // Carrier, trap and field state.
  Array1<double> ndens, pdens, iondop;
  Array2<double> densderiv;      // (nnode, 3): densderiv(i, k) is array k at node i
  Array2<double> qdens;          // (2, nnode)
  Array1<double> trapocc, trapderiv, trapoccsave;
  Array2<double> trapocclevel, trapderivlevel, trapmemlevel;  // (ntraplevel, nnode)
  Array2<double> trapmemsave;    // (nnode, max(1, ntrapmemsweep))
  Array2<double> ratenode;       // (nnode, 4): ratenode(i, k) is array k at node i
  Array2<double> elemfield;      // (nelem, 8): elemfield(e, k) is quantity k
  Array1<int> badnode;

  // Object lists, created by the mesh source.
  Array2<int> objectnode;        // (longest node list, nobject)
  Array3<int> objectedge;        // (3, longest edge list, nobject)
  Array4<int> flbp;              // (2, 30, longest node list, nobject)

  // objectorigin[k - 1] tells where object k comes from; allocatemesh makes
  // one empty entry per object, which a mesh source fills (an entry without
  // words leaves the code to objectinfo).
  std::vector<ObjectOrigin> objectorigin;
};

// Creates every array of the mesh storage for the given counts (a count
// below 1 gives empty arrays) and sets the six counts. Every array starts at
// 0, badnode at -1. ntraplevel and ntrapmemsweep come from the deck.
void allocatemesh(Mesh& mesh, int totalnode, int totalelem, int totalobject,
                  int ntraplevel, int ntrapmemsweep);

// The bytes of the arrays that allocatemesh creates for these counts, with
// the node-pair list of the matrix pattern that follows them.
double mesh_table_bytes(int totalnode, int totalelem, int totalobject, int ntraplevel,
                        int ntrapmemsweep);

// Runs `alloc`; an allocation that cannot be satisfied stops the run with a
// line naming `what` (status 1) instead of ending the process.
template <class F>
void allocate_or_stop(std::ostream& os, const std::string& what, F&& alloc) {
  try {
    alloc();
  } catch (const std::bad_alloc&) {
    stop_run(os, {"Error! Not enough memory for " + what}, 1);
  } catch (const std::length_error&) {
    stop_run(os, {"Error! Not enough memory for " + what}, 1);
  }
}

// allocatemesh under allocate_or_stop, the call every mesh source makes.
void allocatemesh(std::ostream& os, Mesh& mesh, int totalnode, int totalelem,
                  int totalobject, int ntraplevel, int ntrapmemsweep);

// Creates the object lists for the longest node list L and the longest edge
// list M (both clipped below at 0): objectedge (3, M, nobject) at 0,
// objectnode (L, nobject) at -1 (no node) and flbp (2, 30, L, nobject) at 0.
void allocate_object_edges(std::ostream& os, Mesh& mesh, int longest_edges);
void allocate_object_nodes(std::ostream& os, Mesh& mesh, int longest_nodes);

// Entry d of object k's node list, or -1 past the end of the list (also
// where the array itself is shorter), as the mesh sources print it.
int object_node_or_none(const Mesh& mesh, int d, int k);

// The code object k was meant to carry and where it was expected: its
// origin when a source described it, else objectinfo(3, k) and "object k".
ObjectOrigin object_origin(const Mesh& mesh, int k);

}  // namespace semitri
