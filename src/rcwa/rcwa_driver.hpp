// The RCWA driver: one optics run from its parameter file.
//
// rcwa2dmain reads the file, checks the stack, builds the zone index tables,
// the depth slicing, the wave numbers, the 201-point lateral grid of one
// period and the source amplitudes, calls the field-peak and emission
// kernels and the two side kernels, derives the cavity quality factor and
// the far field, and writes the twelve result files named after the file's
// base name.
#pragma once

#include <complex>
#include <ostream>
#include <string>

#include "common/array.hpp"
#include "rcwa/rcwa_dense.hpp"
#include "rcwa/rcwa_param.hpp"

namespace semitri {

// Constants of the optics run, single-precision values as the run holds them.
inline constexpr double kRcwaPi = 3.1415927410125732;
inline constexpr double kRcwaHalfPi = 1.5707963705062866;
inline constexpr double kRcwaTwoPi = 6.2831854820251465;
inline constexpr double kRcwaMu0 = 1.2598000433852014e-15;   // argument of the emission kernel
inline constexpr double kRcwaNmToCm = 1.0000000116860974e-07;
inline constexpr double kRcwaEnergyFactor = 4.409999940830311e-21;
inline constexpr int kRcwaGrid = 201;       // lateral points of one period
inline constexpr int kRcwaDirections = 361;  // far-field directions, one per degree

// Everything one run holds, from the file's values to the far field.
struct RcwaRun {
  RcwaParams p;      // the file's values; thicknesses in nm after the set-up
  std::string name;  // the parameter file
  std::string base;  // rcwaoutname without its trailing blanks

  // Set-up.
  Array<Complex, 2> layerindex, dielecindex, oxideindex;  // (totallayer, lamdalength)
  Array<double, 1> wavenumber;                         // (lamdalength), 1/nm
  Array<double, 1> xgrid;                              // (201), nm
  double slicestep = 0.0;                              // slice height, nm
  Array<int, 1> nslice;                                // (totallayer)
  int totalslice = 0;    // slices of layers 1 .. totallayer-1
  int cavityoffset = 0;  // slices of layers 1 .. cavitystart-1
  int cavityslice = 0;   // slices of layers cavitystart .. cavityend
  Array<Complex, 1> sourceamp;  // (anglelength)

  // Written by the kernels.
  Array<double, 1> omega, anglekx, interfacez, peak;
  double sourcez = 0.0;
  Array<Complex, 3> coefield, cofield2;  // (totalslice, 201, lamdalength)
  Array<double, 1> zslice;            // (totalslice), nm
  Array<double, 1> coout1, coout2, coout3;
  Array<double, 2> topemission, botemission;  // (anglelength, lamdalength)
  Array<double, 2> botreflect, bottransmit, botabsorb;  // (lamdalength, anglelength)
  Array<double, 2> topreflect, toptransmit, topabsorb;

  // Derived.
  Array<double, 1> cavityenergy, qfactor;  // (lamdalength)
  Array<double, 2> farfield;               // (361, lamdalength)
};

// Runs the optics case of the parameter file `name`. A wavelength that a
// kernel leaves out (a system it cannot solve) keeps NaN values in every
// result; the files are written for all wavelengths, and then the run stops
// with status 1 naming the wavelengths left out.
void rcwa2dmain(std::ostream& out, const std::string& name);

// The set-up: extinction from absorption, zone indices (printed), depth
// slicing, wave numbers, lateral grid, source amplitudes and the kernels'
// result arrays.
void rcwa_setup(std::ostream& out, RcwaRun& run);

// Cavity energy, losses and quality factor per wavelength.
void rcwa_quality_factor(RcwaRun& run);

// The slice depths counted from the top of layer 1, and the far field on
// 361 directions from point sources on the first and the last slice.
void rcwa_far_field(RcwaRun& run);

}  // namespace semitri
