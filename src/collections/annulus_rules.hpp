// Product rules over annuli, annulus sectors and circle sectors, the rule
// along a circle's circumference, and closed-form areas of plane regions.
// The product rules take the Gauss-Legendre rule of order nr (1 to 20, 32
// or 64; any other order stops the run) in the squared radius and 4 nr
// equally spaced angles. Angles are in radians.
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// Over r1 <= distance from (cx, cy) <= r2; r1 = r2 gives 0.
void annulus_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy, double r1,
                      double r2, int nr, double& result);
// Over the annulus sector between theta1 and theta2 (midpoint angles).
void annulus_sector_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy,
                             double r1, double r2, double theta1, double theta2, int nr,
                             double& result);
// Over the circle sector between theta1 and theta2; theta2 < theta1 gives
// the negative of the swapped call.
void sector_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy, double r,
                     double theta1, double theta2, int nr, double& result);
// Line integral along the circle: 2 pi r times the mean of f at the n
// angles 2 pi i / n; n < 1 gives 0.
void circumference_rule_sum(const Integrand2& f, double cx, double cy, double r, int n,
                            double& result);

double annulus_area(double r1, double r2);
double annulus_sector_area(double r1, double r2, double theta1, double theta2);
double disk_area(double r);
double sector_area(double r, double theta1, double theta2);
// The triangle of the centre and the two points of the circle at the angles.
double chord_triangle_area(double r, double theta1, double theta2);
double segment_area_from_angles(double r, double theta1, double theta2);
// Segment of height h: 0 for h <= 0, the disk for h >= 2r.
double segment_area_from_height(double r, double h);
// The smaller segment cut off by a chord of length c: 0 for c <= 0, the
// half disk for c >= 2r.
double segment_area_from_chord(double r, double c);
double ellipse_area(double a, double b);

}  // namespace semitri
