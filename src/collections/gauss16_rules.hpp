// Iterated 16-point Gauss-Legendre rules over an interval, a plane region
// between two curves and a solid between two surfaces above it, and a
// composite rule over a rectangle divided into equal sub-rectangles. Bounds
// given in reverse order give the integral with the opposite sign.
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

double gauss16_interval(const Integrand1& f, double a, double b);

// Over a <= x <= b, lower(x) <= y <= upper(x).
double gauss16_between_curves(const Integrand2& f, double a, double b, const Integrand1& upper,
                              const Integrand1& lower);

// Over the solid bottom(x, y) <= z <= top(x, y) above that plane region.
double gauss16_between_surfaces(const Integrand3& f, double a, double b, const Integrand1& upper,
                                const Integrand1& lower, const Integrand2& top,
                                const Integrand2& bottom);

// The rectangle xval(1) .. xval(2) by yval(1) .. yval(2), cut into
// nsub(1) x nsub(2) sub-rectangles, each integrated by a rule on [-1, 1]^2
// whose weights include that square's area (they sum to 4). Equal bounds
// give 0; a count below 1 stops the run.
void rectangle_sub_2d(std::ostream& out, const Integrand2& f, const Array1<double>& xval,
                      const Array1<double>& yval, const Array1<int>& nsub, int order,
                      const Array1<double>& xtab, const Array1<double>& ytab,
                      const Array1<double>& weight, double& result);

}  // namespace semitri
