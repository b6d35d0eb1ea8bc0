// The field-peak kernel: the sheet wave of a homogeneous stack, agreement
// with the emission kernel's source-layer rows, and its empty cases.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "kernel_fixture.hpp"

namespace {

using rcwa_test::Complex;
using rcwa_test::StackCase;

// One order at normal incidence in one index n: Ey = (a w / P) exp(i k0 n |z -
// zs|). A source layer one wavelength in the medium thick spans the phases
// 0..pi, so the peak is |a| w / P, reached on the source plane and at its two
// ends.
TEST(KernelPeak, HomogeneousStackPeakIsTheSheetAmplitude) {
  StackCase c;
  const double n = 1.5;
  c.thickness = {200.0, 600.0 / n, 120.0, 180.0, 100.0};
  c.nz = {5, 9, 9, 5, 3};
  c.sourceamp = {Complex(-1.7, 0.0)};
  const auto r = rcwa_test::run_peak2(c);
  EXPECT_EQ(r.console, " peak\n");
  EXPECT_NEAR(r.peak(1), 1.7 * c.width / c.period, 1e-13);
}

// Both kernels build the same field in the source layer: the peak is the
// largest |Re Ey| over the emission kernel's source-layer rows, and they hand
// back the same depths, frequencies and in-plane wavenumbers.
TEST(KernelPeak, AgreesWithTheEmissionKernelOnTheSourceLayer) {
  StackCase c;
  c.thickness = {150.0, 160.0, 240.0, 130.0, 100.0};
  c.na = {1.0, 2.4, 3.4, 1.45, 1.5};
  c.nb = {1.0, 1.6, 1.5, 1.45, 1.5};
  c.nc = {1.0, 1.0, Complex(1.2, 0.03), 1.45, 1.5};
  c.nz = {4, 5, 7, 4, 2};
  c.fourier = 3;
  c.source = 3;
  c.lamda = {600.0, 655.0};
  c.angle = {4.0, 21.0};
  c.sourceamp = {Complex(0.3, 1.0), 0.8};
  const auto rp = rcwa_test::run_peak2(c);
  const auto rc = rcwa_test::run_co(c);
  for (int w = 1; w <= 2; ++w) {
    double top = 0.0;
    for (int k = 1; k <= 201; ++k)
      for (int iz = 1; iz <= 7; ++iz)
        top = std::max(top, std::abs(rc.eymap(c.source_offset() + iz, k, w).real()));
    EXPECT_NEAR(rp.peak(w), top, 1e-12 * top) << "wavelength " << w;
    EXPECT_EQ(rp.omega(w), rc.omega(w));
  }
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(rp.interfacez(i), rc.interfacez(i));
  EXPECT_EQ(rp.sourcez, rc.sourcez);
  for (int a = 1; a <= 2; ++a) EXPECT_EQ(rp.kxangle(a), rc.kxangle(a));
}

TEST(KernelPeak, EmptyCases) {
  StackCase c;
  c.angle = {};
  c.sourceamp = {};
  EXPECT_EQ(rcwa_test::run_peak2(c).peak(1), 0.0);  // no angle: a zero field
  StackCase none = c;
  none.lamda = {};
  EXPECT_EQ(rcwa_test::run_peak2(none).console, " peak\n");
  StackCase empty;
  empty.nz = {5, 0, 9, 5, 3};  // a source layer without depth points
  EXPECT_EQ(rcwa_test::run_peak2(empty).peak(1), -std::numeric_limits<double>::max());
  StackCase single;
  single.nz = {5, 1, 9, 5, 3};  // one depth point, at the top of the layer
  const auto r = rcwa_test::run_peak2(single);
  EXPECT_TRUE(std::isfinite(r.peak(1)));
  EXPECT_GT(r.peak(1), 0.0);
}

}  // namespace
