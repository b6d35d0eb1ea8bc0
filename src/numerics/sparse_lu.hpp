// Sparse direct LU factorisation (UMFPACK) of square real matrices held in
// compressed rows numbered from 1, as sprsmatrix holds them.
//
// The pattern of the system matrices is fixed for the whole run, so the
// symbolic analysis (fill-reducing ordering by nested dissection, symbolic
// factorisation) is made once per pattern, by SparsePattern, and shared by
// every numeric factorisation of a matrix with that pattern (one-shot solves,
// kept factors, the eigen solvers). Stored entries whose value is zero stay
// in the pattern; they change neither the analysis nor the solution.
//
// Status codes are UMFPACK's: 0 success, 1 a singular matrix (a zero pivot),
// negative an error. They are returned, never printed: the callers report
// them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace semitri {

// The analysed pattern of an n x n matrix.
class SparsePattern {
 public:
  // Analyses the pattern of compressed rows: rowptr[0..n] and jcol[0..len-1]
  // hold the row pointers and columns numbered from 1 (rowptr(1) = 1, columns
  // increasing within a row). Returns nullptr and a non-zero status on
  // failure.
  static std::shared_ptr<const SparsePattern> analyse(int n, const int* rowptr,
                                                      const int* jcol, int& status);
  ~SparsePattern();
  SparsePattern(const SparsePattern&) = delete;
  SparsePattern& operator=(const SparsePattern&) = delete;

  int n() const { return n_; }
  int64_t len() const { return static_cast<int64_t>(ai_.size()); }
  // True when the compressed rows (numbered from 1) are this pattern.
  bool same_pattern(int n, const int* rowptr, const int* jcol) const;
  // Ordering method that the analysis used (UMFPACK's code; 3 is METIS).
  int ordering_used() const { return ordering_used_; }

 private:
  SparsePattern() = default;
  friend class SparseLU;
  int n_ = 0;
  std::vector<int> ap_, ai_;   // the rows as columns of the transpose, from 0
  void* symbolic_ = nullptr;
  int ordering_used_ = -1;
};

// One numeric factorisation on an analysed pattern, kept until released.
class SparseLU {
 public:
  SparseLU() = default;
  ~SparseLU();
  SparseLU(const SparseLU&) = delete;
  SparseLU& operator=(const SparseLU&) = delete;
  SparseLU(SparseLU&& other) noexcept;
  SparseLU& operator=(SparseLU&& other) noexcept;

  // Factorises the matrix of the pattern with the given values (one per
  // stored entry, in storage order). With copy_values the factorisation keeps
  // its own copy of the values (the iterative refinement of later solves
  // reads them); without it the caller keeps them unchanged until its last
  // solve. Factors held before are released first. Returns the status.
  int factorise(std::shared_ptr<const SparsePattern> pattern, const double* values,
                bool copy_values);

  // Solves A x = b (or A^T x = b) with the kept factors and at most two steps
  // of iterative refinement; b and x are n values each and distinct.
  // Returns the status (-3, "no factors", when nothing is factorised).
  int solve(const double* b, double* x, bool transposed = false) const;

  void release();
  bool factorised() const { return numeric_ != nullptr; }
  // Entries of the factors L and U, and the floating-point operations of
  // the last factorisation (0 before one).
  double factor_entries() const { return factor_entries_; }
  double factor_flops() const { return factor_flops_; }
  int n() const { return pattern_ ? pattern_->n() : 0; }

 private:
  std::shared_ptr<const SparsePattern> pattern_;
  std::vector<double> own_values_;
  const double* values_ = nullptr;
  void* numeric_ = nullptr;
  double factor_entries_ = 0.0;
  double factor_flops_ = 0.0;
};

}  // namespace semitri
