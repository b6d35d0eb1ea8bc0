#include "collections/fgmres.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "collections/csr_ops.hpp"

namespace semitri {

namespace {

// Solver stages kept in ipar(100); the ones marked internal never wait for
// the caller.
enum Stage {
  kStart = 1,     // compute the residual of x (request 1)
  kResidual,      // the product A x is back
  kPrecond,       // the preconditioned vector is back
  kProduct,       // A z_j is back
  kNormCheck,     // the caller has seen the new vector's norm
  kUserTest,      // the caller's stopping test said go on
  kDone,
  kNextDirection, // internal
  kApply,         // internal
  kFinishColumn,  // internal
  kContinue,      // internal
};

constexpr int kStage = 100, kChecked = 101, kColumn = 102, kRestart = 103, kCycles = 104;

// Positions in tmp (numbered from 1) for n unknowns and restart length m:
// the Krylov basis V (m + 1 vectors), the preconditioned basis Z (m), the
// triangular factor R packed by columns, the rotations c and s, and the
// rotated right-hand side g (m + 1).
struct Layout {
  int64_t n, m;
  int v(int k) const { return static_cast<int>((k - 1) * n + 1); }
  int z(int k) const { return static_cast<int>(n * (m + 1) + (k - 1) * n + 1); }
  int64_t rbase() const { return n * (2 * m + 1) + 1; }
  int r(int i, int j) const { return static_cast<int>(rbase() + int64_t{j} * (j - 1) / 2 + i - 1); }
  int c(int j) const { return static_cast<int>(rbase() + m * (m + 1) / 2 + j - 1); }
  int s(int j) const { return static_cast<int>(rbase() + m * (m + 1) / 2 + m + j - 1); }
  int g(int i) const { return static_cast<int>(rbase() + m * (m + 1) / 2 + 2 * m + i - 1); }
};

// y solving R(1..k, 1..k) y = g(1..k) (a zero diagonal drops its direction);
// then target = x + Z(:, 1..k) y.
void current_iterate(int n, const Layout& lay, int k, const Array1<double>& x,
                     const Array1<double>& tmp, double* target) {
  std::vector<double> y(static_cast<size_t>(k) + 1, 0.0);
  for (int i = k; i >= 1; --i) {
    double s = tmp(lay.g(i));
    for (int j = i + 1; j <= k; ++j) s -= tmp(lay.r(i, j)) * y[j];
    const double d = tmp(lay.r(i, i));
    y[i] = d != 0.0 ? s / d : 0.0;
  }
  const double* xv = x.data();
  for (int i = 0; i < n; ++i) target[i] = xv[i];
  for (int j = 1; j <= k; ++j) {
    const double* zj = tmp.data() + lay.z(j) - 1;
    for (int i = 0; i < n; ++i) target[i] += y[j] * zj[i];
  }
}

}  // namespace

int64_t fgmres_tmp_size(int n, int m) {
  return int64_t{n} * (2 * int64_t{m} + 1) + int64_t{m} * (m + 9) / 2 + 1;
}

void dfgmres_init(int n, const Array1<double>&, const Array1<double>&, int& request,
                  Array1<int>& ipar, Array1<double>& dpar, const Array1<double>&) {
  if (n < 1 || ipar.extent() < 128 || dpar.extent() < 128) {
    request = -1;
    return;
  }
  const int m = std::min(n, 150);
  ipar(1) = n;
  ipar(4) = 0;
  ipar(5) = m;
  ipar(8) = 1;
  ipar(9) = 0;
  ipar(10) = 1;
  ipar(11) = 0;
  ipar(12) = 0;
  ipar(13) = 0;
  ipar(14) = 0;
  ipar(15) = m;
  ipar(22) = 0;
  ipar(23) = 0;
  for (int k = kStage; k <= kCycles; ++k) ipar(k) = 0;
  ipar(kStage) = kStart;
  dpar(1) = 1e-6;
  for (int k = 2; k <= 7; ++k) dpar(k) = 0.0;
  dpar(8) = 1e-12;
  request = 0;
}

void dfgmres_check(int n, const Array1<double>&, const Array1<double>&, int& request,
                   Array1<int>& ipar, Array1<double>& dpar, const Array1<double>& tmp) {
  request = 0;
  if (n < 1 || ipar.extent() < 128 || dpar.extent() < 128 || ipar(1) != n) {
    request = -1;
    return;
  }
  if (ipar(15) > n) ipar(15) = n;
  const int m = ipar(15);
  if (m < 1 || dpar(1) < 0.0 || dpar(2) < 0.0 || dpar(8) < 0.0 || (ipar(8) == 1 && ipar(5) < 1)) {
    request = -1;
    return;
  }
  const int64_t size = fgmres_tmp_size(n, m);
  if (size > tmp.size() || size > std::numeric_limits<int>::max()) {
    request = -2;
    return;
  }
  ipar(kRestart) = m;
  ipar(kChecked) = 1;
}

void dfgmres(int n, Array1<double>& x, const Array1<double>& b, int& request, Array1<int>& ipar,
             Array1<double>& dpar, Array1<double>& tmp) {
  if (ipar(kChecked) != 1) {
    dfgmres_check(n, x, b, request, ipar, dpar, tmp);
    if (request != 0) return;
  }
  const Layout lay{n, ipar(kRestart)};
  const int m = ipar(kRestart);
  double* t = tmp.data() - 1;  // t[k] is tmp(k)
  int stage = ipar(kStage);
  auto wait = [&](int next, int req) {
    ipar(kStage) = next;
    request = req;
  };
  for (;;) {
    switch (stage) {
      case kStart:
        std::copy(x.data(), x.data() + n, t + lay.v(2));
        ipar(22) = lay.v(2);
        ipar(23) = lay.v(1);
        wait(kResidual, 1);
        return;
      case kResidual: {
        double* v1 = t + lay.v(1);
        const double* bv = b.data();
        for (int i = 0; i < n; ++i) v1[i] = bv[i] - v1[i];
        const double beta = std::sqrt(vector_dot(n, v1, v1));
        if (ipar(kCycles) == 0) {
          dpar(3) = beta;
          dpar(4) = dpar(1) * dpar(3) + dpar(2);
        }
        ipar(kCycles) += 1;
        dpar(6) = dpar(5);
        dpar(5) = beta;
        ipar(14) = 0;
        if (beta == 0.0 || (ipar(9) == 1 && beta <= dpar(4))) {
          stage = kDone;
          break;
        }
        for (int i = 0; i < n; ++i) v1[i] /= beta;
        t[lay.g(1)] = beta;
        for (int i = 2; i <= m + 1; ++i) t[lay.g(i)] = 0.0;
        ipar(kColumn) = 1;
        stage = kNextDirection;
        break;
      }
      case kNextDirection: {
        const int j = ipar(kColumn);
        if (ipar(11) == 1) {
          ipar(22) = lay.v(j);
          ipar(23) = lay.z(j);
          wait(kPrecond, 3);
          return;
        }
        std::copy(t + lay.v(j), t + lay.v(j) + n, t + lay.z(j));
        stage = kApply;
        break;
      }
      case kPrecond:
        stage = kApply;
        break;
      case kApply: {
        const int j = ipar(kColumn);
        ipar(22) = lay.z(j);
        ipar(23) = lay.v(j + 1);
        wait(kProduct, 1);
        return;
      }
      case kProduct: {
        // Modified Gram-Schmidt of the new vector against the basis, then
        // the rotations: column j of the Hessenberg matrix becomes column j
        // of R, and the iteration is complete (dfgmres_get includes it).
        const int j = ipar(kColumn);
        double* w = t + lay.v(j + 1);
        for (int i = 1; i <= j; ++i) {
          const double* vi = t + lay.v(i);
          const double h = vector_dot(n, w, vi);
          t[lay.r(i, j)] = h;
          for (int k = 0; k < n; ++k) w[k] -= h * vi[k];
        }
        const double hnext = std::sqrt(vector_dot(n, w, w));
        dpar(7) = hnext;
        for (int i = 1; i < j; ++i) {
          const double c = t[lay.c(i)], s = t[lay.s(i)];
          const double a = t[lay.r(i, j)], bb = t[lay.r(i + 1, j)];
          t[lay.r(i, j)] = c * a + s * bb;
          t[lay.r(i + 1, j)] = -s * a + c * bb;
        }
        const double a = t[lay.r(j, j)];
        const double rho = std::hypot(a, hnext);
        const double c = rho != 0.0 ? a / rho : 1.0;
        const double s = rho != 0.0 ? hnext / rho : 0.0;
        t[lay.c(j)] = c;
        t[lay.s(j)] = s;
        t[lay.r(j, j)] = rho;
        t[lay.g(j + 1)] = -s * t[lay.g(j)];
        t[lay.g(j)] = c * t[lay.g(j)];
        dpar(6) = dpar(5);
        dpar(5) = std::abs(t[lay.g(j + 1)]);
        ipar(14) = j;
        ipar(4) += 1;
        if (ipar(12) == 0) {
          wait(kNormCheck, 4);
          return;
        }
        stage = kFinishColumn;
        break;
      }
      case kNormCheck:
        stage = kFinishColumn;
        break;
      case kFinishColumn: {
        const int j = ipar(kColumn);
        const double hnext = dpar(7);
        // A zero norm: the Krylov space is exhausted and the iterate solves
        // the system.
        const bool exhausted = hnext == 0.0 || (ipar(12) == 1 && hnext <= dpar(8));
        if (!exhausted) {
          double* w = t + lay.v(j + 1);
          for (int k = 0; k < n; ++k) w[k] /= hnext;
        }
        if (exhausted || (ipar(8) == 1 && ipar(4) >= ipar(5)) ||
            (ipar(9) == 1 && dpar(5) <= dpar(4))) {
          stage = kDone;
          break;
        }
        if (ipar(10) == 1) {
          wait(kUserTest, 2);
          return;
        }
        stage = kContinue;
        break;
      }
      case kUserTest:
        stage = kContinue;
        break;
      case kContinue: {
        const int j = ipar(kColumn);
        if (j == m) {
          // End of the cycle: move x to the cycle's iterate and restart.
          std::vector<double> xnew(static_cast<size_t>(n));
          current_iterate(n, lay, m, x, tmp, xnew.data());
          std::copy(xnew.begin(), xnew.end(), x.data());
          ipar(14) = 0;
          stage = kStart;
        } else {
          ipar(kColumn) = j + 1;
          stage = kNextDirection;
        }
        break;
      }
      case kDone:
        wait(kDone, 0);
        return;
      default:
        request = -1;
        return;
    }
  }
}

void dfgmres_get(int n, Array1<double>& x, Array1<double>& out, int& request,
                 Array1<int>& ipar, const Array1<double>&, const Array1<double>& tmp,
                 int& itercount) {
  request = 0;
  itercount = ipar(4);
  if (ipar(kChecked) != 1) {
    request = -1;
    return;
  }
  const Layout lay{n, ipar(kRestart)};
  const int k = ipar(14);
  if (ipar(13) == 0) {
    std::vector<double> xnew(static_cast<size_t>(n));
    current_iterate(n, lay, k, x, tmp, xnew.data());
    std::copy(xnew.begin(), xnew.end(), x.data());
    // The cycle is taken into x: a further solve starts a new cycle from it.
    ipar(14) = 0;
    if (ipar(kStage) != kDone) ipar(kStage) = kStart;
  } else {
    current_iterate(n, lay, k, x, tmp, out.data());
  }
}

}  // namespace semitri
