// Settings of the bias, contact, constant-gate-current and trap-memory cards.
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

struct BiasSettings {
  double opertemp = 0.0;                 // operating temperature, K
  double vgstart = 0.0, vgstop = 0.0, vgstep = 0.0;  // gate sweep, V
  double vdstart = 0.0, vdstop = 0.0, vdstep = 0.0;  // drain sweep, V
  double vsource = 0.0, vbase = 0.0, vref = 0.0;     // fixed contact biases, V
  double vshift = 0.0;                   // equilibrium Fermi level is -vshift
  bool ifpulsemode = false;
  bool ifuseconstvb = false;
  double constvbsource = 0.0, constvbdrain = 0.0;
  bool adddrainworkfunc = false, addsourceworkfunc = false;
  bool adddrainsb = false, addsourcesb = false;
  double drainworkfunc = 0.0, drainsb = 0.0;
  double rsource = 0.0, rdrain = 0.0;
  int ntrapmemsweep = 0;                 // rows of the trap-memory sweep table
};

}  // namespace semitri
