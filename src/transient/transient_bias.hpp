// The contact voltages of a transient time level put where the shared
// contact routines of the sweep read them (the gate voltage of the state,
// the source and drain voltages of the settings) for the life of the
// object, and the sweep's values put back afterwards: the transient drives
// its own voltages and leaves the sweep's bias as it found it.
#pragma once

#include "run/simulation.hpp"

namespace semitri {

class TransientBias {
 public:
  TransientBias(Simulation& sim, double vgate, double vsource, double vdrain)
      : sim_(sim), vg_(sim.state.vgate), vs_(sim.settings.vsource), vd_(sim.settings.vdrain) {
    sim.state.vgate = vgate;
    sim.settings.vsource = vsource;
    sim.settings.vdrain = vdrain;
  }
  ~TransientBias() {
    sim_.state.vgate = vg_;
    sim_.settings.vsource = vs_;
    sim_.settings.vdrain = vd_;
  }
  TransientBias(const TransientBias&) = delete;
  TransientBias& operator=(const TransientBias&) = delete;

 private:
  Simulation& sim_;
  double vg_, vs_, vd_;
};

}  // namespace semitri
