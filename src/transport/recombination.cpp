#include "transport/recombination.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "materials/carrier_density.hpp"
#include "transport/element_fields.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

NodeRecombination node_recombination(const Settings& s, const Statistics& st, const Mesh& m,
                                     const Systems& sys, bool recombon, int i) {
  NodeRecombination r;

  const double t = sys.tlattice(i);
  const double kt = kBoltzmannEv * t;
  const int reg = m.noderegion(i);
  const double v = sys.potential(i);
  const double gap = m.gapnode(i);
  const double ev = v - gap;
  const double ln = sys.landshiftn(i), lh = sys.landshifthh(i), ll = sys.landshiftlh(i);

  // The factors are the node's densities over its Slotboom values, so that
  // the diagonal terms reproduce the densities of the statistics routine
  // exactly (its table interpolation included); the statistics functions
  // stand in where a density or a Slotboom value is out of range (and are
  // only evaluated there).
  const double xn = (sys.efn(i) - v) / kt, xp = (ev - sys.efp(i)) / kt;
  if (m.ndens(i) > 0.0 && std::abs(xn) < 600.0) {
    r.dn = m.ndens(i) * std::exp(-xn);
  } else {
    const double gn = transport_fermigamma(s, st, sys.efn(i) - v - ln, t, reg, -ln);
    r.dn = gn * m.ncnode(i) * std::exp(-ln / kt);
  }
  if (m.pdens(i) > 0.0 && std::abs(xp) < 600.0) {
    r.dp = m.pdens(i) * std::exp(-xp);
  } else {
    const double ghh =
        transport_fermigamma(s, st, ev + lh - sys.efp(i), t, s.ntotalregion + reg, lh);
    const double glh = transport_fermigamma(s, st, ev + ll - sys.efp(i), t, 0, ll);
    r.dp = ghh * m.nvnode(i) * std::exp(lh / kt) + glh * m.nvlhnode(i) * std::exp(ll / kt);
  }
  // The intrinsic product of the node's densities: n p exp((efp - efn)/kT),
  // the product n p would be with both quasi-Fermi levels at one energy.
  // Under Boltzmann statistics it is the density factors' product
  // dn dp exp(-gap/kT); under Fermi-Dirac statistics it carries the
  // degeneracy of the carriers, so the net rate vanishes at equilibrium in
  // degenerate material too.
  const double n = m.ndens(i), p = m.pdens(i);
  const double split = (sys.efp(i) - sys.efn(i)) / kt;
  if (n > 0.0 && p > 0.0) {
    const double np = n * p;
    r.ni2 = np > 1e-250 && std::abs(split) < 500.0
                ? np * std::exp(split)
                : std::exp(std::log(n) + std::log(p) + split);
  } else {
    r.ni2 = r.dn * r.dp * std::exp(-gap / kt);
  }
  r.ni = std::sqrt(r.ni2);

  const double b = s.radcoef.extent() >= reg && reg >= 1 ? s.radcoef(reg) : 0.0;
  const double c = s.augercoef.extent() >= reg && reg >= 1 ? s.augercoef(reg) : 0.0;
  r.krad = b;
  r.kauger = c * (n + p);
  if (s.ifshockley) {
    r.ksrh = 1.0 / ((n + r.ni) * m.taupnode(i) + (p + r.ni) * m.taunnode(i));
    const double nv = m.nvnode(i) + m.nvlhnode(i);
    if (s.usetraps && s.ntraplevel >= 1) {
      for (int l = 1; l <= s.ntraplevel; ++l) {
        if (m.trapnode1(l, i) == 0.0) continue;
        const auto [n1, p1] =
            trap_emission(m.ncnode(i), nv, m.trapnode3(l, i), m.trapnode2(l, i), gap, kt);
        r.ksrh += 1.0 / (m.trapnode5(l, i) * (n + n1) + m.trapnode4(l, i) * (p + p1));
      }
    }
    if (s.gaussiantraps && reg >= 1 && s.gtrapdensity.extent(1) >= reg &&
        s.gtrapdensity.extent(2) >= 1 && s.gtrapdensity(reg, 1) != 0.0) {
      // The pair of the discrete levels, n1 p1 = ni^2: the degeneracy
      // multiplies the electron emission and divides the hole emission, as
      // in the occupancy of the trapped charge. Dividing both by g would
      // make n1 p1 = ni^2 / g^2, a rate that is no net capture of the trap
      // whose charge enters the Poisson equation (in depletion it generates
      // up to g^2 times that trap's balance).
      const auto [n1, p1] =
          trap_emission(m.ncnode(i), nv, s.gtrapdegen(reg, 1), s.gtrapenergy(reg, 1), gap, kt);
      r.ksrh += 1.0 / (s.gtraptaup(reg, 1) * (n + n1) + s.gtraptaun(reg, 1) * (p + p1));
    }
  }
  const bool on = recombon;
  r.coef = r.ksrh + (on ? r.krad : 0.0) + (on && s.useauger ? r.kauger : 0.0);
  return r;
}

double calculaterecomb(const Settings& s, Mesh& m, int i, int carrier,
                       const NodeRecombination& r) {
  const double excess = m.ndens(i) * m.pdens(i) - r.ni2;
  m.ratenode(i, kRadrate) = r.krad != 0.0 ? r.krad * excess : 0.0;
  m.ratenode(i, kAugerrate) = r.kauger != 0.0 ? r.kauger * excess : 0.0;
  if (s.ifshockley) m.ratenode(i, kSrhrate) = r.ksrh * excess;

  return -r.coef * r.ni2 - optical_generation(s, m, i, carrier);
}

double optical_generation(const Settings& s, const Mesh& m, int i, int carrier) {
  if (!s.usegenfunc && !s.generation) return 0.0;
  const bool gets = s.onlyelegen ? carrier == 1 : (s.onlyholegen ? carrier == 2 : true);
  return gets ? s.lightscale * m.ratenode(i, kGenrate) : 0.0;
}

}  // namespace semitri
