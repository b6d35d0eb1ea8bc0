// Settings of the trap cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct TrapSettings {
  bool usetraps = false;                 // discrete trap levels
  bool gaussiantraps = false;            // Gaussian trap distributions
  int ntraplevel = 1;                    // number of discrete trap levels
};

}  // namespace semitri
