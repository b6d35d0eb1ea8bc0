// The sparse contour-integral eigensolver.
//
// For the symmetric-definite pencil (A, B) the spectral projector onto the
// eigenvectors of the interval [lo, hi] is the contour integral
//   P = 1/(2 pi i) ∮ (z B - A)^-1 B dz
// over the circle through lo and hi. For real matrices the lower half of the
// circle gives the complex conjugate of the upper half, so
//   P Y ≈ sum_e (w_e / 2) Re[ r e^(i t_e) (z_e B - A)^-1 B Y ],
// z_e = c + r e^(i t_e), with the Gauss-Legendre rule (t_e, w_e) on [0, pi].
// One sparse complex LU per contour point, independent of the others, so the
// points are spread over the threads.
//
// Each refinement loop filters the subspace Y, makes the Rayleigh-Ritz step
// on the filtered subspace Q (a rank-revealing one: the directions that the
// filter has damped below rounding are dropped, so the reduced mass matrix
// stays definite), and takes the Ritz vectors as the next Y.
//
// The subspace holds more vectors than the m0 eigenpairs returned. When the
// interval holds too many eigenvalues for it (seen from a trace estimate of
// the filter after the first pass, or from a Rayleigh-Ritz step whose every
// value lies inside), the upper end of the interval is moved down until the
// window holds between m0 and the subspace size, and the lowest m0 pairs of
// the interval are returned with status 3.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "numerics/fortran_libs.hpp"
#include "quantum/eigen_blas_threads.hpp"
#include "quantum/eigen_pencil_lu.hpp"
#include "quantum/feast_internal.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {

namespace {

using namespace feast_detail;

// A matrix in compressed rows numbered from 1.
struct Csr {
  int n = 0;
  const double* v = nullptr;
  const int* ip = nullptr;
  const int* jp = nullptr;

  // out (n x k) = M y (n x k), column-major.
  void times(const double* y, int k, double* out) const {
    const long long nn = n;
#pragma omp parallel for schedule(static) if (nn * k > 50000)
    for (int r = 0; r < n; ++r) {
      const int s = ip[r] - 1, e = ip[r + 1] - 1;
      for (int j = 0; j < k; ++j) {
        const double* yj = y + j * nn;
        double sum = 0.0;
        for (int p = s; p < e; ++p) sum += v[p] * yj[jp[p] - 1];
        out[r + j * nn] = sum;
      }
    }
  }

  // Rows start at 1 and do not decrease, columns lie in 1..n and increase
  // within a row, values are finite.
  bool valid() const {
    if (ip[0] != 1) return false;
    for (int r = 0; r < n; ++r) {
      if (ip[r + 1] < ip[r]) return false;
      for (int p = ip[r] - 1; p < ip[r + 1] - 1; ++p) {
        if (jp[p] < 1 || jp[p] > n) return false;
        if (p > ip[r] - 1 && jp[p] <= jp[p - 1]) return false;
        if (!std::isfinite(v[p])) return false;
      }
    }
    return true;
  }

  // Every diagonal entry present and positive: a necessary condition of a
  // positive definite matrix, and the one that an empty or zero B fails.
  bool positive_diagonal() const {
    for (int r = 0; r < n; ++r) {
      bool found = false;
      for (int p = ip[r] - 1; p < ip[r + 1] - 1; ++p)
        if (jp[p] == r + 1) {
          found = v[p] > 0.0;
          break;
        }
      if (!found) return false;
    }
    return true;
  }
};

class Solver {
 public:
  Solver(const Csr& a, const Csr& b, const FeastParams& p)
      : a_(a), b_(b), p_(p), pattern_(a.n, a.ip, a.jp, b.ip, b.jp) {
    gauss_legendre(p.contour_points, gx_, gw_);
  }

  int analyse() { return pattern_.analyse() == 0 ? 0 : -2; }

