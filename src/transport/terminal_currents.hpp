// Terminal currents: the carrier flow out of each contact family, the rows
// of the contact nodes of the assembled continuity matrix (before its
// contact conditions) times the Slotboom values of the new quasi-Fermi
// levels.
#pragma once

#include <vector>

#include "common/array.hpp"

namespace semitri {

struct Simulation;
struct ContinuityRows;

// The rows of a continuity assembly at the nodes that touch a triangle whose
// vertices and element do not share one temperature (all three empty when
// there is none): node[n] marks them, level[n] is the quasi-Fermi level of
// node n that the assembly formed its column factors with, and flat[n] the
// flux that the element terms carry into node n when the quasi-Fermi level
// is level[n] everywhere. Indexed from 1.
struct HeatedRows {
  std::vector<char> node;
  std::vector<double> level, flat;
  bool holds(int n) const { return !node.empty() && node[static_cast<size_t>(n)] != 0; }
  // Sized for nn nodes, none marked, with the levels qf(1..nn): done by the
  // assembly at its first heated triangle.
  void start(int nn, const Array1<double>& qf) {
    node.assign(static_cast<size_t>(nn) + 1, 0);
    flat.assign(static_cast<size_t>(nn) + 1, 0.0);
    level.assign(qf.data(), qf.data() + nn);
    level.insert(level.begin(), 0.0);
  }
};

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
// The row is evaluated as sum_c val2(n, c) (U(c) - U0(c)) + lumped(n) U0(n)
// + flat(n), where U0 is U with one quasi-Fermi level E held flat
// everywhere, lumped(n) the density-proportional recombination on the
// diagonal (from fill_continuity) and flat(n) the flux that the element
// terms of val2 carry for U0. It is the same sum as the plain row product,
// without the cancellation of the large majority-carrier terms that would
// bury a small current in rounding. E is the new quasi-Fermi level of node
// n, for which triangles of one temperature carry no flux (flat(n) = 0);
// at a node of the heated rows E is the level that the assembly formed its
// factors with and flat(n) the flux it recorded for it.
//
// contact_row_sums forms these sums for one carrier (1 electrons, 2 holes)
// with the potential phi, the diagonal lumped, family() mapping object
// codes to families and the heated rows of the assembly (none: every
// triangle of one temperature), and stores them in the carrier's six
// current fields of sim.state (curnsource .. curnother, curpsource ..
// curpother).
void contact_row_sums(Simulation& sim, int carrier, const Array1<double>& phi,
                      const std::vector<double>& lumped, int (*family)(int),
                      const HeatedRows* heated = nullptr);
void contactcurrentn(Simulation& sim, const ContinuityRows& rows);
void contactcurrentp(Simulation& sim, const ContinuityRows& rows);

}  // namespace semitri
