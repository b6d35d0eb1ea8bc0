// Terminal currents: the carrier flow out of each contact family, the rows
// of the contact nodes of the assembled continuity matrix (before its
// contact conditions) times the Slotboom values of the new quasi-Fermi
// levels.
#pragma once

namespace semitri {

struct Simulation;

// Contact family of an object code: 1 source, 2 drain, 3 gate, 4 base,
// 5 reference, 6 other; 0 for a code that adds to no current.
int contact_family(int code);

// The six electron (hole) currents of the families as carrier fluxes per
// second and unit depth (cm^-1 s^-1). A node listed in several objects of
// one family is counted once for that family; a node that a contact of the
// carrier's system holds counts only for the family of that contact (the
// first contact object that lists it), so that no flow is counted twice.
// The flag is not read.
void contactcurrentn(Simulation& sim, int flag);
void contactcurrentp(Simulation& sim, int flag);

}  // namespace semitri
