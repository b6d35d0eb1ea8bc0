// Per-triangle tables of the assembly: the positions of a triangle's nine
// matrix entries in the common pattern, and the element product of the
// linear shape functions that the quadrature rule gives.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// The position in the value arrays of the entry (row vertex i, column vertex
// j) of every triangle, at elementry(3 (i - 1) + j, e), vertices in elemnode
// order. Built from the pattern of sprspoisson at the first call and kept in
// sys (rebuilt when the mesh or the pattern has changed size). A pair that
// the pattern does not hold stops the run with "Error! filling the
// sprsmatrix" and the entry.
const Array2<int>& element_entries(std::ostream& out, const Mesh& mesh, Systems& sys);

// The integrals over a triangle of unit area of N_i N_j by the quadrature
// rule of sys, m[i][j] (vertices from 0): for a rule exact for quadratics
// (1 + delta_ij) / 12. The element product of a triangle of area A is
// A m[i][j]: integrateelement gives r_i = A sum_j m[i][j] f_j.
struct ElementMass {
  double m[3][3];
};
ElementMass element_mass(const Systems& sys);

}  // namespace semitri
