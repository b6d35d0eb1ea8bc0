// Rules on the square [-1, 1]^2 (weights summing to 4, its area) and their
// application: square_unit_integrate returns the mean value of f over that
// square (the weighted sum over 4), square_integrate the integral over the
// square of centre (xc, yc) and half-side r.
//
//   rule  points  exact degree
//   1      1       1
//   2      4       3   (2 x 2 Gauss product)
//   3      9       5   (3 x 3 Gauss product)
//   4     12       7
//   5     13       7
//   6     64      15   (8 x 8 Gauss product)
#pragma once

#include <ostream>

#include "collections/integrands.hpp"

namespace semitri {

// A rule outside 1..6 stops the run and stores nothing.
void square_unit_set(std::ostream& out, int rule, int& order, Array1<double>& x,
                     Array1<double>& y, Array1<double>& w);
void square_unit_integrate(const Integrand2& f, int order, const Array1<double>& x,
                           const Array1<double>& y, const Array1<double>& w, double& result);
void square_integrate(const Integrand2& f, double xc, double yc, double r, int order,
                      const Array1<double>& x, const Array1<double>& y, const Array1<double>& w,
                      double& result);

}  // namespace semitri
