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
// pivoting (LAPACK zgetrf and zgetrs, as zgesv does). a (leading dimension
// a.extent(1) >= n) receives the factors, b (n entries) the solution.
// Returns 0 on success; i in 1..n when the i-th pivot is exactly zero; n + 1
// when the matrix is singular to working precision: the estimate of its
// reciprocal condition number in the 1-norm (from one solve with the
// factors, two near the threshold) lies below the relative machine
// precision, 2^-53, the test of LAPACK's expert drivers.
// In both failures b still holds the right-hand side, which is no solution:
// the caller must not go on with it. rcond, when given, receives the
// estimate (1 for n <= 0, 0 after a zero pivot).
int rcwazgesv(int n, Array2<Complex>& a, Complex* b, double* rcond = nullptr);

// The place of a pass in the sentences that report its failure:
// " at wavelength <lamda> nm, angle <angle> degrees".
std::string rcwa_pass_place(double lamda, double angle);

// The sentence that reports a failed solve of order n (status of
// rcwazgesv, and its rcond) of the named system at one wavelength and
// angle: a zero pivot with the LAPACK status, or the condition estimate.
std::string rcwa_solve_failure(const std::string& system, int info, int n, double rcond,
                               double lamda, double angle);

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

// A mode (or plane wave) of normalised z wavenumber q in a layer of
// thickness d grazes when its phase across the layer, |k0 q d|, lies below
// this: its two waves exp(i k0 q z) and exp(-i k0 q z) are then nearly one
// function across the layer (exactly one at q = 0, where the boundary system
// would be singular), and the layer describes the mode by the standing waves
// of rcwa_standing instead, whose limit at q = 0 is the field linear in z.
// Both descriptions hold the same field; near this bound either is accurate
// to rounding.
inline constexpr double kRcwaGrazingPhase = 1e-3;
// Whether that mode grazes in a layer of k0 d = k0d.
inline bool rcwa_grazes(Complex q, double k0d) { return std::abs(q * k0d) < kRcwaGrazingPhase; }

// The standing waves of a mode of normalised z wavenumber q at the distance
// zeta from the interface where they are referred (k0zeta = k0 zeta), with
// their magnetic parts (the magnetic companion over k0, -(i/k0) d/dzeta, so
// that a down-going wave exp(i k0 q zeta) has the part +q):
//   c = cos(k0 q zeta),       hc = i q sin(k0 q zeta),
//   s = sin(k0 q zeta) / q,   hs = -i cos(k0 q zeta);
// s is k0 zeta at q = 0. At zeta = 0: c = 1, s = 0, hc = 0, hs = -i.
struct RcwaStanding {
  Complex c, s, hc, hs;
};
RcwaStanding rcwa_standing(Complex q, double k0zeta);

// The rounding level of the eigenvalues of a, to pass as `noise` above:
// 100 machine epsilons times the Frobenius norm of a(1..n, 1..n).
double rcwa_eigen_noise(const Array2<Complex>& a, int n);

// The sentence that reports a failed eigen decomposition (LAPACK status
// info) of the named layer at one wavelength and angle.
std::string rcwa_eigen_failure(int info, double lamda, double angle, int layer);

}  // namespace semitri
