// Settings of the recombination, impact-ionisation and lifetime cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct RecombinationSettings {
  bool usedynataunrfunc = false;
  bool usetaunrbyfunc = false;
  bool nodynarecombine = true;           // false with $ifdynarecombine
  bool ifimpaction = false;
  bool impacton = false;                 // impact ionisation active in this bias point
};

}  // namespace semitri
