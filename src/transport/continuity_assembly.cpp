#include "transport/continuity.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "transport/continuity_contacts.hpp"
#include "transport/density_integrals.hpp"
#include "transport/impact_ionization.hpp"
#include "transport/mobility.hpp"
#include "transport/recombination.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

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
  // K), its ni^2 part (K ni^2) and the optical generation.
  const int nn = m.nnode;
  std::vector<double> diagk(static_cast<size_t>(nn) + 1), rload(static_cast<size_t>(nn) + 1),
      gen(static_cast<size_t>(nn) + 1);
  for (int i = 1; i <= nn; ++i) {
    const NodeRecombination r = node_recombination(sim, i);
    diagk[i] = el ? r.dn * m.pdens(i) * r.coef : r.dp * m.ndens(i) * r.coef;
    gen[i] = optical_generation(s, m, i, carrier);
    rload[i] = -calculaterecomb(s, m, i, carrier, r) - gen[i];
  }

  std::vector<double> lumped(static_cast<size_t>(nn) + 1, 0.0);
  const ElementData d{s, sim.statistics, m, sys};
  const bool fermi = !s.iffermiboltzman;
  for (int e = 1; e <= m.nelem; ++e) {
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

    const double mux = elementmobility(sim.out, s, m, e, el ? 1 : 3);
    const double muy = elementmobility(sim.out, s, m, e, el ? 2 : 4);

    ScaledSum dens;
    if (el) {
      const ElectronTriples t = electron_triples(m, sys, e);
      dens = electron_density_sum(d, e, t.a, t.b, t.s, fermi);
    } else {
      const HoleTriples t = hole_triples(m, sys, e);
      dens = hole_density_sum(d, e, t.ah, t.bh, t.al, t.bl, t.sh, fermi);
    }
    const double kte = kBoltzmannEv * m.telement(e);

    double ae[3][3];
    for (int col = 0; col < 3; ++col) {
      // The column factor exp(V_c/kT_c - V_1/kT_1) (holes: the reverse, on
      // the valence-band edge) joins the density sum in one exponent.
      const double logf = el ? band[col] / kt[col] - band[0] / kt[0]
                             : band[0] / kt[0] - band[col] / kt[col];
      const double factor = kte * dens.times_exp(logf);
      for (int row = 0; row < 3; ++row)
        ae[row][col] = factor * (mux * b[row] * b[col] + muy * c[row] * c[col]);
    }

    const bool skip_diag = !s.nodynarecombine && (m.badnode(j[0]) == 0 ||
                                                  m.badnode(j[1]) == 0 || m.badnode(j[2]) == 0);
    if (!skip_diag)
      for (int k = 0; k < 3; ++k) {
        ae[k][k] += area / 3.0 * diagk[j[k]];
        lumped[j[k]] += area / 3.0 * diagk[j[k]];
      }

    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!std::isfinite(ae[row][col])) element_overflow(sim, carrier, e);
        sprsadd(sim.out, j[row], j[col], a, ae[row][col]);
      }

    const double impact = impactionization(s, m, sys, e);
    VertexValues g, w;
    // The generation and the impact ionisation: load integrals of their
    // linear interpolants. The recombination's ni^2 part: lumped to the
    // vertices like its diagonal part, so that the two cancel node by node
    // at equilibrium.
    for (int k = 1; k <= 3; ++k) g(k) = gen[j[k - 1]] - impact;
    integrateelement(m, sys, e, g, w);
    for (int k = 1; k <= 3; ++k) sys.rhsload(j[k - 1]) += w(k) + area / 3.0 * rload[j[k - 1]];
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
