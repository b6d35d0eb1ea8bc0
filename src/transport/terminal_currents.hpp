// Terminal currents: the carrier flow out of each contact family, the rows
// of the contact nodes of the assembled continuity matrix (before its
// contact conditions) times the Slotboom values of the new quasi-Fermi
// levels.
#pragma once

#include <vector>

#include "common/array.hpp"

namespace semitri {

struct Simulation;

// Contact family of an object code: 1 source, 2 drain, 3 gate, 4 base,
// 5 reference, 6 other; 0 for a code that adds to no current.
int contact_family(int code);

// The six electron (hole) currents of the families as carrier fluxes per
// second and unit depth (cm^-1 s^-1): for each contact node n the row of
// val2 times the Slotboom values U of the new quasi-Fermi levels. A node
// listed in several objects of one family is counted once for that family;
// a node that a contact of the carrier's system holds counts only for the
// family of that contact (the first contact object that lists it), so that
// no flow is counted twice.
//
// The row is evaluated as sum_c val2(n, c) (U(c) - U0(c)) + lumped(n) U(n),
// where U0 is U with the quasi-Fermi level of node n everywhere (the element
// terms of val2 carry no flux for it) and lumped(n) the density-proportional
// recombination on the diagonal (from fill_continuity). It is the same sum
// as the plain row product, without the cancellation of the large
// majority-carrier terms that would bury a small current in rounding.
//
// contact_row_sums forms these sums for one carrier (1 electrons, 2 holes)
// with the potential phi, the diagonal lumped, and family() mapping object
// codes to families, and stores them in the carrier's six current fields of
// sim.state (curnsource .. curnother, curpsource .. curpother).
void contact_row_sums(Simulation& sim, int carrier, const Array1<double>& phi,
                      const std::vector<double>& lumped, int (*family)(int));
void contactcurrentn(Simulation& sim, const std::vector<double>& lumped);
void contactcurrentp(Simulation& sim, const std::vector<double>& lumped);

}  // namespace semitri
