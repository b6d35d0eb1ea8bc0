// The dense generalized eigensolve: the selection of the real generalized
// eigenproblem's values and the dense routine of the layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "quantum/dense_eigen.hpp"

namespace semitri {
namespace {

struct Dense {
  int m = -1, info = -1;
  std::vector<double> e, x, res;
  std::string console;
};

// A = diag(d) (with an optional 2 x 2 rotation block at the end), B = diag(b).
Dense solve(bool usefeast, const std::vector<double>& d, const std::vector<double>& b,
            double emin, double emax, int m0, bool rotation = false) {
  const int n = static_cast<int>(d.size());
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0), bb(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    a[i + i * n] = d[i];
    bb[i + i * n] = b[i];
  }
  if (rotation) {  // eigenvalues d +- i of [[d, 1], [-1, d]]
    a[(n - 2) + (n - 1) * n] = 1.0;
    a[(n - 1) + (n - 2) * n] = -1.0;
  }
  Dense r;
  r.e.assign(m0, 0.0);
  r.res.assign(m0, -1.0);
  r.x.assign(static_cast<size_t>(n) * m0, 0.0);
  std::ostringstream os;
  denseeigensolve(os, usefeast, n, a.data(), bb.data(), emin, emax, m0, r.e.data(), r.x.data(),
                  r.m, r.res.data(), r.info);
  r.console = os.str();
  return r;
}

std::vector<double> one_to_ten() {
  std::vector<double> d;
  for (int i = 1; i <= 10; ++i) d.push_back(i);
  std::reverse(d.begin(), d.end());  // the routine keeps the library's order
  return d;
}

TEST(DenseEigen, GeneralizedSelectionInsideTheInterval) {
  const std::vector<double> ones(10, 1.0);
  struct Case {
    double emin, emax;
    int m0;
    std::vector<double> want;  // sorted
  } cases[] = {
      {2.5, 6.5, 8, {3, 4, 5, 6}},
      {3.0, 6.0, 8, {4, 5}},        // equal to an end: left out
      {0.0, 11.0, 3, {}},           // more than m0: the first three in dggev's order
  };
  for (const Case& c : cases) {
    const Dense r = solve(false, one_to_ten(), ones, c.emin, c.emax, c.m0);
    EXPECT_EQ(r.info, 0);
    std::vector<double> got(r.e.begin(), r.e.begin() + r.m);
    std::sort(got.begin(), got.end());
    if (!c.want.empty()) {
      EXPECT_EQ(got, c.want);
    } else {
      EXPECT_EQ(r.m, c.m0);
    }
    for (double v : r.res) EXPECT_EQ(v, 0.0);
    EXPECT_NE(r.console.find(" The system walltime= "), std::string::npos);
  }
  // beta = 0 (B singular in one direction) is an infinite eigenvalue; a
  // complex pair is no real eigenvalue.
  std::vector<double> b = ones;
  b[0] = 0.0;
  EXPECT_EQ(solve(false, one_to_ten(), b, -1e300, 1e300, 10).m, 9);
  const Dense rot = solve(false, {1, 2, 5, 5}, {1, 1, 1, 1}, 0.0, 10.0, 4, true);
  EXPECT_EQ(rot.m, 2);
}

TEST(DenseEigen, ContourInterfaceGivesAscendingBNormalisedPairs) {
  // A x = l 4 x: l = d / 4 = 0.25 .. 2.5; [0.5, 2.6] holds nine of them, so
  // four ascending ones come back with status 3, each x with x^T B x = 1.
  const std::vector<double> b(10, 4.0);
  const Dense r = solve(true, one_to_ten(), b, 0.5, 2.6, 4);
  EXPECT_EQ(r.info, 3);
  ASSERT_EQ(r.m, 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.e[k], 0.5 + 0.25 * k, 1e-14);
    double xbx = 0.0;
    for (int i = 0; i < 10; ++i) xbx += 4.0 * r.x[i + 10 * k] * r.x[i + 10 * k];
    EXPECT_NEAR(xbx, 1.0, 1e-14);
    EXPECT_LT(r.res[k], 1e-14);
  }
  // B not positive definite.
  std::vector<double> bad = b;
  bad[3] = -1.0;
  EXPECT_EQ(solve(true, one_to_ten(), bad, 0.5, 2.6, 4).info, -3);
}

}  // namespace
}  // namespace semitri
