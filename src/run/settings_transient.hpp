// Settings of the transient and ion-migration cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct TransientSettings {
  bool withionmove = false;
  bool ionmovewithpoisson = false;
  bool solvetimestep2d = false;
};

}  // namespace semitri
