// Rules on tetrahedra: a table of seven rules on the unit tetrahedron
// (x, y, z >= 0, x + y + z <= 1; weights summing to 1), their application
// to the unit tetrahedron or to a tetrahedron of vertices (x(k), y(k),
// z(k)), k = 1..4, a 64-point conical product rule and product rules of
// order 1 to 9, the Gauss rule for the weight (1 + x)^2 that the latter
// needs, and the volumes. A unit-tetrahedron point (a, b, c) maps to
// a V1 + b V2 + c V3 + (1 - a - b - c) V4.
//
//   table rule  points  exact degree
//   1            1       1   (the centroid)
//   2            4       1   (the vertices)
//   3            4       2   (to about 1e-7: seven-digit points)
//   4           10       2
//   5            5       3
//   6            8       3
//   7           35       4
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// |det| of the 4 x 4 matrix with rows (x(k), y(k), z(k), 1): six times the volume.
double tetra_absdet(const Array1<double>& x, const Array1<double>& y, const Array1<double>& z);
double tetra_measure(const Array1<double>& x, const Array1<double>& y, const Array1<double>& z);
double tetra_unit_measure();  // 1/6

// A rule outside 1..7 stores nothing (order keeps its value).
void tetra_unit_table(int rule, int& order, Array1<double>& xtab, Array1<double>& ytab,
                      Array1<double>& ztab, Array1<double>& weight);
void tetra_unit_integrate(const Integrand3& f, int order, const Array1<double>& xtab,
                          const Array1<double>& ytab, const Array1<double>& ztab,
                          const Array1<double>& weight, double& result);
void tetra_integrate(const Integrand3& f, const Array1<double>& x, const Array1<double>& y,
                     const Array1<double>& z, int order, const Array1<double>& xtab,
                     const Array1<double>& ytab, const Array1<double>& ztab,
                     const Array1<double>& weight, double& result);

// Conical product rule of 64 points, exact through degree 7.
void tetra_rule64(const Integrand3& f, const Array1<double>& x, const Array1<double>& y,
                  const Array1<double>& z, double& result);
// order^3 points, exact through degree 2 order - 1; an order outside 1..9
// stops the run.
void tetra_tproduct(std::ostream& out, const Integrand3& f, int order, const Array1<double>& x,
                    const Array1<double>& y, const Array1<double>& z, double& result);

// Gauss rule of order 1..9 on [-1, 1] for the weight (1 + x)^2, abscissas
// ascending, weights summing to 8/3; any other order stops the run.
void legendre_set_x2(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w);

}  // namespace semitri
