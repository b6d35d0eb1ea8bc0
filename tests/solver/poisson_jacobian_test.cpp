// The Newton matrix of the Poisson step: it is the Jacobian of the discrete
// residual (consistent element product of the charge derivative), so the
// step converges quadratically to the fixed point that the lumped step
// reaches slowly, and both linear back ends solve the unsymmetric matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/linear_solve.hpp"
#include "numerics/sprs_entry.hpp"
#include "numerics/sprs_product.hpp"
#include "run/simulation.hpp"
#include "solver/device_fixture.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

// An abrupt pn junction, graded in x so that triangles of very different
// size meet at the depletion edges.
DeviceLayout junction() {
  DeviceLayout d;
  d.xs.clear();
  for (int i = 0; i <= 30; ++i) {
    const double t = i / 30.0;
    const double s = t < 0.5 ? 0.5 * std::pow(2 * t, 1.5) : 1 - 0.5 * std::pow(2 - 2 * t, 1.5);
    d.xs.push_back(2e-4 * s);
  }
  d.nx = 30;
  d.ny = 2;
  d.height = 2e-5;
  d.regions = {test::silicon(-1e17), test::silicon(1e16)};
  d.elem_region = [](double x, double) { return x < 1e-4 ? 1 : 2; };
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

void start(Simulation& sim) {
  sprsgetdiag(sim.out, sim.systems.sprspoisson, sim.systems.idiag);
  fillpoisson(sim, 0);
  guesspotential(sim, 1);
}

// The residual F = rhsvec - A potential of the present state.
std::vector<double> residual(Simulation& sim) {
  Systems& sys = sim.systems;
  fillpoisson(sim, 2);
  sprsax_dp(sim.out, sys.sprspoisson, sys.potential, sys.poisresid);
  std::vector<double> f(static_cast<size_t>(sim.mesh.nnode) + 1);
  for (int i = 1; i <= sim.mesh.nnode; ++i) f[i] = sys.rhsvec(i) - sys.poisresid(i);
  return f;
}

// The lumped step, with the charge derivative's row sums on the diagonal.
double lumped_step(Simulation& sim, int iter) {
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  fillpoisson(sim, iter);
  sprsax_dp(sim.out, a, sys.potential, sys.poisresid);
  for (int k = 1; k <= a.n; ++k) sys.poisresid(k) = sys.rhsvec(k) - sys.poisresid(k);
  for (int k = 1; k <= a.n; ++k) a.val(sys.idiag(k)) -= sys.rhsdiag(k);
  int status = 0;
  sys.poisupdate.fill(0.0);
  solvelinearsystem(sim, 1, status);
  for (int k = 1; k <= a.n; ++k) sys.potential(k) += sys.poisupdate(k);
  return signed_largest_update(sys.poisupdate);
}

// Column j of the Newton matrix equals -dF/dpotential_j by central
// differences, off-diagonal entries included, at every node of the
// depletion region and its edges.
TEST(PoissonJacobian, NewtonMatrixIsTheDerivativeOfTheResidual) {
  const DeviceLayout d = junction();
  Device dev(d);
  Simulation& sim = dev.sim;
  Systems& sys = sim.systems;
  start(sim);
  for (int k = 1; k <= 2; ++k) {
    double err = 1e20, damping = 0.5;
    poissonnewton(sim, k, err, damping);
  }
  fillpoisson(sim, 2);
  subtract_charge_derivative(sys);
  const Array1<double> jac = sys.sprspoisson.val;
  const sprsmatrix& a = sys.sprspoisson;
  const double h = 1e-6;
  double worst = 0.0;
  for (int i = 1; i <= d.nx - 1; ++i) {
    const int j = test::grid_node(d, i, 1);
    const double keep = sys.potential(j);
    sys.potential(j) = keep + h;
    const std::vector<double> fp = residual(sim);
    sys.potential(j) = keep - h;
    const std::vector<double> fm = residual(sim);
    sys.potential(j) = keep;
    double scale = 0.0;
    for (int r = 1; r <= a.n; ++r) {
      const int p = sprsfind(a, r, j);
      if (p) scale = std::max(scale, std::abs(jac(p)));
    }
    for (int r = 1; r <= a.n; ++r) {
      const int p = sprsfind(a, r, j);
      const double fd = -(fp[r] - fm[r]) / (2 * h);
      if (!p) {
        EXPECT_EQ(fd, 0.0);
        continue;
      }
      worst = std::max(worst, std::abs(jac(p) - fd) / scale);
    }
  }
  EXPECT_LT(worst, 1e-6);
  // The charge couples neighbours: the check above saw off-diagonal charge
  // terms, not only the stiffness.
  fillpoisson(sim, 2);
  double charge = 0.0;
  for (int p = 1; p <= a.len; ++p)
    if (a.irow(p) != a.jcol(p)) charge = std::max(charge, std::abs(sys.poisjac(p)));
  EXPECT_GT(charge, 0.0);
}

// From the linear guess the exact step reaches the rounding level with
// errors that square from one step to the next, while the lumped step,
// started from the same state, is still far from it after as many steps;
// both arrive at the same potential.
TEST(PoissonJacobian, ExactStepConvergesQuadraticallyToTheLumpedFixedPoint) {
  const DeviceLayout d = junction();
  Device exact(d), lumped(d);
  start(exact.sim);
  start(lumped.sim);
  std::vector<double> errs;
  double err = 1e20, damping = 0.5;
  for (int k = 1; k <= 40 && std::abs(err) > 1e-12; ++k) {
    poissonnewton(exact.sim, k, err, damping);
    errs.push_back(std::abs(err));
  }
  ASSERT_LE(errs.back(), 1e-12);
  int quadratic = 0;
  for (size_t k = 0; k + 1 < errs.size(); ++k)
    if (errs[k] < 1e-3 && errs[k] > 1e-10) {
      EXPECT_LT(errs[k + 1], 50.0 * errs[k] * errs[k]) << "step " << k + 1;
      ++quadratic;
    }
  EXPECT_GE(quadratic, 1);
  const int steps = static_cast<int>(errs.size());

  double lerr = 1e20;
  int k = 0;
  for (; k < steps; ++k) lerr = lumped_step(lumped.sim, k + 1);
  EXPECT_GT(std::abs(lerr), 1e3 * errs.back());
  for (; k < 3000 && std::abs(lerr) > 1e-13; ++k) lerr = lumped_step(lumped.sim, k + 1);
  ASSERT_LE(std::abs(lerr), 1e-13);
  for (int i = 1; i <= exact.sim.mesh.nnode; ++i)
    EXPECT_NEAR(exact.sim.systems.potential(i), lumped.sim.systems.potential(i), 1e-11) << i;
}

// The Newton matrix is not symmetric; the banded and the sparse direct back
// ends give the same update for it.
TEST(PoissonJacobian, BothBackEndsSolveTheUnsymmetricMatrix) {
  const DeviceLayout d = junction();
  Device dev(d);
  Simulation& sim = dev.sim;
  Systems& sys = sim.systems;
  start(sim);
  fillpoisson(sim, 1);
  sprsax_dp(sim.out, sys.sprspoisson, sys.potential, sys.poisresid);
  for (int k = 1; k <= sim.mesh.nnode; ++k) sys.poisresid(k) = sys.rhsvec(k) - sys.poisresid(k);
  subtract_charge_derivative(sys);
  const sprsmatrix& a = sys.sprspoisson;
  double asym = 0.0;
  for (int p = 1; p <= a.len; ++p)
    asym = std::max(asym, std::abs(a.val(p) - sprsget(a, a.jcol(p), a.irow(p))));
  EXPECT_GT(asym, 0.0);
  std::vector<double> updates[2];
  for (bool pardiso : {false, true}) {
    sim.settings.usepardiso = pardiso;
    sys.poisupdate.fill(0.0);
    int status = 0;
    solvelinearsystem(sim, 1, status);
    EXPECT_EQ(status, 0);
    updates[pardiso] = sys.poisupdate.vec();
  }
  double big = 0.0;
  for (double u : updates[1]) big = std::max(big, std::abs(u));
  ASSERT_GT(big, 0.0);
  for (size_t i = 0; i < updates[0].size(); ++i)
    EXPECT_NEAR(updates[0][i], updates[1][i], 1e-10 * big) << i;
}

}  // namespace
}  // namespace semitri
