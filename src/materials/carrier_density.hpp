// Carrier densities, ionised dopants and trapped charge at every node, with
// their derivatives, from the potential, the quasi-Fermi levels and the
// lattice temperature.
//
// Written into the mesh: ndens, pdens, densderiv(i, 1..3), iondop, trapocc,
// trapderiv and (Fermi-Dirac routine only) trapocclevel, trapderivlevel.
// Each derivative is minus the derivative of its quantity with respect to
// the potential at fixed quasi-Fermi levels: densderiv(i, 1) = d ndens/d efn,
// densderiv(i, 2) = d pdens/d efp, densderiv(i, 3) = d iondop/d (efn for
// donors, efp for acceptors). The landscape shifts and the quantum terms
// count as constants.
#pragma once

#include "common/array.hpp"
#include "materials/statistics.hpp"

namespace semitri {

struct Settings;
struct Mesh;

// The node fields that the densities are functions of (one entry per node,
// eV and K), and the quantum-correction switch.
struct CarrierFields {
  const Array1<double>& potential;    // conduction-band edge
  const Array1<double>& efn;
  const Array1<double>& efp;
  const Array1<double>& tlattice;
  const Array1<double>& landshiftn;   // subtracted from the electron energy
  const Array1<double>& landshifthh;  // added to the heavy-hole energy
  const Array1<double>& landshiftlh;  // added to the light-hole energy
  bool quantumdensity = false;        // add qdens(1, i), take qdens(2, i) as band edge
  // With quantumdensity: the derivative of qdens(1, i) by efn (per node),
  // added to densderiv(i, 1); none when null.
  const Array1<double>* qdensderiv = nullptr;
};

// Fermi-Dirac statistics through the table functions, with alloy
// broadening, Gaussian traps, discrete trap levels and the trap memory.
// Sets evnode = potential - gapnode at every node.
void carrierdensity(const Settings& s, const Statistics& st, const CarrierFields& f,
                    Array1<double>& evnode, Mesh& mesh);

// Boltzmann statistics, discrete trap levels only.
void carrierdensityboltz(const Settings& s, const CarrierFields& f, Array1<double>& evnode,
                         Mesh& mesh);

// Ionised fraction c of a dopant and its derivative dc (the derivative of c
// with respect to the potential, negated) for the reduced distance x =
// (energy + dopant energy)/kT: donors (degeneracy 2) c = 1/(1 + 2 e^x),
// acceptors (degeneracy 4) c = 1/(4 e^x + 1). Finite for every finite x.
void dopant_ionisation(bool donor, double x, double kt, double& c, double& dc);

// The emission densities of a discrete trap level at et eV below the
// conduction-band edge with degeneracy g, for the band densities nc and nv
// (heavy and light holes together): n1 = g nc exp(-et/kT) and
// p1 = nv exp((et - gap)/kT) / g. Their product is nc nv exp(-gap/kT), the
// intrinsic product, so that the level's occupancy at equilibrium does not
// depend on its lifetimes and its net capture vanishes there. The trapped
// charge and the level's recombination term both take them: one level, one
// steady state.
struct TrapEmission {
  double n1 = 0.0, p1 = 0.0;
};
TrapEmission trap_emission(double nc, double nv, double g, double et, double gap, double kt);

}  // namespace semitri
