// The Dirichlet row of one contact node in a system on the common pattern,
// through the node's boundary-index slots: its column leaves the other rows
// (their right-hand sides take the known value times the entry), its row
// becomes the identity row. `diagonal`, when given, is an array on the
// pattern whose diagonal entry of the node is set to 1 as well.
#pragma once

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

inline void eliminate_contact_node(const Mesh& m, int object, int slot, sprsmatrix& a,
                                   Array1<double>& rhscont, double value,
                                   Array1<double>* diagonal = nullptr) {
  for (int s = 1; s <= m.flbp.extent(2); ++s) {
    const int kind = m.flbp(1, s, slot, object);
    const int p = m.flbp(2, s, slot, object);
    if (kind == 1) {
      rhscont(a.irow(p)) -= a.val(p) * value;
      a.val(p) = 0.0;
    } else if (kind == 2) {
      a.val(p) = 1.0;
      if (diagonal) (*diagonal)(p) = 1.0;
    } else if (kind == 3) {
      a.val(p) = 0.0;
    }
  }
}

}  // namespace semitri
