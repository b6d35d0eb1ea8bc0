// Settings of the bias, contact, constant-gate-current and trap-memory cards.
// Voltages in V; barriers, work functions, band values and shifts in eV.
#pragma once

#include <string>

#include "common/array.hpp"
#include "common/constants.hpp"

namespace semitri {

struct BiasSettings {
  double opertemp = 0.0;                 // operating (heat-sink) temperature, K
  double devicetemp = 300.0;             // present device temperature, K
  double schottky = 0.0;                 // gate Schottky barrier height
  double vgstart = 0.0, vgstop = 0.0, vgstep = 0.0;  // gate sweep, V
  double vdstart = 0.0, vdstop = 0.0, vdstep = 0.0;  // drain sweep, V
  double vdrain = 0.0;                   // present drain bias
  double vsource = 0.0, vbase = 0.0, vref = 0.0;     // fixed contact biases, V
  double secondgatebarrier = 0.0;        // additional barrier of the second gate
  double vshift = 0.0;                   // equilibrium Fermi level is -vshift

  // Contacts by work function or by Schottky barrier.
  bool gatewithworkfunc = false;
  double gateworkfunc = 0.0;
  bool adddrainworkfunc = false, addsourceworkfunc = false;
  bool addbaseworkfunc = false, addvrefworkfunc = false;
  double drainworkfunc = 0.0, sourceworkfunc = 0.0;
  double baseworkfunc = 0.0, vrefworkfunc = 0.0;
  bool adddrainsb = false, addsourcesb = false;
  bool addbasesb = false, addvrefsb = false;
  double drainsb = 0.0, sourcesb = 0.0, basesb = 0.0, vrefsb = 0.0;

  // Contacts with fixed band values.
  bool ifuseconstvb = false;
  double constvbsource = 0.0, constvbdrain = 0.0;
  double constvbbase = 0.0, constvbvref = 0.0;

  double rsource = 0.0, rdrain = 0.0;    // series resistances
  bool ifpulsemode = false;
  double pulsevoltage = 0.0;             // V

  // Constant gate current: trial gate voltages constigvstart + k constigdv.
  bool useconstig = false;
  double constigtarget = 0.0;            // target gate current, A
  double constigvstart = 0.0, constigvstop = 0.0;
  double constigdv = 0.001;
  double constigtol = sp(0.001);         // relative tolerance of the gate current
  int nconstig = 0;                      // number of trial gate voltages
  Array3<double> constigtable;           // (2, 2, nconstig)
  Array1<int> constigmeasured;           // (nconstig): 1 where measured

  // Trap-memory sweeps.
  bool trapmemorymode = false;
  int trapmemorypar = 0;                 // kind: 1, 12, 13 or 14
  int ntrapmemsweep = 0;                 // rows of the trap-memory sweep table
  int ntrapmemregion = 0;                // region rows
  Array2<double> trapmemsweep;           // (5, ntrapmemsweep): start, stop, step, kind values
  Array1<int> trapmemsweeptype;          // (ntrapmemsweep): 4 drain sweep, else gate sweep
  Array2<double> trapmemsweeppar;        // (10, ntrapmemsweep): (1) decay time of kind 12
  Array2<double> trapmemregpar;          // (10, ntotalregion): (1) decay time of kind 13
  Array1<char> trapmemregion;            // (ntotalregion): trap state carried between sweeps
  Array1<int> trapmemregionlist;         // (ntrapmemregion): region number of each row
};

}  // namespace semitri
