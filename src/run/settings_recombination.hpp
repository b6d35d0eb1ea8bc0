// Settings of the recombination, impact-ionisation and lifetime cards.
// The per-region coefficients radcoef, augercoef and impactpar live with the
// core region tables (created by $totalregion).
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

  bool recombine = false;                // radiative recombination; opens the recombination stage
  bool useauger = false;                 // Auger recombination
  bool ifshockley = false;               // Shockley-Read-Hall recombination
  bool usenonraugrasheat = false;        // SRH and Auger recombination heat

  // Lifetime functions of $usetaunrbyfunc, created by that card.
  Array1<int> taunrfunctype;             // (ntotalregion): function code of the region
  Array2<double> taunrfuncpar;           // (20, ntotalregion): coefficients c1, c2, ...
};

}  // namespace semitri
