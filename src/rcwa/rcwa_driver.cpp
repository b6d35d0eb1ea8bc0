// The RCWA driver's sequence and its set-up (rcwa_driver.hpp).
#include "rcwa/rcwa_driver.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"
#include "rcwa/rcwa_results.hpp"
#include "rcwa/rcwa_side.hpp"

namespace semitri {
namespace {

// The extinction coefficient of an absorption coefficient alpha (1/cm) at
// the wavelength lambda (nm).
double extinction(double alpha, double lambda) {
  // Solves alpha = 4 pi kappa / lambda for kappa; the last factor, 1e-7, takes the wavelength from
  // nm to cm. An alpha of 1e4 per cm at 1000 nm gives 1e7 / 4 = 2.5e6, about 7.96e5 after the
  // division by pi, and an extinction of about 0.0796.
  return ((alpha * lambda) / 4.0) / kRcwaPi * kRcwaNmToCm;
}

// The zone indices of every layer and wavelength; without the oxide card
// zone 2 takes the layer material and has no width.
void zone_indices(RcwaRun& run) {
  RcwaParams& p = run.p;
  const int L = p.totallayer, W = p.lamdalength;
#pragma omp parallel for schedule(static) if (W > 64)
  for (int k = 1; k <= W; ++k)
    for (int l = 1; l <= L; ++l) {
      // The absorption coefficients are overwritten with extinctions, so a second call on the same
      // run would convert them twice. Without the flag, refractiveindeximage serves as the
      // extinction unchanged. Each k touches its own column only, so the threads share no element.
      if (p.absorptionflag) p.absorption2(l, k) = extinction(p.absorption2(l, k), p.lamda2(k));
      p.dielecabsorption(l, k) = extinction(p.dielecabsorption(l, k), p.lamda2(k));
    }
  run.layerindex.allocate(L, W);
  run.dielecindex.allocate(L, W);
  run.oxideindex.allocate(L, W);
  for (int k = 1; k <= W; ++k)
    for (int l = 1; l <= L; ++l) {
      const double kappa = p.absorptionflag ? p.absorption2(l, k) : p.refractiveindeximage(l, k);
      run.layerindex(l, k) = Complex(p.refractiveindexreal(l, k), kappa);
      run.dielecindex(l, k) = Complex(p.dielecreal(l, k), p.dielecabsorption(l, k));
    }
  if (p.oxideflag) {
#pragma omp parallel for schedule(static) if (W > 64)
    // Unlike the two tables above, oxideabsorption is converted while the indices are built and
    // keeps its coefficients.
    for (int k = 1; k <= W; ++k)
      for (int l = 1; l <= L; ++l)
        run.oxideindex(l, k) = Complex(p.oxidedielectric(l, k),
                                    extinction(p.oxideabsorption(l, k), p.lamda2(k)));
  } else {
    run.oxideindex = run.layerindex;
    // The kernels receive oxide2 with or without the oxide card, so it must be set here too; an
    // outer width equal to the inner one leaves zone 2 empty.
    p.oxide2 = p.width;
  }
}

// Prints the zone-2 table (first index fastest) and its outer width.
void print_oxide(std::ostream& out, const RcwaRun& run) {
  std::string line;
  for (const Complex& c : run.oxideindex.vec())
    line += " (" + free_item(c.real()) + "," + free_item(c.imag()) + ")";
  out << line << '\n';
  say(out, run.p.oxide2);
}

// Thicknesses in nm, the slice height (a fifth of the thinnest layer), the
// slices of every layer and the slice counts of the field maps and of the
// cavity.
void slicing(std::ostream& out, RcwaRun& run) {
  RcwaParams& p = run.p;
  const int L = p.totallayer;
  double tmin = 0.0;
  for (int l = 1; l <= L; ++l) {
    // The division is in place, and the kernels and the far field read the result. The minimum is
    // taken after it, so that slicestep is in nm as well.
    p.thickness(l) /= 10.0;
    tmin = l == 1 ? p.thickness(l) : std::min(tmin, p.thickness(l));
  }
  run.slicestep = tmin / 5.0;
  run.nslice.allocate(L);
  for (int l = 1; l <= L; ++l) {
    int n = 0;
    // Rounding down can leave part of a layer without a slice: layers of 100 and 230 nm give a
    // step of 20 nm, hence 5 slices and, from 11.5, 11 slices with 10 nm left over.
    if (!to_int_checked(std::floor(p.thickness(l) / run.slicestep), n))
      stop_run(out,
               {"Error! " + rcwa_card_name(RcwaCard::thickness) + ": layer " +
                std::to_string(l) + " is too thick for slices of " + free_item(run.slicestep) +
                " nm, a fifth of the thinnest layer (RCWA parameter file " + run.name + ")"},
               1);
    run.nslice(l) = n;
  }
  // Adds in 64 bits, because counts that each fit an int may overflow one together. An empty
  // range, such as 1 .. 0 for a cavity starting in layer 1, gives 0.
  auto sum = [&](int from, int to) {
    long long s = 0;
    for (int l = from; l <= to; ++l) s += run.nslice(l);
    return s;
  };
  // The bottom layer has a slice count but no rows in the field maps, so it stays out of the
  // total, which is tested before it is narrowed to int.
  const long long total = sum(1, L - 1);
  if (total > std::numeric_limits<int>::max())
    stop_run(out,
             {"Error! " + rcwa_card_name(RcwaCard::thickness) + ": the layers above the " +
              "bottom layer make " + std::to_string(total) + " slices of " +
              free_item(run.slicestep) + " nm, too many for the field maps (RCWA parameter " +
              "file " + run.name + ")"},
             1);
  run.totalslice = static_cast<int>(total);
  // With counts 5, 11, 5 and layer 2 as the cavity, the offset is 5 and the cavity has 11 slices:
  // rows 6 .. 16 of the field maps, where rcwa_quality_factor looks for them.
  run.cavityoffset = static_cast<int>(sum(1, p.cavitystart - 1));
  run.cavityslice = static_cast<int>(sum(p.cavitystart, p.cavityend));
}

}  // namespace

void rcwa_setup(std::ostream& out, RcwaRun& run) {
  RcwaParams& p = run.p;
  const int W = p.lamdalength, A = p.anglelength, L = p.totallayer;
  run.base = trim_right(p.rcwaoutname);
  // zone_indices must come first, since print_oxide reads the oxideindex and oxide2 it sets;
  // slicing must precede the allocations below, which are sized by totalslice.
  zone_indices(run);
  print_oxide(out, run);
  slicing(out, run);

  run.wavenumber.allocate(W);
  for (int k = 1; k <= W; ++k) run.wavenumber(k) = kRcwaTwoPi / p.lamda2(k);
  const double P = p.period;
  run.xgrid.allocate(kRcwaGrid);
  // The literal 200 is the number of intervals, kRcwaGrid - 1, and must change with it. A period
  // of 400 nm gives -200, -198, ..., 0 at j = 101, and 200 at the last point, which is the
  // periodic image of the first.
  for (int j = 1; j <= kRcwaGrid - 1; ++j) run.xgrid(j) = ((j - 1) * P) / 200.0 + (-0.5 * P);
  run.xgrid(kRcwaGrid) = -0.5 * P + (P * 200.0) / 200.0;
  run.sourceamp.allocate(A);
  for (int a = 1; a <= A; ++a) run.sourceamp(a) = Complex(p.sourceintensereal(a), p.sourceintenseimage(a));

  run.omega.allocate(W);
  run.anglekx.allocate(A);
  run.interfacez.allocate(L - 1);
  run.peak.allocate(W);
  // The two field maps hold 16 bytes per value: 500 slices and 100 wavelengths take about 161 MB
  // each. An allocation that fails is caught in rcwa2dmain.
  run.coefield.allocate(run.totalslice, kRcwaGrid, W);
  run.cofield2.allocate(run.totalslice, kRcwaGrid, W);
  run.zslice.allocate(run.totalslice);
  run.coout1.allocate(W);
  run.coout2.allocate(W);
  run.coout3.allocate(W);
  run.topemission.allocate(A, W);
  run.botemission.allocate(A, W);
  // These tables are indexed (wavelength, angle), the reverse of topemission and botemission
  // above.
  for (Array<double, 2>* t : {&run.botreflect, &run.bottransmit, &run.botabsorb,
                              &run.topreflect, &run.toptransmit, &run.topabsorb})
    t->allocate(W, A);
  run.cavityenergy.allocate(W);
  run.qfactor.allocate(W);
  run.farfield.allocate(kRcwaDirections, W);
}

namespace {

// The wavelengths that a kernel left out join those of the others.
void join(std::vector<int>& all, const std::vector<int>& some) {
  // Keeps each wavelength index once, though several kernels may report it; the order is that of
  // arrival, so the list is sorted before printing.
  for (int w : some)
    if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
}

// The field-peak and the emission kernel, on the same stack. The emission
// kernel repeats the passes of the field-peak kernel and prints their lines.
void emission_kernels(std::ostream& out, RcwaRun& r, std::vector<int>& leftout) {
  const RcwaParams& p = r.p;
  join(leftout, peak2(out, p.lamdalength, p.totallayer, p.sourcelength, p.anglelength,
                      p.sourceposition, r.omega, p.lamda2, r.wavenumber, r.layerindex, p.thickness,
                      r.interfacez, r.sourcez, r.xgrid, p.width, p.period, r.anglekx, p.fourier,
                      p.cavitystart, p.cavityend, kRcwaPi, p.angle2, r.sourceamp, r.nslice, r.peak,
                      r.dielecindex, r.oxideindex, p.oxide2, false));
  // co stops the run unless totalslice equals the sum of nslice over layers 1 .. totallayer-1,
  // which is how slicing computed it.
  join(leftout,
       co(out, p.lamdalength, p.totallayer, p.sourcelength, p.anglelength, p.sourceposition,
          r.omega, p.lamda2, r.wavenumber, r.layerindex, p.thickness, r.interfacez, r.sourcez,
          r.xgrid, p.width, p.period, r.anglekx, p.fourier, p.cavitystart, p.cavityend, kRcwaPi,
          p.angle2, r.sourceamp, r.nslice, r.totalslice, r.coefield, r.cofield2, r.zslice,
          r.dielecindex, r.coout1, r.coout2, r.coout3, kRcwaMu0, r.topemission, r.botemission,
          r.oxideindex, p.oxide2));
}

// Both kernels work from one set of inputs, with the first source position only. They share omega
// and anglekx as outputs but have separate result tables; the top ones feed the absorption loss in
// rcwa_quality_factor.
void side_kernels(std::ostream& out, RcwaRun& run, std::vector<int>& leftout) {
  const RcwaParams& p = run.p;
  const RcwaSideInputs in{p.lamdalength, p.totallayer,   p.anglelength,    p.fourier,
                          p.sourceposition(1), p.lamda2, run.wavenumber,  run.layerindex,
                          run.oxideindex, run.dielecindex, p.thickness,   run.xgrid,
                          p.angle2,       run.sourceamp,   p.width,       p.oxide2,
                          p.period,       kRcwaPi};
  RcwaSideOutputs down{run.omega, run.anglekx, run.botreflect, run.bottransmit, run.botabsorb};
  join(leftout, bott(out, in, down));
  RcwaSideOutputs up{run.omega, run.anglekx, run.topreflect, run.toptransmit, run.topabsorb};
  join(leftout, topp(out, in, up));
}

}  // namespace

void rcwa2dmain(std::ostream& out, const std::string& name) {
  RcwaRun run;
  run.name = trim_right(name);
  run.p = read_rcwa_params(out, run.name);
  check_rcwa_stack(out, run.p, run.name);
  std::vector<int> leftout;  // wavelengths that a kernel could not compute
  try {
    rcwa_setup(out, run);
    emission_kernels(out, run, leftout);
    side_kernels(out, run, leftout);
    // Needs the field map and powers of the emission kernel and the top-side tables, so it must
    // follow both groups of kernels.
    rcwa_quality_factor(run);
    // Adds the thickness of layer 1 to zslice in place, so it must run once only, after the
    // emission kernel has filled the depths and before the results are written.
    rcwa_far_field(run);
  } catch (const std::bad_alloc&) {
    // The slice count in this message is still 0 when memory runs out before slicing has finished.
    stop_run(out,
             {"Error! Not enough memory for the RCWA run of " + run.name + ": " +
              std::to_string(run.totalslice) + " slices, " + std::to_string(run.p.lamdalength) +
              " wavelengths, " + std::to_string(run.p.anglelength) + " angles, Fourier order " +
              std::to_string(run.p.fourier)},
             1);
  }
  write_rcwa_results(out, run);
  if (!leftout.empty()) {
    // The entries are 1-based wavelength indices, turned into nm through lamda2 for the message.
    std::sort(leftout.begin(), leftout.end());
    std::string list;
    for (int w : leftout) list += " " + free_item(run.p.lamda2(w));
    stop_run(out,
             {"Error! The RCWA run left out the wavelengths" + list +
              " nm (see above); the results of the kernels that left them out are NaN"},
             1);
  }
}

}  // namespace semitri
