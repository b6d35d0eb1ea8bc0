// Refusals of stacks the kernels cannot compute, and a boundary system that
// cannot be solved.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "common/stop.hpp"
#include "kernel_fixture.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace {

using rcwa_test::KernelArgs;
using rcwa_test::StackCase;

TEST(KernelSystem, StacksOutsideTheLayoutAreRefusedWithTheArgumentNamed) {
  const struct {
    const char* expect;
    std::function<void(StackCase&)> stack;
    std::function<void(KernelArgs&)> args;
  } table[] = {
      {"cavityend = 1 must lie in 2..3", [](StackCase& c) { c.cavityend = 1; }, nullptr},
      {"cavityend = 4 must lie in 2..3", [](StackCase& c) { c.cavityend = 4; }, nullptr},
      {"sourceposition(1) = 1 must lie in 2..cavityend = 3", [](StackCase& c) { c.source = 1; },
       nullptr},
      {"sourceposition(1) = 4 must lie in 2..cavityend = 3", [](StackCase& c) { c.source = 4; },
       nullptr},
      {"totallayer = 3",
       [](StackCase& c) {
         c.thickness.resize(3);
         c.cavityend = 2;
       },
       nullptr},
      {"0 <= width <= oxide2 <= period", [](StackCase& c) { c.width = 350.0; }, nullptr},
      {"0 <= width <= oxide2 <= period", [](StackCase& c) { c.oxide2 = 600.0; }, nullptr},
      {"period = 0 must be positive", [](StackCase& c) { c.period = 0.0; }, nullptr},
      {"thickness(3) = -1 must be finite and not negative",
       [](StackCase& c) { c.thickness[2] = -1.0; }, nullptr},
      {"nzlayer(2) = -2 is negative", [](StackCase& c) { c.nz[1] = -2; }, nullptr},
      {"wavelength 1: lamda = 0", [](StackCase& c) { c.lamda[0] = 0.0; }, nullptr},
      {"indexb(3, 1) is not finite",
       [](StackCase& c) {
         c.nb = c.na;
         c.nb[2] = std::nan("");
       },
       nullptr},
      {"nzfield = 30 differs from the sum of nzlayer(1..totallayer-1) = 26", nullptr,
       [](KernelArgs& g) { g.S += 4; }},
      {"xgrid has 200 entries, 201 needed", nullptr, [](KernelArgs& g) { g.xgrid.allocate(200); }},
  };
  for (const auto& t : table) {
    StackCase c;
    if (t.stack) t.stack(c);
    const auto r = rcwa_test::run_co(c, t.args);
    EXPECT_EQ(r.stop_status, 1) << t.expect;
    EXPECT_EQ(r.console.rfind(" RCWA kernel CO: ", 0), 0u) << r.console;
    EXPECT_NE(r.console.find(t.expect), std::string::npos) << r.console;
  }
  // The field-peak kernel shares the checks.
  StackCase c;
  c.source = 4;
  const auto r = rcwa_test::run_peak2(c);
  EXPECT_EQ(r.stop_status, 1);
  EXPECT_EQ(r.console,
            " RCWA kernel PEAK2: sourceposition(1) = 4 must lie in "
            "2..cavityend = 3\n");
}

// A system with a block of zero columns has an exactly zero pivot: the pass
// stops with the wavelength and the angle named instead of going on with the
// right-hand side as if it were the solution.
TEST(KernelSystem, SingularBoundarySystemStopsTheRun) {
  StackCase c;
  c.fourier = 1;
  c.angle = {12.5};
  KernelArgs g(c);
  semitri::RcwaStack st = rcwa_test::make_stack(g, c);
  semitri::RcwaWork wk(st);
  semitri::Array1<double> omega(1), interfacez(4), kxangle(1);
  double sourcez = 0.0;
  std::ostringstream os;
  semitri::rcwa_interface_depths(st, wk);
  semitri::rcwa_wavelength_setup(st, 1, wk, omega, interfacez, sourcez, kxangle);
  semitri::rcwa_pass_modes(os, st, 1, 1, kxangle(1), wk);
  wk.wmat.fill(0.0);
  EXPECT_THROW(semitri::rcwa_pass_solve(os, st, 1, 1, wk), semitri::RunStop);
  EXPECT_EQ(os.str().rfind(" The solve of the boundary system failed at wavelength 600 nm, "
                           "angle 12.5 degrees (LAPACK status ",
                           0),
            0u)
      << os.str();
}

}  // namespace
