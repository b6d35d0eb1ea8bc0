// Exact integrals of monomials over the regions of the rule collection, and
// the measured polynomial degree of a rule: the highest total degree d such
// that the rule integrates every monomial of degree <= d to the tolerance.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/array.hpp"

namespace semitri::test {

using Exponents = std::vector<int>;

inline Array1<double> vec(std::initializer_list<double> v) {
  Array1<double> a(static_cast<int>(v.size()));
  int i = 0;
  for (double x : v) a(++i) = x;
  return a;
}

inline double power(double x, int k) { return k == 0 ? 1.0 : std::pow(x, k); }

inline double monomial(const Exponents& e, const Array1<double>& x) {
  double v = 1.0;
  for (size_t i = 0; i < e.size(); ++i) v *= power(x(static_cast<int>(i) + 1), e[i]);
  return v;
}

inline double factorial(int n) { return n <= 1 ? 1.0 : n * factorial(n - 1); }

inline double binomial(int n, int k) { return factorial(n) / (factorial(k) * factorial(n - k)); }

inline bool all_even(const Exponents& e) {
  for (int k : e)
    if (k % 2 != 0) return false;
  return true;
}

inline int total(const Exponents& e) {
  int s = 0;
  for (int k : e) s += k;
  return s;
}

// Integral of x^e over the surface of the unit sphere in n = e.size() dimensions.
inline double sphere_monomial(const Exponents& e) {
  if (!all_even(e)) return 0.0;
  double num = 2.0, s = 0.0;
  for (int k : e) {
    num *= std::tgamma((k + 1) / 2.0);
    s += (k + 1) / 2.0;
  }
  return num / std::tgamma(s);
}

// Over the unit ball.
inline double ball_monomial(const Exponents& e) {
  return sphere_monomial(e) / (total(e) + static_cast<double>(e.size()));
}

// Over the shell r1 <= |x| <= r2.
inline double shell_monomial(const Exponents& e, double r1, double r2) {
  const int p = total(e) + static_cast<int>(e.size());
  return sphere_monomial(e) * (power(r2, p) - power(r1, p)) / p;
}

// Integral of cos^a sin^b over a full turn.
inline double turn_monomial(int a, int b) { return sphere_monomial({a, b}); }

// Over the unit disk.
inline double disk_monomial(int a, int b) { return turn_monomial(a, b) / (a + b + 2); }

// Over the box with corners lo and hi.
inline double box_monomial(const Exponents& e, const std::vector<double>& lo,
                           const std::vector<double>& hi) {
  double v = 1.0;
  for (size_t i = 0; i < e.size(); ++i)
    v *= (power(hi[i], e[i] + 1) - power(lo[i], e[i] + 1)) / (e[i] + 1);
  return v;
}

// Over the unit simplex x >= 0, sum x <= 1: prod e_i! / (|e| + n)!.
inline double simplex_monomial(const Exponents& e) {
  double v = 1.0;
  for (int k : e) v *= factorial(k);
  return v / factorial(total(e) + static_cast<int>(e.size()));
}

// Calls f with every exponent tuple of n entries and total degree d.
inline void for_each_exponent(int n, int d, const std::function<void(const Exponents&)>& f) {
  Exponents e(n, 0);
  std::function<void(int, int)> rec = [&](int i, int left) {
    if (i == n - 1) {
      e[i] = left;
      f(e);
      return;
    }
    for (int k = left; k >= 0; --k) {
      e[i] = k;
      rec(i + 1, left - k);
    }
  };
  if (n == 0) return;
  rec(0, d);
}

// The largest |exact(e)| over the monomials of degree d.
inline double largest_exact(int n, int d, const std::function<double(const Exponents&)>& exact) {
  double m = 0.0;
  if (d >= 0) for_each_exponent(n, d, [&](const Exponents& e) { m = std::max(m, std::abs(exact(e))); });
  return m;
}

// The highest d <= max_degree such that every monomial of degree <= d is
// integrated to tol relative to the size of the integrals of its degree
// (the largest exact value of degree d - 1, d or d + 1, and at least scale,
// so that monomials of exact integral 0 are measured on the same scale).
inline int measured_degree(int n, int max_degree, const std::function<double(const Exponents&)>& rule,
                           const std::function<double(const Exponents&)>& exact, double tol,
                           double scale = 1.0) {
  for (int d = 0; d <= max_degree; ++d) {
    const double size = std::max({scale, largest_exact(n, d - 1, exact), largest_exact(n, d, exact),
                                  largest_exact(n, d + 1, exact)});
    bool ok = true;
    for_each_exponent(n, d, [&](const Exponents& e) {
      if (ok && !(std::abs(rule(e) - exact(e)) <= tol * size)) ok = false;
    });
    if (!ok) return d - 1;
  }
  return max_degree;
}

// One row of a rule table: its name, the degree it is stated to reach, the
// tolerance of its tables, and the rule applied to a monomial.
struct RuleRow {
  std::string name;
  int degree;
  double tol;
  std::function<double(const Exponents&)> integrate;
};

}  // namespace semitri::test
