// The electron and hole continuity systems of one transient time level, in
// Slotboom variables referred to the previous potential:
// u = exp((efn - potentialprev)/kT), v = exp((potentialprev - gap - efp)/kT).
//
// The flux is the Galerkin form on the linear triangles with the density
// integrated over each triangle (the exponential fitting of the sweep's
// continuity equations), the time derivative a lumped mass matrix (M u is a
// third of each triangle's area times the density at the vertex). The
// recombination's n p part enters the diagonal with the other carrier's
// density of the previous level as coefficient, its ni^2 part the load, both
// lumped to the vertices, so that the two cancel node by node at
// equilibrium; optical generation and impact ionisation enter the load as
// integrals of their linear interpolants.
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/element_entries.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transient/transient_bias.hpp"
#include "transport/continuity_contacts.hpp"
#include "transport/density_integrals.hpp"
#include "transport/element_factors.hpp"
#include "transport/impact_ionization.hpp"
#include "transport/mobility.hpp"
#include "transport/recombination.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

double step_length(const Simulation& sim) {
  const int k = sim.transient.itimeseg;
  const Array1<double>& dt = sim.settings.timesegdt;
  if (k < 1 || k > dt.extent())
    stop_run(sim.out, {"Error! the transient continuity fill has no time segment (segment " +
                       std::to_string(k) + ")"});
  return dt(k);
}

// An element matrix beyond the range of a double comes from a potential
// that has run away, nearly always by the oscillation of a time step beyond
// the stability limit of the explicit space charge: the message names the
// step and sets its length against that limit.
[[noreturn]] void element_overflow(Simulation& sim, int carrier, int e) {
  say(sim.out, std::string("Error! the transient ") + (carrier == 1 ? "electron" : "hole") +
                   " continuity matrix of triangle " + std::to_string(e) +
                   " does not fit a double in time step " +
                   std::to_string(sim.transient.timestep) + " of segment " +
                   std::to_string(sim.transient.itimeseg));
  for (const std::string& l : charge_limit_lines(sim)) say(sim.out, l);
  stop_run(1);
}

