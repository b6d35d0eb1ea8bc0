// The linear systems of the device equations: the three system matrices on
// one common pattern, right-hand-side parts, node solution vectors and the
// triangle quadrature rule.
#pragma once

#include "common/array.hpp"

namespace semitri {

struct Systems {};

}  // namespace semitri
