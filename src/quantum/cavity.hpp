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

// Adds, triangle by triangle, the operator T(i, j) = A (dNi/dx dNj/dx +
// dNi/dy dNj/dy) + (1 + d_ij) (A / 12) k_t^2 into a.val and the second matrix
// B(i, j) = (1 + d_ij) (A / 12) k_t^2 into a.val2, k_t^2 the mean over the
// triangle's vertices of (2 pi n(r) / cavitypar)^2, r the node's region. Both
// are symmetric and B is positive definite when every index is positive; the
// eigenvalues are 1 + (k_mode / k)^2.
void assemble_cavity(std::ostream& out, const Settings& s, const Mesh& mesh, sprsmatrix& a);

// Solves the assembled pencil over [emin, emax] with neigel subspace
// vectors and writes the two files; a failed solve, or one that keeps no
// mode, stops the run (status 1) without writing them.
void feastcavity(Simulation& sim, double emin, double emax, int& info);

// cavitysolve (the run's stage, declared with the stages) assembles and calls
// feastcavity(0, 2).

}  // namespace semitri
