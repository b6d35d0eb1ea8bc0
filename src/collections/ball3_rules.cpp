#include "collections/ball3_rules.hpp"

#include <cmath>
#include <sstream>

#include "collections/rule_helpers.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

// The radial rule of the 288- and 512-point ball rules: four radii on
// [0, 1] for the weight r^2 (weights summing to 1/3), increasing, exact for
// every even power through r^14: the Gauss rule in t = r^2 for the weight
// sqrt(t) / 2, i.e. the positive half of the 8-point Gauss rule on [-1, 1]
// for the weight rho^2. (A 4-point Gauss rule in r itself is exact only
// through r^7 and left the ball rules at degree 7.)
constexpr double kRadius[4] = {0.32425342340380893, 0.6133714327005904, 0.83603110732663579,
                               0.96816023950762609};
constexpr double kRadiusWeight[4] = {0.032840259945862096, 0.098048132715498167,
                                     0.12626367286460207, 0.076181267807370999};

// The 4-point Gauss rule on [-1, 1] for the weight rho^2 (weights summing
// to 2/3); a negative rho mirrors a point through the centre.
constexpr double kSignedRadius[4] = {-0.90617984593866399, -0.53846931010568309,
                                     0.53846931010568309, 0.90617984593866399};
constexpr double kSignedRadiusWeight[4] = {0.19455533421780252, 0.13877799911553082,
                                           0.13877799911553082, 0.19455533421780252};

void gauss_legendre(int order, Array1<double>& t, Array1<double>& w) {
  t.allocate(order);
  w.allocate(order);
  std::ostringstream unused;  // orders 4 and 8 are always legal
  legendre_set(unused, order, t, w);
}

// cos and sin of pi/8, 3pi/8, 5pi/8, 7pi/8: two cosines evaluated, the
// others their mirrors, the sines from the cosines.
void odd_eighths(double cosine[4], double sine[4]) {
  const double c1 = std::cos(pi_value() / 8.0);
  const double c3 = std::cos(3.0 * pi_value() / 8.0);
  const double c[4] = {c1, c3, -c3, -c1};
  for (int i = 0; i < 4; ++i) {
    cosine[i] = c[i];
    sine[i] = std::sqrt(1.0 - c[i] * c[i]);
  }
}

// rotation step: (x, y, z) -> (z, x, y)
void rotate(double& x, double& y, double& z) {
  const double t = z;
  z = y;
  y = x;
  x = t;
}

// The 72 points of the icosahedral sphere rule scaled by rho, the vertex
// points with weight wv and the orbit points with weight wo.
void icosahedral_points(const Integrand3& f, double rho, double wv, double wo, double& sum) {
  double x = 0.525731112, y = 0.850650808, z = 0.0;
  for (int i = 0; i < 2; ++i) {
    x = -x;
    for (int j = 0; j < 2; ++j) {
      y = -y;
      for (int k = 0; k < 3; ++k) {
        rotate(x, y, z);
        sum += wv * f(rho * x, rho * y, rho * z);
      }
    }
  }
  static const double generators[5][3] = {{-0.151108275, 0.1552406, 0.976251323},
                                          {0.315838353, 0.257049387, 0.913330032},
                                          {0.346307112, 0.66627779, 0.66041297},
                                          {-0.101808787, 0.817386065, 0.56702292},
                                          {-0.409228403, 0.501547712, 0.762221757}};
  for (const auto& g : generators) {
    x = g[0];
    y = g[1];
    z = g[2];
    for (int i = 0; i < 3; ++i) {
      const double ox = x, oy = y, oz = z;
      x = oz;
      y = -ox;
      z = -oy;
      for (int k = 0; k < 3; ++k) {
        rotate(x, y, z);
        sum += wo * f(rho * x, rho * y, rho * z);
      }
      y = -y;
      z = -z;
      sum += wo * f(rho * x, rho * y, rho * z);
    }
  }
}

}  // namespace

double ball3_unit_measure() { return 4.1887902047863905; }

double ball3_measure(double r) { return 4.0 * pi_value() / 3.0 * r * r * r; }

double sphere3_unit_measure() { return 12.566370614359172; }

double sphere3_measure(double r) { return 4.0 * pi_value() * r * r; }

