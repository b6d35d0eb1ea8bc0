// The electron and hole continuity equations: their assembly in the
// Slotboom variables u = exp((efn - potential)/kT) and
// v = exp((potential - gap - efp)/kT) (linear systems 2 and 3), and the steps
// that solve them at fixed potential and carrier densities, rewrite efn and
// efp and compute the terminal currents.
//
// The scheme is Galerkin on the linear triangles with exponential fitting:
// inside a triangle the density is a factor that follows the band edge times
// the Slotboom factor of the first vertex; the factor is integrated by the
// quadrature rule, and each column of the element matrix carries the factor
// that refers its node's Slotboom value to the first vertex. The
// density-proportional parts of the recombination enter the diagonal and
// their ni^2 parts the load, both lumped to the vertices (a third of each
// triangle's area), so that they cancel at every node at equilibrium; the
// optical generation and the impact ionisation enter the load as integrals
// of their linear interpolants against the shape functions.
#pragma once

#include <vector>

#include "transport/terminal_currents.hpp"

namespace semitri {

struct Simulation;

// What the terminal currents need of an assembly besides val2: the
// density-proportional recombination that each node's diagonal received
// (lumped, per unit Slotboom value), and the rows of the nodes that touch a
// triangle whose vertices and element do not share one temperature.
struct ContinuityRows {
  std::vector<double> lumped;
  HeatedRows heated;
};

// Assembles system 2 (sprselectron, rhsvec) for carrier 1 or system 3
// (sprshole) for carrier 2: element terms, a copy of the matrix in val2,
// the Schottky emission terms (electrons) and the contact rows. A triangle
// takes one temperature, its element temperature, for its density factor
// and its column factors alike; where its vertices are at other
// temperatures the column factors depend on the present quasi-Fermi
// levels, so that the fixed point of the steps carries the flux
// mu n grad(efn) (mu p grad(efp)) whatever the energy reference. An element
// matrix that does not fit a double stops the run with a message naming
// the triangle.
ContinuityRows fill_continuity(Simulation& sim, int carrier);
// The two assemblies; the flag is not read.
void fillddn(Simulation& sim, int flag);
void fillddp(Simulation& sim, int flag);

// One electron step: element fields (a parallel loop over the triangles),
// assembly, solve, efn, terminal currents (drain, source, gate and other in
// A per unit depth; base and reference as carrier fluxes).
void ddsolve(Simulation& sim);
// One hole step: assembly, solve, efp, terminal currents.
void ddsolvehole(Simulation& sim);

// The quasi-Fermi levels from the solved Slotboom variables, with the
// repairs of a solution value that is zero (1e-300, one message line) or
// negative (the node is marked in badnode and counts by its absolute value)
// and the bounds of the bias point: efn not below contfermimin (one kT
// lower with $heatiterative), efp not above contfermimax. A value that is
// not finite stops the run.
void efn_from_slotn(Simulation& sim);
void efp_from_slotp(Simulation& sim);

// The element fields of every triangle: gradpotx, gradpoty and efieldx,
// efieldy (the first step of ddsolve).
void update_element_fields(Simulation& sim);

}  // namespace semitri
