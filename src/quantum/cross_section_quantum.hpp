// Run state of the cross-section Schrodinger lines: the switch that makes
// the electron density take the quantum correction qdens, and the side file
// of the quantum-corrected densities.
#pragma once

#include "common/array.hpp"

namespace semitri {

struct CrossSectionQuantum {
  // Set only while the Schrodinger-Poisson loop runs: the carrier densities
  // add qdens(1, node) to the electron density and take qdens(2, node) as
  // the conduction-band edge of its classical part.
  bool quantumdensity = false;
  // (nnode) The derivative of qdens(1) with respect to the electron
  // quasi-Fermi level at fixed wave functions (minus its derivative with
  // respect to the potential), cm^-3 eV^-1, written with qdens: the Newton
  // step of the loop counts it with the derivative of the classical density.
  Array1<double> qdensderiv;
  // The side file "fort.12" has been created since another file last took
  // its output channel; the next record otherwise starts it anew.
  bool sidefileopen = false;
};

}  // namespace semitri
