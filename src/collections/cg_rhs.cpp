/*
 * Runs conjugate gradients as a state machine that returns to its caller whenever it needs a
 * matrix product. dcgmrhs_init stores the defaults and the first stage; each call of dcgmrhs
 * resumes at the stage kept in ipar, works until it needs the caller, saves the stage to resume at
 * and returns a request. Residuals and directions stay in tmp between calls, so the same arrays
 * must come back with the solver's entries untouched.
 */
#include "collections/cg_rhs.hpp"

#include <algorithm>
#include <cmath>

#include "collections/csr_ops.hpp"

namespace semitri {

namespace {

enum Stage {
  kStart = 1,  // residuals of the starting iterates (request 1 per right-hand side)
  kInitialProduct,
  kIterate,    // internal: the next right-hand side of the sweep
  kProduct,    // A p_k is back
  kUserTest,
  kDone,
};

// Places in ipar where the stage and the current right-hand side survive between calls.
constexpr int kStage = 100, kRhs = 101;

double* column(Array2<double>& a, int j) { return a.ptr(1, j); }
const double* column(const Array2<double>& a, int j) { return a.ptr(1, j); }

// Right-hand side k stands still: its residual is zero, or meets the test.
// A residual that is not finite meets no test (an infinite right-hand side
// would otherwise pass the relative one at once).
bool settled(int n, int k, const Array2<double>& b, const Array1<int>& ipar,
             const Array1<double>& dpar, const Array2<double>& tmp) {
  const double* r = column(tmp, 2 + k);
  const double rr = vector_dot(n, r, r);
  // Settled even with the residual test off: the direction is then zero too, so another step would
  // find p'Ap = 0 and end with request -2.
  if (rr == 0.0) return true;
  if (ipar(9) != 1 || !std::isfinite(rr)) return false;
  const double* bk = column(b, k);
  return std::sqrt(rr) <= dpar(1) * std::sqrt(vector_dot(n, bk, bk)) + dpar(2);
}

}  // namespace

void dcgmrhs_init(int n, const Array2<double>&, int nrhs, const Array2<double>&, int method,
                  int& request, Array1<int>& ipar, Array1<double>& dpar, Array2<double>& tmp) {
  if (n < 1 || nrhs < 1 || method != 1 || ipar.extent() < 128 || dpar.extent() < 128 ||
      tmp.extent(1) < n || tmp.extent(2) < 2 + 2 * nrhs) {
    request = -1;
    return;
  }
  ipar(1) = n;
  ipar(2) = nrhs;
  ipar(3) = 1;
  ipar(4) = 0;
  ipar(5) = std::min(n, 150);
  ipar(6) = 0;
  ipar(8) = 1;
  ipar(9) = 0;
  ipar(10) = 1;
  ipar(11) = 0;
  ipar(kStage) = kStart;
  ipar(kRhs) = 1;
  dpar(1) = 1e-6;
  dpar(2) = 0.0;
  dpar(5) = 0.0;
  request = 0;
}

void dcgmrhs(int n, Array2<double>& x, int nrhs, const Array2<double>& b, int& request,
             Array1<int>& ipar, Array1<double>& dpar, Array2<double>& tmp) {
  // Checked on every call, since the caller may change the settings after dcgmrhs_init. A negative
  // limit is refused only while the limit test is on.
  if (ipar(1) != n || ipar(2) != nrhs || ipar(11) != 0 || dpar(1) < 0.0 || dpar(2) < 0.0 ||
      (ipar(8) == 1 && ipar(5) < 0)) {
    request = -1;
    return;
  }
  double* in = column(tmp, 1);
  const double* out = column(tmp, 2);
  int stage = ipar(kStage);
  auto wait = [&](int next, int req) {
    ipar(kStage) = next;
    request = req;
  };
  auto all_settled = [&] {
    for (int k = 1; k <= nrhs; ++k)
      if (!settled(n, k, b, ipar, dpar, tmp)) return false;
    return true;
  };
  auto all_zero = [&] {
    for (int k = 1; k <= nrhs; ++k) {
      const double* r = column(tmp, 2 + k);
      if (vector_dot(n, r, r) != 0.0) return false;
    }
    return true;
  };
  // Whether the solve ends here, with the reason in ipar(6); the
  // iteration limit counts only after an iteration.
  auto ended = [&](bool after_iteration) {
    // Zero residuals also satisfy all_settled, so they are looked for first. The limit comes last,
    // so a solve that converges in its final permitted iteration reports convergence.
    if (all_zero())
      ipar(6) = 3;
    else if (ipar(9) == 1 && all_settled())
      ipar(6) = 1;
    else if (after_iteration && ipar(8) == 1 && ipar(4) >= ipar(5))
      ipar(6) = 2;
    else
      return false;
    return true;
  };
  for (;;) {
    switch (stage) {
      case kStart: {
        const int k = ipar(kRhs);
        std::copy(column(x, k), column(x, k) + n, in);
        ipar(3) = k;
        wait(kInitialProduct, 1);
        return;
      }
      case kInitialProduct: {
        const int k = ipar(kRhs);
        double* r = column(tmp, 2 + k);
        double* p = column(tmp, 2 + nrhs + k);
        const double* bk = column(b, k);
        for (int i = 0; i < n; ++i) {
          r[i] = bk[i] - out[i];
          p[i] = r[i];
        }
        if (k < nrhs) {
          ipar(kRhs) = k + 1;
          stage = kStart;
          break;
        }
        ipar(kRhs) = 1;
        // The limit is not tested here, so a limit of 0 still lets one sweep run.
        stage = ended(false) ? kDone : kIterate;
        break;
      }
      case kIterate: {
        int k = ipar(kRhs);
        while (k <= nrhs && settled(n, k, b, ipar, dpar, tmp)) ++k;
        if (k <= nrhs) {
          ipar(kRhs) = k;
          ipar(3) = k;
          std::copy(column(tmp, 2 + nrhs + k), column(tmp, 2 + nrhs + k) + n, in);
          wait(kProduct, 1);
          return;
        }
        // The sweep is over: one iteration done.
        ipar(4) += 1;
        // Unless the solve ends, stage is still kIterate and the next sweep starts again at the
        // first right-hand side.
        ipar(kRhs) = 1;
        if (ended(true)) stage = kDone;
        break;
      }
      case kProduct: {
        const int k = ipar(kRhs);
        double* r = column(tmp, 2 + k);
        double* p = column(tmp, 2 + nrhs + k);
        double* xk = column(x, k);
        const double pap = vector_dot(n, p, out);
        // Written as a negation so that a NaN product also stops the solve. x and r are not yet
        // touched for this step.
        if (!(pap > 0.0)) {
          wait(kDone, -2);
          return;
        }
        // rho is not zero, because kIterate skips settled right-hand sides. For n = 1, A = 4, b =
        // 8, x = 0: r = p = 8, p'Ap = 256, rho = 64, alpha = 0.25, giving x = 2 and r = 0.
        const double rho = vector_dot(n, r, r);
        const double alpha = rho / pap;
        for (int i = 0; i < n; ++i) {
          xk[i] += alpha * p[i];
          r[i] -= alpha * out[i];
        }
        const double rho_new = vector_dot(n, r, r);
        const double beta = rho_new / rho;
        // Needs the updated r but the old p, so it follows the residual update.
        for (int i = 0; i < n; ++i) p[i] = r[i] + beta * p[i];
        dpar(5) = std::sqrt(rho_new);
        ipar(3) = k;
        if (ipar(10) == 1) {
          wait(kUserTest, 2);
          return;
        }
        stage = kUserTest;
        break;
      }
      case kUserTest:
        // Reached by the caller's next call after request 2, or directly when that request is off.
        ipar(kRhs) += 1;
        stage = kIterate;
        break;
      case kDone:
        wait(kDone, 0);
        return;
      default:
        request = -1;
        return;
    }
  }
}

void dcgmrhs_get(int, const Array2<double>&, int, const Array2<double>&, int& request,
                 const Array1<int>& ipar, const Array1<double>&, const Array2<double>&,
                 int& itercount) {
  itercount = ipar(4);
  request = 0;
}

}  // namespace semitri
