/*
 * Approximates integrals over annuli, their sectors and circle sectors as a weighted mean of f
 * times the region's signed area. The three product rules share one helper for radii and radial
 * weights, and differ in how they place the angles and in the closing area factor. The
 * circumference rule averages over equal angles without that helper, and the area functions are
 * closed forms that call none of the rules.
 */
#include "collections/annulus_rules.hpp"

#include <algorithm>
#include <cmath>

#include "collections/rule_helpers.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

// Radii of the Gauss-Legendre rule of order nr in the squared radius on
// [r1, r2], with the radial weights w / 2. (The weights are taken directly:
// scaling by r2^2 - r1^2 and dividing by it again gave 0/0 for r1 = r2.)
void squared_radius_rule(std::ostream& out, double r1, double r2, int nr, Array1<double>& rho,
                         Array1<double>& rw) {
  // An order beyond the table stops in legendre_set before anything is
  // written, so the arrays need only the table's largest order.
  const int size = std::clamp(nr, 1, 64);
  Array1<double> x(size), w(size);
  legendre_set(out, nr, x, w);
  rho.allocate(nr);
  rw.allocate(nr);
  for (int i = 1; i <= nr; ++i) {
    // x = -1 maps to r1 and x = 1 to r2, linearly in the squared radius, so equal steps in x cover
    // equal areas. With r1 = 0, r2 = 2 and x = 0 the radius is sqrt(2), which halves the disk's
    // area.
    rho(i) = std::sqrt((r1 * r1 * (1.0 - x(i)) + r2 * r2 * (1.0 + x(i))) / 2.0);
    // Legendre weights sum to 2; halved they sum to 1, so with the callers' 1 / nt the sum is a
    // mean.
    rw(i) = w(i) / 2.0;
  }
}

}  // namespace

void annulus_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy, double r1,
                      double r2, int nr, double& result) {
  Array1<double> rho, rw;
  squared_radius_rule(out, r1, r2, nr, rho, rw);
  const int nt = 4 * nr;
  double sum = 0.0;
  for (int j = 1; j <= nt; ++j) {
    // j - 1 starts at angle 0 and stops one step short of 2 pi, so no direction counts twice; nr =
    // 1 gives 0, pi/2, pi and 3 pi/2.
    const double phi = 2.0 * pi_value() * static_cast<double>(j - 1) / nt;
    for (int i = 1; i <= nr; ++i)
      sum += (1.0 / nt) * rw(i) * f(cx + rho(i) * std::cos(phi), cy + rho(i) * std::sin(phi));
  }
  result = (r2 - r1) * (sum * pi_value() * (r2 + r1));
}

void annulus_sector_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy,
                             double r1, double r2, double theta1, double theta2, int nr,
                             double& result) {
  Array1<double> rho, rw;
  squared_radius_rule(out, r1, r2, nr, rho, rw);
  const int nt = 4 * nr;
  Array1<double> phi(nt);
  interval_midpoints(theta1, theta2, nt, phi);
  double sum = 0.0;
  for (int j = 1; j <= nt; ++j)
    for (int i = 1; i <= nr; ++i)
      sum += (1.0 / nt) * rw(i) *
             f(cx + rho(i) * std::cos(phi(j)), cy + rho(i) * std::sin(phi(j)));
  // The factors after the mean are the sector's signed area, negative when theta2 < theta1.
  result = (theta2 - theta1) / 2.0 * sum * (r1 + r2) * (r2 - r1);
}

void sector_rule_sum(std::ostream& out, const Integrand2& f, double cx, double cy, double r,
                     double theta1, double theta2, int nr, double& result) {
  Array1<double> rho, rw;
  // Inner radius 0 turns the annulus radii into those of a full sector.
  squared_radius_rule(out, 0.0, r, nr, rho, rw);
  const int nt = 4 * nr;
  Array1<double> phi(nt);
  interval_midpoints(theta1, theta2, nt, phi);
  double sum = 0.0;
  for (int i = 1; i <= nr; ++i)
    for (int j = 1; j <= nt; ++j)
      sum += (1.0 / nt) * rw(i) *
             f(cx + rho(i) * std::cos(phi(j)), cy + rho(i) * std::sin(phi(j)));
  result = (theta2 - theta1) / 2.0 * sum * r * r;
}

void circumference_rule_sum(const Integrand2& f, double cx, double cy, double r, int n,
                            double& result) {
  // No points, no mean: the sum is empty (it divided 0 by 0).
  if (n < 1) {
    result = 0.0;
    return;
  }
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double t = 2.0 * pi_value() * i / n;
    sum += f(cx + r * std::cos(t), cy + r * std::sin(t));
  }
  result = 2.0 * pi_value() * r * sum / n;
}

double annulus_area(double r1, double r2) { return pi_value() * (r1 + r2) * (r2 - r1); }

double annulus_sector_area(double r1, double r2, double theta1, double theta2) {
  return (r1 + r2) / 2.0 * (r2 - r1) * (theta2 - theta1);
}

double disk_area(double r) { return pi_value() * r * r; }

double sector_area(double r, double theta1, double theta2) {
  return r * r * (theta2 - theta1) / 2.0;
}

double chord_triangle_area(double r, double theta1, double theta2) {
  return r * r * std::sin(theta2 - theta1) / 2.0;
}

double segment_area_from_angles(double r, double theta1, double theta2) {
  const double a = theta2 - theta1;
  // Sector less chord triangle. Beyond a = pi the sine is negative, so the triangle is added, as
  // the larger segment needs.
  return r * r * (a - std::sin(a)) / 2.0;
}

double segment_area_from_height(double r, double h) {
  if (h <= 0.0) return 0.0;
  if (h >= 2.0 * r) return pi_value() * r * r;
  const double e = std::sqrt((2.0 * r - h) * h);
  // Half the segment's opening angle, from the half chord e. For h > r the second argument is
  // negative and the angle passes pi/2: r = 1, h = 1.5 gives 2 pi/3 and an area of about 2.53.
  const double a = std::atan2(e, r - h);
  return r * r * a - (r - h) * e;
}

double segment_area_from_chord(double r, double c) {
  if (c <= 0.0) return 0.0;
  if (c >= 2.0 * r) return pi_value() * r * r / 2.0;
  const double half = c / 2.0;
  // Distance from centre to chord; the return above for c >= 2r keeps the root's argument
  // positive. With r = 5 and c = 6 it is 4, and the area is about 4.09.
  double e = std::sqrt(r * r - half * half);
  e = r - (r - e);
  const double a = std::atan2(half, e);
  return r * r * a - half * e;
}

double ellipse_area(double a, double b) { return pi_value() * a * b; }

}  // namespace semitri
