// The contour-integral eigensolver of the bound-state and cavity solves:
// all eigenpairs of a real symmetric-definite pencil A x = lambda B x whose
// eigenvalues lie in an interval [emin, emax].
//
// The interface is the one of the platform's sparse and dense routines, so
// that the solver's callers read as their description: pointers to scalars,
// matrices in full storage ("F": every entry of the symmetric matrix given),
// the sparse matrices in compressed rows numbered from 1, a parameter array
// fpm of kFeastParams integers numbered from 1 (fpm[0] is fpm(1)).
//
// The parameters read (every other entry is ignored):
//   fpm(1)  0 or 1, accepted for compatibility; nothing is printed.
//   fpm(2)  contour points on the half circle over the interval: one of
//           3 4 5 6 8 10 12 16 20 24 32 40 48 (Gauss-Legendre rules).
//   fpm(3)  the convergence tolerance is 10^-fpm(3), 1 <= fpm(3) <= 16.
//   fpm(4)  the largest number of refinement loops, >= 0.
//   fpm(5)  1: x holds an initial subspace (m0 columns); 0: a random start.
//   fpm(6)  convergence test: 0 the relative change of the sum of the
//           eigenvalues inside, 1 the largest relative residual inside.
// feastinit sets fpm(1..6) to 0, 8, 12, 20, 0, 0 and the rest to 0.
//
// Results: m eigenvalues of the interval in e(1..m), ascending; their
// eigenvectors in the first m columns of x (n x m0, column-major),
// B-orthonormal; res(k) the relative residual of pair k; epsout the last
// value of the convergence measure, loop the refinement loops made. Entries
// of e, x and res past m are zero.
//
// Status (info):
//     0  success
//     1  no eigenvalue in the interval (m = 0)
//     2  no convergence within fpm(4) loops (m, e and x of the last loop)
//     3  the interval holds more than m0 eigenvalues: the lowest m0 of them
//        are returned (m = m0, or fewer when a cluster of equal eigenvalues
//        straddles the cut)
//   100+i  fpm(i) is not valid
//   200  emin >= emax (or either is not finite)
//   201  m0 < 1 or m0 > n
//   202  n < 1
//    -1  invalid storage: uplo not "F", indices out of range or not
//        increasing within a row, or an entry that is not finite
//    -2  a factorisation or solve at a contour point failed
//    -3  B is not positive definite
// On every status other than 0, 2 and 3, m is 0.
#pragma once

namespace semitri {

inline constexpr int kFeastParams = 128;

void feastinit(int* fpm);

// Sparse: A in (a, ia, ja), B in (b, ib, jb), compressed rows from 1.
void dfeast_scsrgv(const char* uplo, const int* n, const double* a, const int* ia,
                   const int* ja, const double* b, const int* ib, const int* jb, int* fpm,
                   double* epsout, int* loop, const double* emin, const double* emax,
                   const int* m0, double* e, double* x, int* m, double* res, int* info);

// Dense: A (lda x n) and B (ldb x n), column-major. For the small problems
// that fit in dense storage the interval's pairs come from a direct
// symmetric-definite eigensolve; status and results as above. A and B are
// not changed.
void dfeast_sygv(const char* uplo, const int* n, const double* a, const int* lda,
                 const double* b, const int* ldb, int* fpm, double* epsout, int* loop,
                 const double* emin, const double* emax, const int* m0, double* e, double* x,
                 int* m, double* res, int* info);

}  // namespace semitri
