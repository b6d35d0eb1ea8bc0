// Recombination and generation at the nodes. Every recombination law has the
// form R = K (n p - ni^2): the continuity equations put the part K n p on the
// diagonal of their matrix (proportional to the density solved for) and the
// rest, -K ni^2, with the optical generation, into the load. One intrinsic
// product serves both parts and the records, so the net rate vanishes at
// equilibrium under either statistics: ni^2 is the product n p of the node's
// densities referred to one quasi-Fermi level, n p exp((efp - efn)/kT).
#pragma once

#include "materials/statistics.hpp"
#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"
#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// The recombination of node i as the continuity equations split it.
struct NodeRecombination {
  double dn = 0.0;     // electron density factor: ndens = dn exp((efn - potential)/kT)
  double dp = 0.0;     // hole density factor: pdens = dp exp((potential - gap - efp)/kT)
  double ni2 = 0.0;    // intrinsic product n p exp((efp - efn)/kT), cm^-6
  double ni = 0.0;     // its square root
  double krad = 0.0;   // radiative coefficient B (when given), cm^3/s
  double kauger = 0.0; // C (n + p) (when given), cm^3/s
  double ksrh = 0.0;   // Shockley-Read-Hall with the trap levels, cm^3/s (with $ifshockley)
  double coef = 0.0;   // K of the laws active in the continuity equations
};

// Evaluates the laws of node i for the present densities, quasi-Fermi levels
// and temperature. The radiative and Auger laws are active once the
// bias-point iteration has switched recombination on (recombon); the
// Shockley-Read-Hall law and the trap levels with $ifshockley.
NodeRecombination node_recombination(const Settings& s, const Statistics& st, const Mesh& m,
                                     const Systems& sys, bool recombon, int i);
NodeRecombination node_recombination(const Simulation& sim, int i);

// The load part of the net rate R - G at node i for carrier 1 (electrons) or
// 2 (holes), cm^-3 s^-1: -K ni^2 of the active laws less the optical
// generation the carrier receives. Records the node's radiative,
// Shockley-Read-Hall and Auger rates.
double calculaterecomb(Simulation& sim, int i, int carrier);

// The same with the laws already evaluated.
double calculaterecomb(const Settings& s, Mesh& m, int i, int carrier,
                       const NodeRecombination& r);

// The optical generation rate that carrier 1 or 2 receives at node i
// (lightscale times the node rate, under the generation switches).
double optical_generation(const Settings& s, const Mesh& m, int i, int carrier);

}  // namespace semitri
