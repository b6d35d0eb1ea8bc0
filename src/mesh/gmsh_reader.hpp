// Reader of gmsh mesh files in the MSH ASCII format, version 2: nodes,
// elements, runs of line and triangle elements of one entity (groups), and
// the breadth-first node numbering that the gmsh loader uses.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/array.hpp"

namespace semitri {

// Everything read from one gmsh file. Positions are 1-based places in the
// file's Nodes or Elements section (after exact duplicates are dropped).
struct GmshFile {
  std::string name;            // the file, for messages
  int gmshversion = 0;         // integer part of the format version
  int ngmshnode = 0;
  Array1<double> gmshnodex, gmshnodey;  // micrometres, as read
  Array1<int> gmshnodetag;     // entity of the last triangle on the node, -1 if none

  int ngmshelem = 0;
  Array1<int> gmshelemtype, gmshntags, gmshentity;  // type, tag count, second tag
  Array2<int> gmshelemnode;    // (4, ngmshelem) node positions
  Array1<int> gmshelemline;    // line of the file that holds the element
  int nduplicate = 0;          // element lines dropped as exact repeats

  int ngmshtri = 0, ngmshline = 0, ngmshtet = 0;
  std::vector<int> gmshtris;   // positions of the triangles (type 2), in file order
  std::vector<int> gmshlines;  // positions of the lines (type 1), in file order

  int ngmshtrigroup = 0;
  Array1<int> gmshtrigrouptag, gmshtrigroupstart, gmshtrigroupsize;
  int ngmshlinegroup = 0;
  Array1<int> gmshlinegrouptag, gmshlinegroupstart, gmshlinegroupsize;
  Array1<int> gmshlinegroupfirst;  // index into gmshlines (1-based) of each group's first line
  int ngmshtetgroup = 0;
  int gmshtristart = 0;        // position of the first triangle

  Array1<int> gmshorder;       // system number of each node, -1 for a node on no triangle
};

// Reads the file (its whole name; trailing blanks dropped) into `g`, prints
// the reader's console lines and numbers the nodes (renumbernodes). A file
// that cannot be opened or read, a format above version 2, a binary file, a
// file without triangles, node lines out of order and element nodes outside
// the Nodes section stop the run with a message naming the file and line.
void readgmsh(std::ostream& os, GmshFile& g, const std::string& filename);

// Numbers the nodes used by triangles breadth-first over the triangle
// neighbours: from the file's first node when a triangle uses it (the first
// used node otherwise), each node's neighbours in the order the triangles
// give them; a part of the mesh that the walk does not reach is walked from
// its first node in file order. Nodes on no triangle get -1.
int renumbernodes(GmshFile& g);  // returns the number of separate pieces

}  // namespace semitri
