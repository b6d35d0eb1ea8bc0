// Run state of the heat and exciton routines: the power of the heat-only
// sweep, the switch between the steady and the time form of the heat
// assembly, the conductivity that weights each heat-exchange edge, the
// factors of the heat time step, and the names of the heat result files
// written so far in the run.
#pragma once

#include <set>
#include <string>

#include "common/array.hpp"
#include "numerics/linear_solve.hpp"

namespace semitri {

struct ThermalState {
  double heatpower = 0.0;     // W/cm: power per unit depth of the present heat-only step
  bool heattimemode = false;  // true while a heat time-stepping routine runs

  // Conductivity of the region of the triangle that holds edge j of object
  // k, exchangecond(j, k), W/(cm K); filled for the objects of code 99 at
  // the first assembly that needs it.
  Array2<double> exchangecond;
  bool exchangeready = false;

  // The factors of the heat time-step matrix, kept while the steps of one
  // routine solve with the same matrix.
  KeptSystemFactors heatfactors;
  // The time form took the exchange loss at the new temperature somewhere
  // (said once per run).
  bool implicitexchangesaid = false;

  // The heat files that are replaced (not appended) by each writer: a name
  // that comes round a second time in one run would overwrite the earlier
  // result, so it is refused.
  std::set<std::string> replacedfiles;
};

}  // namespace semitri
