/*
 * Runs a sparse direct solve in UMFPACK's three phases. SparsePattern::analyse shifts the rows to
 * 0-based indices and keeps the symbolic object; SparseLU::factorise combines it with a set of
 * values into numeric factors; SparseLU::solve then needs the pattern, the values and the factors
 * together. A SparseLU shares ownership of its pattern, so the index arrays outlive the caller's
 * handle. The three UMFPACK calls take their options from control_settings, which keeps the phases
 * consistent.
 */
#include "numerics/sparse_lu.hpp"

#include <umfpack.h>

#include <algorithm>
#include <utility>

#include "common/threads.hpp"

namespace semitri {

namespace {

// The compressed rows of A, read by UMFPACK as compressed columns, are the
// matrix A^T: the factors are those of A^T, and A x = b is solved as the
// transposed system of them.
void control_settings(double* control) {
  umfpack_di_defaults(control);
  control[UMFPACK_PRL] = 0;                          // prints nothing
  control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;  // nested dissection
  control[UMFPACK_IRSTEP] = 2;                       // at most two refinement steps
  // The finite-element patterns are structurally symmetric: the symmetric
  // strategy (diagonal pivots preferred, threshold pivoting kept) factorises
  // them about twice as fast as the unsymmetric one.
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
}

}  // namespace

std::shared_ptr<const SparsePattern> SparsePattern::analyse(int n, const int* rowptr,
                                                            const int* jcol, int& status) {
  // The constructor is private, so make_shared cannot be used; the pointer owns the object from
  // here on, including on the failure return.
  std::shared_ptr<SparsePattern> p(new SparsePattern());
  p->n_ = n;
  p->ap_.resize(static_cast<size_t>(n) + 1);
  // Row pointers 1, 3, 4 become 0, 2, 3: starts counted from 0, with the entry count last.
  for (int i = 0; i <= n; ++i) p->ap_[i] = rowptr[i] - 1;
  const int len = n > 0 ? rowptr[n] - 1 : 0;
  p->ai_.resize(static_cast<size_t>(std::max(len, 0)));
  for (int k = 0; k < len; ++k) p->ai_[k] = jcol[k] - 1;

  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  status = umfpack_di_symbolic(n, n, p->ap_.data(), p->ai_.data(), nullptr, &p->symbolic_,
                               control, info);
  if (status != UMFPACK_OK) {
    // UMFPACK sets the handle to null when it frees it, so the destructor that runs on this return
    // does not free it again.
    if (p->symbolic_) umfpack_di_free_symbolic(&p->symbolic_);
    if (status == 0) status = UMFPACK_ERROR_internal_error;
    return nullptr;
  }
  p->ordering_used_ = static_cast<int>(info[UMFPACK_ORDERING_USED]);
  return p;
}

SparsePattern::~SparsePattern() {
  if (symbolic_) umfpack_di_free_symbolic(&symbolic_);
}

bool SparsePattern::same_pattern(int n, const int* rowptr, const int* jcol) const {
  if (n != n_) return false;
  for (int i = 0; i <= n; ++i)
    if (rowptr[i] - 1 != ap_[i]) return false;
  // Matching row pointers fix the entry count too, so jcol is read only up to the length that the
  // caller's own pointers state.
  for (size_t k = 0; k < ai_.size(); ++k)
    if (jcol[k] - 1 != ai_[k]) return false;
  return true;
}

SparseLU::~SparseLU() { release(); }

SparseLU::SparseLU(SparseLU&& o) noexcept
    : pattern_(std::move(o.pattern_)),
      own_values_(std::move(o.own_values_)),
      values_(std::exchange(o.values_, nullptr)),
      numeric_(std::exchange(o.numeric_, nullptr)),
      factor_entries_(o.factor_entries_),
      factor_flops_(o.factor_flops_) {
  // values_ must follow the buffer this object now owns; with borrowed values own_values_ is empty
  // and the caller's pointer stays.
  if (!own_values_.empty()) values_ = own_values_.data();
}

SparseLU& SparseLU::operator=(SparseLU&& o) noexcept {
  if (this != &o) {
    // Frees the factors held so far, whose handle is overwritten below; the self-test above keeps
    // an object from freeing its own.
    release();
    pattern_ = std::move(o.pattern_);
    own_values_ = std::move(o.own_values_);
    values_ = std::exchange(o.values_, nullptr);
    numeric_ = std::exchange(o.numeric_, nullptr);
    factor_entries_ = o.factor_entries_;
    factor_flops_ = o.factor_flops_;
    if (!own_values_.empty()) values_ = own_values_.data();
  }
  return *this;
}

int SparseLU::factorise(std::shared_ptr<const SparsePattern> pattern, const double* values,
                        bool copy_values) {
  release();
  if (!pattern) return UMFPACK_ERROR_invalid_Symbolic_object;
  pattern_ = std::move(pattern);
  if (copy_values) {
    own_values_.assign(values, values + pattern_->len());
    values_ = own_values_.data();
  } else {
    values_ = values;
  }
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  const SingleThreadBlas blas;  // the fronts of 2D systems are small
  const int status = umfpack_di_numeric(pattern_->ap_.data(), pattern_->ai_.data(), values_,
                                        pattern_->symbolic_, &numeric_, control, info);
  if (status != UMFPACK_OK) {
    // A singular matrix lands here too: UMFPACK can return factors with that warning, but they are
    // dropped, so a later solve reports missing factors.
    release();
  } else {
    factor_entries_ = info[UMFPACK_LNZ] + info[UMFPACK_UNZ];
    factor_flops_ = info[UMFPACK_FLOPS];
  }
  return status;
}

int SparseLU::solve(const double* b, double* x, bool transposed) const {
  if (!numeric_) return UMFPACK_ERROR_invalid_Numeric_object;
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  // UMFPACK's A is the transpose of the caller's matrix, so the plain system asks for At and the
  // transposed one for A.
  const int sys = transposed ? UMFPACK_A : UMFPACK_At;
  const SingleThreadBlas blas;
  return umfpack_di_solve(sys, pattern_->ap_.data(), pattern_->ai_.data(), values_, x, b,
                          numeric_, control, info);
}

void SparseLU::release() {
  if (numeric_) umfpack_di_free_numeric(&numeric_);
  numeric_ = nullptr;
  values_ = nullptr;
  own_values_.clear();
  own_values_.shrink_to_fit();
  // Gives up this object's share only; the symbolic object is freed with the last holder.
  pattern_.reset();
}

}  // namespace semitri
