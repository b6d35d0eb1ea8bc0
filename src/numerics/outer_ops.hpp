// Roots of unity, outer operations of two vectors, scatter operations,
// operations on the leading diagonal of a matrix (elements (j, j) for
// j = 1 .. min(rows, columns)), the unit matrix, triangle masks and the
// Euclidean length of a single-precision vector. Size checks print the
// assert_eq2 line tagged with the routine's name and stop the run.
#pragma once

#include <ostream>

#include "numerics/array_view.hpp"

namespace semitri {

// v(k) = exp(2 pi i (k - 1) / n), k = 1 .. nn, in single precision: the
// values at 2, 3, 5, 9, .. from cos and sin, the others as products with
// earlier ones. nn < 1 gives an empty vector; n = 0 gives NaNs from v(2) on.
Array1<complex_sp> unityroots(int n, int nn);

// Element (i, j) = a(i) op b(j); p = length of a rows, q = length of b columns.
Array2<float> realouterproduct(VecView<const float> a, VecView<const float> b);
Array2<double> dblouterproduct(VecView<const double> a, VecView<const double> b);
Array2<float> realouterquotient(VecView<const float> a, VecView<const float> b);
Array2<float> realoutersum(VecView<const float> a, VecView<const float> b);
Array2<float> realouterdiff(VecView<const float> a, VecView<const float> b);
Array2<double> dblouterdiff(VecView<const double> a, VecView<const double> b);
Array2<int> intouterdiff(VecView<const int> a, VecView<const int> b);
// The two logicals combined bit by bit.
Array2<logical4> logouterand(VecView<const logical4> a, VecView<const logical4> b);

// For j in order: dest(index(j)) gets source(j) added (add) or keeps the
// larger of the two (max: equal values and a NaN take the source). An index
// outside 1 .. length of dest is skipped.
void scatter_add_r(std::ostream& out, VecView<float> dest, VecView<const float> source,
                   VecView<const int> index);
void scatter_add_d(std::ostream& out, VecView<double> dest, VecView<const double> source,
                   VecView<const int> index);
void scatter_max_r(std::ostream& out, VecView<float> dest, VecView<const float> source,
                   VecView<const int> index);
void scatter_max_d(std::ostream& out, VecView<double> dest, VecView<const double> source,
                   VecView<const int> index);

// diag must hold min(rows, columns) values.
void diagadd_rv(std::ostream& out, MatView<float> mat, VecView<const float> diag);
void diagaddscalar(MatView<float> mat, float s);
void diagmult_rv(std::ostream& out, MatView<float> mat, VecView<const float> diag);
void diagmultscalar(MatView<float> mat, float s);
// The matrix must be square.
Array1<float> get_diag_rv(std::ostream& out, MatView<const float> mat);
Array1<double> get_diag_dv(std::ostream& out, MatView<const double> mat);
void put_diag_rv(std::ostream& out, VecView<const float> diag, MatView<float> mat);
void putdiagscalar(float s, MatView<float> mat);
void unitmatrix(MatView<float> mat);

// j x k logical matrices: true where row - column < extra (upper) or
// row - column > -extra (lower); extra 0 gives the strict triangles.
Array2<logical4> uppertrianglemask(int j, int k, int extra = 0);
Array2<logical4> lowertrianglemask(int j, int k, int extra = 0);

// sqrt(sum v(i)^2) in single precision, without scaling.
float realtwonorm(VecView<const float> v);

}  // namespace semitri
