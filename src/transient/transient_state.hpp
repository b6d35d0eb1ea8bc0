// State that the two-dimensional transient carries from one time step to the
// next and from the segment driver to the assemblies: the copies of the
// previous time level, the lumped time-derivative matrix of the continuity
// systems, the present segment, the contact voltages of the new time level
// and the frozen recombination coefficients of the step.
#pragma once

#include <vector>

#include "common/array.hpp"
#include "transport/recombination.hpp"
#include "transport/terminal_currents.hpp"

namespace semitri {

// Most inner passes of one continuity step before the step gives up.
inline constexpr int kTimeInnerPasses = 200;

struct TransientState {
  // Previous time level (set at the start of every step).
  Array1<double> potentialprev;                    // (nnode) eV
  Array1<double> landshiftnprev, landshifthhprev, landshiftlhprev;  // (nnode) eV
  // Quasi-Fermi level before the present inner pass (efn or efp).
  Array1<double> efiterprev;                       // (nnode) eV
  // The lumped mass matrix of the last continuity fill, one value per stored
  // entry of the common pattern (only diagonal entries are non-zero).
  Array1<double> timematval;

  int itimeseg = 0;          // present segment; every fill steps timesegdt(itimeseg)
  double timevgate = 0.0, timevdrain = 0.0, timevsource = 0.0;  // new time level, V
  double timeinnertol = 1e-6;                       // inner-pass tolerance, eV
  long innerpasses = 0;      // inner passes of both carriers since the transient started
  int timestep = 0;          // number of the step in progress (1 at the first step)
  // The stability limit of the explicit space charge at the start of the
  // step in progress (s; 0 before the first evaluation).
  double chargelimit = 0.0;
  // The limit that the messages of the present segment name: the one of the
  // segment's start, or the lower one of the step where it fell below the
  // segment's step (s; 0 outside the segments, where the messages evaluate
  // it). A step that breaks down leaves densities whose limit says nothing
  // of the device.
  double segmentlimit = 0.0;
  // Node volumes (the area share of every node, cm^2 per cm of depth),
  // index 1..nnode: the lumped mass of a node over it is the density per
  // unit Slotboom value.
  std::vector<double> nodevolume;
  double fillvgate = 0.0, fillvdrain = 0.0, fillvsource = 0.0;  // read by the contact rows

  // The recombination laws of every node at the previous time level
  // (densities, quasi-Fermi levels and intrinsic product of the start of the
  // step), index 1..nnode; both carriers' fills read them, so the implicit
  // and the load parts of a law share one ni^2 and one set of switches.
  std::vector<NodeRecombination> recomb;
  // Per node, the density of the statistics routine over the density that
  // the fills' formula gives for the same state (1 up to the interpolation
  // of the Fermi-Dirac table): the lumped masses are scaled by it, so that
  // a steady state reproduces the densities of its recombination laws.
  std::vector<double> densfixn, densfixp;
  // The recombination each node's diagonal received in the last
  // present-level fill of each carrier (per unit Slotboom value), for the
  // terminal currents.
  std::vector<double> lumpedn, lumpedp;
  // The rows of the last fill of each carrier at the nodes of triangles whose
  // vertices are at other temperatures than the triangle (none after an
  // isothermal sweep), for the terminal currents.
  HeatedRows heatedn, heatedp;
};

}  // namespace semitri
