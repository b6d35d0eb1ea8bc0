// The Poisson equation for the conduction-band edge `potential` (eV, electrons
// counted positive): -div(eps grad potential) = q (n - p - dopextra - iondop -
// trapocc), on linear triangles. fillpoisson assembles it into sprspoisson
// and the right-hand-side parts; the contact rows come from
// setcontactpoisson.
#pragma once

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

struct Simulation;

// iter 0: permittivity matrix (kept in val2), band offsets and polarization
// charge into rhspol; densities cleared. iter >= 1: densities, charge into
// rhsload and its derivative on the saved matrix: per entry into poisjac
// (the consistent element product, for the Newton matrix) and its row sums
// into rhsdiag. iter -2
// (pulse mode): densities and charge without the derivative. Every call then
// adds the boundary-edge terms and the contact rows and forms rhsvec.
void fillpoisson(Simulation& sim, int iter);

// Subtracts the polarization charge (elementary charges per cm^2 of the
// region's $polcharge values, y component first) from rhspol.
void polarizationcharge(const Mesh& mesh, Systems& sys);

// Adds -15 x (edge length) to rhsbnd at both ends of every edge of the
// objects of code 11.
void boundaryedgeterm(const Mesh& mesh, Systems& sys);

// Half the distance between nodes i and j, cm.
double halfedgelength(const Mesh& mesh, int i, int j);

// The carrier densities of the present state by the statistics the deck
// chose (Boltzmann or Fermi-Dirac).
void evaluate_carrier_densities(Simulation& sim);

}  // namespace semitri
