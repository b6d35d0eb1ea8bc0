// Banded LU factorisation with partial pivoting (LAPACK dgbsv, dgbtrf,
// dgbtrs) of one value array of a sprsmatrix. The matrix is copied into
// LAPACK's general band storage with KL = KU = the band half-width, and
// LDAB = 2 KL + KU + 1 rows (rows 1 to KL are room for the fill-in of the
// pivoting). Status codes are LAPACK's INFO: 0 success, i > 0 the pivot
// U(i, i) is exactly zero, -i < 0 the i-th argument was illegal.
#pragma once

#include <cstdint>
#include <vector>

#include "common/array.hpp"

namespace semitri {

struct sprsmatrix;

// Number of doubles of the band storage of an n x n matrix with half-width
// bw, in 64 bits.
inline int64_t band_storage_size(int n, int bw) {
  return (3 * static_cast<int64_t>(bw) + 1) * static_cast<int64_t>(n);
}
// Band storage of this size can be handed to LAPACK (its 4-byte indices).
inline bool band_storage_fits(int n, int bw) {
  return band_storage_size(n, bw) <= 2147483647LL;
}

// Solves values * x = b once (dgbsv); b holds the solution on return. Every
// stored entry must lie within bw of the diagonal. May throw std::bad_alloc.
int band_solve_once(const sprsmatrix& a, const Array1<double>& values, int bw, double* b);

// Band factors kept for any number of solves.
class BandLU {
 public:
  // Copies the values into band storage and factorises (dgbtrf); factors
  // held before are released first. Returns INFO; on a non-zero INFO nothing
  // is kept. May throw std::bad_alloc.
  int factorise(const sprsmatrix& a, const Array1<double>& values, int bw);
  // Solves in place with the kept factors (dgbtrs); returns INFO, or -1 when
  // nothing is factorised.
  int solve(double* b) const;
  void release();
  bool factorised() const { return factorised_; }

 private:
  int n_ = 0, kl_ = 0, ldab_ = 1;
  std::vector<double> ab_;
  std::vector<int> ipiv_;
  bool factorised_ = false;
};

}  // namespace semitri
