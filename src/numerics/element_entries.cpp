/*
 * Prepares two tables for element assembly: where each vertex pair's matrix entry is stored, and
 * the unit-area products of the shape functions. The position table is cached in the shared
 * systems state, while the products are recomputed from the quadrature rule at each call.
 */
#include "numerics/element_entries.hpp"

#include <algorithm>

#include "numerics/sprs_entry.hpp"

namespace semitri {

const Array2<int>& element_entries(std::ostream& out, const Mesh& mesh, Systems& sys) {
  const sprsmatrix& a = sys.sprspoisson;
  Array2<int>& t = sys.elementry;
  if (t.extent(1) == 9 && t.extent(2) == mesh.nelem && sys.elementrylen == a.len) return t;
  t.allocate(9, std::max(mesh.nelem, 0));
  for (int e = 1; e <= mesh.nelem; ++e)
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        const int row = mesh.elemnode(i, e), col = mesh.elemnode(j, e);
        const int k = sprsfind(a, row, col);
        // The same refusal as an entry added one by one.
        if (k == 0) sprsadd(out, row, col, sys.sprspoisson, 0.0);
        // Row vertex 2 with column vertex 3 goes to 3 * 1 + 3 = 6.
        t(3 * (i - 1) + j, e) = k;
      }
  sys.elementrylen = a.len;
  return t;
}

ElementMass element_mass(const Systems& sys) {
  ElementMass r{};
  for (int q = 1; q <= sys.quadnpt; ++q) {
    // The coordinates sum to 1, so the nine products sum to the total weight.
    const double l[3] = {sys.quadx(q), sys.quady(q), 1.0 - sys.quadx(q) - sys.quady(q)};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] += sys.quadw(q) * l[i] * l[j];
  }
  return r;
}

}  // namespace semitri
