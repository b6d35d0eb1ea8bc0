#include "materials/carrier_density.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "common/threads.hpp"
#include "materials/gauss_trap_table.hpp"
#include "materials/statistics_functions.hpp"
#include "mesh/mesh.hpp"
#include "run/settings.hpp"

namespace semitri {

namespace {

// Charge of the discrete trap level (value v) and minus its derivative with
// respect to the potential (w), from the carrier densities n, p and their
// stored derivatives dn, dp.
struct LevelCharge {
  double v = 0.0, w = 0.0;
};

LevelCharge discrete_level(double nt, double et, double g, double taun, double taup, double n,
                           double p, double dn, double dp, double nc, double nvsum, double gap,
                           double kt) {
  const auto [n1, p1] = trap_emission(nc, nvsum, g, et, gap, kt);
  const double s = ((n + n1) / taun + (p + p1) / taup) / nt;
  // With n, p, n1 and p1 all vanishing (deep cold) the occupancy is
  // undetermined; the level then holds no charge.
  if (s == 0.0) return {};
  const double dnn = dn / (taun * nt);
  const double dpp = dp / (taup * nt);
  LevelCharge q;
  if (nt > 0.0) {
    const double u = (n1 / taun + p / taup) / nt;  // empty (positive) donor-like traps
    q.v = nt * u / s;
    q.w = nt * (dpp * s - (dpp + dnn) * u) / (s * s);
  } else {
    const double u = (p1 / taup + n / taun) / nt;  // filled (negative) acceptor-like traps
    q.v = nt * u / s;
    q.w = nt * (dnn * s - (dnn + dpp) * u) / (s * s);
  }
  return q;
}

}  // namespace

TrapEmission trap_emission(double nc, double nv, double g, double et, double gap, double kt) {
  return {nc * g * std::exp(-et / kt), nv * std::exp((et - gap) / kt) / g};
}

namespace {

template <bool kFermiDirac>
void densities(const Settings& s, const Statistics* st, const CarrierFields& f,
               Array1<double>& evnode, Mesh& m) {
  const int nn = m.totalnode;
  const int nreg = s.ntotalregion;
  const bool qd = f.quantumdensity;
  // Each node writes only its own entries.
#pragma omp parallel for schedule(static) num_threads(loop_team(nn))
  for (int i = 1; i <= nn; ++i) {
    const double pot = f.potential(i);
    const double gap = m.gapnode(i);
    evnode(i) = pot - gap;
    const double b = evnode(i) - f.efp(i);
    double ec = pot;
    // The quantum band edge; the Boltzmann routine takes it without the
    // band-gap condition. qdens(2) is an energy of the cross-section lines,
    // which add vshift to the potential.
    const double qedge = m.qdens(2, i) - s.vshift;
    if (qd && m.qdens(1, i) != 0.0 && qedge > pot && (!kFermiDirac || gap != 0.0)) ec = qedge;
    const double a = f.efn(i) - ec;

    const double t = f.tlattice(i);
    const double kt = kBoltzmannEv * t;
    const int r = m.noderegion(i);
    const double ln = f.landshiftn(i), lhh = f.landshifthh(i), llh = f.landshiftlh(i);
    const double nc = m.ncnode(i), nv = m.nvnode(i), nvl = m.nvlhnode(i);

    if constexpr (kFermiDirac) {
      m.ndens(i) = nc * fermihalf(s, *st, a - ln, t, r, -ln);
      m.pdens(i) = nv * fermihalf(s, *st, b + lhh, t, nreg + r, lhh) +
                   nvl * fermihalf(s, *st, b + llh, t, 0, llh);
      m.densderiv(i, 1) = nc * fermihalfderiv(s, *st, a - ln, t, r, -ln);
      m.densderiv(i, 2) = -nv * fermihalfderiv(s, *st, b + lhh, t, nreg + r, lhh) -
                          nvl * fermihalfderiv(s, *st, b + llh, t, 0, llh);
    } else {
      // One exponential per band; the heavy and light holes share theirs
      // when their energies are the same (no landscape shifts).
      const BoltzmannPair en = boltzmannexp_pair(a - ln, t);
      const double bh = b + lhh, bl = b + llh;
      const BoltzmannPair eh = boltzmannexp_pair(bh, t);
      const BoltzmannPair el = bl == bh ? eh : boltzmannexp_pair(bl, t);
      m.ndens(i) = nc * en.value;
      m.pdens(i) = nv * eh.value + nvl * el.value;
      m.densderiv(i, 1) = nc * en.deriv;
      m.densderiv(i, 2) = -nv * eh.deriv - nvl * el.deriv;
    }
    if (qd) {
      m.ndens(i) += m.qdens(1, i);
      if (f.qdensderiv) m.densderiv(i, 1) += (*f.qdensderiv)(i);
    }

    // Dopant ionisation.
    const double dop = m.dopnode(i);
    double c = 0.0, dc = 0.0;
    if (dop > 0.0)
      dopant_ionisation(true, (a + m.dopenergy(i)) / kt, kt, c, dc);
    else if (dop < 0.0)
      dopant_ionisation(false, (b + m.dopenergy(i)) / kt, kt, c, dc);
    m.iondop(i) = dop * c;
    m.densderiv(i, 3) = dop * dc;

    double occ = 0.0, deriv = 0.0;
    // Gaussian trap distributions (first level of the region).
    double gauss_occ = 0.0, gauss_deriv = 0.0;
    if constexpr (kFermiDirac) {
      if (s.gaussiantraps) {
        const int type = s.gtraptype(r);
        const double d = std::abs(s.gtrapdensity(r, 1));
        const double et = s.gtrapenergy(r, 1);
        const bool electron_type = type == 1 || type == 11;
        const bool hole_type = type == 2 || type == 21;
        if (electron_type || hole_type) {
          const double e = electron_type ? a - et : pot - f.efp(i) + et;
          const double occupancy = trapoccupancy(*st, e, t, r);
          const double slope = trapoccupancyderiv(*st, e, t, r);
          switch (type) {
            case 1: gauss_occ = -d * occupancy; break;
            case 11: gauss_occ = d * (1.0 - occupancy); break;
            case 2: gauss_occ = d * occupancy; break;
            default: gauss_occ = -d * (1.0 - occupancy); break;  // 21
          }
          gauss_deriv = -d * slope;
        }
        occ = gauss_occ;
        deriv = gauss_deriv;
        m.trapocclevel(1, i) = occ;
        m.trapderivlevel(1, i) = deriv;
      }
    }

    // Discrete trap levels.
    bool level1_discrete = false;
    if (s.usetraps) {
      for (int l = 1; l <= s.ntraplevel; ++l) {
        const double nt = m.trapnode1(l, i);
        if (nt == 0.0) continue;
        if (l == 1) level1_discrete = true;
        const LevelCharge q = discrete_level(nt, m.trapnode2(l, i), m.trapnode3(l, i),
                                             m.trapnode4(l, i), m.trapnode5(l, i), m.ndens(i),
                                             m.pdens(i), m.densderiv(i, 1), m.densderiv(i, 2),
                                             nc, nv + nvl, gap, kt);
        occ += q.v;
        deriv += q.w;
        if constexpr (kFermiDirac) {
          m.trapocclevel(l, i) = q.v;
          m.trapderivlevel(l, i) = q.w;
        }
      }
    }

    // Trap memory: a level keeps a remembered charge larger than its
    // present one, with no derivative; the node's charge is re-summed.
    if constexpr (kFermiDirac) {
      if (s.trapmemorymode) {
        // When a discrete level 1 took the place of the Gaussian charge in
        // the per-level record, the Gaussian charge is added back apart.
        const bool gauss_apart = s.gaussiantraps && level1_discrete;
        occ = gauss_apart ? gauss_occ : 0.0;
        deriv = gauss_apart ? gauss_deriv : 0.0;
        for (int l = 1; l <= s.ntraplevel; ++l) {
          if (std::abs(m.trapmemlevel(l, i)) > std::abs(m.trapocclevel(l, i))) {
            m.trapocclevel(l, i) = m.trapmemlevel(l, i);
            m.trapderivlevel(l, i) = 0.0;
          }
          occ += m.trapocclevel(l, i);
          deriv += m.trapderivlevel(l, i);
        }
      }
    }
    m.trapocc(i) = occ;
    m.trapderiv(i) = deriv;
  }
}

}  // namespace

void dopant_ionisation(bool donor, double x, double kt, double& c, double& dc) {
  const double g = donor ? 2.0 : 4.0;
  if (x > 0.0) {
    // e^x may overflow: work with e^-x, c = e^-x/(e^-x + g).
    const double e = std::exp(-x);
    const double den = e + g;
    c = e / den;
    dc = g * e / (den * den) / kt;
  } else {
    const double p = std::exp(x);
    c = 1.0 / (1.0 + g * p);
    dc = p * g * c * c / kt;
  }
  if (donor) dc = -dc;
}

void carrierdensity(const Settings& s, const Statistics& st, const CarrierFields& f,
                    Array1<double>& evnode, Mesh& mesh) {
  densities<true>(s, &st, f, evnode, mesh);
}

void carrierdensityboltz(const Settings& s, const CarrierFields& f, Array1<double>& evnode,
                         Mesh& mesh) {
  densities<false>(s, nullptr, f, evnode, mesh);
}

}  // namespace semitri
