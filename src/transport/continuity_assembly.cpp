#include "transport/continuity.hpp"

#include <algorithm>
#include <cmath>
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
#include "transport/impact_ionization.hpp"
#include "transport/mobility.hpp"
#include "transport/recombination.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

// What one triangle adds: its matrix (row-major, vertices in elemnode
// order), the load of its vertices and the lumped recombination of its
// diagonal.
struct ElementTerms {
  double a[9];
  double load[3];
  double lump[3];
};

[[noreturn]] void element_overflow(Simulation& sim, int carrier, int e) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  double lo = sys.potential(m.elemnode(1, e)), hi = lo;
  for (int k = 2; k <= 3; ++k) {
    lo = std::min(lo, sys.potential(m.elemnode(k, e)));
    hi = std::max(hi, sys.potential(m.elemnode(k, e)));
  }
  stop_run(sim.out,
           {std::string("Error! the ") + (carrier == 1 ? "electron" : "hole") +
                " continuity matrix of triangle " + std::to_string(e) +
                " does not fit a double:",
            "the band edge spans " + free_item(hi - lo) + " eV across it at " +
                free_item(m.telement(e)) + " K; refine the mesh there"},
           1);
}

}  // namespace

std::vector<double> fill_continuity(Simulation& sim, int carrier) {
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
      double x[3], y[3], kt[3], band[3];
      for (int k = 0; k < 3; ++k) {
        j[k] = m.elemnode(k + 1, e);
        x[k] = m.xnode(j[k]);
        y[k] = m.ynode(j[k]);
        kt[k] = kBoltzmannEv * sys.tlattice(j[k]);
        band[k] = el ? sys.potential(j[k]) : sys.potential(j[k]) - m.gapnode(j[k]);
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

      for (int col = 0; col < 3; ++col) {
        // The column factor exp(V_c/kT_c - V_1/kT_1) (holes: the reverse, on
        // the valence-band edge) joins the density sum in one exponent.
        const double logf = el ? band[col] / kt[col] - band[0] / kt[0]
                               : band[0] / kt[0] - band[col] / kt[col];
        const double factor = kte * dens.times_exp(logf);
        for (int row = 0; row < 3; ++row)
          t.a[3 * row + col] = factor * (mux * b[row] * b[col] + muy * c[row] * c[col]);
      }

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

  std::vector<double> lumped(static_cast<size_t>(nn) + 1, 0.0);
  for (int e = 1; e <= ne; ++e) {
    const ElementTerms& t = terms[static_cast<size_t>(e - 1)];
    for (int k = 0; k < 9; ++k) a.val(entry(k + 1, e)) += t.a[k];
    for (int k = 0; k < 3; ++k) {
      const int j = m.elemnode(k + 1, e);
      lumped[j] += t.lump[k];
      sys.rhsload(j) += t.load[k];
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
  return lumped;
}

void fillddn(Simulation& sim, int) { fill_continuity(sim, 1); }
void fillddp(Simulation& sim, int) { fill_continuity(sim, 2); }

}  // namespace semitri
