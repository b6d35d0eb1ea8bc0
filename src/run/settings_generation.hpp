// Settings of the optical-generation cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct GenerationSettings {
  bool generation = false;               // optical generation on
  bool usegenfunc = false;               // generation from a generation function
  double lightscale = 1.0;               // multiplier of the node generation rate
};

}  // namespace semitri
