// Fortran routines of LAPACK and ARPACK used by the project, declared once.
// Conventions of the Fortran calling interface (gfortran):
//   - every argument is passed by address;
//   - the symbol carries a trailing underscore;
//   - each CHARACTER argument adds a hidden length argument of type size_t
//     at the end of the list, in the order of the character arguments;
//   - a LOGICAL is an int (0 false, non-zero true);
//   - COMPLEX*16 is laid out as std::complex<double>.
// Arrays are column-major and numbered from 1 on the Fortran side; pass the
// address of the first element.
#pragma once

#include <complex>
#include <cstddef>

extern "C" {

// ---- BLAS ----

// C := alpha op(A) op(B) + beta C, op(X) = X or X^T by transa / transb.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b,
            const int* ldb, const double* beta, double* c, const int* ldc, size_t transa_len,
            size_t transb_len);

// ---- LAPACK: real general and banded systems ----

// Solves A X = B for a general band matrix (KL sub-, KU super-diagonals).
void dgbsv_(const int* n, const int* kl, const int* ku, const int* nrhs, double* ab,
            const int* ldab, int* ipiv, double* b, const int* ldb, int* info);
// LU factorisation of a general band matrix with partial pivoting.
void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab,
             const int* ldab, int* ipiv, int* info);
// Solves with the factors of dgbtrf; trans is "N", "T" or "C".
void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const double* ab, const int* ldab, const int* ipiv, double* b, const int* ldb,
             int* info, size_t trans_len);
// Solves A X = B for a general dense matrix.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, size_t trans_len);

// ---- BLAS: complex matrix product C = alpha op(A) op(B) + beta C ----

void zgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const std::complex<double>* alpha, const std::complex<double>* a, const int* lda,
            const std::complex<double>* b, const int* ldb, const std::complex<double>* beta,
            std::complex<double>* c, const int* ldc, size_t transa_len, size_t transb_len);

// ---- LAPACK: complex dense systems and eigenproblems ----

void zgesv_(const int* n, const int* nrhs, std::complex<double>* a, const int* lda, int* ipiv,
            std::complex<double>* b, const int* ldb, int* info);
// LU factorisation with partial pivoting and the solve with its factors.
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv,
             int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const std::complex<double>* a,
             const int* lda, const int* ipiv, std::complex<double>* b, const int* ldb, int* info,
             size_t trans_len);
// Eigenvalues and (optionally) left/right eigenvectors of a complex general matrix.
void zgeev_(const char* jobvl, const char* jobvr, const int* n, std::complex<double>* a,
            const int* lda, std::complex<double>* w, std::complex<double>* vl, const int* ldvl,
            std::complex<double>* vr, const int* ldvr, std::complex<double>* work,
            const int* lwork, double* rwork, int* info, size_t jobvl_len, size_t jobvr_len);
// Generalised eigenproblem of a real nonsymmetric pencil (A, B).
void dggev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* b, const int* ldb, double* alphar, double* alphai, double* beta, double* vl,
            const int* ldvl, double* vr, const int* ldvr, double* work, const int* lwork,
            int* info, size_t jobvl_len, size_t jobvr_len);
// Generalised symmetric-definite eigenproblem (itype 1: A x = lambda B x).
void dsygv_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
            const int* lda, double* b, const int* ldb, double* w, double* work, const int* lwork,
            int* info, size_t jobz_len, size_t uplo_len);
void dsygvd_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
             const int* lda, double* b, const int* ldb, double* w, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, size_t jobz_len,
             size_t uplo_len);
// Eigenvalues and eigenvectors of a real symmetric matrix.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda,
            double* w, double* work, const int* lwork, int* info, size_t jobz_len,
            size_t uplo_len);
// Selected eigenvalues (and vectors) of a real symmetric tridiagonal matrix.
void dstevx_(const char* jobz, const char* range, const int* n, double* d, double* e,
             const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, double* work,
             int* iwork, int* ifail, int* info, size_t jobz_len, size_t range_len);

// ---- BLAS level 1 ----

// Euclidean norm of n entries of x, stride incx.
double dnrm2_(const int* n, const double* x, const int* incx);
// y = a x + y.
void daxpy_(const int* n, const double* a, const double* x, const int* incx, double* y,
            const int* incy);

// ---- ARPACK: implicitly restarted Arnoldi / Lanczos (reverse communication) ----

void dnaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv,
             int* iparam, int* ipntr, double* workd, double* workl, const int* lworkl, int* info,
             size_t bmat_len, size_t which_len);
void dneupd_(const int* rvec, const char* howmny, int* select, double* dr, double* di,
             double* z, const int* ldz, const double* sigmar, const double* sigmai,
             double* workev, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv,
             int* iparam, int* ipntr, double* workd, double* workl, const int* lworkl, int* info,
             size_t howmny_len, size_t bmat_len, size_t which_len);
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
             const double* tol, double* resid, const int* ncv, double* v, const int* ldv,
             int* iparam, int* ipntr, double* workd, double* workl, const int* lworkl, int* info,
             size_t bmat_len, size_t which_len);
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z,
             const int* ldz, const double* sigma, const char* bmat, const int* n,
             const char* which, const int* nev, const double* tol, double* resid, const int* ncv,
             double* v, const int* ldv, int* iparam, int* ipntr, double* workd, double* workl,
             const int* lworkl, int* info, size_t howmny_len, size_t bmat_len, size_t which_len);

// ---- Thread controls of the OpenBLAS library (C functions, weak: null when
// the BLAS in use is another one) ----

int openblas_get_num_threads(void) __attribute__((weak));
void openblas_set_num_threads(int num_threads) __attribute__((weak));

}  // extern "C"
