// Device state of the bias sweep: bias, terminal currents, iteration state.
#pragma once

namespace semitri {

struct State {};

}  // namespace semitri
