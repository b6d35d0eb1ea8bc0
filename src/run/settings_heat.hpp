// Settings of the heat cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct HeatSettings {
  bool heatsource = false;               // heat-only power sweep
  bool thermaldiff = false;
  double maxtlimit = 800.0;              // upper clip of the lattice temperature, K
  int heatsavenum = 1;                   // save interval of the heat time stepping
  double heatbndistance = 1.0;           // heat-absorbing boundary distance
};

}  // namespace semitri
