#include "transport/continuity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "numerics/element_entries.hpp"
#include "numerics/element_integrals.hpp"
#include "run/simulation.hpp"
#include "transport/continuity_contacts.hpp"
#include "transport/density_cache.hpp"
#include "transport/density_integrals.hpp"
#include "transport/element_factors.hpp"
#include "transport/impact_ionization.hpp"
#include "transport/mobility.hpp"
#include "transport/recombination.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

// What one triangle adds: its matrix (row-major, vertices in elemnode
// order), the load of its vertices and the lumped recombination of its
// diagonal; for a triangle whose vertices and element do not share one
// temperature, the flux its element terms carry into each vertex for that
// vertex's quasi-Fermi level held flat (the terminal currents add it).
struct ElementTerms {
  double a[9];
  double load[3];
  double lump[3];
  double flat[3];
  bool heated;
};

// A number of a message, to six significant digits.
std::string short_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The drop of the carrier's band edge across triangle e, eV.
double band_drop(const Mesh& m, const Systems& sys, int carrier, int e) {
  double lo = 0.0, hi = 0.0;
  for (int k = 1; k <= 3; ++k) {
    const int i = m.elemnode(k, e);
    const double band = carrier == 1 ? sys.potential(i) : sys.potential(i) - m.gapnode(i);
    lo = k == 1 ? band : std::min(lo, band);
    hi = k == 1 ? band : std::max(hi, band);
  }
  return hi - lo;
}

// A matrix entry beyond a double comes from a band-edge drop of hundreds of
// kT across one triangle: a bias, barrier or contact placement far from any
// device (a mesh refinement would only move the drop). The message names
// the triangle, its drop and the largest drop of the device.
[[noreturn]] void element_overflow(Simulation& sim, int carrier, int e) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  std::string where;
  for (int k = 1; k <= 3; ++k) {
    const int i = m.elemnode(k, e);
    where += (k > 1 ? ", (" : "(") + short_number(m.xnode(i) / kMicronToCm) + ", " +
             short_number(m.ynode(i) / kMicronToCm) + ")";
  }
  const double drop = band_drop(m, sys, carrier, e);
  int worst = e;
  double largest = drop;
  for (int t = 1; t <= m.nelem; ++t) {
    const double d = band_drop(m, sys, carrier, t);
    if (d > largest) {
      worst = t;
      largest = d;
    }
  }
  stop_run(sim.out,
           {std::string("Error! the ") + (carrier == 1 ? "electron" : "hole") +
                " continuity matrix of triangle " + std::to_string(e) + " (vertices at " + where +
                " um) does not fit a double:",
            "the band edge drops by " + short_number(drop) +
                " eV across it at " + short_number(m.telement(e)) +
                " K, and the largest drop across a triangle is " +
                short_number(largest) + " eV (triangle " +
                std::to_string(worst) + ").",
            "A bias, a barrier or work function, or a contact placed where it holds a band "
            "edge far from its neighbours is the likely cause: check the bias cards, $Schottky "
            "and the contact objects."},
           1);
}

}  // namespace

ContinuityRows fill_continuity(Simulation& sim, int carrier) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = carrier == 1 ? sys.sprselectron : sys.sprshole;
  const bool el = carrier == 1;
  require_transport_statistics(sim.out, s, sim.statistics);

  clear_fill(sys, a);

  // The node terms, once per node: the diagonal coefficient of the
  // recombination (density factor times the other carrier's density times
  // K), its ni^2 part (K ni^2) and the optical generation. Each node writes
  // only its own entries (its rates included).
  const int nn = m.nnode, ne = m.nelem;
  std::vector<double> diagk(static_cast<size_t>(nn) + 1), rload(static_cast<size_t>(nn) + 1),
      gen(static_cast<size_t>(nn) + 1);
#pragma omp parallel for schedule(static) num_threads(loop_team(nn))
  for (int i = 1; i <= nn; ++i) {
    const NodeRecombination r = node_recombination(sim, i);
    diagk[i] = el ? r.dn * m.pdens(i) * r.coef : r.dp * m.ndens(i) * r.coef;
    gen[i] = optical_generation(s, m, i, carrier);
    rload[i] = -calculaterecomb(s, m, i, carrier, r) - gen[i];
  }

  // The element terms, in parallel over the triangles (each writes only its
  // own terms and impactgen entries), then added into the matrix and the
  // load in triangle order.
  const ElementData d{s, sim.statistics, m, sys};
  const bool fermi = !s.iffermiboltzman;
  const DensityCache* cache = fermi ? nullptr : &boltzmann_density_sums(sim);
  const Array2<int>& entry = element_entries(sim.out, m, sys);
  // Every entry is written below before it is read: the buffer is kept
  // from call to call rather than allocated and cleared each time.
  // (The reference, shared by the loop's threads, names the caller's buffer.)
  static thread_local std::vector<ElementTerms> kept_terms;
  std::vector<ElementTerms>& terms = kept_terms;
  terms.resize(static_cast<size_t>(ne));
  MobilityFault fault;
  bool faulty = false;
  int overflow = ne + 1;
