// The explicit space charge of the Poisson step: its stability limit is
// twice the dielectric relaxation time of the most conductive region; steps
// below it settle, steps beyond it are warned of and, once the terminal
// currents swing from step to step, stop the run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/console.hpp"
#include "transient_fixture.hpp"

namespace semitri {
namespace {

double relaxation_time(double density, double mobility) {
  return 11.7 * kEps0 / (kElementaryCharge * density * mobility);
}

// A bar of fully ionised dopants (the carrier densities are the dopings).
test::DeviceLayout ionised_bar(double left, double right, int nx, double width) {
  test::DeviceLayout d = test::bar_device(left, right, nx, width);
  for (test::Material& m : d.regions) m.dopenergy = -1.0;
  return d;
}

// The 0.7 V forward step of segment 1 on the device at equilibrium, in
// steps of `share` times the stability limit of the explicit space charge
// and for 300 steps.
struct ForwardStep {
  double limit, dt;
  test::RunOutcome run;
};
ForwardStep forward_step(test::Device& dev, double share) {
  test::solve_bias(dev.sim, 0.0);
  const double limit = explicit_charge_limit(dev.sim);
  const double dt = share * limit;
  test::set_segments(dev.sim.settings, {{1, 4, dt, 300 * dt, 0.7}});
  return {limit, dt, test::run_transient(dev)};
}

// A resistor and a pn bar whose p side (1e17, 480 cm^2/Vs) conducts more
// than its n side (1e16, 1350 cm^2/Vs).
TEST(ExplicitCharge, LimitIsTwiceTheRelaxationTimeOfTheMostConductiveRegion) {
  struct Case {
    double left, right, tau;
  } cases[] = {{1e16, 1e16, relaxation_time(1e16, 1350.0)},
               {1e16, -1e17, relaxation_time(1e17, 480.0)}};
  for (const Case& c : cases) {
    test::Device dev(ionised_bar(c.left, c.right, 200, 4e-4));
    test::ScratchDir dir("transient-limit");
    test::solve_bias(dev.sim, 0.0);
    EXPECT_NEAR(explicit_charge_limit(dev.sim) / (2.0 * c.tau), 1.0, 1e-3) << c.right;
  }
}

// A 0.7 V forward step on a pn bar at 0.9 and 1.1 times the limit: the
// first goes on smoothly (no swing of its currents once the step has passed),
// silently; the second is warned of at its start and stops with status 1
// once a current swings, naming the segment, the step and the limit, with
// the rows of its steps written.
TEST(ExplicitCharge, StepsBelowTheLimitGoOnAndBeyondItStop) {
  for (const double share : {0.9, 1.1}) {
    test::ScratchDir dir("transient-swing");
    test::Device dev(ionised_bar(1e16, -1e16, 40, 4e-4));
    const auto [limit, dt, run] = forward_step(dev, share);
    const std::string& out = run.out;
    const int status = run.status;
    const auto rows = test::table_of(dir.read("dev.vd0.000vg0.000vs0.000.timesum.timeiv"));
    if (share < 1.0) {
      EXPECT_EQ(status, 0) << out;
      EXPECT_FALSE(test::has(out, "Warning!")) << out;
      ASSERT_EQ(rows.size(), 301u);
      // The net drain and source currents (electron less hole part).
      const auto net = [&](size_t k, int c) { return rows[k][c] - rows[k][c + 3]; };
      for (size_t k = 280; k < rows.size(); ++k)
        for (const int c : {4, 5}) {
          const double second = net(k, c) - 2.0 * net(k - 1, c) + net(k - 2, c);
          EXPECT_LT(std::abs(second), 1e-3 * std::abs(net(k, c))) << k;
        }
      continue;
    }
    EXPECT_EQ(status, 1);
    const std::string warning = " Warning! the time step " + free_item(dt) +
                                " s of segment 1 exceeds " + free_item(limit) +
                                " s, the stability limit of the explicit space charge";
    EXPECT_EQ(out.find(warning), 0u) << out;
    const size_t at = out.find(" Error! the transient oscillates: the ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string step = " A, in time step " + std::to_string(rows.size()) + " of segment 1\n";
    EXPECT_NE(out.find(step, at), std::string::npos) << out.substr(at);
    EXPECT_NE(out.find(" The time step " + free_item(dt) + " s exceeds ", at), std::string::npos);
    EXPECT_NE(out.find(" s, the stability limit of the explicit space charge of the Poisson "
                       "step (twice the shortest dielectric relaxation time of the device); use "
                       "a time step below it\n", at),
              std::string::npos);
    EXPECT_LT(rows.size(), 300u);
  }
}

// Steps of 3 and 30 times the limit break the pn bar down within a few
// steps (an element matrix overflows, a hole system cannot be solved). The
// failure sets the step against the limit the warning named, the device's,
// not against one of the densities that the breakdown left.
TEST(ExplicitCharge, ABreakdownNamesTheLimitOfTheSegment) {
  for (const double share : {3.0, 30.0}) {
    test::ScratchDir dir("transient-breakdown");
    test::Device dev(ionised_bar(1e16, -1e16, 40, 4e-4));
    const auto [limit, dt, run] = forward_step(dev, share);
    const std::string& out = run.out;
    EXPECT_EQ(run.status, 1) << share;
    EXPECT_TRUE(test::has(out, " Warning! the time step " + free_item(dt) + " s of segment 1 "
                               "exceeds " + free_item(limit) + " s"))
        << out;
    EXPECT_TRUE(test::has(out, " The time step of segment 1 is " + free_item(dt) +
                                   " s; the explicit space charge of the Poisson step is stable "
                                   "below " + free_item(limit) + " s ("))
        << share << "\n" << out;
  }
}

}  // namespace
}  // namespace semitri