void fill_time(Simulation& sim, int carrier, int mode, const Array1<double>& pot,
               const Array1<double>& shift1, const Array1<double>& shift2) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  TransientState& tr = sim.transient;
  const bool el = carrier == 1;
  sprsmatrix& a = el ? sys.sprselectron : sys.sprshole;
  require_transport_statistics(sim.out, s, sim.statistics);
  const double dt = step_length(sim);
  if (tr.timematval.extent() != a.len) tr.timematval.allocate(a.len);
  if (tr.recomb.size() != static_cast<size_t>(m.nnode) + 1) freeze_recombination(sim);
  // The contact rows and the Schottky terms read the fill voltages.
  const TransientBias bias(sim, tr.fillvgate, tr.fillvsource, tr.fillvdrain);

  clear_fill(sys, a);
  tr.timematval.fill(0.0);

  // Node terms of the previous level: the recombination coefficient of the
  // diagonal (K times the other carrier's density), the ni^2 part of the
  // load and the optical generation.
  const int nn = m.nnode;
  std::vector<double> diagk(static_cast<size_t>(nn) + 1), thermal(static_cast<size_t>(nn) + 1),
      gen(static_cast<size_t>(nn) + 1);
  for (int i = 1; i <= nn; ++i) {
    const NodeRecombination& r = tr.recomb[static_cast<size_t>(i)];
    diagk[i] = r.coef * (el ? m.pdens(i) : m.ndens(i));
    gen[i] = optical_generation(s, m, i, carrier);
    thermal[i] = -calculaterecombtime(sim, i, carrier) - gen[i];
  }
  std::vector<double>& lumped = el ? tr.lumpedn : tr.lumpedp;
  lumped.assign(static_cast<size_t>(nn) + 1, 0.0);
  HeatedRows& heatedrows = el ? tr.heatedn : tr.heatedp;
  heatedrows = HeatedRows();

  const Array2<int>& entry = element_entries(sim.out, m, sys);
  const ElementData d{s, sim.statistics, m, sys};
  const bool fermi = !s.iffermiboltzman;
  const Array1<double>& prev = tr.potentialprev;
  for (int e = 1; e <= m.nelem; ++e) {
    const ShapeGradients g = shape_gradients(m, e);
    const int* v = g.node;
    double kt[3], psi[3], q[3], s1[3], s2[3];
    for (int k = 0; k < 3; ++k) {
      kt[k] = kBoltzmannEv * sys.tlattice(v[k]);
      psi[k] = prev(v[k]);
      q[k] = pot(v[k]);
      s1[k] = shift1(v[k]);
      s2[k] = shift2(v[k]);
    }
    const double mux = elementmobility(sim.out, s, m, e, el ? 1 : 3);
    const double muy = elementmobility(sim.out, s, m, e, el ? 2 : 4);
    const double kte = kBoltzmannEv * m.telement(e);
    const int reg = s.ntotalregion;

    // Element density integral and the lumped mass of each vertex.
    ScaledSum dens;
    double mass[3];
    if (el) {
      VertexValues ea, eb, es;
      for (int k = 0; k < 3; ++k) {
        ea.v[k] = psi[0] - (q[k] + s1[k]);
        eb.v[k] = sys.efn(v[k]) - q[k] - s1[k];
        es.v[k] = s1[k];
        const double gam =
            transport_fermigamma(s, sim.statistics, eb.v[k], sys.tlattice(v[k]),
                                 m.noderegion(v[k]), -s1[k]);
        mass[k] = gam * std::exp((psi[k] - q[k] - s1[k]) / kt[k]) * g.area * m.ncnode(v[k]) / 3.0 *
                  tr.densfixn[static_cast<size_t>(v[k])];
      }
      dens = electron_density_sum(d, e, ea, eb, es, fermi);
    } else {
      const double ev1 = psi[0] - m.gapnode(v[0]);
      VertexValues ah, bh, al, bl, sh;
      for (int k = 0; k < 3; ++k) {
        const double gap = m.gapnode(v[k]);
        ah.v[k] = (q[k] + s1[k] - gap) - ev1;
        al.v[k] = (q[k] + s2[k] - gap) - ev1;
        bh.v[k] = q[k] + s1[k] - sys.efp(v[k]) - gap;
        bl.v[k] = q[k] + s2[k] - sys.efp(v[k]) - gap;
        sh.v[k] = s1[k];
        const double t = sys.tlattice(v[k]);
        const double ghh = transport_fermigamma(s, sim.statistics, bh.v[k], t,
                                                reg + m.noderegion(v[k]), s1[k]);
        const double glh = transport_fermigamma(s, sim.statistics, bl.v[k], t, 0, s2[k]);
        mass[k] = (ghh * std::exp((q[k] + s1[k] - psi[k]) / kt[k]) * m.nvnode(v[k]) +
                   glh * std::exp((q[k] + s2[k] - psi[k]) / kt[k]) * m.nvlhnode(v[k])) *
                  g.area / 3.0 * tr.densfixp[static_cast<size_t>(v[k])];
      }
      dens = hole_density_sum(d, e, ah, bh, al, bl, sh, fermi);
    }

    // The column factors at the triangle's temperature (element_factors.hpp);
    // the quasi-Fermi levels are those in place (the previous level, or the
    // present inner pass's).
    double band[3], qf[3];
    for (int k = 0; k < 3; ++k) {
      band[k] = el ? psi[k] : psi[k] - m.gapnode(v[k]);
      qf[k] = el ? sys.efn(v[k]) : sys.efp(v[k]);
    }
    const ColumnFactors f = column_factors(el, kt, kte, band, qf, dens);
    double ae[3][3], stiff[3][3];
    for (int col = 0; col < 3; ++col)
      for (int row = 0; row < 3; ++row) {
        stiff[row][col] = g.b[row] * g.b[col] * mux + g.c[row] * g.c[col] * muy;
        ae[row][col] = f.factor[col] * stiff[row][col];
      }
    if (f.heated) {
      // For the terminal currents: the flux into each vertex r for the
      // quasi-Fermi level held flat at r's.
      if (heatedrows.node.empty()) heatedrows.start(nn, el ? sys.efn : sys.efp);
      for (int row = 0; row < 3; ++row) {
        heatedrows.node[static_cast<size_t>(v[row])] = 1;
        heatedrows.flat[static_cast<size_t>(v[row])] +=
            flat_level_flux(el, f, stiff[row], row, band, qf, kte, dens);
      }
    }
    const bool skip_diag = !s.nodynarecombine &&
                           (m.badnode(v[0]) == 0 || m.badnode(v[1]) == 0 || m.badnode(v[2]) == 0);
    if (!skip_diag)
      for (int k = 0; k < 3; ++k) {
        const double r = mass[k] * diagk[v[k]];
        ae[k][k] += r;
        lumped[v[k]] += r;
      }
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        if (!std::isfinite(ae[row][col])) element_overflow(sim, carrier, e);
        a.val(entry(3 * row + col + 1, e)) += ae[row][col];
      }
    for (int k = 0; k < 3; ++k) {
      if (!std::isfinite(mass[k])) element_overflow(sim, carrier, e);
      tr.timematval(entry(4 * k + 1, e)) += mass[k];
    }

    const double impact = impactionization(s, m, sys, e);
    VertexValues src, w;
    for (int k = 1; k <= 3; ++k) src(k) = gen[v[k - 1]] - impact;
    integrateelement(m, sys, e, src, w);
    for (int k = 1; k <= 3; ++k)
      sys.rhsload(v[k - 1]) += w(k) + g.area / 3.0 * thermal[v[k - 1]];
  }

  a.val2.vec() = a.val.vec();
  for (int k = 1; k <= a.len; ++k) a.val(k) *= 0.5 * dt;
  if (el) schottkytermn(sim, mode);
  if (mode == 1) {
    for (int k = 1; k <= a.len; ++k) a.val(k) += tr.timematval(k);
    if (el)
      setcontactddntime(sim, mode);
    else
      setcontactddptime(sim, mode);
  } else if (mode == 2) {
    for (int k = 1; k <= a.len; ++k) a.val(k) = tr.timematval(k) - 2.0 * a.val(k);
  } else {
    for (int k = 1; k <= a.len; ++k) a.val(k) = tr.timematval(k) - a.val(k);
  }
}

}  // namespace

void fillddntime(Simulation& sim, int mode, const Array1<double>& pot,
                 const Array1<double>& shift) {
  fill_time(sim, 1, mode, pot, shift, shift);
}

void fillddptime(Simulation& sim, int mode, const Array1<double>& pot,
                 const Array1<double>& shifthh, const Array1<double>& shiftlh) {
  fill_time(sim, 2, mode, pot, shifthh, shiftlh);
}

}  // namespace semitri
