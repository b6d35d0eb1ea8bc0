/*
 * Integrates electron and hole densities over one triangle by quadrature, from energies given at
 * its three vertices and interpolated linearly to the points. The triple builders make those
 * energies from the present potentials, quasi-Fermi levels and shifts, and the density sums divide
 * them by the triangle's kT. Each scaled sum keeps its largest exponent apart in logscale, for the
 * caller to combine with its own exponent. The rule-based Boltzmann sums repeat the arithmetic of
 * the general ones in the same order, so a change to one must be made in the other. The harmonic
 * forms at the end apply their exponentials directly and return plain numbers.
 */
#include "transport/density_integrals.hpp"

#include <algorithm>
#include <limits>

#include "common/constants.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

// Size of the per-point stack arrays below. The routines that loop to sys.quadnpt do not clamp it,
// so it must not exceed this.
constexpr int kMaxPoints = kQuadCapacity;

// Only two barycentric coordinates are stored per point. At l1 = 0.5, l2 = 0.25 the third is 0.25,
// giving 0.5 f1 + 0.25 f2 + 0.25 f3.
double interpolate(const Systems& sys, int q, const VertexValues& f) {
  const double l1 = sys.quadx(q), l2 = sys.quady(q), l3 = 1.0 - l1 - l2;
  return l1 * f(1) + l2 * f(2) + l3 * f(3);
}

// The exponents x(q) = f(q) / kT at every point and their largest value.
double exponents(const Systems& sys, const VertexValues& f, double kt, double* x) {
  // Any finite exponent replaces this start value. With no points it would be returned as it is,
  // so callers leave before this when the rule is empty.
  double top = -std::numeric_limits<double>::infinity();
  for (int q = 1; q <= sys.quadnpt; ++q) {
    x[q - 1] = interpolate(sys, q, f) / kt;
    top = std::max(top, x[q - 1]);
  }
  return top;
}

}  // namespace

ScaledSum electron_density_sum(const ElementData& d, int e, const VertexValues& a,
                               const VertexValues& b, const VertexValues& s, bool fermi) {
  ScaledSum r;
  const int np = d.sys.quadnpt;
  // An empty rule gives sum 0 and logscale 0, which value() and times_exp() turn into 0.
  if (np < 1) return r;
  const double t = d.m.telement(e), kt = kBoltzmannEv * t;
  const int reg = d.m.elemregion(e);
  double x[kMaxPoints];
  const double top = exponents(d.sys, a, kt, x);
  double sum = 0.0;
  for (int q = 1; q <= np; ++q) {
    // The largest exponent contributes exactly 1 and the others less or equal. Exponents 800 and
    // 798 become 1 and about 0.135 with logscale 800, whereas exp(800) itself overflows a double.
    double f = std::exp(x[q - 1] - top);
    // The correction is left out of top: it multiplies the scaled factor, and logscale stays
    // purely the exponent of a.
    if (fermi)
      f *= transport_fermigamma(d.s, d.st, interpolate(d.sys, q, b), t, reg,
                                -interpolate(d.sys, q, s));
    sum += d.sys.quadw(q) * f;
  }
  r.sum = d.m.elemarea(e) * d.m.ncelem(e) * sum;
  r.logscale = top;
  return r;
}

ScaledSum hole_density_sum(const ElementData& d, int e, const VertexValues& ah,
                           const VertexValues& bh, const VertexValues& al,
                           const VertexValues& bl, const VertexValues& sh, bool fermi) {
  ScaledSum r;
  const int np = d.sys.quadnpt;
  if (np < 1) return r;
  const double t = d.m.telement(e), kt = kBoltzmannEv * t;
  const int reg = d.m.elemregion(e);
  double xh[kMaxPoints], xl[kMaxPoints];
  // Without landscape shifts (or with equal ones) the heavy- and light-hole
  // exponents are the same numbers: their exponentials are taken once.
  const bool same = ah(1) == al(1) && ah(2) == al(2) && ah(3) == al(3);
  const double toph = exponents(d.sys, ah, kt, xh);
  // Both bands share one top, so their terms can be added under a single logscale. When the
  // exponents agree, xl is never filled and must not be read.
  const double top = same ? toph : std::max(toph, exponents(d.sys, al, kt, xl));
  const double nv = d.m.nvelem(e), nvlh = d.m.nvlhelem(e);
  double sum = 0.0;
  for (int q = 1; q <= np; ++q) {
    const double eh = std::exp(xh[q - 1] - top);
    // The two bands have different densities of states, so these enter per point rather than as
    // one factor outside the sum, as for electrons.
    double fh = nv * eh;
    double fl = nvlh * (same ? eh : std::exp(xl[q - 1] - top));
    if (fermi) {
      // Heavy holes use table indices after those of the electrons: with 3 regions, region 2 is
      // passed as 5. Light holes pass index 0 and no shift.
      fh *= transport_fermigamma(d.s, d.st, interpolate(d.sys, q, bh), t,
                                 d.s.ntotalregion + reg, interpolate(d.sys, q, sh));
      fl *= transport_fermigamma(d.s, d.st, interpolate(d.sys, q, bl), t, 0, 0.0);
    }
    sum += d.sys.quadw(q) * (fh + fl);
  }
  r.sum = d.m.elemarea(e) * sum;
  r.logscale = top;
  return r;
}