  // The outcome of the solve of one window.
  struct Window {
    int status = 0;          // 0, or a negative failure
    bool too_full = false;   // the window holds too many eigenvalues
    bool converged = false;
    double estimate = 0.0;   // eigenvalue count of the window (when too full)
    int count = 0;           // Ritz values inside the window
    std::vector<double> theta, res;  // the inside pairs, ascending
    std::vector<double> x;           // n x count
    double eps = 1.0;
    int loops = 0;
  };

  Window solve_window(double lo, double hi, int m1, const std::vector<double>* start,
                      uint64_t seed);

 private:
  int filter(double lo, double hi, const std::vector<double>& y, int k, std::vector<double>& q);
  // Rayleigh-Ritz on q (n x k): Ritz values ascending, B-orthonormal vectors
  // and residuals. Returns 0 or -3.
  int rayleigh_ritz(const std::vector<double>& q, int k, double scale, std::vector<double>& theta,
                    std::vector<double>& x, std::vector<double>& res);

  const Csr& a_;
  const Csr& b_;
  FeastParams p_;
  PencilPattern pattern_;
  std::vector<double> gx_, gw_;
};

int Solver::filter(double lo, double hi, const std::vector<double>& y, int k,
                   std::vector<double>& q) {
  const int n = a_.n;
  const long long nk = static_cast<long long>(n) * k;
  std::vector<double> by(nk);
  b_.times(y.data(), k, by.data());
  const double c = 0.5 * (lo + hi), r = 0.5 * (hi - lo);
  const int np = p_.contour_points;
  const int nthreads = std::max(1, std::min(omp_get_max_threads(), np));
  std::vector<std::vector<double>> partial(nthreads);
  int failed = 0;
  {
    SingleThreadBlas one;
#pragma omp parallel num_threads(nthreads) reduction(+ : failed)
    {
      const int t = omp_get_thread_num();
      std::vector<double>& acc = partial[t];
      acc.assign(nk, 0.0);
      PencilFactor f;
      std::vector<double> xr(n), xi(n);
#pragma omp for schedule(static)
      for (int e = 0; e < np; ++e) {
        if (failed) continue;
        const double angle = 0.5 * M_PI * (1.0 + gx_[e]);
        const std::complex<double> ei = std::polar(1.0, angle);
        const std::complex<double> z = c + r * ei;
        const std::complex<double> w = 0.5 * gw_[e] * r * ei;
        if (f.factorise(pattern_, z, a_.v, b_.v) != 0) {
          ++failed;
          continue;
        }
        for (int j = 0; j < k && !failed; ++j) {
          if (f.solve(by.data() + j * static_cast<long long>(n), xr.data(), xi.data()) != 0) {
            ++failed;
            break;
          }
          double* qj = acc.data() + j * static_cast<long long>(n);
          for (int i = 0; i < n; ++i) qj[i] += w.real() * xr[i] - w.imag() * xi[i];
        }
      }
      f.release();
    }
  }
  if (failed) return -2;
  // The sum in thread order, so that a run repeats exactly.
  q.assign(nk, 0.0);
  for (int t = 0; t < nthreads; ++t) {
    const std::vector<double>& acc = partial[t];
#pragma omp parallel for schedule(static) if (nk > 100000)
    for (long long i = 0; i < nk; ++i) q[i] += acc[i];
  }
  return 0;
}

int Solver::rayleigh_ritz(const std::vector<double>& q, int k, double scale,
                          std::vector<double>& theta, std::vector<double>& x,
                          std::vector<double>& res) {
  const int n = a_.n;
  const long long nk = static_cast<long long>(n) * k;
  std::vector<double> aq(nk), bq(nk);
  a_.times(q.data(), k, aq.data());
  b_.times(q.data(), k, bq.data());
  std::vector<double> ar(static_cast<size_t>(k) * k), br(static_cast<size_t>(k) * k);
  gram(n, k, k, q.data(), aq.data(), ar.data());
  gram(n, k, k, q.data(), bq.data(), br.data());
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < i; ++j) {
      const double sa = 0.5 * (ar[i + j * k] + ar[j + i * k]);
      const double sb = 0.5 * (br[i + j * k] + br[j + i * k]);
      ar[i + j * k] = ar[j + i * k] = sa;
      br[i + j * k] = br[j + i * k] = sb;
    }
  // Rank-revealing step: B_r = V diag(s) V^T; the directions of s below the
  // rounding of the largest are the ones the filter has removed.
  std::vector<double> s;
  if (symmetric_eigen(k, br, s) != 0) return -3;
  const double smax = k > 0 ? s[k - 1] : 0.0;
  if (!(smax > 0.0) || !std::isfinite(smax)) return -3;
  if (s[0] < -1e-8 * smax) return -3;  // B is indefinite
  std::vector<int> keep;
  for (int i = 0; i < k; ++i)
    if (s[i] > 1e-12 * smax) keep.push_back(i);
  const int kk = static_cast<int>(keep.size());
  // W = V_keep diag(s^-1/2): Q W is B-orthonormal.
  std::vector<double> w(static_cast<size_t>(k) * kk);
  for (int c = 0; c < kk; ++c) {
    const double f = 1.0 / std::sqrt(s[keep[c]]);
    for (int i = 0; i < k; ++i) w[i + c * k] = br[i + keep[c] * k] * f;
  }
  // The reduced standard problem W^T A_r W.
  std::vector<double> aw(static_cast<size_t>(k) * kk), red(static_cast<size_t>(kk) * kk);
  {
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &k, &kk, &k, &one, ar.data(), &k, w.data(), &k, &zero, aw.data(), &k, 1, 1);
  }
  gram(k, kk, kk, w.data(), aw.data(), red.data());
  for (int i = 0; i < kk; ++i)
    for (int j = 0; j < i; ++j)
      red[i + j * kk] = red[j + i * kk] = 0.5 * (red[i + j * kk] + red[j + i * kk]);
  if (symmetric_eigen(kk, red, theta) != 0) return -3;
  // Coefficients C = W U, Ritz vectors X = Q C, and A X, B X for residuals.
  std::vector<double> cmat(static_cast<size_t>(k) * kk);
  const double one = 1.0, zero = 0.0;
  if (kk > 0) {
    dgemm_("N", "N", &k, &kk, &kk, &one, w.data(), &k, red.data(), &kk, &zero, cmat.data(), &k,
           1, 1);
  }
  x.assign(static_cast<long long>(n) * kk, 0.0);
  std::vector<double> ax(static_cast<long long>(n) * kk), bx(static_cast<long long>(n) * kk);
  if (kk > 0) {
    dgemm_("N", "N", &n, &kk, &k, &one, q.data(), &n, cmat.data(), &k, &zero, x.data(), &n, 1, 1);
    dgemm_("N", "N", &n, &kk, &k, &one, aq.data(), &n, cmat.data(), &k, &zero, ax.data(), &n, 1,
           1);
    dgemm_("N", "N", &n, &kk, &k, &one, bq.data(), &n, cmat.data(), &k, &zero, bx.data(), &n, 1,
           1);
  }
  res.assign(kk, 0.0);
  for (int c = 0; c < kk; ++c) {
    double rr = 0.0, na = 0.0, nb = 0.0;
    const double* axc = ax.data() + c * static_cast<long long>(n);
    const double* bxc = bx.data() + c * static_cast<long long>(n);
    for (int i = 0; i < n; ++i) {
      const double d = axc[i] - theta[c] * bxc[i];
      rr += d * d;
      na += axc[i] * axc[i];
      nb += bxc[i] * bxc[i];
    }
    const double den =
        std::max({std::sqrt(na), std::abs(theta[c]) * std::sqrt(nb), scale * std::sqrt(nb)});
    res[c] = den > 0.0 ? std::sqrt(rr) / den : 0.0;
  }
  return 0;
}