#pragma omp parallel num_threads(loop_team(ne))
  {
    MobilityFault mine;
    int first = ne + 1;
#pragma omp for schedule(static)
    for (int e = 1; e <= ne; ++e) {
      ElementTerms& t = terms[static_cast<size_t>(e - 1)];
      int j[3];
      double x[3], y[3], kt[3], band[3], qf[3];
      for (int k = 0; k < 3; ++k) {
        j[k] = m.elemnode(k + 1, e);
        x[k] = m.xnode(j[k]);
        y[k] = m.ynode(j[k]);
        kt[k] = kBoltzmannEv * sys.tlattice(j[k]);
        band[k] = el ? sys.potential(j[k]) : sys.potential(j[k]) - m.gapnode(j[k]);
        qf[k] = el ? sys.efn(j[k]) : sys.efp(j[k]);
      }
      const double area = m.elemarea(e);
      const double h = 0.5 / area;
      const double b[3] = {(y[1] - y[2]) * h, (y[2] - y[0]) * h, (y[0] - y[1]) * h};
      const double c[3] = {(x[2] - x[1]) * h, (x[0] - x[2]) * h, (x[1] - x[0]) * h};

      const double mux = elementmobility(s, m, e, el ? 1 : 3, mine);
      const double muy = elementmobility(s, m, e, el ? 2 : 4, mine);

      ScaledSum dens;
      if (cache) {
        dens = el ? cache->electron[static_cast<size_t>(e - 1)]
                  : cache->hole[static_cast<size_t>(e - 1)];
      } else if (el) {
        const ElectronTriples tr = electron_triples(m, sys, e);
        dens = electron_density_sum(d, e, tr.a, tr.b, tr.s, fermi);
      } else {
        const HoleTriples tr = hole_triples(m, sys, e);
        dens = hole_density_sum(d, e, tr.ah, tr.bh, tr.al, tr.bl, tr.sh, fermi);
      }
      const double kte = kBoltzmannEv * m.telement(e);

      // The column factors at the triangle's temperature (element_factors.hpp);
      // the quasi-Fermi levels are those of the present iterate.
      const ColumnFactors f = column_factors(el, kt, kte, band, qf, dens);
      t.heated = f.heated;
      double stiff[3][3];
      for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) {
          stiff[row][col] = mux * b[row] * b[col] + muy * c[row] * c[col];
          t.a[3 * row + col] = f.factor[col] * stiff[row][col];
        }
      // For the terminal currents: the flux into each vertex with the
      // quasi-Fermi level held flat at its level.
      for (int row = 0; row < 3; ++row)
        t.flat[row] = t.heated ? flat_level_flux(el, f, stiff[row], row, band, qf, kte, dens) : 0.0;

      const bool skip_diag = !s.nodynarecombine && (m.badnode(j[0]) == 0 ||
                                                    m.badnode(j[1]) == 0 ||
                                                    m.badnode(j[2]) == 0);
      for (int k = 0; k < 3; ++k) {
        t.lump[k] = skip_diag ? 0.0 : area / 3.0 * diagk[j[k]];
        t.a[4 * k] += t.lump[k];
      }
      for (double v : t.a)
        if (!std::isfinite(v)) first = std::min(first, e);

      const double impact = impactionization(s, m, sys, e);
      VertexValues g, w;
      // The generation and the impact ionisation: load integrals of their
      // linear interpolants. The recombination's ni^2 part: lumped to the
      // vertices like its diagonal part, so that the two cancel node by node
      // at equilibrium.
      for (int k = 1; k <= 3; ++k) g(k) = gen[j[k - 1]] - impact;
      integrateelement(m, sys, e, g, w);
      for (int k = 0; k < 3; ++k) t.load[k] = w(k + 1) + area / 3.0 * rload[j[k]];
    }
#pragma omp critical(continuity_assembly_fault)
    {
      fault.merge(mine);
      faulty = faulty || mine.fatal() || mine.search_failed_emu || mine.search_failed_emut;
      overflow = std::min(overflow, first);
    }
  }
  // The first fault in triangle order stops the run, as a serial loop would:
  // within one triangle the mobility comes before its matrix.
  if (faulty && (!fault.fatal() || fault.elem <= overflow)) raise_mobility_fault(sim.out, fault);
  if (overflow <= ne) element_overflow(sim, carrier, overflow);

  ContinuityRows rows;
  rows.lumped.assign(static_cast<size_t>(nn) + 1, 0.0);
  HeatedRows& warm = rows.heated;
  for (int e = 1; e <= ne; ++e) {
    const ElementTerms& t = terms[static_cast<size_t>(e - 1)];
    for (int k = 0; k < 9; ++k) a.val(entry(k + 1, e)) += t.a[k];
    if (t.heated && warm.node.empty()) warm.start(nn, el ? sys.efn : sys.efp);
    for (int k = 0; k < 3; ++k) {
      const int j = m.elemnode(k + 1, e);
      rows.lumped[j] += t.lump[k];
      sys.rhsload(j) += t.load[k];
      if (t.heated) {
        warm.node[j] = 1;
        warm.flat[j] += t.flat[k];
      }
    }
  }

  a.val2 = a.val;
  if (el) {
    schottkytermn(sim, 0);
    setcontactddn(sim, 0);
  } else {
    setcontactddp(sim, 1);
  }
  for (int i = 1; i <= nn; ++i) sys.rhsvec(i) = sys.rhsload(i) + sys.rhscont(i) + sys.rhsbnd(i);
  return rows;
}

void fillddn(Simulation& sim, int) { fill_continuity(sim, 1); }
void fillddp(Simulation& sim, int) { fill_continuity(sim, 2); }

}  // namespace semitri
