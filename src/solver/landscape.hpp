// Localization landscapes: for each carrier kind the elliptic equation
// H u = 1, with H the effective-mass Hamiltonian of its band edge, is solved
// on the triangle mesh (natural boundaries everywhere), and 1/u is the
// effective potential. Electrons see the conduction-band edge; heavy and
// light holes the valence-band edge, their equation being solved for the
// hole energy and the result returned on the energy scale of potential.
//
// The potential energy of the equation is W = V - min V + s, s the shift of
// $landshiftEcv (0 without the card). Each routine fills the landscape
// potential (landpotn, landpothh, landpotlh) and, with $landscapeDOS, the
// landscape shift (landpot minus the band edge), which the carrier
// statistics add to the band edges; without it the shifts are zero. The
// solve works on the electron system (sprselectron, both value arrays
// cleared; rhsvec) and leaves u in slotn.
//
// Each routine stops the run, with a message naming the carrier, when the
// band edge is flat and the shift is not positive (W = 0 at every node: with
// no boundary row the equation is singular) or when a region's mass is not
// positive. A u that comes out not positive (a mesh too coarse where W is
// large) stops the run with $landscapeDOS and is warned of without it.
#pragma once

namespace semitri {

struct Simulation;

// The kinetic coefficient hbar^2 / (2 m m0), eV cm^2, of a mass m in units of
// the free-electron mass.
double landscape_coefficient(double mass);

void landscapen(Simulation& sim);   // masses effmass(1) along x, effmass(2) along y
void landscapehh(Simulation& sim);  // effmass(3); also sets evnode, clears landshiftlh
void landscapelh(Simulation& sim);  // effmass(4)

// The landscapes of a pass: electrons, heavy holes, then the light holes
// with $landwithlh, or else the light holes take the heavy-hole arrays.
void landscape_pass(Simulation& sim);

}  // namespace semitri
