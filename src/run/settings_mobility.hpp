// Settings of the mobility-model cards and their profile files.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct MobilitySettings {
  int evtcount = 0;                      // number of e-v tables of $useevversusT
  int Tmode = 0;                         // temperature-factor mobility mode
};

}  // namespace semitri
