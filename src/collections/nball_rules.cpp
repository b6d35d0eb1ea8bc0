#include "collections/nball_rules.hpp"

#include <cmath>
#include <cstdint>

#include "collections/rule_helpers.hpp"

namespace semitri {

namespace {

int64_t patterns(int n) { return int64_t{1} << n; }

// The weighted sum of a rule, built up point set by point set on one work
// point x about the centre c with the scale r.
struct PointSum {
  const IntegrandN& f;
  int n;
  const Array1<double>& c;
  double r;
  Array1<double> x;
  double sum = 0.0;

  PointSum(const IntegrandN& fn, int dim, const Array1<double>& centre, double radius)
      : f(fn), n(dim), c(centre), r(radius), x(dim) {
    reset();
  }
  void reset() {
    for (int k = 1; k <= n; ++k) x(k) = c(k);
  }
  void add(double w) { sum += w * f(n, x); }

  // +-e_k for k = 1..n, plus before minus.
  void axis(double w) {
    for (int k = 1; k <= n; ++k) {
      x(k) = c(k) + r;
      add(w);
      x(k) = c(k) - r;
      add(w);
      x(k) = c(k);
    }
  }
  // For every pair k < l the four points with coordinates k and l at +-h.
  void pairs(double h, double w) {
    for (int k = 1; k <= n; ++k)
      for (int l = k + 1; l <= n; ++l) {
        x(k) = c(k) + r * h;
        x(l) = c(l) + r * h;
        add(w);
        x(l) = c(l) - r * h;
        add(w);
        x(k) = c(k) - r * h;
        add(w);
        x(l) = c(l) + r * h;
        add(w);
        x(k) = c(k);
        x(l) = c(l);
      }
  }
  // Every sign pattern of the magnitudes m(1..n), from all negative in
  // reflected Gray-code order: one coordinate reflected about the centre
  // per step.
  void gray_signs(const Array1<double>& m, double w) {
    for (int k = 1; k <= n; ++k) x(k) = c(k) - r * m(k);
    add(w);
    for (int64_t i = 1; i < patterns(n); ++i) {
      const int k = __builtin_ctzll(static_cast<unsigned long long>(i)) + 1;
      x(k) = 2.0 * c(k) - x(k);
      add(w);
    }
    reset();
  }
  // The sign patterns j = 0 .. 2^v - 1 of the coordinates first..n
  // (v = n - first + 1) with magnitudes m: bit b of j set makes coordinate
  // first + b negative. Coordinates before first stay at the centre.
  void binary_signs(int first, const Array1<double>& m, double w) {
    for (int k = first; k <= n; ++k) x(k) = c(k) + r * m(k);
    add(w);
    const int v = n - first + 1;
    for (int64_t j = 1; j < patterns(v); ++j) {
      const int64_t changed = j ^ (j - 1);
      for (int b = 0; b < v; ++b)
        if (changed >> b & 1) {
          const int k = first + b;
          x(k) = (j >> b & 1) ? c(k) - r * m(k) : c(k) + r * m(k);
        }
      add(w);
    }
    reset();
  }
};

Array1<double> all(int n, double v) {
  Array1<double> m(n);
  m.fill(v);
  return m;
}

Array1<double> origin(int n) { return Array1<double>(n); }

// The 7A point set (axis, diagonal, pairs) with its weights times scale.
void sphere7a_points(PointSum& p, double scale) {
  const int n = p.n;
  const double d = n * (n + 2.0) * (n + 4.0);
  p.axis(scale * (8.0 - n) / d);
  p.gray_signs(all(n, 1.0 / std::sqrt(static_cast<double>(n))),
               scale * n * n / (std::ldexp(1.0, n) * (n + 2.0) * (n + 4.0)));
  p.pairs(1.0 / std::sqrt(2.0), scale * 4.0 / d);
}

}  // namespace

double nball_unit_measure(int n) {
  const double pi = pi_value();
  double v;
  if (n % 2 == 0) {
    const int m = n / 2;
    v = std::pow(pi, m);
    for (int i = 1; i <= m; ++i) v /= i;
  } else {
    const int m = (n - 1) / 2;
    v = std::ldexp(std::pow(pi, m), n);
    for (int i = m + 1; i <= n; ++i) v /= i;
  }
  return v;
}

double nball_measure(int n, double r) { return nball_unit_measure(n) * std::pow(r, n); }

double nsphere_unit_measure(int n) {
  const double pi = pi_value();
  double a;
  if (n % 2 == 0) {
    const int m = n / 2;
    a = 2.0 * std::pow(pi, m);
    for (int i = 1; i <= m - 1; ++i) a /= i;
  } else {
    const int m = (n - 1) / 2;
    a = std::ldexp(std::pow(pi, m), n);
    for (int i = m + 1; i <= 2 * m; ++i) a /= i;
  }
  return a;
}

double nsphere_measure(int n, double r) { return nsphere_unit_measure(n) * std::pow(r, n - 1); }

double nshell_measure(int n, double r1, double r2) {
  const double v = nball_unit_measure(n);
  return v * std::pow(r2, n) - v * std::pow(r1, n);
}

void nball_rule5a(const IntegrandN& f, int n, const Array1<double>& c, double r, double& result) {
  result = 0.0;
  if (r == 0.0) return;
  PointSum p(f, n, c, r);
  const double w = 1.0 / ((n + 1.0) * std::ldexp(1.0, n));
  const double s = std::sqrt((1.0 - 2.0 / std::sqrt(n + 4.0)) / (n + 2.0));
  p.binary_signs(1, all(n, s), w);
  const double g = n * std::sqrt(n + 4.0);
  const double v = (1.0 + 2.0 / g) / (n + 2.0);
  const double wv = std::sqrt(2.0 * (n + 1.0) / (n + 2.0)) / g;
  const double t = std::sqrt(v + (n - 1.0) * wv);
  const double u = std::sqrt(v - wv);
  for (int k = 1; k <= n; ++k) {
    Array1<double> m = all(n, u);
    m(k) = t;
    p.binary_signs(1, m, w);
  }
  result = p.sum * nball_measure(n, r);
}

void nball_unit_rule5a(const IntegrandN& f, int n, double& result) {
  nball_rule5a(f, n, origin(n), 1.0, result);
}

void nball_rule5b(const IntegrandN& f, int n, const Array1<double>& c, double r, double& result) {
  result = 0.0;
  if (r == 0.0) return;
  PointSum p(f, n, c, r);
  p.add(4.0 / ((n + 2.0) * (n + 2.0)));
  for (int i = 1; i <= n; ++i) {
    Array1<double> m = all(n, 1.0 / std::sqrt(n + 4.0));
    m(i) = std::sqrt((i + 2.0) / (n + 4.0));
    const double w = (n + 4.0) * std::ldexp(1.0, i - n) / ((n + 2.0) * (i + 1.0) * (i + 2.0));
    p.binary_signs(i, m, w);
  }
  result = p.sum * nball_measure(n, r);
}

void nball_unit_rule5b(const IntegrandN& f, int n, double& result) {
  nball_rule5b(f, n, origin(n), 1.0, result);
}

void nsphere_unit_rule3(const IntegrandN& f, int n, double& result) {
  const Array1<double> c = origin(n);
  PointSum p(f, n, c, 1.0);
  p.axis(1.0 / (2.0 * n));
  result = p.sum * nsphere_unit_measure(n);
}

void nsphere_rule5a(const IntegrandN& f, int n, const Array1<double>& c, double r,
                    double& result) {
  PointSum p(f, n, c, r);
  p.axis(1.0 / (n * (n + 2.0)));
  p.gray_signs(all(n, 1.0 / std::sqrt(static_cast<double>(n))),
               n / ((n + 2.0) * std::ldexp(1.0, n)));
  result = p.sum * nsphere_measure(n, r);
}

void nsphere_unit_rule5a(const IntegrandN& f, int n, double& result) {
  nsphere_rule5a(f, n, origin(n), 1.0, result);
}

void nsphere_unit_rule5b(const IntegrandN& f, int n, double& result) {
  const Array1<double> c = origin(n);
  PointSum p(f, n, c, 1.0);
  p.axis((4.0 - n) / (2.0 * n * (n + 2.0)));
  p.pairs(1.0 / std::sqrt(2.0), 1.0 / (n * (n + 2.0)));
  result = p.sum * nsphere_unit_measure(n);
}

void nsphere_rule7a(const IntegrandN& f, int n, const Array1<double>& c, double r,
                    double& result) {
  PointSum p(f, n, c, r);
  sphere7a_points(p, 1.0);
  result = p.sum * nsphere_measure(n, r);
}

void nsphere_unit_rule7a(const IntegrandN& f, int n, double& result) {
  nsphere_rule7a(f, n, origin(n), 1.0, result);
}

void nsphere_unit_rule7b(const IntegrandN& f, int n, double& result) {
  const Array1<double> c = origin(n);
  PointSum p(f, n, c, 1.0);
  p.gray_signs(all(n, 1.0 / std::sqrt(static_cast<double>(n))),
               -static_cast<double>(n) * n / (std::ldexp(1.0, n + 3) * (n + 2.0)));
  const double w = (n + 4.0) * (n + 4.0) / (n * (n + 2.0) * std::ldexp(1.0, n + 3));
  for (int k = 1; k <= n; ++k) {
    Array1<double> m = all(n, 1.0 / std::sqrt(n + 4.0));
    m(k) = std::sqrt(5.0 / (n + 4.0));
    p.gray_signs(m, w);
  }
  result = p.sum * nsphere_unit_measure(n);
}

void nshell_rule3(const IntegrandN& f, int n, const Array1<double>& c, double r1, double r2,
                  double& result) {
  result = 0.0;
  if (r1 == r2) return;
  const double q = r1 / r2;
  const double rho =
      r2 * std::sqrt(n * (1.0 - std::pow(q, n + 2)) / ((n + 2.0) * (1.0 - std::pow(q, n))));
  PointSum p(f, n, c, rho);
  p.axis(1.0 / (2.0 * n));
  result = p.sum * nshell_measure(n, r1, r2);
}

void nshell_rule7(const IntegrandN& f, int n, const Array1<double>& c, double r1, double r2,
                  double& result) {
  result = 0.0;
  if (r1 == r2) return;
  // Moments m_k of t^k, t = (r / r2)^2, for the radial measure r^(n-1) dr
  // on [r1, r2] (in units of r2), and the two-node Gauss rule in t: the
  // nodes P, Q are the roots of t^2 - a t + b. The radii are r2 sqrt(P) and
  // r2 sqrt(Q). (Reading P and Q as fractions of [r1, r2], with endpoint
  // weights, made the rule exact only through degree 1.)
  const double q = r1 / r2;
  double m[4];
  for (int k = 0; k < 4; ++k) m[k] = (1.0 - std::pow(q, n + 2 * k)) / (n + 2.0 * k);
  const double den = m[1] * m[1] - m[0] * m[2];
  const double a = (m[1] * m[2] - m[0] * m[3]) / den;
  const double b = (m[2] * m[2] - m[1] * m[3]) / den;
  const double root = std::sqrt(a * a - 4.0 * b);
  const double tp = (a + root) / 2.0;
  const double tq = (a - root) / 2.0;
  const double w1 = (m[1] - tq * m[0]) / ((tp - tq) * m[0]);
  const double w2 = 1.0 - w1;
  PointSum p(f, n, c, r2 * std::sqrt(tp));
  sphere7a_points(p, w1);
  p.r = r2 * std::sqrt(tq);
  sphere7a_points(p, w2);
  result = p.sum * nshell_measure(n, r1, r2);
}

}  // namespace semitri
