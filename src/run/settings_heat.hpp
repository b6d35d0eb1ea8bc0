// Settings of the heat cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

// The per-region tables `thermalcond` and `heatcapacity` are created with the
// other region tables (RegionSettings) and preset to 1.0 in every region.
struct HeatSettings {
  bool heatsource = false;               // heat-only power sweep
  bool thermaldiff = false;              // the heat equation is on
  double maxtlimit = 800.0;              // upper clip of the lattice temperature, K
  int heatsavenum = 1;                   // saved time points over heatnsteps steps
  double heatbndistance = 1.0;           // heat-absorbing boundary distance, cm

  bool heatiterative = false;            // heat solved inside each bias-point iteration
  bool timeevolve = false;               // electro-thermal time evolution
  bool usechannelavet = false;           // channel-average temperature in a window
  double chanavewin[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // [1..4]: x lo, x hi, y hi, y lo, cm

  bool heatsolvebytime = false;          // heat equation stepped in time
  double heattstep = 0.0;                // heat time step, s
  int heatnsteps = 0;                    // heat time steps with the source on
  double heattinit = 0.0;                // start temperature of every node, K

  double heatpowerstart = 0.0;           // power sweep of the heat-only run, W/cm
  double heatpowerstop = 0.0;
  double heatpowerstep = 0.0;
};

}  // namespace semitri
