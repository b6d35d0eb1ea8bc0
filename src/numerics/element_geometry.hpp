// Geometry of the linear triangles: area, signed doubled area and the
// coefficients of the three linear shape functions.
#pragma once

#include <ostream>

#include "mesh/mesh.hpp"

namespace semitri {

// Fills elemarea, elemdet and elemcoef of every triangle. elemdet is
// D = x1 (y3 - y2) + x2 (y1 - y3) + x3 (y2 - y1) (positive for clockwise
// vertices); elemcoef(k, v, e) is the constant (k = 1), x (2) and y (3)
// coefficient of the shape function of vertex v, divided by the signed D.
// A triangle with collinear vertices (D = 0) stops the run.
void calculatearea(std::ostream& out, Mesh& mesh);

// Stops the run when a triangle names a vertex node outside 1..nnode.
void check_triangle_nodes(std::ostream& out, const Mesh& mesh);

// |(x2 - x1)(y3 - y1) - (y2 - y1)(x3 - x1)| / 2
double trianglearea(double x1, double y1, double x2, double y2, double x3, double y3);
// |a d - b c| / 2, the area spanned by the edge vectors (a, b) and (c, d)
double trianglearea2(double a, double b, double c, double d);

}  // namespace semitri
