// Carrier densities integrated over a triangle for the exponential fitting
// of the continuity equations. Inside a triangle a density is a factor that
// follows the band edge times the Slotboom factor of the triangle's first
// vertex; these routines give the quadrature sum of that factor times the
// triangle's area (cm^-1), with the energies of the exponent (a), of the
// Fermi-Dirac correction (b) and the landscape shift (s) given at the three
// vertices and interpolated linearly.
//
// The sums are formed with the largest exponent taken out, so that a caller
// that multiplies them by a further exponential (a column factor, a
// Slotboom factor) can add the exponents first and overflow only when the
// product itself does not fit. They read only their arguments and the
// mesh, rule and table arrays, so element loops may call them from many
// threads at once.
#pragma once

#include <cmath>

#include "materials/statistics.hpp"
#include "mesh/mesh.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/systems.hpp"
#include "run/settings.hpp"

namespace semitri {

// The value sum * exp(logscale).
struct ScaledSum {
  double sum = 0.0;
  double logscale = 0.0;
  double value() const { return sum == 0.0 ? 0.0 : sum * std::exp(logscale); }
  // sum * exp(logscale + x), the value times exp(x)
  double times_exp(double x) const { return sum == 0.0 ? 0.0 : sum * std::exp(logscale + x); }
};

// What the element routines read, bundled.
struct ElementData {
  const Settings& s;
  const Statistics& st;
  const Mesh& m;
  const Systems& sys;
};

// Electrons: Nc exp(a/kT) gamma(b, region, -s); Boltzmann when `fermi` is
// false (gamma = 1).
ScaledSum electron_density_sum(const ElementData& d, int e, const VertexValues& a,
                               const VertexValues& b, const VertexValues& s, bool fermi);
// Holes: Nv exp(ah/kT) gamma(bh, N + region, sh) + Nvlh exp(al/kT) gamma(bl, 0, 0).
ScaledSum hole_density_sum(const ElementData& d, int e, const VertexValues& ah,
                           const VertexValues& bh, const VertexValues& al,
                           const VertexValues& bl, const VertexValues& sh, bool fermi);

double integratedensityn(const ElementData& d, int e, const VertexValues& a,
                         const VertexValues& b, const VertexValues& s);
double integratedensityp(const ElementData& d, int e, const VertexValues& ah,
                         const VertexValues& bh, const VertexValues& al,
                         const VertexValues& bl, const VertexValues& sh);
double integrateboltzn(const ElementData& d, int e, const VertexValues& a);
double integrateboltzp(const ElementData& d, int e, const VertexValues& ah,
                       const VertexValues& al);

// The quadrature rule of the Boltzmann sums taken out of the systems once
// for a loop over many triangles: the barycentric coordinates (the third as
// 1 - l1 - l2, as the sums form it) and the weights of each point.
struct BoltzmannRule {
  int np = 0;
  double l1[kQuadCapacity], l2[kQuadCapacity], l3[kQuadCapacity], w[kQuadCapacity];
  explicit BoltzmannRule(const Systems& sys);
};
// electron_density_sum(d, e, a, b, s, false) and hole_density_sum(d, e, ah,
// bh, al, bl, sh, false) with the rule taken out: the same values bit for
// bit.
ScaledSum boltzmann_electron_sum(const BoltzmannRule& rule, const Mesh& m, int e,
                                 const VertexValues& a);
ScaledSum boltzmann_hole_sum(const BoltzmannRule& rule, const Mesh& m, int e,
                             const VertexValues& ah, const VertexValues& al);

// The vertex triples the continuity assemblies and the current densities
// pass, from the present potential, quasi-Fermi levels and landscape shifts.
// Electrons: a_k = V1 - (Vk + Lnk), b_k = efn_k - Vk - Lnk, s_k = Lnk.
// Holes, with Ev = potential - gap: ah_k = (Evk + Hhk) - Ev1, bh_k = Evk + Hhk
// - efp_k, al_k and bl_k the same with the light-hole shift, sh_k = Hhk.
struct ElectronTriples {
  VertexValues a, b, s;
};
struct HoleTriples {
  VertexValues ah, bh, al, bl, sh;
};
ElectronTriples electron_triples(const Mesh& m, const Systems& sys, int e);
HoleTriples hole_triples(const Mesh& m, const Systems& sys, int e);

// The harmonic forms: area / sum(w / integrand).
double integratedensityn2(const ElementData& d, int e, const VertexValues& a,
                          const VertexValues& b, const VertexValues& s);
double integratedensityp2(const ElementData& d, int e, const VertexValues& ah,
                          const VertexValues& bh, const VertexValues& al,
                          const VertexValues& bl, const VertexValues& sh);

}  // namespace semitri
