#include "quantum/spectra.hpp"

#include <algorithm>
#include <cmath>

#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "run/settings.hpp"

namespace semitri {

namespace {

// kT of the spectra, eV, at the operating temperature.
double spectra_kt(double opertemp) { return 1.3787199999999998e-23 * opertemp / 1.6e-19; }

// The joint density of states of the pair, a step at the transition energy
// smoothed by a Gaussian of standard deviation sigma. Without broadening the
// step is sharp and takes its mid value at the edge itself.
double broadened_step(double d, double sigma) {
  if (sigma == 0.0 && d == 0.0) return 1.0;
  return 1.0 + std::erf(d * 0.7070000171661377 / sigma);
}

double reduced_mass(const PairStates& p) { return 1.0 / (1.0 / p.me + 1.0 / p.mh); }

// Occupation factors of the pair at the photon energy e: the electron state
// at its kinetic share (mr/me) d above its edge, and the hole state empty of
// electrons at (mr/mh) d below its edge, each as 1 / (1 + exp(...)).
struct Occupation {
  double de, dh;  // the two denominators
};
Occupation occupation(const PairStates& p, double mr, double d, double kt) {
  return {1.0 + std::exp((p.ee - p.fe + (mr / p.me) * d) / kt),
          1.0 + std::exp((p.fh - p.eh + (mr / p.mh) * d) / kt)};
}

}  // namespace

SpectralWindow pair_window(double de, double opertemp, int nspecpoint) {
  SpectralWindow w;
  int kc = 0, kw = 0;
  if (!to_int_checked(de / kSpecStep, kc) ||
      !to_int_checked(15.0 * spectra_kt(opertemp) / kSpecStep, kw))
    return w;
  const long long hi = std::min<long long>(static_cast<long long>(kc) + kw, nspecpoint);
  const long long lo = static_cast<long long>(kc) - kw;
  w.lo = lo <= 1 ? 1 : static_cast<int>(std::min<long long>(lo, nspecpoint + 1LL));
  w.hi = static_cast<int>(std::max<long long>(hi, 0));
  return w;
}

SpectralWindow calculatepl(Array1<double>& s, const PairStates& p, const Settings& set,
                           int nspecpoint) {
  const SpectralWindow w = pair_window(p.de, set.opertemp, nspecpoint);
  const double kt = spectra_kt(set.opertemp);
  const double mr = reduced_mass(p);
  const double a = 3.4952533333333323e-99 * set.eigencalel[2] / 1.4345099749632303e-49 *
                   9.523809547585573e33 * set.eigencalel[1] *
                   (9.11e-31 * mr / 3.46360597967268e-68) * p.ov * p.ov;
  const double sigma = set.eigencalel[3];
  for (int k = w.lo; k <= w.hi; ++k) {
    const double e = k * kSpecStep;
    const double d = e - p.de;
    const Occupation o = occupation(p, mr, d, kt);
    s(k) = ((0.5 * a) / o.de / o.dh) * broadened_step(d, sigma) * e;
  }
  return w;
}

SpectralWindow calculategain(Array1<double>& g, const PairStates& p, double pol, double wm,
                             const Settings& set, int nspecpoint) {
  const SpectralWindow w = pair_window(p.de, set.opertemp, nspecpoint);
  const double kt = spectra_kt(set.opertemp);
  const double mr = reduced_mass(p);
  const double d2 = 9.11e-31 * mr / 3.46360597967268e-68;
  const double x = 1.599999964237213e-21 * d2 * p.ov * p.ov * set.eigencalel[1];
  const double z = 2.0 * set.eigencalel[2] * 3.8655552e-52;
  const double sigma = set.eigencalel[3];
  for (int k = w.lo; k <= w.hi; ++k) {
    const double e = k * kSpecStep;
    const double d = e - p.de;
    const Occupation o = occupation(p, mr, d, kt);
    // A vanishing prefactor (no overlap, or no $eigencalEl values) gives no
    // gain, also where the quotient by z would be 0/0.
    const double scale = x == 0.0 ? 0.0 : 8.444601266759973e-72 / (e * z) * x / wm;
    g(k) = (1.0 / o.de - 1.0 + 1.0 / o.dh) * 0.5 * pol * broadened_step(d, sigma) * scale;
  }
  return w;
}

double spectrum_wavelength(int k) {
  return 1884955644.607544 / (k * (1.6e-19 * kSpecStep) / 1.054e-34) * 1e9;
}

LineSpectra::LineSpectra(int nspecpoint, int lines)
    : n_(nspecpoint), col_(static_cast<size_t>(std::max(lines, 0))) {}

void LineSpectra::add(int l, const Array1<double>& s, SpectralWindow w) {
  bool content = false;
  for (int k = w.lo; k <= w.hi && !content; ++k) content = s(k) != 0.0;
  if (!content) return;
  Array1<double>& c = col_[static_cast<size_t>(l - 1)];
  if (!c.allocated()) c.allocate(n_);
  for (int k = w.lo; k <= w.hi; ++k) c(k) += s(k);
}

void write_spectra(SpectraFiles& f, const LineSpectra& pl, const LineSpectra& gain,
                   const Array1<double>& xline, int nspecpoint, double vg, double vd,
                   double vs) {
  const int nl = xline.extent();
  // The lines that hold a spectrum, in line order.
  std::vector<int> plines, glines;
  for (int l = 1; l <= nl; ++l) {
    if (pl.has(l)) plines.push_back(l);
    if (f.gain && gain.has(l)) glines.push_back(l);
  }
  write_record(f.pl, "(I5,1X,I8,1X)", {nl, nspecpoint});
  write_record(f.plnm, "(I5,1X,I8,1X)", {nl, nspecpoint});
  const char* device = "('-1.0e100 ',3(ES14.5E3,1X))";
  Array1<double> lambda(nspecpoint), pn(nspecpoint);
  for (int k = 1; k <= nspecpoint; ++k) {
    const double e = k * kSpecStep;
    double p = 0.0;
    for (int l : plines) p += pl(k, l);
    write_record(f.pl, device, {e, p});
    if (f.gain) {
      double g = 0.0;
      for (int l : glines) g += gain(k, l);
      // With no line there is no gain to average.
      write_record(*f.gain, device, {e, nl > 0 ? g / nl : 0.0});
    }
    lambda(k) = spectrum_wavelength(k);
    pn(k) = 2.0 * p * 9.42477822303772e17 / (lambda(k) * lambda(k)) * 1.054e-34 / 1.6e-19;
    write_record(f.plnm, device, {lambda(k), pn(k)});
  }
  // The peak of the wavelength spectrum and its two half-maximum points.
  int kp = 1;
  for (int k = 2; k <= nspecpoint; ++k)
    if (pn(k) > pn(kp)) kp = k;
  const double half = 0.5 * pn(kp);
  int k1 = 1, k2 = kp;
  for (int k = 1; k <= kp; ++k)
    if (std::abs(pn(k) - half) < std::abs(pn(k1) - half)) k1 = k;
  for (int k = kp; k <= nspecpoint; ++k)
    if (std::abs(pn(k) - half) < std::abs(pn(k2) - half)) k2 = k;
  write_record(f.peak, "(5(ES14.5E3,1X))",
               {vg, vd, vs, lambda(kp), pn(kp), lambda(k2) - lambda(k1)});
  // Blocks of zeros, without any pair spectrum to show, would fill the
  // files with nspecpoint records per line (some hundred megabytes for a few
  // hundred lines) that say nothing.
  const char* row = "(3(ES14.5E3,1X))";
  const bool plblocks = !plines.empty(), gainblocks = !glines.empty();
  if (!plblocks && !gainblocks) return;
  for (int l = 1; l <= nl; ++l) {
    for (int k = 1; k <= nspecpoint; ++k) {
      const double e = k * kSpecStep;
      if (plblocks) write_record(f.pl, row, {xline(l), e, pl(k, l)});
      if (gainblocks) write_record(*f.gain, row, {xline(l), e, gain(k, l)});
      if (plblocks)
        write_record(f.plnm, row,
                     {xline(l), lambda(k),
                      pl(k, l) * 1.884955644607544e18 / (lambda(k) * lambda(k)) * 1.054e-34 /
                          1.6e-19});
    }
  }
}

}  // namespace semitri
