// Rules on the cube [-1, 1]^n, on a three-dimensional box and on the shell
// between two concentric cubes, with their volumes.
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// qa(j) = the product midpoint sum with j points per axis (j = 1..k) and
// qb(i) = the value extrapolated in h^2 to h = 0 from qa(1..i). k above 10
// stops the run; k below 1 computes nothing.
void cube_unit_nd(std::ostream& out, const IntegrandN& f, Array1<double>& qa, Array1<double>& qb,
                  int n, int k);

// Product midpoint sum with k points per axis on [-1, 1]^n (k^n points).
void cube_midpoint_sum_nd(const IntegrandN& f, int n, int k, double& result);

double cube_unit_volume_nd(int n);  // 2^n

// The 2 x 2 x 2 Gauss-Legendre product rule on [-1, 1]^3.
void cube_gauss_product_3d(const Integrand3& f, double& result);
// The same rule on the box with lower corner a(1..3) and upper corner b(1..3).
void box_gauss_product_3d(const Integrand3& f, const Array1<double>& a, const Array1<double>& b,
                          double& result);

// Degree-3 rule (n 2^n points) on the shell between the cubes of half-sides
// r1 and r2 centred at the origin; r1 = r2 gives 0 without calling f.
void cube_shell_rule_nd(const IntegrandN& f, int n, double r1, double r2, double& result);
double cube_shell_volume_nd(int n, double r1, double r2);  // 2^n (r2^n - r1^n)

}  // namespace semitri
