// Settings of the mobility-model cards and their profile files.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct MobilitySettings {
  int evtcount = 0;                      // number of e-v tables of $useevversusT
  int Tmode = 0;                         // temperature-factor mobility mode

  // Model flags. Of useevprofile, useevversust and useemufunc at most one is
  // on (the last of their cards wins); the others stack with them.
  bool useevprofile = false;             // electron mobility from the e-v table
  bool useevversust = false;             // electron mobility from e-v tables per temperature
  bool useemufunc = false;               // outside electron and hole mobility functions
  bool useemunfunc = false;              // outside electron mobility function
  bool useemupfunc = false;              // outside hole mobility function
  bool usedvprofile = false;             // electron mobility from the d-v profile
  bool usefieldmufunc = false;           // field-dependent mobility per region
  bool usemutfactor = false;             // temperature factor on the electron mobility
  bool usemubydopet = false;             // doping- and temperature-dependent mobility

  // Distance-velocity profile of $usedvprofile.
  std::string dvfile;
  double dvstart = 0.0, dvend = 0.0;     // x window of the profile, cm
  double dvorigin = 0.0;                 // x of distance 0, cm
  int ndvprofile = 0;
  Array2<double> dvprofile;              // (ndvprofile, 3): distance cm, field V/cm, velocity cm/s

  // Field-velocity tables of $useevprofile and $useevversusT.
  std::string evfile;
  int evnpoint = 0;                      // rows per table
  int evfiletype = 0;                    // 1 any spacing, 2 uniform, 3 two uniform segments
  int evsplitrow = 0;                    // first row of the second segment (type 3)
  double evstep1 = 0.0, evstep2 = 0.0;   // field steps of the segments, V/cm
  Array2<double> evtable;                // (3, evnpoint): field, velocity, velocity / field
  Array1<double> evttemp;                // (evtcount) table temperatures, K, increasing
  Array1<std::string> evtfile;           // (evtcount) file of each temperature
  Array3<double> evttable;               // (3, evnpoint, evtcount)

  // Field-dependent mobility of $usefieldmufunc.
  Array1<int> fieldmutype;               // (ntotalregion) field code 1, 2, 11, 21
  Array2<double> fieldmupar;             // (8, ntotalregion): c1, c2 electrons, c3, c4 holes

  // Temperature factor of $usemuTfactor.
  Array1<double> mutfactor;              // (8): c1..c4 of modes 1 and 2
  Array2<double> mutfactorregion;        // (4, ntotalregion): the rows of mode 3 (no effect)

  // Mobility by doping and temperature of $usemubydopeT.
  Array1<int> mubydopetype;              // (ntotalregion) code 1, 2, 3, 21, 31
  Array2<double> mubydopepar;            // (20, ntotalregion) coefficients
};

}  // namespace semitri
