// The mobile ions of the ion migration: densities per node and species and
// mobilities per triangle and species, allocated by assignionparameter and
// kept for the rest of the run.
#pragma once

#include <vector>

#include "common/array.hpp"

namespace semitri {

struct IonState {
  Array2<double> iondensinit;  // (nnode, nionspecies) initial density, cm^-3
  Array2<double> iondens;      // (nnode, nionspecies) present density, cm^-3
  Array2<double> iondensnew;   // (nnode, nionspecies) density after the present step
  Array2<double> ionmobelem;   // (nelem, nionspecies) mobility, cm^2/(V s)
  // Per species (index 1..nionspecies), whether its negative densities
  // have been reported.
  std::vector<char> negativewarned;
};

}  // namespace semitri
