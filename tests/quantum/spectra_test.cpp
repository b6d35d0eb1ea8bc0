// Luminescence and gain of electron-hole pairs and the device spectra
// written from them.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "quantum/spectra.hpp"
#include "run/settings.hpp"

namespace semitri {
namespace {

Settings spectra_settings(double sigma) {
  Settings s;
  s.opertemp = 300.0;
  s.eigencalel[1] = 1.0;
  s.eigencalel[2] = 1.0;
  s.eigencalel[3] = sigma;
  return s;
}

PairStates pair(double de, double fe, double fh) {
  PairStates p;
  p.ee = 0.5 * de;
  p.eh = -0.5 * de;
  p.de = de;
  p.fe = fe;
  p.fh = fh;
  p.ov = 0.8;
  p.me = 0.067;
  p.mh = 0.5;
  return p;
}

// A pair reaches the grid points within 15 kT of its transition energy
// only: 1112 .. 1886 for 1.5 eV at 300 K (1.5 / specstep is just below
// 1500); the window is clipped to the grid and empty far outside it.
TEST(Spectra, PairWindow) {
  const SpectralWindow w = pair_window(1.5, 300.0, kSpecPoints);
  EXPECT_EQ(w.lo, 1112);
  EXPECT_EQ(w.hi, 1886);
  const SpectralWindow low = pair_window(0.002, 300.0, kSpecPoints);
  EXPECT_EQ(low.lo, 1);
  const SpectralWindow high = pair_window(5.995, 300.0, kSpecPoints);
  EXPECT_EQ(high.hi, kSpecPoints);
  const SpectralWindow out = pair_window(9.0, 300.0, kSpecPoints);
  EXPECT_LT(out.hi, out.lo);
  const SpectralWindow below = pair_window(-1.0, 300.0, kSpecPoints);
  EXPECT_LT(below.hi, below.lo);
  const SpectralWindow nan = pair_window(std::nan(""), 300.0, kSpecPoints);
  EXPECT_LT(nan.hi, nan.lo);
}

// No overlap, no spectrum, also for the gain without the prefactor card
// (whose quotient would be 0/0); no broadening makes the step sharp, with
// its mid value at the transition energy itself.
TEST(Spectra, ZeroOverlapAndSharpStep) {
  Array1<double> s(kSpecPoints), g(kSpecPoints);
  PairStates p = pair(1.2, 0.8, -0.8);
  p.ov = 0.0;
  for (const Settings& set : {spectra_settings(0.01), Settings{}}) {
    const SpectralWindow w = calculatepl(s, p, set, kSpecPoints);
    calculategain(g, p, 1.0, 3e-9, set, kSpecPoints);
    for (int k = w.lo; k <= w.hi; ++k) {
      EXPECT_EQ(s(k), 0.0) << k;
      EXPECT_EQ(g(k), 0.0) << k;
    }
  }
  // The transition energy on grid point 1200.
  const Settings sharp = spectra_settings(0.0);
  p = pair(1200 * kSpecStep, 0.6, -0.6);
  const SpectralWindow w = calculatepl(s, p, sharp, kSpecPoints);
  calculategain(g, p, 1.0, 3e-9, sharp, kSpecPoints);
  EXPECT_EQ(s(1199), 0.0);
  EXPECT_EQ(g(1199), 0.0);
  ASSERT_TRUE(std::isfinite(s(1200)));
  ASSERT_TRUE(std::isfinite(g(1200)));
  EXPECT_GT(s(1200), 0.0);
  // Just above the edge the step is 2, at the edge 1.
  const double occupied = s(1201) / (1201 * kSpecStep);
  EXPECT_NEAR(s(1200) / (1200 * kSpecStep) / occupied, 0.5, 0.05);
  EXPECT_GE(w.lo, 1);
}

// The pair gain is the inversion fe - fv: with mr/me + mr/mh = 1 it changes
// sign where the photon energy passes the quasi-Fermi level separation,
// positive below it; the luminescence is positive above the edge.
TEST(Spectra, GainChangesSignAtTheFermiLevelSeparation) {
  Array1<double> s(kSpecPoints), g(kSpecPoints);
  const PairStates p = pair(1.4, 0.75, -0.75);  // separation 1.5 eV
  const Settings set = spectra_settings(0.01);
  const SpectralWindow w = calculategain(g, p, 1.0, 3e-9, set, kSpecPoints);
  calculatepl(s, p, set, kSpecPoints);
  int changes = 0;
  for (int k = w.lo; k <= w.hi; ++k) {
    const double e = k * kSpecStep;
    EXPECT_GE(s(k), 0.0);
    if (e > 1.4) {
      EXPECT_GT(s(k), 0.0);
    }
    if (e < 1.4 - 0.05) continue;  // the step has not risen yet
    if (k > w.lo && (g(k) > 0) != (g(k - 1) > 0)) ++changes;
    if (std::abs(e - 1.5) < 2 * kSpecStep) continue;
    EXPECT_EQ(g(k) > 0.0, e < 1.5) << e;
  }
  EXPECT_EQ(changes, 1);
}

// The wavelength scale, 1241.7 nm at 1 eV, the spectrum per nm against the
// spectrum per eV (the same area), the peak and half-maximum search, and the
// record layouts of the spectra files.
TEST(Spectra, DeviceSpectraFiles) {
  EXPECT_NEAR(spectrum_wavelength(1000), 1241.7, 0.05);
  EXPECT_GT(spectrum_wavelength(1), spectrum_wavelength(kSpecPoints));

  // Two lines; a Gaussian line in energy on line 2 (none on line 1), gain
  // on line 1 only.
  const int nl = 2;
  LineSpectra pl(kSpecPoints, nl), gain(kSpecPoints, nl);
  Array1<double> xline(nl), line(kSpecPoints), flat(kSpecPoints);
  xline(1) = 0.0;
  xline(2) = 1e-5;
  for (int k = 1; k <= kSpecPoints; ++k) {
    const double e = k * kSpecStep;
    line(k) = std::exp(-std::pow((e - 1.3) / 0.02, 2));
    flat(k) = 2.0;
  }
  const SpectralWindow all{1, kSpecPoints};
  pl.add(2, line, all);
  gain.add(1, flat, all);
  EXPECT_FALSE(pl.has(1));
  EXPECT_TRUE(pl.has(2));
  std::ostringstream fpl, fnm, fgain, fpeak;
  SpectraFiles f{fpl, fnm, &fgain, fpeak};
  write_spectra(f, pl, gain, xline, kSpecPoints, 1.0, 0.5, 0.0);

  auto rows = [](const std::string& text) {
    std::vector<std::vector<double>> r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      std::vector<double> v;
      for (double x; l >> x;) v.push_back(x);
      r.push_back(v);
    }
    return r;
  };
  const auto p = rows(fpl.str()), q = rows(fnm.str()), gr = rows(fgain.str());
  ASSERT_EQ(p.size(), 1u + kSpecPoints * (1u + nl));
  ASSERT_EQ(gr.size(), static_cast<size_t>(kSpecPoints) * (1 + nl));
  EXPECT_EQ(fpl.str().substr(0, 15), "    2     6000\n");
  EXPECT_EQ(fpl.str().substr(15, 9), "-1.0e100 ");
  EXPECT_EQ(gr[0][2], 1.0);  // the gain averaged over the two lines
  double area_e = 0.0, area_l = 0.0;
  for (int k = 1; k < kSpecPoints; ++k) {
    area_e += p[static_cast<size_t>(k)][2] * kSpecStep;
    area_l += q[static_cast<size_t>(k)][2] *
              std::abs(q[static_cast<size_t>(k)][1] - q[static_cast<size_t>(k + 1)][1]);
  }
  EXPECT_NEAR(area_l / area_e, 1.0, 0.01);
  // Line blocks: x, energy, value; zeros for the line without a spectrum.
  EXPECT_EQ(p[1 + kSpecPoints + kSpecPoints + 1299][0], 1e-5 * 1.0);
  EXPECT_NEAR(p[1 + kSpecPoints + kSpecPoints + 1299][2], 1.0, 1e-5);
  EXPECT_EQ(p[1 + kSpecPoints + 1299][0], 0.0);
  EXPECT_EQ(p[1 + kSpecPoints + 1299][2], 0.0);
  EXPECT_EQ(gr[kSpecPoints + kSpecPoints + 1299][2], 0.0);

