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

using rcwa_test::Complex;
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
// returns the sentence that names the wavelength and the angle instead of
// going on with the right-hand side as if it were the solution.
TEST(KernelSystem, SingularBoundarySystemIsReported) {
  StackCase c;
  c.fourier = 1;
  c.angle = {12.5};
  KernelArgs g(c);
  semitri::RcwaStack st = rcwa_test::make_stack(g, c);
  semitri::RcwaWork wk(st);
  semitri::Array1<double> omega(1), interfacez(4), kxangle(1);
  double sourcez = 0.0;
  semitri::rcwa_interface_depths(st, wk);
  semitri::rcwa_wavelength_setup(st, 1, wk, omega, interfacez, sourcez, kxangle);
  ASSERT_EQ(semitri::rcwa_pass_modes(st, 1, 1, kxangle(1), wk), "");
  EXPECT_EQ(semitri::rcwa_pass_solve(st, 1, 1, wk), "");
  wk.wmat.fill(0.0);
  EXPECT_EQ(semitri::rcwa_pass_solve(st, 1, 1, wk).rfind(
                "The boundary system is singular at wavelength 600 nm, angle 12.5 degrees (zero "
                "pivot, LAPACK status ",
                0),
            0u);
}

// A wavelength whose boundary system cannot be solved (the source layer of
// index 0 has an order with kz = 0, whose two waves are one function there)
// is left out with one line: its results are NaN, and the wavelengths before
// and after it keep the results they have alone. The field-peak kernel does
// the same, silently when asked to.
TEST(KernelSystem, WavelengthThatCannotBeSolvedIsLeftOut) {
  StackCase c;
  c.fourier = 1;
  c.lamda = {600.0, 650.0, 700.0};
  c.angle = {0.0, 10.0};
  c.sourceamp = {1.0, Complex(0.5, 0.2)};
  const auto vacuum = [&](KernelArgs& g) {
    g.indexa(c.source, 2) = g.indexb(c.source, 2) = g.indexc(c.source, 2) = 0.0;
  };
  const auto r = rcwa_test::run_co(c, vacuum);
  const auto p = rcwa_test::run_peak2(c, vacuum);
  EXPECT_EQ(r.stop_status, -1);
  // One line (the second angle of the wavelength is not tried), the status
  // of the solve between the place and the consequence.
  const std::string head = " The boundary system is singular", place =
                           " at wavelength 650 nm, angle 0 degrees (",
                    tail = "); the wavelength is left out (its results are NaN)\n Ey\n";
  EXPECT_EQ(r.console.rfind(head, 0), 0u) << r.console;
  EXPECT_NE(r.console.find(place), std::string::npos) << r.console;
  EXPECT_TRUE(r.console.ends_with(tail)) << r.console;
  EXPECT_EQ(r.console.find('\n'), r.console.size() - 5) << r.console;
  EXPECT_EQ(p.console, r.console.substr(0, r.console.size() - 4) + " peak\n");
  EXPECT_EQ(rcwa_test::run_peak2(c, vacuum, false).console, " peak\n");
  EXPECT_TRUE(std::isnan(r.sourcepower(2)) && std::isnan(r.toppower(2)) &&
              std::isnan(r.bottompower(2)));
  EXPECT_TRUE(std::isnan(r.topemission(2, 2)) && std::isnan(r.bottomemission(1, 2)));
  EXPECT_TRUE(std::isnan(r.eymap(3, 50, 2).real()) && std::isnan(r.hxmap(3, 50, 2).imag()));
  EXPECT_TRUE(std::isnan(p.peak(2)));
  for (const int w : {1, 3}) {
    StackCase one = c;
    one.lamda = {c.lamda[static_cast<size_t>(w - 1)]};
    const auto r1 = rcwa_test::run_co(one);
    const auto p1 = rcwa_test::run_peak2(one);
    EXPECT_EQ(r.sourcepower(w), r1.sourcepower(1));
    EXPECT_EQ(r.bottompower(w), r1.bottompower(1));
    EXPECT_EQ(r.topemission(2, w), r1.topemission(2, 1));
    EXPECT_EQ(r.eymap(3, 50, w), r1.eymap(3, 50, 1));
    EXPECT_EQ(p.peak(w), p1.peak(1));
  }
}

}  // namespace