Solver::Window Solver::solve_window(double lo, double hi, int m1,
                                    const std::vector<double>* start, uint64_t seed) {
  const int n = a_.n;
  Window out;
  std::vector<double> y;
  int k = m1;
  const bool random_start = start == nullptr;
  if (random_start) {
    // Random signs: a good start, and the trace estimate below needs them.
    std::mt19937_64 gen(seed);
    y.resize(static_cast<long long>(n) * k);
    for (double& v : y) v = (gen() & 1) ? 1.0 : -1.0;
  } else {
    y = *start;
    k = static_cast<int>(y.size() / n);
  }
  const double scale = std::max(std::abs(lo), std::abs(hi));
  double prev_trace = 0.0;
  int prev_count = -1;
  std::vector<double> q, theta, x, res;
  for (int loop = 0; loop <= p_.max_loops; ++loop) {
    out.loops = loop + 1;
    if (filter(lo, hi, y, k, q) != 0) {
      out.status = -2;
      return out;
    }
    if (loop == 0 && random_start) {
      // Hutchinson's estimate of the trace of the filter, about the number
      // of eigenvalues of the window.
      double t = 0.0;
      for (long long i = 0; i < static_cast<long long>(n) * k; ++i) t += y[i] * q[i];
      t /= k;
      if (m1 < n && t > 0.9 * m1) {
        out.too_full = true;
        out.estimate = t;
        return out;
      }
    }
    const int st = rayleigh_ritz(q, k, scale, theta, x, res);
    if (st != 0) {
      out.status = st;
      return out;
    }
    const int kk = static_cast<int>(theta.size());
    int count = 0;
    double trace = 0.0, worst = 0.0;
    for (int c = 0; c < kk; ++c)
      if (theta[c] >= lo && theta[c] <= hi) {
        ++count;
        trace += theta[c];
        worst = std::max(worst, res[c]);
      }
    if (m1 < n && kk == m1 && count == kk) {
      out.too_full = true;
      out.estimate = count;
      return out;
    }
    const double eps = p_.residual_test
                           ? worst
                           : std::abs(trace - prev_trace) / (scale * std::max(1, count));
    out.eps = eps;
    const bool empty = count == 0 && prev_count == 0;
    const bool converged = empty || (loop >= 1 && count == prev_count && eps <= p_.tolerance);
    // Keep the inside pairs of this loop.
    out.count = count;
    out.theta.clear();
    out.res.clear();
    out.x.assign(static_cast<long long>(n) * count, 0.0);
    int c2 = 0;
    for (int c = 0; c < kk; ++c)
      if (theta[c] >= lo && theta[c] <= hi) {
        out.theta.push_back(theta[c]);
        out.res.push_back(res[c]);
        std::copy(x.begin() + c * static_cast<long long>(n),
                  x.begin() + (c + 1) * static_cast<long long>(n),
                  out.x.begin() + c2 * static_cast<long long>(n));
        ++c2;
      }
    if (converged) {
      out.converged = true;
      return out;
    }
    prev_trace = trace;
    prev_count = count;
    y.swap(x);
    k = kk;
    if (k == 0) {  // nothing near the window at all
      out.converged = true;
      return out;
    }
  }
  return out;
}

}  // namespace

