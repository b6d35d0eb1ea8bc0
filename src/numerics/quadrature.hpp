// The triangle quadrature rule of the element integrals and the rules it is
// built from. Point k of a triangle with vertices P1, P2, P3 (elemnode order)
// lies at x(k) P1 + y(k) P2 + (1 - x(k) - y(k)) P3; in the unit triangle with
// P1 = (1, 0), P2 = (0, 1), P3 = (0, 0) these are its Cartesian coordinates.
// Weights sum to 1: the weighted sum is the mean value of the integrand, and
// the integral is the area times it. A builder given an argument outside its
// table prints its fatal-error lines and stops the run.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// code 1: triangleproductrule(quadorder); code 2: triangle_unit_set(quadorder);
// any other code builds nothing. Then quadz(k) = 1 - quadx(k) - quady(k) for
// every slot.
void setquadrature(std::ostream& out, Systems& sys, int code);

// The collapsed Gauss product rule of order n (1 to 9): n*n points, exact to
// total degree 2n - 1. x, y, w must hold n*n values.
void triangleproductrule(std::ostream& out, int n, int& npt, Array1<double>& x,
                         Array1<double>& y, Array1<double>& w);

// One of 19 fixed symmetric rules on the unit triangle (x, y and weights,
// up to 64 points). See the table in quadrature_rules.cpp.
void triangle_unit_set(std::ostream& out, int rule, int& npt, Array1<double>& x,
                       Array1<double>& y, Array1<double>& w);

// Gauss-Legendre rule of order 1..20, 32 or 64 on [-1, 1], ascending
// abscissas, weights summing to 2.
void legendre_set(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w);

// Gauss rule of order 1..9 on [-1, 1] for the weight function 1 + x.
void legendre_set_x1(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w);

}  // namespace semitri