BoltzmannRule::BoltzmannRule(const Systems& sys) {
  // Keeps the copies inside the fixed arrays; a negative count becomes 0, for which the sums
  // return zero.
  np = std::clamp(sys.quadnpt, 0, kQuadCapacity);
  for (int q = 1; q <= np; ++q) {
    l1[q - 1] = sys.quadx(q);
    l2[q - 1] = sys.quady(q);
    l3[q - 1] = 1.0 - l1[q - 1] - l2[q - 1];
    w[q - 1] = sys.quadw(q);
  }
}

namespace {

// exponents() over the rule taken out.
double rule_exponents(const BoltzmannRule& rule, const VertexValues& f, double kt, double* x) {
  double top = -std::numeric_limits<double>::infinity();
  const double f1 = f(1), f2 = f(2), f3 = f(3);
  for (int q = 0; q < rule.np; ++q) {
    // Same order of operations as interpolate() followed by the division. Regrouping, or
    // multiplying by 1/kt, could change the last bits and break the equality with the general
    // sums.
    x[q] = (rule.l1[q] * f1 + rule.l2[q] * f2 + rule.l3[q] * f3) / kt;
    top = std::max(top, x[q]);
  }
  return top;
}

}  // namespace

ScaledSum boltzmann_electron_sum(const BoltzmannRule& rule, const Mesh& m, int e,
                                 const VertexValues& a) {
  ScaledSum r;
  if (rule.np < 1) return r;
  const double kt = kBoltzmannEv * m.telement(e);
  double x[kMaxPoints];
  const double top = rule_exponents(rule, a, kt, x);
  double sum = 0.0;
  for (int q = 0; q < rule.np; ++q) sum += rule.w[q] * std::exp(x[q] - top);
  r.sum = m.elemarea(e) * m.ncelem(e) * sum;
  r.logscale = top;
  return r;
}

ScaledSum boltzmann_hole_sum(const BoltzmannRule& rule, const Mesh& m, int e,
                             const VertexValues& ah, const VertexValues& al) {
  ScaledSum r;
  if (rule.np < 1) return r;
  const double kt = kBoltzmannEv * m.telement(e);
  double xh[kMaxPoints], xl[kMaxPoints];
  const bool same = ah(1) == al(1) && ah(2) == al(2) && ah(3) == al(3);
  const double toph = rule_exponents(rule, ah, kt, xh);
  const double top = same ? toph : std::max(toph, rule_exponents(rule, al, kt, xl));
  const double nv = m.nvelem(e), nvlh = m.nvlhelem(e);
  double sum = 0.0;
  if (same) {
    for (int q = 0; q < rule.np; ++q) {
      // One exponential serves both bands. The two products stay separate because (nv + nvlh) * eh
      // may round differently from the general sum.
      const double eh = std::exp(xh[q] - top);
      sum += rule.w[q] * (nv * eh + nvlh * eh);
    }
  } else {
    for (int q = 0; q < rule.np; ++q)
      sum += rule.w[q] * (nv * std::exp(xh[q] - top) + nvlh * std::exp(xl[q] - top));
  }
  r.sum = m.elemarea(e) * sum;
  r.logscale = top;
  return r;
}

ElectronTriples electron_triples(const Mesh& m, const Systems& sys, int e) {
  ElectronTriples t;
  // Vertex 1 is the common reference, without its shift. Potentials 0.5, 0.4 and 0.3 with no
  // shifts give a = 0, 0.1 and 0.2; a caller brings the reference back through an exponent such as
  // (efn - v1) / kT.
  const double v1 = sys.potential(m.elemnode(1, e));
  for (int k = 1; k <= 3; ++k) {
    const int j = m.elemnode(k, e);
    const double v = sys.potential(j), l = sys.landshiftn(j);
    t.a(k) = v1 - (v + l);
    // Only b depends on the quasi-Fermi level, so Boltzmann sums, which use a alone, stay valid
    // when efn changes.
    t.b(k) = sys.efn(j) - v - l;
    t.s(k) = l;
  }
  return t;
}

