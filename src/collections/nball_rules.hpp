// Rules over the n-dimensional ball, the surface of the n-dimensional
// sphere and the spherical shell, with their measures. Every rule is a
// fixed symmetric point set whose weights follow closed formulas in n and
// sum to 1; the result is the weighted sum times the region's measure. The
// digit in a rule's name is the polynomial degree through which it is exact
// for every n. The centred forms take the centre c(1..n) and the radius r
// (shells: r1 <= distance from c <= r2); the unit forms are centred at the
// origin with radius 1. Sign patterns are walked with 64-bit counts.
#pragma once

#include "collections/integrands.hpp"

namespace semitri {

double nball_unit_measure(int n);                        // V_n
double nball_measure(int n, double r);                   // V_n r^n
double nsphere_unit_measure(int n);                      // A_n
double nsphere_measure(int n, double r);                 // A_n r^(n-1)
double nshell_measure(int n, double r1, double r2);      // V_n r2^n - V_n r1^n

// Ball rules, (n+1) 2^n points (5A) or 2^(n+1) - 1 points (5B); r = 0
// gives 0 without calling f.
void nball_unit_rule5a(const IntegrandN& f, int n, double& result);
void nball_rule5a(const IntegrandN& f, int n, const Array1<double>& c, double r, double& result);
void nball_unit_rule5b(const IntegrandN& f, int n, double& result);
void nball_rule5b(const IntegrandN& f, int n, const Array1<double>& c, double r, double& result);

// Sphere-surface rules: 2n points (3), 2n + 2^n (5A), 2n^2 (5B),
// 2^n + 2n^2 (7A), (n+1) 2^n (7B).
void nsphere_unit_rule3(const IntegrandN& f, int n, double& result);
void nsphere_unit_rule5a(const IntegrandN& f, int n, double& result);
void nsphere_rule5a(const IntegrandN& f, int n, const Array1<double>& c, double r,
                    double& result);
void nsphere_unit_rule5b(const IntegrandN& f, int n, double& result);
void nsphere_unit_rule7a(const IntegrandN& f, int n, double& result);
void nsphere_rule7a(const IntegrandN& f, int n, const Array1<double>& c, double r,
                    double& result);
void nsphere_unit_rule7b(const IntegrandN& f, int n, double& result);

// Shell rules: 2n points at the root mean square radius (3), and the 7A
// sphere points at the two radii of the Gauss rule in the squared radius
// (7). r1 = r2 gives 0 without calling f.
void nshell_rule3(const IntegrandN& f, int n, const Array1<double>& c, double r1, double r2,
                  double& result);
void nshell_rule7(const IntegrandN& f, int n, const Array1<double>& c, double r1, double r2,
                  double& result);

}  // namespace semitri
