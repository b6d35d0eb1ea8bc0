// Sparse routines in coordinate form (each stored entry k with its row
// irow(k), column jcol(k) and value, visited in storage order, so an entry
// stored twice counts twice): the conversion of a dense square matrix by a
// magnitude threshold, the transpose in place, products with the matrix and
// its transpose, the diagonal, and the preconditioned biconjugate-gradient
// solver linbcg with its product dispatcher atimes, its diagonal
// preconditioner asolve and its norm vectornorm. The double-precision
// members work on sprsmatrix, the single-precision members on its twin
// sprsmatrix_sp and compute in single precision. Size errors print the
// assert_eq2 / assert_eq3 line tagged with the member's name and stop the
// run; fatal conditions go through nrerror.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

struct sprsmatrix_sp {
  int n = 0;
  int len = 0;
  Array1<float> val;
  Array1<int> irow;
  Array1<int> jcol;
  Array1<int> rowptr;
  Array1<float> val2;
};

// The entries of a with threshold < |a(i, j)|, column by column (rows
// increasing within a column); rowptr and val2 are left as they were.
void sprsin_sp(std::ostream& out, const Array2<float>& a, float thresh, sprsmatrix_sp& sa);
void sprsin_dp(std::ostream& out, const Array2<double>& a, double thresh, sprsmatrix& sa);

// Exchanges the row and column index arrays: the lists describe the
// transposed matrix (rowptr is not rebuilt).
void swapsprs(sprsmatrix& sa);

// b = A x (val, or val2) and b = A^T x in coordinate form.
void sprsax_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
               Array1<float>& b);
void sprsax2_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
                Array1<float>& b);
void sprstx_sp(std::ostream& out, const sprsmatrix_sp& sa, const Array1<float>& x,
               Array1<float>& b);
void sprstx_dp(std::ostream& out, const sprsmatrix& sa, const Array1<double>& x,
               Array1<double>& b);

// b(i) = A(i, i) from the first n diagonal entries in storage order (the
// later of two for one position wins); 0 where a row stores none.
void sprsdiag_sp(std::ostream& out, const sprsmatrix_sp& sa, Array1<float>& b);
void sprsdiag_dp(std::ostream& out, const sprsmatrix& sa, Array1<double>& b);

// itol > 3: the largest magnitude (the most negative double for an empty
// vector); otherwise the Euclidean norm.
double vectornorm(const Array1<double>& v, int itol);

// r = A x (itrnsp = 0) or A^T x. The product with A goes by the row
// pointers (sprsax_dp) when they describe the coordinate lists, and by the
// lists themselves otherwise (a matrix from sprsin_dp or swapsprs).
void atimes(std::ostream& out, const sprsmatrix& sa, const Array1<double>& x, Array1<double>& r,
            int itrnsp);

// x(i) = b(i) / A(i, i); a zero diagonal stops the run.
void asolve(std::ostream& out, const sprsmatrix& sa, const Array1<double>& b, Array1<double>& x,
            int itrnsp);

// Solves A x = b by preconditioned biconjugate gradients from the x given.
// itol 1 to 4 chooses the error estimate err (1: |r|/|b|; 2: |z|/|z(b)|;
// 3 and 4: an estimate of the error of x, with the largest magnitude as the
// norm for 4); the solve ends when err <= tol or after itmax + 1
// iterations, and prints " iter=" iter " err=" err. b = 0 gives x = 0 at
// once; a breakdown (a zero inner product below a division) ends the
// iteration with the last estimate.
void linbcg(std::ostream& out, const sprsmatrix& sa, const Array1<double>& b, Array1<double>& x,
            int itol, double tol, int itmax, int& iter, double& err);

}  // namespace semitri