HoleTriples hole_triples(const Mesh& m, const Systems& sys, int e) {
  HoleTriples t;
  const int j1 = m.elemnode(1, e);
  // The reference is the unshifted valence edge of vertex 1, so ah(1) is that vertex's heavy-hole
  // shift up to rounding.
  const double ev1 = sys.potential(j1) - m.gapnode(j1);
  for (int k = 1; k <= 3; ++k) {
    const int j = m.elemnode(k, e);
    const double ev = sys.potential(j) - m.gapnode(j);
    const double hh = sys.landshifthh(j), lh = sys.landshiftlh(j);
    t.ah(k) = (ev + hh) - ev1;
    t.bh(k) = ev + hh - sys.efp(j);
    // Formed exactly like ah, so equal shifts give identical numbers and the exact comparison in
    // the hole sums succeeds.
    t.al(k) = (ev + lh) - ev1;
    t.bl(k) = ev + lh - sys.efp(j);
    t.sh(k) = hh;
  }
  return t;
}

double integratedensityn(const ElementData& d, int e, const VertexValues& a,
                         const VertexValues& b, const VertexValues& s) {
  // The exponent is multiplied back here, so a large logscale can overflow in this form.
  return electron_density_sum(d, e, a, b, s, true).value();
}

double integratedensityp(const ElementData& d, int e, const VertexValues& ah,
                         const VertexValues& bh, const VertexValues& al,
                         const VertexValues& bl, const VertexValues& sh) {
  return hole_density_sum(d, e, ah, bh, al, bl, sh, true).value();
}

double integrateboltzn(const ElementData& d, int e, const VertexValues& a) {
  // Fills the b and s arguments, which are not read when fermi is false.
  const VertexValues zero;
  return electron_density_sum(d, e, a, zero, zero, false).value();
}

double integrateboltzp(const ElementData& d, int e, const VertexValues& ah,
                       const VertexValues& al) {
  const VertexValues zero;
  return hole_density_sum(d, e, ah, zero, al, zero, zero, false).value();
}

double integratedensityn2(const ElementData& d, int e, const VertexValues& a,
                          const VertexValues& b, const VertexValues& s) {
  const int np = d.sys.quadnpt;
  // Without points the division below would be by a zero sum.
  if (np < 1) return 0.0;
  const double t = d.m.telement(e), kt = kBoltzmannEv * t;
  const int reg = d.m.elemregion(e);
  double sum = 0.0;
  for (int q = 1; q <= np; ++q) {
    const double f = d.m.ncelem(e) * std::exp(interpolate(d.sys, q, a) / kt) *
                     transport_fermigamma(d.s, d.st, interpolate(d.sys, q, b), t, reg,
                                          -interpolate(d.sys, q, s));
    // Summing reciprocals lets the lowest densities dominate: weights 0.5 and 0.5 with densities 1
    // and 4 give area / 0.625 = 1.6 area, against 2.5 area for the direct sum.
    sum += d.sys.quadw(q) / f;
  }
  return d.m.elemarea(e) / sum;
}

double integratedensityp2(const ElementData& d, int e, const VertexValues& ah,
                          const VertexValues& bh, const VertexValues& al,
                          const VertexValues& bl, const VertexValues& sh) {
  const int np = d.sys.quadnpt;
  if (np < 1) return 0.0;
  const double t = d.m.telement(e), kt = kBoltzmannEv * t;
  const int reg = d.m.elemregion(e);
  double sum = 0.0;
  for (int q = 1; q <= np; ++q) {
    // Heavy and light holes are added before the reciprocal is taken; separate harmonic sums for
    // the bands would not add up to the same value.
    const double f =
        d.m.nvelem(e) * std::exp(interpolate(d.sys, q, ah) / kt) *
            transport_fermigamma(d.s, d.st, interpolate(d.sys, q, bh), t,
                                 d.s.ntotalregion + reg, interpolate(d.sys, q, sh)) +
        d.m.nvlhelem(e) * std::exp(interpolate(d.sys, q, al) / kt) *
            transport_fermigamma(d.s, d.st, interpolate(d.sys, q, bl), t, 0, 0.0);
    sum += d.sys.quadw(q) / f;
  }
  return d.m.elemarea(e) / sum;
}

}  // namespace semitri
