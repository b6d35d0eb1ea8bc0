// The contour-integral eigensolver layer on assembled bound-state problems:
// oscillator levels and degeneracies, the Neumann box, agreement with the
// dense routine, B-orthonormal vectors and the status codes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "quantum/eigen_fixture.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {
namespace {

using test::EigenRig;
using test::Oscillator;

struct Solve {
  int info = -99, m = 0, loop = 0;
  double eps = 0.0;
  std::vector<double> e, x, res;
};

// The sparse layer on H (val) and M (val2) of sprselectron.
Solve sparse_solve(const sprsmatrix& h, double emin, double emax, int m0,
                   const std::function<void(int*)>& tune = nullptr,
                   const char* uplo = "F") {
  const CsrCopy a = csr_copy(h, false), b = csr_copy(h, true);
  int fpm[kFeastParams];
  feastinit(fpm);
  fpm[1] = 48;
  if (tune) tune(fpm);
  Solve s;
  const int n = h.n;
  const int cols = std::max(m0, 1);
  s.e.assign(cols, -7.0);
  s.res.assign(cols, -7.0);
  s.x.assign(static_cast<size_t>(std::max(n, 1)) * cols, -7.0);
  dfeast_scsrgv(uplo, &n, a.val.data(), a.rowptr.data(), a.col.data(), b.val.data(),
                b.rowptr.data(), b.col.data(), fpm, &s.eps, &s.loop, &emin, &emax, &m0,
                s.e.data(), s.x.data(), &s.m, s.res.data(), &s.info);
  return s;
}

// Dense copies of val or val2.
std::vector<double> dense(const sprsmatrix& h, bool second) {
  std::vector<double> d(static_cast<size_t>(h.n) * h.n, 0.0);
  for (int k = 1; k <= h.len; ++k)
    d[(h.irow(k) - 1) + static_cast<size_t>(h.jcol(k) - 1) * h.n] =
        second ? h.val2(k) : h.val(k);
  return d;
}

// x_i^T M x_j of columns i and j.
double b_product(const sprsmatrix& h, const double* xi, const double* xj) {
  double s = 0.0;
  for (int r = 1; r <= h.n; ++r)
    for (int k = h.rowptr(r); k < h.rowptr(r + 1); ++k)
      s += xi[r - 1] * h.val2(k) * xj[h.jcol(k) - 1];
  return s;
}

TEST(EigenLayer, OscillatorLevelsAndDegeneracies) {
  EigenRig rig;
  Oscillator osc;
  const sprsmatrix& h = osc.assemble(rig, 60, 4.0);
  // [0.5, 4.5] hbar w holds the levels 1, 2, 3, 4 hbar w: 1 + 2 + 3 + 4 states.
  const Solve s = sparse_solve(h, 0.5 * osc.hw, 4.5 * osc.hw, 16);
  ASSERT_EQ(s.info, 0);
  ASSERT_EQ(s.m, 10);
  int k = 0;
  for (int level = 1; level <= 4; ++level)
    for (int d = 0; d < level; ++d, ++k)
      EXPECT_NEAR(s.e[k] / (level * osc.hw), 1.0, 0.01) << "state " << k;
  for (int i = 1; i < s.m; ++i) EXPECT_LE(s.e[i - 1], s.e[i]);
  // B-orthonormal columns, small residuals, cleared entries past m.
  const int n = rig.n();
  for (int i = 0; i < s.m; ++i) {
    EXPECT_LT(s.res[i], 1e-8);
    for (int j = 0; j <= i; ++j)
      EXPECT_NEAR(b_product(h, &s.x[i * n], &s.x[j * n]), i == j ? 1.0 : 0.0, 1e-10);
  }
  EXPECT_EQ(s.e[s.m], 0.0);
  EXPECT_EQ(s.x[static_cast<size_t>(s.m) * n], 0.0);
}

TEST(EigenLayer, AnisotropicMassesSplitTheLevels) {
  // mx = 0.067 in x, my = 0.268 in y with a stiffer y potential: levels
  // hwx (p + 1/2) + 0.75 hwx (q + 1/2). The masses swapped would give
  // 0.5 hwx (p + 1/2) + 1.5 hwx (q + 1/2), a ground state 14 % higher.
  EigenRig rig;
  Oscillator osc;
  osc.my = 4 * osc.mx;
  osc.ky_over_kx = 2.25;
  ASSERT_NEAR(osc.hwy() / osc.hwx(), 0.75, 1e-12);
  osc.set_up(rig, 60, 4.0);
  rig.assemble_electrons();
  const std::vector<double> want = osc.levels(5);
  const Solve s = sparse_solve(rig.sim.systems.sprselectron, 0.0, 2.75 * osc.hw, 12);
  ASSERT_EQ(s.info, 0);
  ASSERT_EQ(s.m, 5);  // 0.875, 1.625, 1.875, 2.375, 2.625 hbar w
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(s.e[k] / want[k], 1.0, 0.01) << k;
}

TEST(EigenLayer, NeumannBoxHasTheCosineLevelsAndAZeroGroundState) {
  // V = 0 on Lx x Ly with no boundary condition: c (p pi / Lx)^2 + c (q pi / Ly)^2,
  // the ground state exactly 0 with a constant vector.
  EigenRig rig;
  const double lx = 40e-7, ly = 25e-7, mass = 0.2;
  rig.mesh(48, 30, lx, ly, 0.0, 0.0, mass, mass, mass);
  rig.assemble_electrons();
  const double c = test::kinetic(mass);
  std::vector<double> want;
  for (int p = 0; p < 6; ++p)
    for (int q = 0; q < 6; ++q)
      want.push_back(c * (std::pow(p * M_PI / lx, 2) + std::pow(q * M_PI / ly, 2)));
  std::sort(want.begin(), want.end());
  const double e1 = want[1];
  const Solve s = sparse_solve(rig.sim.systems.sprselectron, -0.5 * e1, 0.5 * (want[5] + want[6]),
                               10);
  ASSERT_EQ(s.info, 0);
  ASSERT_EQ(s.m, 6);
  EXPECT_LT(std::abs(s.e[0]), 1e-10 * e1);
  const int n = rig.n();
  for (int i = 1; i < n; ++i) EXPECT_NEAR(s.x[i], s.x[0], 1e-8 * std::abs(s.x[0]));
  for (int k = 1; k < 6; ++k) EXPECT_NEAR(s.e[k] / want[k], 1.0, 0.01) << k;
}

TEST(EigenLayer, SparseAndDenseRoutinesAgree) {
  EigenRig rig;
  Oscillator osc;
  osc.my = 4 * osc.mx;
  osc.ky_over_kx = 2.25;
  const sprsmatrix& h = osc.assemble(rig, 30, 4.0);
  const double emin = 0.0, emax = 3.25 * osc.hw;  // 7 separated levels
  const int m0 = 12, n = rig.n();
  const Solve s = sparse_solve(h, emin, emax, m0);
  const std::vector<double> a = dense(h, false), b = dense(h, true);
  int fpm[kFeastParams];
  feastinit(fpm);
  Solve d;
  d.e.resize(m0);
  d.res.resize(m0);
  d.x.resize(static_cast<size_t>(n) * m0);
  dfeast_sygv("F", &n, a.data(), &n, b.data(), &n, fpm, &d.eps, &d.loop, &emin, &emax, &m0,
              d.e.data(), d.x.data(), &d.m, d.res.data(), &d.info);
  ASSERT_EQ(s.info, 0);
  ASSERT_EQ(d.info, 0);
  ASSERT_EQ(s.m, 7);
  ASSERT_EQ(d.m, 7);
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(s.e[k], d.e[k], 1e-9 * std::abs(d.e[k])) << k;
    EXPECT_NEAR(std::abs(b_product(h, &s.x[k * n], &d.x[k * n])), 1.0, 1e-8) << k;
  }
}

