// Application of a rule given on the unit triangle (xi, eta >= 0,
// xi + eta <= 1) to a function on that triangle, on a triangle of vertices
// x(1..3), y(1..3), or on the nsub^2 congruent sub-triangles of a divided
// triangle; the mapping of such a rule onto a triangle once for repeated
// use; and the areas. A rule point (xi, eta) lies at
// xi V1 + eta V2 + (1 - xi - eta) V3.
//
// Two weight conventions: the integrating routines expect weights summing
// to 1; triangle_rule_map expects weights summing to 1/2 (the area of the
// unit triangle). A rule of weights summing to 1 mapped by it makes
// triangle_mapped_integrate return twice the integral.
#pragma once

#include "collections/integrands.hpp"

namespace semitri {

double triangle_unit_measure();  // 1/2
double triangle_measure(const Array1<double>& x, const Array1<double>& y);

void triangle_unit_integrate(const Integrand2& f, int order, const Array1<double>& xtab,
                             const Array1<double>& ytab, const Array1<double>& weight,
                             double& result);
void triangle_integrate(const Integrand2& f, const Array1<double>& x, const Array1<double>& y,
                        int order, const Array1<double>& xtab, const Array1<double>& ytab,
                        const Array1<double>& weight, double& result);
// xout, yout: the mapped points; wout = weight times twice the area.
void triangle_rule_map(const Array1<double>& x, const Array1<double>& y, int order,
                       const Array1<double>& xtab, const Array1<double>& ytab,
                       const Array1<double>& weight, Array1<double>& xout, Array1<double>& yout,
                       Array1<double>& wout);
void triangle_mapped_integrate(const Integrand2& f, int order, const Array1<double>& xout,
                               const Array1<double>& yout, const Array1<double>& wout,
                               double& result);
// nsub < 1 gives 0.
void triangle_subdivide_integrate(const Integrand2& f, const Array1<double>& x,
                                  const Array1<double>& y, int nsub, int order,
                                  const Array1<double>& xtab, const Array1<double>& ytab,
                                  const Array1<double>& weight, double& result);

}  // namespace semitri
