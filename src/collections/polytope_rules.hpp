// Rules on the regular hexagon, the unit cone, the unit square pyramid and
// the unit octahedron of n dimensions, with their areas and volumes.
//
// The unit hexagon has the vertices (+-1, 0), (+-1/2, +-sqrt(3)/2). The unit
// cone has the unit disk in z = 0 as its base and the apex (0, 0, 1); the
// unit pyramid the square [-1, 1]^2 in z = 0 and the apex (0, 0, 1); the
// unit octahedron is the set where the absolute coordinates sum to at most 1.
#pragma once

#include "collections/integrands.hpp"

namespace semitri {

// Rules 1 to 4 (points 1, 4, 7, 7; exact degrees 1, 3, 3, 5), weights
// summing to 1. Any other rule number sets order to 0 and leaves the
// arrays untouched.
void hexagon_rule_set(int rule, int& order, Array1<double>& xtab, Array1<double>& ytab,
                      Array1<double>& weight);
// The rule applied to the hexagon of circumradius r about (cx, cy).
void hexagon_rule_sum(const Integrand2& f, double cx, double cy, double r, int order,
                      const Array1<double>& xtab, const Array1<double>& ytab,
                      const Array1<double>& weight, double& result);
double hexagon_area(double r);
double hexagon_unit_area();

// Products of a 12-point rule in the cross-section and the 4-point Gauss
// rule in height for the weight (1 - z)^2; both exact through degree 7 (to
// the ten digits of the height rule).
void cone_unit_rule_3d(const Integrand3& f, double& result);
double cone_volume_3d(double r, double h);
void pyramid_unit_rule_3d(const Integrand3& f, double& result);
double pyramid_volume_3d(double r, double h);  // square base of half-side r

// Degree-3 rule with the 2n points +-r e_i.
void octahedron_unit_rule_nd(const IntegrandN& f, int n, double& result);
double octahedron_unit_volume_nd(int n);  // 2^n / n!

}  // namespace semitri
