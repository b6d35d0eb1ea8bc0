// Dense complex linear algebra of the RCWA kernels: the solve of one
// boundary system, the eigen decomposition of one layer matrix, the step
// weight of the source's own field, and the choice of the square root of a
// normalised z wavenumber. Shared by the emission and field-peak kernels and
// by the reflection and transmission kernels.
#pragma once

#include <complex>
#include <ostream>
#include <string>

#include "common/array.hpp"

namespace semitri {

using Complex = std::complex<double>;

// Solves a x = b of order n with one right-hand side by LU with partial
// pivoting (LAPACK zgesv). a (leading dimension a.extent(1) >= n) receives
// the factors, b (n entries) the solution. Returns the LAPACK status: 0 on
// success, i > 0 when the i-th pivot is exactly zero (b then still holds the
// right-hand side, which is no solution: the caller must not go on with it).
int rcwazgesv(int n, Array2<Complex>& a, Complex* b);

// Eigenvalues w(1..N) and right eigenvectors vr(:, 1..N) of the matrix a of
// order N = 2*fourier + 1 (LAPACK zgeev; a is destroyed). The eigenpairs keep
// LAPACK's order, each vector of Euclidean norm 1 with its largest component
// real. The workspace is the size the library asks for, so every order is
// served. Returns the LAPACK status (0 on success, > 0 when the QR iteration
// did not converge).
int rcwazgeev(Array2<Complex>& a, int fourier, Array2<Complex>& vr, Array1<Complex>& w);

// c(1..m, 1..n) = a^T b + beta c for column-major a (k x m, leading
// dimension lda), b (k x n, ldb) and c (m x n, ldc): the sums over the orders
// of the field evaluations, c(i, j) = sum over l of a(l, i) b(l, j).
void rcwa_transposed_product(int m, int n, int k, const Complex* a, int lda, const Complex* b,
                             int ldb, Complex beta, Complex* c, int ldc);

// The step weight of the two one-sided source fields: 1 for x above
// 1e-4 in single precision (9.999999747378752e-05), 0 below minus that, and
// 0.5 in between and for a not-a-number.
double rcwastep(double x);

// The normalised z wavenumber q = sqrt(lambda) of a mode or plane wave of
// eigenvalue lambda, on the branch with Im q >= 0 (the wave decays in its
// direction of travel, so exp(i k0 q d) never exceeds 1 in modulus), and
// with Re q >= 0 when Im q = 0. An imaginary part of lambda within `noise`
// (the rounding level of the eigen solve) counts as zero, so that a
// propagating mode of a lossless layer never has its direction reversed by a
// rounding error of either sign.
Complex rcwa_decaying_sqrt(Complex lambda, double noise = 0.0);

// The rounding level of the eigenvalues of a, to pass as `noise` above:
// 100 machine epsilons times the Frobenius norm of a(1..n, 1..n).
double rcwa_eigen_noise(const Array2<Complex>& a, int n);

// Stops the run (status 1) after a failed dense solve or eigen
// decomposition, with a message that names what failed, the wavelength, the
// angle and, when layer > 0, the layer, and the LAPACK status.
[[noreturn]] void rcwa_stop_dense_failure(std::ostream& os, const std::string& what, int info,
                                          double lamda, double angle, int layer = 0);

}  // namespace semitri
