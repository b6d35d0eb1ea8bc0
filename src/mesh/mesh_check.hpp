// Consistency checks of a finished mesh, for tests and as a debug option
// after any mesh source.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "mesh/mesh.hpp"

namespace semitri {

struct MeshCheckOptions {
  // Every node is a vertex of some triangle (true for the gmsh loader and
  // the structured generator; a "Set mesh" file may hold other nodes).
  bool every_node_used = true;
  // The doubled area of every triangle has one sign within each surface
  // (triangles grouped by elemsurface).
  bool consistent_orientation = true;
};

// Returns one line per problem found (empty when the mesh is sound):
//   - the six counts agree and every array has the extents of its counts;
//   - the node numbers of elemnode, of objectnode (within each list) and of
//     objectedge rows 1 and 2 (within each list) lie in 1..nnode;
//   - every node is used by a triangle (option);
//   - every coordinate is finite; no triangle has zero area, and the
//     orientation is consistent per surface (option);
//   - no two triangles that share an edge lie on the same side of it (a
//     folded mesh), and no edge is shared by more than two triangles;
//   - the triangles tile the device: the sum of their areas equals the area
//     that the boundary edges (those of one triangle) enclose, so no
//     triangle overlaps another;
//   - every object edge is an edge of some triangle;
//   - each object's list lengths fit its arrays and equal its filled entries:
//     the node list holds valid numbers up to its length and none after it,
//     the edge list likewise.
// Lengths below 0 count as empty lists. At most `max_problems` lines are
// returned, the last one telling how many more were found.
std::vector<std::string> check_mesh(const Mesh& mesh, const MeshCheckOptions& options = {},
                                    int max_problems = 50);

// Runs check_mesh; when it finds a problem, prints a heading naming `source`
// and the problems, and stops the run (status 1).
void require_sound_mesh(std::ostream& os, const Mesh& mesh, const MeshCheckOptions& options,
                        const std::string& source);

// The check of every run, in every build: refuses (as require_sound_mesh,
// naming the mesh file) what no solve can use, with consistent_orientation
// off; mixed orientation within a surface is accepted and only warned about
// (the element routines use the absolute area).
// An object type code that no contact, boundary or anchor condition knows
// (see known_object_code) marks no contact and no thermal boundary: a gmsh
// or "Set mesh" file may carry one, with a warning naming the object; the
// structured generator refuses it. meshtype is that of $infile: 2
// structured, 3 gmsh, else "Set mesh" (whose nodes need not all be used).
void check_run_mesh(std::ostream& os, const Mesh& mesh, int meshtype,
                    const std::string& meshfilename);

// The object type codes that some equation reads: 0 and 1 (no contact),
// the gate, source and drain families, 5, 6, 8, 9, the Schottky boundaries
// 11 and 12, the anchor codes of the quantum lines and the heat boundaries
// 98 and 99.
bool known_object_code(int code);

}  // namespace semitri
