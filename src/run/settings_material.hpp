// Settings of the material-parameter cards. The per-region material tables
// ($parameters, $polcharge, $affinity, $DoEalloyfluc) live in RegionSettings.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct MaterialSettings {
  bool doealloyfluc = false;             // alloy-broadened statistics tables
  bool randomizedr = false;              // random alloy maps
  bool assignparbyfunc = false;
  bool affinity = false;                 // per-region electron affinities given

  // Random seeding regions ($RandomizedR).
  int nrandomregion = 0;                 // number of random maps
  int randompar = 0;                     // length of the candidate list
  int randomseed = 0;
  Array1<int> randomregionlist;          // (randompar) candidate region numbers
  Array2<int> randommapint;              // (5, nrandomregion): 1 region, 2 map type
  Array2<double> randommappar;           // (20, nrandomregion): p1 to p5
  Array1<int> randommapflag;             // (nrandomregion) set once a map is drawn
};

}  // namespace semitri
