// Defaults and checks of the eigensolver parameters, the Gauss-Legendre rule
// of the contour and the dense helpers of the reduced problems.
#include <algorithm>
#include <cmath>

#include "numerics/fortran_libs.hpp"
#include "quantum/feast_internal.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {

void feastinit(int* fpm) {
  std::fill(fpm, fpm + kFeastParams, 0);
  fpm[1] = 8;    // contour points
  fpm[2] = 12;   // tolerance 1e-12
  fpm[3] = 20;   // refinement loops
}

namespace feast_detail {

namespace {

bool valid_contour_points(int np) {
  for (int v : {3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48})
    if (np == v) return true;
  return false;
}

}  // namespace

// p is written only after the last test passes, so on a nonzero status it keeps what it held. A
// bad fpm entry returns 101 plus its index from 0: 7 contour points in fpm[1] give 102.
int check_arguments(int n, const int* fpm, double emin, double emax, int m0, FeastParams& p) {
  if (n < 1) return 202;
  if (fpm[0] != 0 && fpm[0] != 1) return 101;
  if (!valid_contour_points(fpm[1])) return 102;
  if (fpm[2] < 1 || fpm[2] > 16) return 103;
  if (fpm[3] < 0) return 104;
  if (fpm[4] != 0 && fpm[4] != 1) return 105;
  if (fpm[5] != 0 && fpm[5] != 1) return 106;
  if (!std::isfinite(emin) || !std::isfinite(emax) || emin >= emax) return 200;
  if (m0 < 1 || m0 > n) return 201;
  p.contour_points = fpm[1];
  p.tolerance = std::pow(10.0, -fpm[2]);
  p.max_loops = fpm[3];
  p.initial_subspace = fpm[4] == 1;
  p.residual_test = fpm[5] == 1;
  return 0;
}

void clear_outputs(int n, int m0, double* e, double* x, double* res, int* m) {
  *m = 0;
  // m is already 0 at this point; sizes below 1 leave the arrays untouched, so no fill gets a
  // negative range.
  if (m0 < 1 || n < 1) return;
  std::fill(e, e + m0, 0.0);
  std::fill(res, res + m0, 0.0);
  std::fill(x, x + static_cast<long long>(n) * m0, 0.0);
}

void gauss_legendre(int np, std::vector<double>& x, std::vector<double>& w) {
  x.assign(np, 0.0);
  w.assign(np, 0.0);
  // P_np(z) and its derivative by the three-term recurrence.
  auto legendre = [np](double z, double& dp) {
    double p0 = 1.0, p1 = 0.0;
    // After step j, p0 is P_j and p1 is P_(j-1). At j = 1 the factor j - 1 removes p2, which gives
    // P_1 = z.
    for (int j = 1; j <= np; ++j) {
      const double p2 = p1;
      p1 = p0;
      p0 = ((2.0 * j - 1.0) * z * p1 - (j - 1.0) * p2) / j;
    }
    dp = np * (z * p0 - p1) / (z * z - 1.0);
    return p0;
  };
  // Newton's method from the usual first guesses; the roots come in pairs
  // +-x, so half of them are computed.
  for (int i = 0; i < (np + 1) / 2; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (np + 0.5)), dp = 1.0;
    // Rounding can keep dz just above 1e-16, so the cap guarantees an end.
    for (int it = 0; it < 100; ++it) {
      const double dz = legendre(z, dp) / dp;
      z -= dz;
      if (std::abs(dz) < 1e-16) break;
    }
    // dp still belongs to the point before the last step, so it is evaluated again at the final z
    // for the weight. With np = 3 and i = 0, z = 0.7746 and dp = 3 give 2 / (0.4 * 9) = 0.5556.
    legendre(z, dp);
    x[i] = -z;
    x[np - 1 - i] = z;
    w[i] = w[np - 1 - i] = 2.0 / ((1.0 - z * z) * dp * dp);
  }
}

void gram(int k, int m, int n, const double* a, const double* b, double* c) {
  // With k = 0 the products are empty sums, hence zeros; dgemm_ would reject a leading dimension
  // of 0.
  if (k < 1 || m < 1 || n < 1) {
    std::fill(c, c + static_cast<long long>(std::max(m, 0)) * std::max(n, 0), 0.0);
    return;
  }
  const double one = 1.0, zero = 0.0;
  dgemm_("T", "N", &m, &n, &k, &one, a, &k, b, &k, &zero, c, &m, 1, 1);
}

int symmetric_eigen(int k, std::vector<double>& s, std::vector<double>& w) {
  w.assign(k, 0.0);
  if (k < 1) return 0;
  int info = 0, lwork = -1;
  double query = 0.0;
  // With lwork = -1 LAPACK only reports the workspace size in query; the second call does the
  // solve.
  dsyev_("V", "U", &k, s.data(), &k, w.data(), &query, &lwork, &info, 1, 1);
  lwork = std::max(1, static_cast<int>(query));
  std::vector<double> work(lwork);
  dsyev_("V", "U", &k, s.data(), &k, w.data(), work.data(), &lwork, &info, 1, 1);
  return info;
}

}  // namespace feast_detail

}  // namespace semitri
