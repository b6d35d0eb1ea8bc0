// Reader of "Set mesh" files: a complete triangular mesh with its object
// lists, numbered from 0 and in micrometres in the file.
#pragma once

#include <ostream>
#include <string>

#include "mesh/mesh.hpp"

namespace semitri {

// Reads the file into the mesh (counts, allocatemesh, coordinates in cm,
// triangles, objectinfo, objectedge, objectnode, flbp), printing the
// reader's console lines. The five sections must all be present (the two
// object sections may be left out when there are no objects), each once,
// "#totalnodes elements" first and "#objectnumber" before "#objectnode".
// A missing file, a value that cannot be read, a node number outside
// 0..N-1, a negative count and a file that ends inside a section stop the
// run with a message naming the file, the section and the line.
void readsetmesh(std::ostream& os, Mesh& mesh, const std::string& meshfilename,
                 int ntraplevel, int ntrapmemsweep);

}  // namespace semitri