void ball3_unit_rule64(const Integrand3& f, double& result) {
  Array1<double> t, w;
  gauss_legendre(4, t, w);
  double cosine[4], sine[4];
  odd_eighths(cosine, sine);
  double sum = 0.0;
  for (int i = 0; i < 4; ++i) {
    const double rho = kSignedRadius[i];
    for (int j = 0; j < 4; ++j)
      for (int k = 1; k <= 4; ++k) {
        const double st = std::sqrt(1.0 - t(k) * t(k));
        sum += kSignedRadiusWeight[i] * (3.0 / 16.0) * w(k) *
               f(rho * st * sine[j], rho * st * cosine[j], rho * t(k));
      }
  }
  result = sum * ball3_unit_measure();
}

void ball3_unit_rule288(const Integrand3& f, double& result) {
  double sum = 0.0;
  for (int i = 3; i >= 0; --i) {
    const double a = kRadiusWeight[i];
    icosahedral_points(f, kRadius[i], 125.0 * a / 3360.0, 143.0 * a / 3360.0, sum);
  }
  result = sum * ball3_unit_measure();
}

void ball3_unit_rule512(const Integrand3& f, double& result) {
  Array1<double> t, w;
  gauss_legendre(8, t, w);
  double sum = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int k = 1; k <= 8; ++k) {
      const double st = std::sqrt(1.0 - t(k) * t(k));
      for (int j = 1; j <= 16; ++j) {
        const double phi = j * pi_value() / 8.0;
        const double rho = kRadius[i];
        sum += kRadiusWeight[i] * (3.0 / 32.0) * w(k) *
               f(rho * st * std::cos(phi), rho * st * std::sin(phi), rho * t(k));
      }
    }
  result = sum * ball3_unit_measure();
}

void sphere3_unit_rule32(const Integrand3& f, double& result) {
  Array1<double> t, w;
  gauss_legendre(4, t, w);
  double cosine[4], sine[4];
  odd_eighths(cosine, sine);
  double sum = 0.0;
  for (double rho : {-1.0, 1.0})
    for (int j = 0; j < 4; ++j)
      for (int k = 1; k <= 4; ++k) {
        const double st = std::sqrt(1.0 - t(k) * t(k));
        sum += (1.0 / 16.0) * w(k) * f(rho * st * sine[j], rho * st * cosine[j], rho * t(k));
      }
  result = sum * sphere3_unit_measure();
}

void sphere3_unit_rule50(const Integrand3& f, double& result) {
  double sum = 0.0;
  // Every rotation step of every sign pattern of (a, b, c), where only the
  // first `signs` coordinates take both signs (the others are 0).
  auto orbit = [&](double a, double b, double c, int signs, double w) {
    for (int s = 0; s < (1 << signs); ++s) {
      double x = (s & 1) ? -a : a;
      double y = (signs > 1 && (s & 2)) ? -b : b;
      double z = (signs > 2 && (s & 4)) ? -c : c;
      for (int k = 0; k < 3; ++k) {
        rotate(x, y, z);
        sum += w * f(x, y, z);
      }
    }
  };
  orbit(1.0, 0.0, 0.0, 1, 0.012698412698412698);
  const double s2 = 1.0 / std::sqrt(2.0);
  orbit(s2, s2, 0.0, 2, 0.022574955908289243);
  const double s3 = 1.0 / std::sqrt(3.0);
  for (int s = 0; s < 8; ++s)
    sum += 0.02109375 * f((s & 1) ? -s3 : s3, (s & 2) ? -s3 : s3, (s & 4) ? -s3 : s3);
  const double s11 = 1.0 / std::sqrt(11.0);
  orbit(s11, s11, 3.0 * s11, 3, 0.02017333553791887);
  result = sum * sphere3_unit_measure();
}

void sphere3_unit_rule72(const Integrand3& f, double& result) {
  double sum = 0.0;
  icosahedral_points(f, 1.0, 125.0 / 10080.0, 143.0 / 10080.0, sum);
  result = sum * sphere3_unit_measure();
}

void sphere3_unit_rule128(const Integrand3& f, double& result) {
  Array1<double> t, w;
  gauss_legendre(8, t, w);
  double sum = 0.0;
  for (int k = 1; k <= 8; ++k) {
    const double st = std::sqrt(1.0 - t(k) * t(k));
    for (int j = 1; j <= 16; ++j) {
      const double phi = j * pi_value() / 8.0;
      sum += w(k) / 32.0 * f(st * std::cos(phi), st * std::sin(phi), t(k));
    }
  }
  result = sum * sphere3_unit_measure();
}

}  // namespace semitri
