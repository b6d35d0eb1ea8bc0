// The cavity-mode run: a scalar wave operator on the triangle mesh from the
// wavelength cavitypar and the refractive index of each region, handed to
// the contour-integral eigensolver; mode values in ".caval", mode fields in
// ".cavTE" (no bias tag).
#pragma once

#include <ostream>

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"
#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// Adds the operator T(i, j) = A (dNi/dx dNj/dx + dNi/dy dNj/dy)
// + (1 + d_ij) (A / 12) k_j^2 into a.val, k_j = 2 pi n(r_j) / cavitypar with
// r_j the region of the column's node, and nothing but zeros into a.val2.
void assemble_cavity(std::ostream& out, const Settings& s, const Mesh& mesh, sprsmatrix& a);

// Solves the assembled operator over [emin, emax] with neigel subspace
// vectors and writes the two files.
void feastcavity(Simulation& sim, double emin, double emax, int& info);

// cavitysolve (the run's stage, declared with the stages) assembles and calls
// feastcavity(0, 2).

}  // namespace semitri
