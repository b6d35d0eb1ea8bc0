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
};

}  // namespace semitri