void dfeast_scsrgv(const char* uplo, const int* n, const double* a, const int* ia,
                   const int* ja, const double* b, const int* ib, const int* jb, int* fpm,
                   double* epsout, int* loop, const double* emin, const double* emax,
                   const int* m0, double* e, double* x, int* m, double* res, int* info) {
  *epsout = 0.0;
  *loop = 0;
  FeastParams p;
  *info = check_arguments(*n, fpm, *emin, *emax, *m0, p);
  const bool outputs_sized = *n >= 1 && *m0 >= 1 && *m0 <= *n;
  std::vector<double> start;
  if (*info == 0 && p.initial_subspace) start.assign(x, x + static_cast<long long>(*n) * *m0);
  if (outputs_sized) clear_outputs(*n, *m0, e, x, res, m);
  else *m = 0;
  if (*info != 0) return;
  if (uplo == nullptr || (uplo[0] != 'F' && uplo[0] != 'f')) {
    *info = -1;
    return;
  }
  const Csr ca{*n, a, ia, ja}, cb{*n, b, ib, jb};
  if (!ca.valid() || !cb.valid()) {
    *info = -1;
    return;
  }
  if (!cb.positive_diagonal()) {
    *info = -3;
    return;
  }
  Solver solver(ca, cb, p);
  if (solver.analyse() != 0) {
    *info = -2;
    return;
  }
  const int nn = *n, want = *m0;
  const int m1 = std::min(nn, want + std::max(4, (want + 1) / 2));
  const double lo = *emin;
  // The start subspace: the caller's columns, completed with random signs.
  std::vector<double> first;
  if (!start.empty()) {
    first.assign(static_cast<long long>(nn) * m1, 0.0);
    std::copy(start.begin(), start.end(), first.begin());
    std::mt19937_64 gen(7);
    for (long long i = static_cast<long long>(nn) * want; i < static_cast<long long>(nn) * m1; ++i)
      first[i] = (gen() & 1) ? 1.0 : -1.0;
  }
  // Windows [lo, hi]: too full ones lower hi, complete ones with fewer
  // than m0 values raise it, between the two brackets.
  double hi = *emax;
  const double target = 0.5 * (want + m1);
  bool have_full = false, have_small = false;
  double full_hi = 0.0, full_count = 0.0, small_hi = lo, small_count = 0.0;
  Solver::Window best, w;
  bool have_best = false;
  int loops = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    w = solver.solve_window(lo, hi, m1, (attempt == 0 && !first.empty()) ? &first : nullptr,
                            0x5eed1234u + attempt);
    loops += w.loops;
    if (w.status != 0) {
      *loop = loops;
      *info = w.status;
      return;
    }
    if (!w.too_full) {
      if (w.count >= want || hi >= *emax) {
        best = std::move(w);
        have_best = true;
        break;
      }
      if (!have_best || w.count > best.count) {
        best = w;
        have_best = true;
      }
      have_small = true;
      small_hi = hi;
      small_count = w.count;
    } else {
      have_full = true;
      full_hi = hi;
      full_count = w.estimate;
    }
    // The next upper end.
    double next;
    if (have_full && have_small) {
      const double span = full_hi - small_hi;
      if (span <= 1e-13 * std::max(1.0, std::max(std::abs(full_hi), std::abs(small_hi)))) break;
      double f = (target - small_count) / std::max(1.0, full_count - small_count);
      f = std::clamp(f, 0.1, 0.9);
      next = small_hi + f * span;
    } else {
      // Only too full so far: the count grows about linearly with the
      // window in two dimensions.
      double f = target / std::max(1.0, full_count);
      f = std::clamp(f, 0.05, 0.7);
      next = lo + f * (full_hi - lo);
    }
    hi = next;
  }
  *loop = loops;
  if (!have_best) {
    *info = 2;
    return;
  }
  const int keep = std::min(best.count, want);
  for (int c = 0; c < keep; ++c) {
    e[c] = best.theta[c];
    res[c] = best.res[c];
  }
  std::copy(best.x.begin(), best.x.begin() + static_cast<long long>(nn) * keep, x);
  *m = keep;
  *epsout = best.eps;
  const bool cut = hi < *emax || best.count > want;
  if (!best.converged)
    *info = 2;
  else if (cut)
    *info = 3;
  else if (keep == 0)
    *info = 1;
  else
    *info = 0;
}

}  // namespace semitri
