// Building the run's mesh from a gmsh file: the nodes that triangles use, in
// the reader's breadth-first numbering, the triangles with their entity
// numbers, and one mesh object per boundary row of the deck.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "common/array.hpp"
#include "mesh/mesh.hpp"

namespace semitri {

struct Settings;

// The deck's boundary rows ($gmshlineboundary): row b makes mesh object b
// from the line elements of gmsh curve entity gmshlinebnd(b), with the
// boundary code gmshlinecode(b).
struct GmshBoundaryRows {
  int ngmshlinebnd = 0;
  Array1<int> gmshlinebnd;   // (ngmshlinebnd) curve entity (second tag)
  Array1<int> gmshlinecode;  // (ngmshlinebnd) boundary code, objectinfo row 3
  Array1<int> gmshlinework;  // (ngmshlinebnd) written by the loader: the last
                             // line group matched to the row

  GmshBoundaryRows() = default;
  // Rows of (entity, code) pairs.
  GmshBoundaryRows(std::initializer_list<std::pair<int, int>> rows);
};

// Reads `meshfilename` (readgmsh) and fills the mesh: counts, allocatemesh,
// xnode/ynode in cm, nodesurface, elemnode (vertex order of the file),
// elemsurface, objectinfo, objectedge and objectnode (flbp allocated).
// Prints the loader's console lines. A boundary row that matches no curve
// gives an empty object (lengths 0, the row's code) with a warning; a curve
// with an end node on no triangle and a curve whose segments do not form one
// chain stop the run. A curve written in several line groups (its segments
// interrupted by another curve's) takes the segments of every group.
void loadgmshmesh(std::ostream& os, Mesh& mesh, const std::string& meshfilename,
                  GmshBoundaryRows& boundary, int ntraplevel, int ntrapmemsweep);

// The boundary rows as the deck settings hold them.
GmshBoundaryRows gmsh_boundary_rows(const Settings& settings);

}  // namespace semitri
