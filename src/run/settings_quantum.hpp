// Settings of the quantum, landscape, exciton and cavity cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct QuantumSettings {
  bool solvecavitymode = false;          // cavity modes only
  bool solveeigenvalue = false;          // bound states after each bias point
  int neigel = 40;                       // electron (and cavity) eigenstates
  int neighole = 40;                     // hole eigenstates

  // Exciton diffusion.
  bool call2dexciton = false;
  int nexcitonpar = 0;                   // exciton values per region (3 to 12)
  Array2<double> excitonpar;             // (12, ntotalregion): D, decay rate, quench coefficient, ...

  // Bound states.
  bool solveeigenbias = false;           // ... only inside the bias window eigbias
  double eigbias[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // [1..4]: vg low, vg high, vd low, vd high, V
  bool eigensetting = false;             // Arnoldi state counts from neigel, neighole
  bool usefeast = false;                 // contour-integral eigensolver

  // Luminescence and gain spectra.
  double eigencalel[4] = {0.0, 0.0, 0.0, 0.0};    // [1..3]: two prefactors, broadening width (eV)
  bool ifcalculategain = false;
  double qwwidth = 30.0;                 // quantum-well width, Angstrom
  double gainpol1 = 1.0;                 // gain prefactor, heavy holes
  double gainpol2 = 1.0;                 // gain prefactor, light holes

  // Cross-section Schrodinger lines. $useschrodn and $outputwave share
  // nschpoint and schrodnpar: the later card's geometry serves both.
  bool useschrodn = false;
  bool outputwave = false;
  int nschpoint = 50;                    // points of each cross-section line
  double schrodnpar[4] = {0.0, 0.0, 0.0, 0.0};    // [1] length, [2] start y, [3] pick point, cm

  // Localization landscape.
  bool landscape2d = false;
  bool landscapedos = false;
  bool landshiftecv = false;
  double landshiftec = 0.0;              // minimum of the electron landscape, eV
  double landshiftev = 0.0;              // minimum of the hole landscapes, eV
  bool landwithlh = false;
  bool doereftoec = false;               // alloy DOS referred to Ec instead of 1/u

  // Cavity modes.
  double cavitypar = 0.0;                // free-space wavelength, cm
  Array1<double> cavityindex;            // (ntotalregion) refractive index
};

}  // namespace semitri
