/*
 * Solves banded systems through LAPACK, either in one call or by factors kept for later right-hand
 * sides. Both paths copy the sparse entries into a column-major band array that LAPACK then
 * overwrites. A kept factorisation must succeed before it can be used to solve.
 */
#include "numerics/band_lu.hpp"

#include "numerics/fortran_libs.hpp"
#include "numerics/systems.hpp"

namespace semitri {

namespace {

// Copies every stored entry, zeros included, into band storage:
// AB(KL + KU + 1 + i - j, j) = a(i, j).
void fill_band(const sprsmatrix& a, const Array1<double>& values, int bw, int ldab,
               std::vector<double>& ab) {
  ab.assign(static_cast<size_t>(band_storage_size(a.n, bw)), 0.0);
  // With bw = 1 there are 4 rows per column and the diagonal is in row 3: entry (2, 1) goes to
  // offset 3, entry (1, 2) to offset 5.
  const int64_t top = 2 * static_cast<int64_t>(bw) + 1;  // KL + KU + 1
  for (int k = 1; k <= a.len; ++k) {
    const int i = a.irow(k), j = a.jcol(k);
    const int64_t r = top + i - j;  // row of AB, from 1
    ab[static_cast<size_t>((r - 1) + static_cast<int64_t>(j - 1) * ldab)] = values(k);
  }
}

}  // namespace

int band_solve_once(const sprsmatrix& a, const Array1<double>& values, int bw, double* b) {
  const int n = a.n, kl = bw, ku = bw, nrhs = 1, ldab = 3 * bw + 1;
  std::vector<double> ab;
  fill_band(a, values, bw, ldab, ab);
  std::vector<int> ipiv(static_cast<size_t>(n));
  int info = 0;
  // LAPACK requires LDB >= max(1, n), even for an empty system.
  const int ldb = n > 0 ? n : 1;
  dgbsv_(&n, &kl, &ku, &nrhs, ab.data(), &ldab, ipiv.data(), b, &ldb, &info);
  return info;
}

int BandLU::factorise(const sprsmatrix& a, const Array1<double>& values, int bw) {
  // The flag stays false until dgbtrf succeeds, so an exception from the copying cannot leave old
  // factors usable.
  release();
  n_ = a.n;
  kl_ = bw;
  ldab_ = 3 * bw + 1;
  fill_band(a, values, bw, ldab_, ab_);
  ipiv_.assign(static_cast<size_t>(n_), 0);
  int info = 0;
  dgbtrf_(&n_, &n_, &kl_, &kl_, ab_.data(), &ldab_, ipiv_.data(), &info);
  if (info != 0) {
    release();
    return info;
  }
  factorised_ = true;
  return 0;
}

int BandLU::solve(double* b) const {
  if (!factorised_) return -1;
  const int nrhs = 1, ldb = n_ > 0 ? n_ : 1;
  int info = 0;
  // Factors and pivots are only read here, so repeated solves are possible; b is overwritten.
  dgbtrs_("N", &n_, &kl_, &kl_, &nrhs, ab_.data(), &ldab_, ipiv_.data(), b, &ldb, &info, 1);
  return info;
}

void BandLU::release() {
  ab_.clear();
  ab_.shrink_to_fit();
  ipiv_.clear();
  ipiv_.shrink_to_fit();
  factorised_ = false;
}

}  // namespace semitri
