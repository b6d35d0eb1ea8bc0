#include "rcwa/rcwa_dense.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include <omp.h>

#include "common/console.hpp"
#include "common/threads.hpp"
#include "numerics/fortran_libs.hpp"

namespace semitri {

namespace {

// The BLAS threads of a dense solve of this order: one when the order is
// small (a team of BLAS threads costs far more than it saves on matrices of
// a few hundred rows, and much more on a loaded machine); for a large order
// the threads of the OpenMP default team when the BLAS count is the
// program's default of one (see main), else the count the user set.
int dense_blas_threads(int order) {
  constexpr int kThreadedOrder = 600;
  if (order < kThreadedOrder) return 1;
  if (std::getenv(kBlasThreadsDefaulted) == nullptr) return 0;
  return std::max(blas_threads(), omp_get_max_threads());
}

}  // namespace

int rcwazgesv(int n, Array2<Complex>& a, Complex* b, double* rcond) {
  if (rcond) *rcond = 1.0;
  if (n <= 0) return 0;
  if (a.extent(1) < n || a.extent(2) < n)
    throw std::invalid_argument("rcwazgesv: matrix smaller than the order");
  const int lda = a.extent(1);
  const int nrhs = 1;
  // The 1-norm of the matrix, for the condition estimate of its factors,
  // with |re| + |im| for the modulus (within a factor sqrt(2) of it).
  double anorm = 0.0;
  for (int c = 1; c <= n; ++c) {
    const Complex* col = a.ptr(1, c);
    double sum = 0.0;
    for (int r = 0; r < n; ++r) sum += std::abs(col[r].real()) + std::abs(col[r].imag());
    if (!(sum <= anorm)) anorm = sum;  // a not-a-number sum is kept
  }
  int info = 0;
  std::vector<int> ipiv(static_cast<size_t>(n));
  const BlasThreads threads(dense_blas_threads(n));
  zgetrf_(&n, &n, a.data(), &lda, ipiv.data(), &info);
  if (info != 0) {
    if (rcond) *rcond = 0.0;
    return info;
  }
  // The condition of the factors. y = A^-1 v for a fixed vector v of unit
  // entries whose phases turn by the golden angle: ||y||_1 / ||v||_1 is a
  // lower bound of ||A^-1||_1, and 1 / (||A||_1 times it) estimates the
  // reciprocal condition number from above. On a matrix singular to
  // rounding this bound falls short by about sqrt(n) and would pass such a
  // matrix of a hundred rows or more about every other time; so when the
  // estimate lies within a margin of the threshold, one step of Hager's
  // estimator follows: z = A^-H sign(y) bounds ||A^-1||_1 by ||z||_inf,
  // which is ||A^-1||_1 itself when one direction dominates the inverse, as
  // it does near a singular matrix. A well-conditioned system, far above the
  // margin, costs one solve with the factors, a small part of the
  // factorisation.
  constexpr double kThreshold = 0.5 * std::numeric_limits<double>::epsilon();  // 2^-53
  constexpr double kMargin = 1e4;  // far beyond sqrt(n) for any order in use
  std::vector<Complex> y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) y[static_cast<size_t>(i)] = std::polar(1.0, 2.399963229728653 * i);
  zgetrs_("N", &n, &nrhs, a.data(), &lda, ipiv.data(), y.data(), &n, &info, 1);
  double ynorm = 0.0;
  for (const Complex& c : y) ynorm += std::abs(c.real()) + std::abs(c.imag());
  double rc = (n / anorm) / ynorm;
  if (rc < kMargin * kThreshold) {
    for (Complex& c : y) {
      const double m = std::abs(c);
      c = m > 0.0 ? c / m : Complex(1.0);  // sign(y)
    }
    zgetrs_("C", &n, &nrhs, a.data(), &lda, ipiv.data(), y.data(), &n, &info, 1);
    double zmax = 0.0, zsum = 0.0;
    for (const Complex& c : y) {
      zmax = std::max(zmax, std::abs(c));
      zsum += std::abs(c);
    }
    // A solution that is not finite leaves a not-a-number estimate.
    rc = std::isfinite(zsum) ? std::min(rc, 1.0 / (anorm * zmax))
                             : std::numeric_limits<double>::quiet_NaN();
  }
  if (rcond) *rcond = rc;
  // Below the relative machine precision the rounding errors of the factors
  // may be as large as the solution itself (a not-a-number estimate too).
  if (!(rc >= kThreshold)) return n + 1;
  zgetrs_("N", &n, &nrhs, a.data(), &lda, ipiv.data(), b, &n, &info, 1);
  return info;
}

