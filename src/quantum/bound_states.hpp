// The state arrays of a bound-state solve (electrons and holes on the
// triangle mesh) and of the cavity modes, held in the run context.
#pragma once

#include "common/array.hpp"

namespace semitri {

struct BoundStates {
  // Allocated by the bound-state solve for one bias point (the cavity run
  // uses eigenel and wavel) and released after it.
  Array1<double> eigenel;    // (neigel) electron energies, eV (cavity: mode values)
  Array1<double> eigenhole;  // (neighole) hole energies, eV, on the band scale
  Array2<double> wavel;      // (nnode, neigel) electron states, one per column
  Array2<double> wavhole;    // (nnode, neighole) hole states
  Array1<double> efnstate;   // (neigel) electron quasi-Fermi level of each state, eV
  Array1<double> efpstate;   // (neighole) hole quasi-Fermi level of each state, eV
  Array2<double> ehoverlap;  // (neigel, neighole) signed overlap integrals
  // The numbers of states the last solves kept; they outlive the arrays.
  int nelfound = 0;
  int nholefound = 0;

  void release() {
    eigenel.deallocate();
    eigenhole.deallocate();
    wavel.deallocate();
    wavhole.deallocate();
    efnstate.deallocate();
    efpstate.deallocate();
    ehoverlap.deallocate();
  }
};

}  // namespace semitri
