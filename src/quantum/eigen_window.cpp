/*
 * Strips the exact zeros from both value arrays, runs the contour eigensolver on the copies and
 * returns the pairs in storage sized for m0 columns.
 */
#include "quantum/eigen_window.hpp"

#include <algorithm>

#include "quantum/eigen_csr_copy.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {

WindowStates contour_states(const sprsmatrix& h, double emin, double emax, int m0) {
  const CsrCopy a = csr_copy(h, false);
  const CsrCopy b = csr_copy(h, true);
  const int n = h.n;
  int fpm[kFeastParams];
  feastinit(fpm);
  fpm[1] = 48;
  WindowStates s;
  const size_t cols = static_cast<size_t>(std::max(m0, 0));
  s.e.assign(cols, 0.0);
  s.x.assign(static_cast<size_t>(std::max(n, 0)) * cols, 0.0);
  std::vector<double> res(cols);
  double epsout = 0.0;
  int loop = 0;
  dfeast_scsrgv("F", &n, a.val.data(), a.rowptr.data(), a.col.data(), b.val.data(),
                b.rowptr.data(), b.col.data(), fpm, &epsout, &loop, &emin, &emax, &m0,
                s.e.data(), s.x.data(), &s.m, res.data(), &s.info);
  // Positive statuses below 100 keep their pairs, such as 3, where the interval held more than m0
  // eigenvalues and the lowest were returned.
  if (s.failed()) s.m = 0;
  s.m = std::clamp(s.m, 0, std::max(m0, 0));
  return s;
}

}  // namespace semitri
