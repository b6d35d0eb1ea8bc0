// Polynomial evaluation. The evaluation routines take the coefficients in
// ascending order of power (c(1) the constant term); the partial-sum
// routines in descending order (a(1) multiplies the highest power). Below 8
// coefficients Horner's rule; from 8 on pairwise folding: w(i) = w(2i - 1)
// + p w(2i) with p = x, x^2, x^4, .. until one value is left. Every
// operation is rounded to the element type on its own; complex products are
// (ac - bd) + i(ad + bc). An empty coefficient vector gives 0.
#pragma once

#include <ostream>

#include "numerics/array_view.hpp"

namespace semitri {

float realpolyeval(float x, VecView<const float> c);
double dblpolyeval(double x, VecView<const double> c);
complex_sp realpolyevalcplx(complex_sp x, VecView<const float> c);
complex_sp cplxpolyeval(complex_sp x, VecView<const complex_sp> c);

// At every point of x: Horner over the whole vector when m < N or m < 8,
// folding point by point otherwise.
Array1<float> realpolyevalvec(VecView<const float> x, VecView<const float> c);
Array1<double> dblpolyevalvec(VecView<const double> x, VecView<const double> c);

// At the points whose mask is true (evaluated as one vector of the selected
// points); 0 elsewhere. The mask must be as long as x: another length stops
// the run with the size check tagged by the routine's name.
Array1<float> realpolyevalmask(std::ostream& out, VecView<const float> x, VecView<const float> c,
                               VecView<const logical4> mask);
Array1<double> dblpolyevalmask(std::ostream& out, VecView<const double> x,
                               VecView<const double> c, VecView<const logical4> mask);

// u(1) = a(1), u(j) = u(j - 1) x + a(j); from 8 values on the pairs
// a(2i - 1) x + a(2i) are summed at x^2 by the same routine.
Array1<float> realpolypartials(VecView<const float> a, float x);
Array1<complex_sp> cplxpolypartials(VecView<const complex_sp> a, complex_sp x);

}  // namespace semitri
