// Complex sparse LU factors (UMFPACK) of the shifted pencil z B - A of two
// real matrices held in compressed rows numbered from 1, for the points z of
// the contour-integral eigensolver.
//
// A and B may have different patterns: the factorisation works on the union
// of both, analysed once (fill-reducing ordering by nested dissection) and
// shared by the factors of every point. Each PencilFactor holds the numeric
// factors of one point; factors of different points may be computed and used
// on different threads at the same time.
#pragma once

#include <complex>
#include <vector>

namespace semitri {

class PencilPattern {
 public:
  // The union pattern of A (ia, ja) and B (ib, jb): n + 1 row starts and the
  // columns of each row, numbered from 1, columns increasing within a row.
  PencilPattern(int n, const int* ia, const int* ja, const int* ib, const int* jb);
  ~PencilPattern();
  PencilPattern(const PencilPattern&) = delete;
  PencilPattern& operator=(const PencilPattern&) = delete;

  // Symbolic analysis; returns UMFPACK's status (0 on success).
  int analyse();

  int n() const { return n_; }
  long long entries() const { return static_cast<long long>(ai_.size()); }

 private:
  friend class PencilFactor;
  int n_ = 0;
  std::vector<int> ap_, ai_;        // union rows (read as the columns of the transpose), from 0
  std::vector<int> posa_, posb_;    // position in the union of each entry of A and of B
  void* symbolic_ = nullptr;
};

class PencilFactor {
 public:
  PencilFactor() = default;
  ~PencilFactor();
  PencilFactor(const PencilFactor&) = delete;
  PencilFactor& operator=(const PencilFactor&) = delete;

  // Factorises z B - A with the values a and b of the pattern's two
  // matrices (in their own storage order). Returns UMFPACK's status: 0 on
  // success, 1 for a singular matrix, negative for an error.
  int factorise(const PencilPattern& p, std::complex<double> z, const double* a,
                const double* b);
  // Solves (z B - A) x = r for a real right-hand side r; x is returned as its
  // real and imaginary parts. Returns UMFPACK's status.
  int solve(const double* r, double* xre, double* xim);
  void release();

 private:
  const PencilPattern* pattern_ = nullptr;
  std::vector<double> re_, im_, zero_;
  void* numeric_ = nullptr;
};

}  // namespace semitri