  // The peak record: Vg, Vd, Vs, the peak wavelength and value, then the
  // width between the half-maximum points (negative: the wavelength falls
  // with the index).
  const auto pk = rows(fpeak.str());
  ASSERT_EQ(pk.size(), 2u);
  ASSERT_EQ(pk[0].size(), 5u);
  EXPECT_EQ(pk[0][0], 1.0);
  EXPECT_EQ(pk[0][1], 0.5);
  EXPECT_NEAR(1241.7 / pk[0][3], 1.3, 0.005);
  const double fwhm_e = 2 * 0.02 * std::sqrt(std::log(2.0));
  EXPECT_NEAR(-pk[1][0], 1241.7 * fwhm_e / (1.3 * 1.3), 2.0);

  // Nothing at all: the first grid point, zero value, zero width; with no
  // line or with lines whose pairs added only zeros (no $eigencalEl) the
  // files hold the header and the device records and no line block.
  for (int lines : {0, 3}) {
    LineSpectra none(kSpecPoints, lines), nogain(kSpecPoints, lines);
    Array1<double> nox(lines), zeros(kSpecPoints);
    for (int l = 1; l <= lines; ++l) {
      none.add(l, zeros, all);
      nogain.add(l, zeros, all);
      EXPECT_FALSE(none.has(l));
    }
    std::ostringstream a, b, c, d;
    SpectraFiles g0{a, b, &d, c};
    write_spectra(g0, none, nogain, nox, kSpecPoints, 0.0, 0.0, 0.0);
    const auto pk0 = rows(c.str());
    EXPECT_NEAR(pk0[0][3], spectrum_wavelength(1), 1e-5 * spectrum_wavelength(1));
    EXPECT_EQ(pk0[0][4], 0.0);
    EXPECT_EQ(pk0[1][0], 0.0);
    EXPECT_EQ(rows(a.str()).size(), 1u + kSpecPoints) << lines;
    EXPECT_EQ(rows(b.str()).size(), 1u + kSpecPoints) << lines;
    EXPECT_EQ(rows(d.str()).size(), size_t(kSpecPoints)) << lines;
    EXPECT_EQ(a.str().substr(0, 15), "    " + std::to_string(lines) + "     6000\n");
  }
}

}  // namespace
}  // namespace semitri
