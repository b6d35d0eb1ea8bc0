// Eigenvalues of a real symmetric tridiagonal matrix inside an interval, by
// bisection with Sturm-sequence counts, and their eigenvectors by inverse
// iteration (close eigenvalues grouped, their vectors orthogonalised).
#pragma once

#include "common/array.hpp"

namespace semitri {

// Relative precision assumed for the arithmetic of the tridiagonal solver:
// the single-precision value of 2e-12.
inline constexpr double kTridiagMachep = 1.9999999920083944e-12;

// n: order. d(1..n) the diagonal; e(2..n) the subdiagonal, e(i) coupling rows
// i-1 and i (e(1) unused); e2(i) = e(i)^2, set to 0 on return wherever the
// matrix splits at row i. The eigenvalues lambda with lb <= lambda < ub are
// sought; lb and ub are restored on every return. eps1 is the absolute
// tolerance of the eigenvalues; a value <= 0 asks for the default, which is
// written back as a negative number. mm: the columns of z and the entries of
// w that may be filled.
// Results: m the number of eigenvalues in [lb, ub); w(1..m) ascending within
// each unsplit block, blocks in row order; z(1..n, r) the unit eigenvector
// of w(r), zero outside its block. ierr 0, or
//   3n + 1: more than mm eigenvalues in the interval (w and z untouched),
//   4n + r: the vector of w(r) did not converge in 5 inverse iterations;
//           w(1..r) and columns 1..r-1 of z are valid, the rest is not set.
// w needs at least mm entries and z at least n rows and mm columns.
void tridiageigen(int n, double& eps1, double& lb, double& ub, int mm, int& m,
                  Array1<double>& w, int& ierr, const Array1<double>& e, Array1<double>& e2,
                  Array2<double>& z, const Array1<double>& d);

// The number of leading eigenpairs of a tridiageigen result with a valid
// vector: all m on success, r - 1 when the vector of w(r) failed (ierr =
// 4n + r), none when the interval held too many eigenvalues.
int tridiag_valid_count(int m, int ierr, int n);

}  // namespace semitri