int rcwazgeev(Array2<Complex>& a, int fourier, Array2<Complex>& vr, Array1<Complex>& w) {
  const int n = 2 * fourier + 1;
  if (a.extent(1) < n || a.extent(2) < n || vr.extent(1) < n || vr.extent(2) < n || w.extent() < n)
    throw std::invalid_argument("rcwazgeev: arrays smaller than the order");
  const int lda = a.extent(1);
  const int ldvr = vr.extent(1);
  const int ldvl = n;
  std::vector<Complex> vl(static_cast<size_t>(n) * static_cast<size_t>(n));
  std::vector<double> rwork(2 * static_cast<size_t>(n));
  const BlasThreads threads(dense_blas_threads(n));
  Complex query;
  int lwork = -1;
  int info = 0;
  zgeev_("V", "V", &n, a.data(), &lda, w.data(), vl.data(), &ldvl, vr.data(), &ldvr, &query, &lwork,
         rwork.data(), &info, 1, 1);
  if (info != 0) return info;
  // The size the library asks for, never less than its documented minimum.
  const double asked = query.real();
  lwork = 2 * n;
  if (std::isfinite(asked) && asked > lwork && asked < std::numeric_limits<int>::max())
    lwork = static_cast<int>(asked);
  std::vector<Complex> work(static_cast<size_t>(lwork));
  zgeev_("V", "V", &n, a.data(), &lda, w.data(), vl.data(), &ldvl, vr.data(), &ldvr, work.data(),
         &lwork, rwork.data(), &info, 1, 1);
  return info;
}

void rcwa_transposed_product(int m, int n, int k, const Complex* a, int lda, const Complex* b,
                             int ldb, Complex beta, Complex* c, int ldc) {
  if (m <= 0 || n <= 0) return;
  if (k <= 0) {
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) c[i + static_cast<size_t>(j) * ldc] *= beta;
    return;
  }
  const Complex one(1.0, 0.0);
  const BlasThreads threads(dense_blas_threads(std::max(m, std::max(n, k))));
  zgemm_("T", "N", &m, &n, &k, &one, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

double rcwastep(double x) {
  constexpr double t = 9.999999747378752e-05;
  if (x > t) return 1.0;
  if (x < -t) return 0.0;
  return 0.5;
}

Complex rcwa_decaying_sqrt(Complex lambda, double noise) {
  if (std::abs(lambda.imag()) <= noise) lambda = Complex(lambda.real(), 0.0);
  Complex q = std::sqrt(lambda);
  if (q.imag() < 0.0) q = -q;
  return q;
}

RcwaStanding rcwa_standing(Complex q, double k0zeta) {
  const Complex phase = q * k0zeta;
  const Complex sn = std::sin(phase), cs = std::cos(phase);
  RcwaStanding w;
  w.c = cs;
  w.s = q == Complex(0.0) ? Complex(k0zeta) : sn / q;
  w.hc = Complex(0.0, 1.0) * q * sn;
  w.hs = Complex(0.0, -1.0) * cs;
  return w;
}

double rcwa_eigen_noise(const Array2<Complex>& a, int n) {
  double sum = 0.0;
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r <= n; ++r) sum += std::norm(a(r, c));
  return 100.0 * std::numeric_limits<double>::epsilon() * std::sqrt(sum);
}

std::string rcwa_pass_place(double lamda, double angle) {
  return " at wavelength " + free_item(lamda) + " nm, angle " + free_item(angle) + " degrees";
}

std::string rcwa_solve_failure(const std::string& system, int info, int n, double rcond,
                               double lamda, double angle) {
  if (n > 0 && info == n + 1)
    return system + " is singular to working precision" + rcwa_pass_place(lamda, angle) +
           " (reciprocal condition number " + free_item(rcond) + ")";
  return system + " is singular" + rcwa_pass_place(lamda, angle) + " (zero pivot, LAPACK status " +
         free_item(static_cast<long long>(info)) + ")";
}

std::string rcwa_eigen_failure(int info, double lamda, double angle, int layer) {
  return "The eigen decomposition failed in layer " + free_item(static_cast<long long>(layer)) +
         rcwa_pass_place(lamda, angle) + " (LAPACK status " +
         free_item(static_cast<long long>(info)) + ")";
}

}  // namespace semitri
