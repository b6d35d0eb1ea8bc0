// Luminescence and optical gain of the electron-hole pairs of the
// cross-section lines, on one photon-energy grid E_k = k specstep, and the
// device spectra written from them.
#pragma once

#include <ostream>
#include <vector>

#include "common/array.hpp"

namespace semitri {

struct Settings;

inline constexpr double kSpecStep = 0.0010000000474974513;  // eV, 0.001 in single precision
inline constexpr int kSpecPoints = 6000;                    // grid points of the spectra

// The grid points a pair can reach: 15 kT (at the operating temperature) on
// each side of its transition energy, within 1 .. nspecpoint; empty when
// hi < lo.
struct SpectralWindow {
  int lo = 1, hi = 0;
};
SpectralWindow pair_window(double de, double opertemp, int nspecpoint);

// The quantities of one electron state and one hole state of a line: their
// energies (electron scale), the mean quasi-Fermi levels over each state,
// the transition energy de = ee - eh, the signed overlap and the mean masses.
struct PairStates {
  double ee = 0.0, fe = 0.0, eh = 0.0, fh = 0.0, de = 0.0, ov = 0.0, me = 1.0, mh = 1.0;
};

// Spontaneous emission of the pair into s(k) for k in the returned window
// (the pair gives 0 at every other grid point, which is left untouched).
// s needs nspecpoint entries.
SpectralWindow calculatepl(Array1<double>& s, const PairStates& p, const Settings& set,
                           int nspecpoint);

// Gain of the pair into g(k) on its window, pol the polarisation prefactor,
// w the well width (m).
SpectralWindow calculategain(Array1<double>& g, const PairStates& p, double pol, double w,
                             const Settings& set, int nspecpoint);

// Wavelength (nm) of grid point k.
double spectrum_wavelength(int k);

// The spectrum of every line of a bias point, nspecpoint values each. A
// line holds storage only once a pair has added a value other than 0 to it
// (without $eigencalEl, or without bound pairs, no line does): the
// spectrum of a line without storage is 0 everywhere.
class LineSpectra {
 public:
  LineSpectra(int nspecpoint, int lines);
  bool has(int l) const { return col_[static_cast<size_t>(l - 1)].allocated(); }
  // Value k of line l.
  double operator()(int k, int l) const {
    return has(l) ? col_[static_cast<size_t>(l - 1)](k) : 0.0;
  }
  // Adds s(w.lo .. w.hi) into line l (nothing when they are all 0).
  void add(int l, const Array1<double>& s, SpectralWindow w);

 private:
  int n_;
  std::vector<Array1<double>> col_;
};

// The spectra per line summed into the device spectra and written:
// ".1dPL" and ".1dPLnm" (header, device records, then the block of each
// line), ".1dgain" when gain is on (device records with the line-averaged
// gain, then the blocks), and two records of the luminescence peak appended
// to ".1DPLpeak". The blocks of the lines are written only when some line
// has a spectrum (luminescence for ".1dPL" and ".1dPLnm", gain for
// ".1dgain"), all of them then, with zeros for the lines without one.
// xline(L) is the x of line L (cm).
struct SpectraFiles {
  std::ostream& pl;
  std::ostream& plnm;
  std::ostream* gain;  // null without gain
  std::ostream& peak;
};
void write_spectra(SpectraFiles& f, const LineSpectra& pl, const LineSpectra& gain,
                   const Array1<double>& xline, int nspecpoint, double vg, double vd,
                   double vs);

}  // namespace semitri
