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

// The vertex numbers of a triangle and the x (b) and y (c) derivatives of
// its three linear shape functions, from the coordinates and elemarea:
// b = (y2 - y3) / 2A, c = (x3 - x2) / 2A and their cyclic twins.
struct ShapeGradients {
  int node[3];
  double b[3], c[3];
  double area;
};
inline ShapeGradients shape_gradients(const Mesh& mesh, int e) {
  ShapeGradients g;
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    g.node[k] = mesh.elemnode(k + 1, e);
    x[k] = mesh.xnode(g.node[k]);
    y[k] = mesh.ynode(g.node[k]);
  }
  g.area = mesh.elemarea(e);
  const double twoa = 2.0 * g.area;
  g.b[0] = (y[1] - y[2]) / twoa;
  g.b[1] = (y[2] - y[0]) / twoa;
  g.b[2] = (y[0] - y[1]) / twoa;
  g.c[0] = (x[2] - x[1]) / twoa;
  g.c[1] = (x[0] - x[2]) / twoa;
  g.c[2] = (x[1] - x[0]) / twoa;
  return g;
}

// |(x2 - x1)(y3 - y1) - (y2 - y1)(x3 - x1)| / 2
double trianglearea(double x1, double y1, double x2, double y2, double x3, double y3);
// |a d - b c| / 2, the area spanned by the edge vectors (a, b) and (c, d)
double trianglearea2(double a, double b, double c, double d);

}  // namespace semitri
