// Settings of the material-parameter cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct MaterialSettings {
  bool doealloyfluc = false;             // alloy-broadened statistics tables
  bool randomizedr = false;              // random alloy maps
  bool assignparbyfunc = false;
};

}  // namespace semitri
