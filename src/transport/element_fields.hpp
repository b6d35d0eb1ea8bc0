// Names of the columns of the per-triangle field arrays and of the per-node
// rate records (Mesh::elemfield and Mesh::ratenode).
#pragma once

namespace semitri {

// elemfield(e, k): the gradient of potential (eV/cm), the electric field
// seen by the carriers (V/cm, the gradient of potential less its band-offset
// term), and the electron and hole current densities (A/cm^2).
inline constexpr int kGradpotx = 1;
inline constexpr int kGradpoty = 2;
inline constexpr int kEfieldx = 3;
inline constexpr int kEfieldy = 4;
inline constexpr int kJnx = 5;
inline constexpr int kJny = 6;
inline constexpr int kJpx = 7;
inline constexpr int kJpy = 8;

// ratenode(i, k), cm^-3 s^-1: radiative, Shockley-Read-Hall (with traps) and
// Auger recombination, and the optical generation before lightscale.
inline constexpr int kRadrate = 1;
inline constexpr int kSrhrate = 2;
inline constexpr int kAugerrate = 3;
inline constexpr int kGenrate = 4;

}  // namespace semitri
