// Arithmetic and geometric progressions and cumulative sums and products,
// each a new array. The blocked order of operations below decides the last
// bits of the results and is kept: every addition and multiplication is
// rounded to the element type on its own; integers wrap around on overflow.
//
// Arithmetic (value k = first + (k - 1) increment): up to 16 values a
// running sum; beyond, values 1 to 8 by the running sum, then blocks that
// add 8, 16, 32, .. times the increment to the values before them.
// Geometric (value k = first factor^(k - 1)): up to 4 values a running
// product; beyond, blocks that multiply the values before them by factor^2,
// factor^4, ..
// Cumulative (u(j) = seed op arr(1) op .. op arr(j)): below 16 values (8 for
// the product) a running sum; from there the pairs arr(2i - 1) op arr(2i)
// are accumulated by the same routine and the odd positions filled in.
#pragma once

#include <ostream>

#include "numerics/array_view.hpp"

namespace semitri {

Array1<float> realprogression(float first, float increment, int n);
Array1<double> dblprogression(double first, double increment, int n);
Array1<int> intprogression(int first, int increment, int n);

Array1<float> realgeomprogression(float first, float factor, int n);
Array1<double> dblgeomprogression(double first, double factor, int n);
Array1<int> intgeomprogression(int first, int factor, int n);
Array1<complex_sp> cplxgeomprogression(complex_sp first, complex_sp factor, int n);

// Column k = first times factor^(k - 1) elementwise: m = length of first
// rows, n columns. factor needs at least m values; fewer stop the run with
// the size check tagged "dblvecgeomprogression".
Array2<double> dblvecgeomprogression(std::ostream& out, VecView<const double> first,
                                     VecView<const double> factor, int n);

Array1<float> realcumsum(VecView<const float> arr, float seed = 0.0f);
Array1<int> intcumsum(VecView<const int> arr, int seed = 0);
Array1<float> realcumproduct(VecView<const float> arr, float seed = 1.0f);

}  // namespace semitri