TEST(EigenLayer, StatusCodes) {
  EigenRig rig;
  Oscillator osc;
  const sprsmatrix& h = osc.assemble(rig, 24, 5.0);
  const double hw = osc.hw;
  const int n = rig.n();
  struct Case {
    const char* what;
    double emin, emax;
    int m0;
    std::function<void(int*)> tune;
    int info, m;
  } cases[] = {
      {"empty window", -1.0 * hw, -0.5 * hw, 8, nullptr, 1, 0},
      {"emin = emax", hw, hw, 8, nullptr, 200, 0},
      {"emin > emax", 2 * hw, hw, 8, nullptr, 200, 0},
      {"m0 > n", 0.0, 4.5 * hw, n + 1, nullptr, 201, 0},
      {"m0 < 1", 0.0, 4.5 * hw, 0, nullptr, 201, 0},
      {"subspace too small", 0.0, 4.5 * hw, 8, nullptr, 3, 8},
      {"contour points", 0.0, 4.5 * hw, 16, [](int* f) { f[1] = 7; }, 102, 0},
      {"tolerance", 0.0, 4.5 * hw, 16, [](int* f) { f[2] = 0; }, 103, 0},
      {"loops", 0.0, 4.5 * hw, 16, [](int* f) { f[3] = -1; }, 104, 0},
  };
  for (const Case& c : cases) {
    const Solve s = sparse_solve(h, c.emin, c.emax, c.m0, c.tune);
    EXPECT_EQ(s.info, c.info) << c.what;
    EXPECT_EQ(s.m, c.m) << c.what;
  }
  // The lowest m0 states of an over-full window are the lowest of the problem.
  const Solve full = sparse_solve(h, 0.0, 4.5 * hw, 16);
  const Solve cut = sparse_solve(h, 0.0, 4.5 * hw, 8);
  ASSERT_EQ(full.info, 0);
  ASSERT_EQ(full.m, 10);
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(cut.e[k], full.e[k], 1e-10 * full.e[k]) << k;
  // Far more states than the subspace: still the lowest ones.
  const Solve wide = sparse_solve(h, 0.0, 40 * hw, 4);
  EXPECT_EQ(wide.info, 3);
  ASSERT_EQ(wide.m, 4);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(wide.e[k], full.e[k], 1e-10 * full.e[k]) << k;
}

TEST(EigenLayer, RefusedStorage) {
  EigenRig rig;
  Oscillator osc;
  osc.assemble(rig, 8, 5.0);
  sprsmatrix& h = rig.sim.systems.sprselectron;
  const double hw = osc.hw;
  EXPECT_EQ(sparse_solve(h, 0.0, 4.5 * hw, 8, nullptr, "U").info, -1);
  // A NaN is carried into the copy and refused by the layer.
  const double keep = h.val(1);
  h.val(1) = std::nan("");
  EXPECT_EQ(sparse_solve(h, 0.0, 4.5 * hw, 8).info, -1);
  h.val(1) = keep;
  // A second matrix of zeros (the cavity problem) is not positive definite.
  h.val2.fill(0.0);
  const Solve s = sparse_solve(h, 0.0, 4.5 * hw, 8);
  EXPECT_EQ(s.info, -3);
  EXPECT_EQ(s.m, 0);
  // n < 1.
  sprsmatrix empty;
  empty.rowptr.allocate(1);
  empty.rowptr(1) = 1;
  EXPECT_EQ(sparse_solve(empty, 0.0, 1.0, 1).info, 202);
}

}  // namespace
}  // namespace semitri
