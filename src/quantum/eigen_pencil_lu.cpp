/*
 * Builds and factorises z B - A with UMFPACK in two stages. The pattern merges the rows of A and B
 * and is analysed once; each factor then scatters the two value arrays into that union, factorises
 * it for its own z and solves for real right-hand sides. The order is analyse, factorise, solve,
 * and the pattern must outlive the factors that point to it.
 */
#include "quantum/eigen_pencil_lu.hpp"

#include <umfpack.h>

#include <algorithm>

namespace semitri {

namespace {

void control_settings(double* control) {
  umfpack_zi_defaults(control);
  control[UMFPACK_PRL] = 0;
  control[UMFPACK_ORDERING] = UMFPACK_ORDERING_METIS;
  control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
  // The contour filter is applied again in every refinement loop, so a
  // plain solve is accurate enough and refinement steps would double its cost.
  control[UMFPACK_IRSTEP] = 0;
}

}  // namespace

PencilPattern::PencilPattern(int n, const int* ia, const int* ja, const int* ib,
                             const int* jb)
    : n_(n) {
  ap_.assign(static_cast<size_t>(n) + 1, 0);
  posa_.resize(static_cast<size_t>(std::max(ia[n] - 1, 0)));
  posb_.resize(static_cast<size_t>(std::max(ib[n] - 1, 0)));
  ai_.reserve(std::max(posa_.size(), posb_.size()));
  // Merge the two sorted column lists of every row.
  for (int r = 0; r < n; ++r) {
    int ka = ia[r] - 1, kb = ib[r] - 1;
    const int ea = ia[r + 1] - 1, eb = ib[r + 1] - 1;
    while (ka < ea || kb < eb) {
      // An exhausted list reports n + 1, beyond every valid column, so the other one supplies the
      // minimum. For A columns 1, 3 and B columns 1, 2 the union is 0, 1, 2 (from 0), with posa 0,
      // 2 and posb 0, 1.
      const int ca = ka < ea ? ja[ka] : n + 1;
      const int cb = kb < eb ? jb[kb] : n + 1;
      const int c = std::min(ca, cb);
      const int pos = static_cast<int>(ai_.size());
      ai_.push_back(c - 1);
      if (ca == c) posa_[ka++] = pos;
      if (cb == c) posb_[kb++] = pos;
    }
    ap_[r + 1] = static_cast<int>(ai_.size());
  }
}

PencilPattern::~PencilPattern() {
  if (symbolic_) umfpack_zi_free_symbolic(&symbolic_);
}

int PencilPattern::analyse() {
  if (symbolic_) umfpack_zi_free_symbolic(&symbolic_);
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  const int status = umfpack_zi_symbolic(n_, n_, ap_.data(), ai_.data(), nullptr, nullptr,
                                         &symbolic_, control, info);
  // A null symbolic_ marks a pattern that is not analysed, which factorise refuses.
  if (status != UMFPACK_OK && symbolic_) umfpack_zi_free_symbolic(&symbolic_);
  return status;
}

PencilFactor::~PencilFactor() { release(); }

int PencilFactor::factorise(const PencilPattern& p, std::complex<double> z, const double* a,
                            const double* b) {
  release();
  if (!p.symbolic_) return UMFPACK_ERROR_invalid_Symbolic_object;
  pattern_ = &p;
  re_.assign(p.ai_.size(), 0.0);
  im_.assign(p.ai_.size(), 0.0);
  // Accumulates rather than assigns, because an entry present in both matrices receives -a and z b
  // at the same position. A and B are real, so only B contributes to the imaginary part.
  for (size_t k = 0; k < p.posa_.size(); ++k) re_[p.posa_[k]] -= a[k];
  for (size_t k = 0; k < p.posb_.size(); ++k) {
    re_[p.posb_[k]] += z.real() * b[k];
    im_[p.posb_[k]] += z.imag() * b[k];
  }
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  const int status = umfpack_zi_numeric(p.ap_.data(), p.ai_.data(), re_.data(), im_.data(),
                                        p.symbolic_, &numeric_, control, info);
  // A singular matrix returns a positive status, yet its factors are discarded like those of an
  // error, so a later solve reports an invalid object.
  if (status != UMFPACK_OK) release();
  return status;
}

int PencilFactor::solve(const double* r, double* xre, double* xim) {
  if (!numeric_) return UMFPACK_ERROR_invalid_Numeric_object;
  // UMFPACK takes real and imaginary parts as separate arrays here, so the real right-hand side
  // needs an explicit zero imaginary part.
  zero_.assign(static_cast<size_t>(pattern_->n_), 0.0);
  double control[UMFPACK_CONTROL], info[UMFPACK_INFO];
  control_settings(control);
  // The compressed rows read as columns are the transpose of the matrix:
  // solve with the array transpose (not the conjugate one).
  return umfpack_zi_solve(UMFPACK_Aat, pattern_->ap_.data(), pattern_->ai_.data(), re_.data(),
                          im_.data(), xre, xim, r, zero_.data(), numeric_, control, info);
}

// Safe to call repeatedly; factorise calls it first, so one object can serve several points in
// turn.
void PencilFactor::release() {
  if (numeric_) umfpack_zi_free_numeric(&numeric_);
  numeric_ = nullptr;
  pattern_ = nullptr;
}

}  // namespace semitri
