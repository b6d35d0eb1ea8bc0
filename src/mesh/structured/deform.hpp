// Boundary deformation: inside an axis-parallel box, one straight line is
// mapped onto a polyline, a tent or a (co)sine, and the nodes between it and
// a fixed line of the box are stretched along. Coordinates and box values
// are micrometres. Used by the structured generator at the end of its build
// and by the material set-up (which converts cm to micrometres around the
// call).
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

// The deformation boxes of the setting file and the three moments at which
// they are applied.
struct DeformationTables {
  int ndeformboundary = 0;
  Array2<int> deformcode;      // (2, ndeformboundary): kind (only 1 acts), code
  Array2<double> deformpar;    // (12, ndeformboundary): box b1..b4, values b5..
  bool deformmesh = false;     // the generator deforms before storing the mesh
  bool deformafter = false;    // the material set-up deforms after its assignment
  bool deformbeforemod = false;  // ... before its parameter modification
};

// Number of reals that follow the kind and the code on a deformation row.
int deform_row_reals(int kind, int code);

// The shift rule: fixed line F, moving line O before and N after the
// deformation, c the node's coordinate across the lines; codes of 100 and
// above use the smooth weight when the moving line moves away from F.
double deformshift(double fixed, double old, double moved, double c, int code);

// Moves the node (x, y) by one box: b points at the box values b1..b12.
// Acts only for kind 1 and codes 1..12, 101..112.
void deformnode(int kind, int code, double& x, double& y, const double* b);

// Applies every box of kind 1 to every node inside it (the box widened by
// 1e-10), node by node, box by box, in place.
void deformnodes(const DeformationTables& d, int nnode, Array1<double>& xnode,
                 Array1<double>& ynode);

// For a box of kind 1: a description of the values that would make the
// deformation divide by zero for a node inside the box (two coincident
// abscissas of its polyline or tent), or an empty text when there is none.
std::string deform_box_fault(int kind, int code, const double* b);

}  // namespace semitri
