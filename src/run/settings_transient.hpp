// Settings of the transient and ion-migration cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct TransientSettings {
  bool withionmove = false;
  bool ionmovewithpoisson = false;
  bool solvetimestep2d = false;

  // Time segments of the transient (waveform types 1 to 8).
  int ntimeseg = 0;
  Array1<int> timesegwave;               // (ntimeseg) waveform type
  Array1<int> timesegtarget;             // contact: 2 or 21 gate, 3 source, 4 drain
  Array1<double> timesegdt, timesegdur;  // time step and duration, s
  Array1<double> timesegoffset;          // contact voltage or waveform mean, V
  Array1<double> timesegamp;             // peak-to-peak amplitude, V
  Array1<double> timesegfreq;            // Hz
  Array1<double> timesegphase;           // radians
  bool savetimestep2d = false;
  int savetimestep = 0;                  // snapshot interval, time steps
  bool timewithtrapdetrap = false;

  // Ion migration.
  int nionstage = 0;
  int ionmovepar2 = 0;                   // snapshots per stage
  Array1<int> ionstagetype;              // (nionstage) 1 constant, 2 gate ramp, 3 drain ramp
  Array1<double> ionstagedur, ionstagedt;  // s
  Array2<double> ionstagepar;            // (7, nionstage): start V, end V, ramp interval s
  int nionspecies = 0;
  Array1<double> ionsign;                // (nionspecies) exactly +1 or -1
  Array1<int> ionregtype;                // (ntotalregion) 1 or 2; other: no ion values
  Array2<double> ionregpar1;             // (ntotalregion, nionspecies) initial density, cm^-3
  Array2<double> ionregpar2;             // (ntotalregion, nionspecies) mobility, cm^2/(V s)
  Array2<double> ionregpar3;             // (ntotalregion, nionspecies) stored only
  double ionpatdt = 1e-20;               // interval of the re-solves, s
};

}  // namespace semitri
