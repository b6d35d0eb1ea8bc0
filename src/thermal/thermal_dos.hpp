// The densities of states and intrinsic densities that follow the lattice
// temperature.
#pragma once

namespace semitri {

struct Simulation;

// Recomputes ncnode, nvnode, nvlhnode and ninode of every node from its
// masses, band gap and tlattice, then ncelem, nvelem and nvlhelem of every
// triangle as the means of its vertex values. A node temperature that is not
// a positive number stops the run with a message naming the node, before
// anything is changed.
void updatethermaldos(Simulation& sim);

}  // namespace semitri
