/*
 * Approximates integrals over the surface or solid of a torus by weighted sums of function values.
 * Each rule repeats one set of cross-section points at equally spaced azimuths, and at() turns
 * azimuth, distance and height into Cartesian arguments. Where a weight contains the distance d,
 * the sum for f = 1 is r1, so the closing factor leaves r1 out; the two 24-point rules have
 * constant weights and close with the full measure.
 */
#include "collections/torus_rules.hpp"

#include <cmath>
#include <sstream>

#include "collections/rule_helpers.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

// By Pappus, a measure is the perimeter or area of the cross-section times 2 pi r1, the path of
// its centre: 2 pi r2, pi r2^2, 8 r2 and 4 r2^2 give these factors in turn.
constexpr double kFourPiSquared = 39.47841760435743;
constexpr double kTwoPiSquared = 19.739208802178716;
constexpr double kSixteenPi = 50.26548245743669;
constexpr double kEightPi = 25.132741228718345;

double at(const Integrand3& f, double phi, double d, double z) {
  return f(d * std::cos(phi), d * std::sin(phi), z);
}

void gauss_legendre(int order, Array1<double>& t, Array1<double>& w) {
  t.allocate(order);
  w.allocate(order);
  std::ostringstream unused;  // orders 4 and 8 are always legal
  legendre_set(unused, order, t, w);
}

}  // namespace

double torus_surface_measure(double r1, double r2) { return kFourPiSquared * r1 * r2; }
double torus_solid_measure(double r1, double r2) { return kTwoPiSquared * r1 * r2 * r2; }
double sqtorus_surface_measure(double r1, double r2) { return kSixteenPi * r1 * r2; }
double sqtorus_solid_measure(double r1, double r2) { return kEightPi * r1 * r2 * r2; }

void torus_surface_rule(const Integrand3& f, double r1, double r2, int n, double& result) {
  result = 0.0;
  // This must precede w, whose divisor is zero for n = -1 or -2.
  if (n < 0) return;
  const double pi = pi_value();
  const double w = 1.0 / ((n + 1.0) * (n + 2.0));
  double sum = 0.0;  // the weights without their factor 1/r1
  for (int i = 1; i <= n + 1; ++i) {
    const double phi = 2.0 * pi * i / (n + 1);
    for (int j = 1; j <= n + 2; ++j) {
      const double theta = 2.0 * pi * j / (n + 2);
      // For n = 0 and f = 1, d is r1 - r2, then r1 + r2, and the sum is (1/2)(2 r1) = r1.
      const double d = r1 + r2 * std::cos(theta);
      sum += w * d * at(f, phi, d, r2 * std::sin(theta));
    }
  }
  result = kFourPiSquared * r2 * sum;
}

void torus_rule24(const Integrand3& f, double r1, double r2, double& result) {
  const double s2 = std::sqrt(2.0);
  // The shifted radii stand in for the Jacobian, so the weights are equal: for r1 = 2, r2 = 1 the
  // squares 4.5, 4.5, 7.828 and 2.172 average 4.75, the exact mean r1^2 + 3 r2^2 / 4 of d^2.
  const double d1 = std::sqrt(r1 * r1 + r2 * r2 / 2.0);
  const double d2 = std::sqrt(r1 * r1 + s2 * r1 * r2 + r2 * r2);
  const double d3 = std::sqrt(r1 * r1 - s2 * r1 * r2 + r2 * r2);
  const double zh = r2 / s2;
  double sum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    const double phi = i * pi_value() / 3.0;
    sum += (at(f, phi, d1, zh) + at(f, phi, d1, -zh) + at(f, phi, d2, 0.0) + at(f, phi, d3, 0.0)) /
           24.0;
  }
  result = torus_solid_measure(r1, r2) * sum;
}

