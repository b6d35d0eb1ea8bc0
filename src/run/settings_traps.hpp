// Settings of the trap cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct TrapSettings {
  bool usetraps = false;                 // discrete trap levels
  bool gaussiantraps = false;            // Gaussian trap distributions
  int ntraplevel = 1;                    // number of discrete trap levels

  // Discrete trap levels, (ntotalregion, ntraplevel): region first, level
  // second. Created by $traps, $usetraps, $multitraps, $usemultitraps.
  Array2<double> trapdensity;            // cm^-3; > 0 donor-like, < 0 acceptor-like, 0 off
  Array2<double> trapenergy;             // depth below the conduction-band edge, eV
  Array2<double> trapdegen;              // degeneracy factor g
  Array2<double> traptaun;               // electron lifetime, s
  Array2<double> traptaup;               // hole lifetime, s

  // Gaussian trap distributions, (ntotalregion, ngausstrap), region first.
  // Created by $gaussiantraps.
  int ngausstrap = 0;                    // levels per region, 1 or 2
  Array1<int> gtraptype;                 // (ntotalregion): type code of the region
  Array2<double> gtrapdensity;           // cm^-3 (its absolute value counts)
  Array2<double> gtrapenergy;            // centre energy, eV below the conduction-band edge
  Array2<double> gtrapwidth;             // standard deviation, eV
  Array2<double> gtrapdegen;             // degeneracy factor g
  Array2<double> gtraptaun;              // electron lifetime, s
  Array2<double> gtraptaup;              // hole lifetime, s
};

}  // namespace semitri
