// The structured mesh generator: its settings (read from the structured-mesh
// setting file), its working grid and the tables that outlive it (grid
// lines, empty regions, area contacts, deformation boxes). All lengths are
// micrometres; the finished mesh is stored in cm.
//
// The stages, in the order meshgeneration runs them:
//   readmeshsetting     the setting file
//   gradeddivisions     the x and y grid lines
//   structuredgrid      nodes on the grid, and the triangles
//   completestructured  objects, renumbering, mesh storage, surfaces and
//                       area contacts, deformation, cm
#pragma once

#include <iosfwd>
#include <string>

#include "common/array.hpp"
#include "mesh/structured/deform.hpp"
#include "mesh/structured/shapes.hpp"

namespace semitri {

struct Mesh;

struct StructuredMesh : EmptyRegions, DeformationTables {
  std::string meshsettingname;  // the setting file

  // Grid settings.
  bool seen_xsecysecmaxob = false;  // the counts have been read
  int xsec = 0, ysec = 0, maxob = 0;
  Array1<double> xsecnode, ysecnode;   // (xsec), (ysec)
  Array1<int> xdiv, ydiv;              // (xsec - 1), (ysec - 1)
  Array1<int> xdivtype, ydivtype;      // grading type per section, 0 by default
  Array1<double> xdivratio, ydivratio; // grading ratio per section, 1.0 by default
  bool xgradualdiv = false, ygradualdiv = false;
  int meshgenint1 = 0, meshgenint2 = 0;  // sum of the divisions plus 2 xsec (2 ysec)
  Array1<double> xsecstep, ysecstep;   // uniform step of each section

  // Boundary objects and contacts.
  Array2<double> xd;          // (2, maxob): x range of each top/bottom object
  Array1<int> contact;        // (maxob + 2): contact code of each object
  Array2<int> genobjinfo;     // (3, maxob + 2): node and edge counts
  int bottomcontactnum = 0;   // the last objects of $xd lie on the bottom

  // Area contacts.
  bool areacontact = false;
  int nareacontact = 0;
  Array1<int> areacontacttype, areacontactshape;  // (nareacontact)
  Array2<double> areacontactpar;                  // (10, nareacontact)

  // Sections seen, for the order and presence checks of the reader.
  bool seen_xnode = false, seen_ynode = false, seen_xdiv = false, seen_ydiv = false;
  bool seen_xd = false, seen_contact = false;

  // Grid lines.
  int nxgrid = 0, nygrid = 0;
  Array1<double> xgrid, ygrid;

  // Node grid and triangles (generated node numbers count from 0).
  Array2<int> gridnode;       // (nxgrid + 10, nygrid + 10), -1 where no node
  Array3<double> gridxy;      // (2, nxgrid + 10, nygrid + 10)
  Array2<int> gentri;         // (3, (2 nxgrid + 20)(nygrid + 10))
  int ngennode = 0, ngentri = 0;
  Array2<int> objbndnode;     // (4 (nxgrid + nygrid), maxob + 2)
  Array3<int> objbndedge;     // (2, 4 (nxgrid + nygrid), maxob + 2)
  GridPoint point;            // the grid point being placed
  ShapeFlags flags;           // keepnode, shapehit, keepall

  // Mesh surface and area contacts (final node numbers).
  int nbndedge = 0, nbndnode = 0;
  Array2<int> bndedge;        // (4, nbndedge)
  Array2<int> bndnode;        // (3, 2 nbndedge), entries 1..nbndnode
  Array2<int> areacount;      // (3, nareacontact): nodes, edges, type code
  Array3<int> areaedge;       // (3, longest edge list, nareacontact)
  Array3<int> areanode;       // (3, longest node list, nareacontact)
};

// The structured-mesh setting file `sm.meshsettingname` into sm (echoes on
// `out`); a missing file, a bad value or a faulty section stops the run.
void readmeshsetting(StructuredMesh& sm, std::ostream& out);
// The same from an open stream; `name` is used in messages.
void readmeshsetting(StructuredMesh& sm, std::istream& in, const std::string& name,
                     std::ostream& out);

// xsecstep, ysecstep, nxgrid, nygrid, xgrid and ygrid from the grid settings.
void gradeddivisions(StructuredMesh& sm, std::ostream& out);

// Nodes on the grid points outside the empty regions, and the triangles.
void structuredgrid(StructuredMesh& sm);

// Objects, renumbering, mesh storage (allocatemesh with the trap extents
// given), surfaces and area contacts, deformation and conversion to cm.
void completestructured(StructuredMesh& sm, Mesh& mesh, int ntraplevel, int ntrapmemsweep,
                        std::ostream& out);

// The boundary of the mesh (coordinates in micrometres) and the boundary
// edges and nodes of each area contact.
void findsurface(StructuredMesh& sm, const Mesh& mesh, std::ostream& out);

}  // namespace semitri
