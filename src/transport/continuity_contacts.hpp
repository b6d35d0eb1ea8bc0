// Boundary conditions of the two continuity systems: the contact nodes hold
// the Slotboom variable that their contact's quasi-Fermi level gives
// (a Dirichlet row, the known value moved to the right-hand side of the
// neighbouring rows), and Schottky boundaries add a thermionic-emission
// flux to the electron system. Every other boundary carries no flux.
#pragma once

namespace semitri {

struct Simulation;

// The contact level (eV) that an object of the given code sets for carrier 1
// (electrons) or 2 (holes) at a node of gap `gap`; false when the code sets
// no condition for that carrier.
bool continuity_contact_level(const Simulation& sim, int code, int carrier, double gap,
                              double& level);

// Contact rows of the electron (sprselectron) and hole (sprshole) systems. A
// node listed in several contact objects holds the value of the first of
// them in object order, in its own row and in its neighbours' right-hand
// sides alike. The flag is not read.
void setcontactddn(Simulation& sim, int flag);
void setcontactddp(Simulation& sim, int flag);

// Thermionic emission of the Schottky boundaries (codes 11, 12 and 22) into
// rhsbnd of the electron system; the hole twin adds nothing. A flux that does
// not fit a double stops the run with a message naming the object.
void schottkytermn(Simulation& sim, int flag);
void schottkytermp(Simulation& sim, int flag);

}  // namespace semitri
