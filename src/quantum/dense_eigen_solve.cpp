/*
 * Solves a dense generalized eigenproblem by one of two routes and prints the wall time of either.
 * The FEAST route passes the interval and output arrays straight to the eigensolver layer; the
 * dggev route computes the whole spectrum and filters it afterwards.
 */
#include <algorithm>
#include <chrono>
#include <vector>

#include "common/console.hpp"
#include "numerics/fortran_libs.hpp"
#include "quantum/dense_eigen.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {

void denseeigensolve(std::ostream& out, bool usefeast, int n, double* a, double* b,
                     double emin, double emax, int m0, double* e, double* x, int& m,
                     double* res, int& info) {
  const auto t0 = std::chrono::steady_clock::now();
  if (usefeast) {
    int fpm[kFeastParams];
    feastinit(fpm);
    double epsout = 0.0;
    int loop = 0;
    dfeast_sygv("F", &n, a, &n, b, &n, fpm, &epsout, &loop, &emin, &emax, &m0, e, x, &m, res,
                &info);
  } else {
    // At least 1, so that leading dimensions and array sizes stay legal for n = 0. No left vectors
    // are requested, so vl is a dummy with leading dimension 1.
    const int nn = std::max(n, 1), one = 1;
    std::vector<double> alphar(nn), alphai(nn), beta(nn), vl(1),
        vr(static_cast<size_t>(nn) * nn), work(20 * static_cast<size_t>(nn));
    const int lwork = 20 * nn;
    dggev_("N", "V", &n, a, &nn, b, &nn, alphar.data(), alphai.data(), beta.data(), vl.data(),
           &one, vr.data(), &nn, work.data(), &lwork, &info, 1, 1);
    m = 0;
    for (int i = 0; i < n; ++i) {
      // A complex eigenvalue (and its conjugate) is no real eigenvalue of
      // the interval; an infinite one (beta = 0) never lies inside it.
      if (alphai[i] != 0.0) continue;
      const double lambda = alphar[i] / beta[i];
      // The m0 test guards the caller's arrays: with m0 = 2 a third match is dropped and m stays
      // 2.
      if (emin < lambda && lambda < emax && m < m0) {
        e[m] = lambda;
        std::copy(vr.begin() + static_cast<size_t>(i) * n,
                  vr.begin() + static_cast<size_t>(i + 1) * n, x + static_cast<size_t>(m) * n);
        ++m;
      }
    }
    std::fill(res, res + std::max(m0, 0), 0.0);
  }
  const float t =
      static_cast<float>(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  say(out, "The system walltime= ", static_cast<double>(t), " seconds");
}

}  // namespace semitri
