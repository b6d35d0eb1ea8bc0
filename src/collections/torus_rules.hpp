// Rules over tori about the z axis: the surface and the solid of the torus
// of circular cross-section (r1 the distance from the axis to the centre of
// the cross-section, r2 its radius) and the solid of the torus of square
// cross-section [r1 - r2, r1 + r2] x [-r2, r2] in the (distance, z) plane,
// with their measures. A point at azimuth phi, distance d from the axis and
// height z is (d cos phi, d sin phi, z); every weight carries the Jacobian
// d / r1, whose 1/r1 the factor r1 of the measure cancels, so the rules
// also serve r1 = 0.
#pragma once

#include "collections/integrands.hpp"

namespace semitri {

double torus_surface_measure(double r1, double r2);    // 4 pi^2 r1 r2
double torus_solid_measure(double r1, double r2);      // 2 pi^2 r1 r2^2
double sqtorus_surface_measure(double r1, double r2);  // 16 pi r1 r2
double sqtorus_solid_measure(double r1, double r2);    // 8 pi r1 r2^2

// (n+1)(n+2) points; n < 0 gives 0.
void torus_surface_rule(const Integrand3& f, double r1, double r2, int n, double& result);
void torus_rule24(const Integrand3& f, double r1, double r2, double& result);
void torus_rule84(const Integrand3& f, double r1, double r2, double& result);
void torus_rule960(const Integrand3& f, double r1, double r2, double& result);
void sqtorus_rule24(const Integrand3& f, double r1, double r2, double& result);
void sqtorus_rule960(const Integrand3& f, double r1, double r2, double& result);

}  // namespace semitri