void torus_rule84(const Integrand3& f, double r1, double r2, double& result) {
  const double b = 1.0 / (7.0 * pi_value());  // 1 / (7 pi r1) times r1
  const double c = r2 * std::sqrt(3.0) / 2.0;
  const double rows[2][2] = {{0.322914992, 0.387077796}, {0.64417131, 0.1656098}};
  double sum = 0.0;
  for (int i = 1; i <= 7; ++i) {
    const double phi = 2.0 * pi_value() * i / 7.0;
    for (double cc : {c, -c})
      sum += 0.232710567 * b * (at(f, phi, r1 - cc, 0.0) * (r1 - cc) + at(f, phi, r1, -cc) * r1);
    // For f = 1 the offsets in d cancel in pairs and 4 (0.232710567 + 0.387077796 + 0.1656098) =
    // pi, which b and the seven azimuths turn into r1.
    for (const auto& row : rows) {
      const double g = row[0] * r2, v = row[1];
      for (double d : {r1 - g, r1 + g})
        for (double z : {-g, g}) sum += v * b * d * at(f, phi, d, z);
    }
  }
  result = kTwoPiSquared * r2 * r2 * sum;
}

void torus_rule960(const Integrand3& f, double r1, double r2, double& result) {
  // Radii: the 4-point Gauss-Legendre rule on [0, 1] in the squared radius.
  Array1<double> t, w;
  gauss_legendre(4, t, w);
  double s[5], v[5];
  for (int k = 1; k <= 4; ++k) {
    // In the squared radius the area element is constant, so no weight needs a factor rho. The
    // v[k] add up to 1/2, and 15 * 16 * (1/2) / 120 = 1.
    s[k] = std::sqrt((t(k) + 1.0) / 2.0);
    v[k] = w(k) / 4.0;
  }
  double sum = 0.0;
  for (int i = 1; i <= 15; ++i) {
    const double phi = 2.0 * pi_value() * i / 15.0;
    for (int j = 1; j <= 16; ++j) {
      const double theta = j * pi_value() / 8.0;
      for (int k = 1; k <= 4; ++k) {
        const double rho = r2 * s[k];
        const double d = r1 + rho * std::cos(theta);
        sum += v[k] * d / 120.0 * at(f, phi, d, rho * std::sin(theta));
      }
    }
  }
  result = kTwoPiSquared * r2 * r2 * sum;
}

void sqtorus_rule24(const Integrand3& f, double r1, double r2, double& result) {
  const double s3 = std::sqrt(3.0);
  const double d1 = std::sqrt(r1 * r1 + r2 * r2);
  const double d2 = std::sqrt(r1 * r1 - s3 * r1 * r2 + r2 * r2);
  const double d3 = std::sqrt(r1 * r1 + s3 * r1 * r2 + r2 * r2);
  const double zh = std::sqrt(3.0 / 5.0) * r2;
  // These are 5/108 and 4/108; twelve points of each give 5/9 + 4/9 = 1.
  const double wa = 0.046296296296296294, wb = 0.037037037037037035;
  double sum = 0.0;
  for (int i = 1; i <= 6; ++i) {
    const double phi = i * pi_value() / 3.0;
    sum += wa * at(f, phi, d1, zh) + wa * at(f, phi, d1, -zh) + wb * at(f, phi, d2, 0.0) +
           wb * at(f, phi, d3, 0.0);
  }
  result = sqtorus_solid_measure(r1, r2) * sum;
}

void sqtorus_rule960(const Integrand3& f, double r1, double r2, double& result) {
  Array1<double> t, w;
  gauss_legendre(8, t, w);
  double sum = 0.0;
  for (int i = 1; i <= 15; ++i) {
    const double phi = 2.0 * pi_value() * i / 15.0;
    for (int j = 1; j <= 8; ++j) {
      const double d = r1 + r2 * t(j);
      // The products w(j) w(k) add up to 4, and 15 * 4 / 60 = 1.
      for (int k = 1; k <= 8; ++k) sum += w(j) * w(k) * d / 60.0 * at(f, phi, d, r2 * t(k));
    }
  }
  result = kEightPi * r2 * r2 * sum;
}

}  // namespace semitri
