// The cavity quality factor and the far field of the RCWA driver.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "rcwa/rcwa_driver.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {

// Per wavelength: the energy stored in the cavity slices of the field map
// (each slice weighted by the index of its layer), the loss power (top and
// bottom emission, plus the absorption that the top-side tables attribute to
// the top emission, but at least twice the source power) and Q = omega E /
// loss. The energy is summed over the period with the rule of the kernels'
// power sums (the two ends of the period weigh one half each), so that the
// quotient compares like with like.
void rcwa_quality_factor(RcwaRun& run) {
  const RcwaParams& p = run.p;
  const int W = p.lamdalength, A = p.anglelength;
  for (int w = 1; w <= W; ++w) {
    double sum = 0.0;
    int slice = 0;
    for (int l = p.cavitystart; l <= p.cavityend; ++l)
      for (int n = 1; n <= run.nslice(l); ++n) {
        ++slice;
        const Complex index = run.layerindex(l, w);
        for (int j = 1; j <= kRcwaGrid; ++j)
          sum += rcwa_period_weight(j) *
                 std::norm(run.coefield(run.cavityoffset + slice, j, w) * index);
      }
    run.cavityenergy(w) = kRcwaEnergyFactor * run.slicestep * sum;

    // Angle means; with no angle, or nothing transmitted upwards, no
    // absorption loss can be attributed through the top.
    double absorb = 0.0, transmit = 0.0;
    for (int a = 1; a <= A; ++a) {
      absorb += run.topabsorb(w, a);
      transmit += run.toptransmit(w, a);
    }
    if (A > 0) {
      absorb /= A;
      transmit /= A;
    }
    const double absorbloss = transmit != 0.0 ? run.coout2(w) * absorb / transmit : 0.0;
    const double emitted = run.coout2(w) + run.coout3(w) + absorbloss;
    // The larger of the two losses; a loss that cannot be told (a table
    // entry that is not a number, as at a grazing angle of 90 degrees) makes
    // Q unknown rather than letting the other loss stand in for it.
    const double twice = 2.0 * run.coout1(w);
    const double totalloss = std::isnan(emitted) || std::isnan(twice)
                                 ? std::numeric_limits<double>::quiet_NaN()
                                 : (emitted > twice ? emitted : twice);
    // A cavity without loss keeps its energy: Q is infinite (0 with no energy).
    if (totalloss != 0.0)
      run.qfactor(w) = run.omega(w) * run.cavityenergy(w) / totalloss;
    else
      run.qfactor(w) = run.cavityenergy(w) == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  }
}

// The depths of the slices from the top of layer 1; then, for 361
// directions at 1e6 nm from the centre (0 degrees straight up, above the
// top of the stack, 90 degrees along +x), the sums of the real field of the first and of the last slice
// over the 201 lateral points as point sources exp(ikR)/(4 pi R).
void rcwa_far_field(RcwaRun& run) {
  const RcwaParams& p = run.p;
  const int W = p.lamdalength, S = run.totalslice;
  for (int i = 1; i <= S; ++i) run.zslice(i) += p.thickness(1);
  if (S < 1) return;

  std::vector<double> farx(kRcwaDirections + 1), farz(kRcwaDirections + 1);
  for (int i = 1; i <= kRcwaDirections; ++i) {
    const float q = static_cast<float>(i - 1) / 180.0f;
    const double angle = static_cast<double>(q) * kRcwaPi;
    farx[i] = 1e6 * std::cos(angle - kRcwaHalfPi);
    farz[i] = 1e6 * std::sin(angle - kRcwaHalfPi);
  }
  const double zh = run.zslice(S) / 2.0;
  Array<double, 2> dist1(kRcwaDirections, kRcwaGrid), dist2(kRcwaDirections, kRcwaGrid);
  for (int j = 1; j <= kRcwaGrid; ++j)
    for (int i = 1; i <= kRcwaDirections; ++i) {
      const double dx = farx[i] - run.xgrid(j);
      const double dz1 = farz[i] + zh - run.zslice(1), dz2 = farz[i] + zh - run.zslice(S);
      dist1(i, j) = std::sqrt(dx * dx + dz1 * dz1);
      dist2(i, j) = std::sqrt(dx * dx + dz2 * dz2);
    }

  // One parallel loop over every direction of every wavelength, with a
  // team of at most one thread per wavelength (the 361 directions of one
  // wavelength are a few milliseconds of work).
  const int total = kRcwaDirections * W;
  const int team = std::max(1, std::min(W, omp_get_max_threads()));
#pragma omp parallel for schedule(static) num_threads(team)
  for (int n = 0; n < total; ++n) {
    const int w = n / kRcwaDirections + 1, i = n % kRcwaDirections + 1;
    const double k = kRcwaTwoPi / p.lamda2(w);
    auto green = [k](double R) { return std::exp(Complex(0.0, k * R)) / 4.0 / kRcwaPi / R; };
    Complex s1, s2, s3, s4;
    for (int j = 1; j <= kRcwaGrid; ++j) {
      const Complex g1 = green(dist1(i, j)), g2 = green(dist2(i, j));
      s1 += run.coefield(1, j, w).real() * g1;
      s2 += run.coefield(S, j, w).real() * g2;
      s3 += run.cofield2(1, j, w).real() * g1;
      s4 += run.cofield2(S, j, w).real() * g2;
    }
    run.farfield(i, w) = std::abs(s1.real() * s3.real()) + std::abs(s2.real() * s4.real());
  }
}

}  // namespace semitri
