/*
 * Applies the boundary conditions of the continuity systems. One function turns a contact code
 * into the quasi-Fermi level it imposes, and the contact pass converts that level to a Slotboom
 * value and eliminates the held nodes from the matrix. Metal edges with emission instead add a
 * carrier flux to the electron load. In fill_continuity the emission runs first, because the
 * contact pass clears the loads of the nodes it holds.
 */
#include "transport/continuity_contacts.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

// Returns whether the code holds this carrier. The result depends on code and carrier alone, never
// on gap, and a false return may still have written level (code 22 for electrons), so callers must
// test it before using level.
bool continuity_contact_level(const Simulation& sim, int code, int carrier, double gap,
                              double& level) {
  const Settings& s = sim.settings;
  const double vg = sim.state.vgate + sim.state.constigoffset + s.vshift;
  const double vs = s.vsource + s.vshift;
  const double vd = s.vdrain + s.vshift;
  const bool el = carrier == 1;
  switch (code) {
    case 2: case 21: case 27: case 5:
      level = -vg;
      return true;
    case 22:
      level = -vg;
      return !el;
    case 23:
      level = el ? -vg : -vg - 0.5 * gap;
      return true;
    case 24:
      // With vg = 0.5 V and a 1.12 eV gap, electrons get -0.5 + 0.56 = 0.06 eV and holes -0.5 eV.
      level = el ? -vg + 0.5 * gap : -vg;
      return true;
    case 3: case 37:
      level = -vs;
      return true;
    case 33:
      level = el ? -vs : -vs - 0.5 * gap;
      return true;
    case 34:
      level = el ? -vs + 0.5 * gap : -vs;
      return true;
    case 35:
      level = -vs;
      return el;
    case 36:
      level = -vs;
      return !el;
    case 4: case 47:
      level = -vd;
      return true;
    case 45:
      level = -vd;
      return el;
    case 46:
      level = -vd;
      return !el;
    case 6:
      level = -s.vshift;
      return true;
    case 8:
      level = -(s.vbase + s.vshift);
      return true;
    case 9:
      level = -(s.vref + s.vshift);
      return true;
    default:
      return false;
  }
}

namespace {

void set_contacts(Simulation& sim, int carrier) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = carrier == 1 ? sys.sprselectron : sys.sprshole;
  const int nn = m.nnode;

  // One value per node: the first contact object that lists it decides.
  struct Held {
    int object = 0, slot = 0;
    double w = 0.0;
  };
  std::vector<Held> held(static_cast<size_t>(nn) + 1);
  std::vector<int> order;
  for (int o = 1; o <= m.nobject; ++o) {
    const int code = m.objectinfo(3, o);
    double probe = 0.0;
    // The zero gap is harmless here, since only the return value is used; the level is computed
    // again with each node's own gap.
    if (!continuity_contact_level(sim, code, carrier, 0.0, probe)) continue;
    for (int k = 1; k <= m.objectinfo(1, o); ++k) {
      const int n = m.objectnode(k, o);
      // Skipping a node already held keeps it in order once, so its row and column are eliminated
      // with a single value.
      if (n < 1 || n > nn || held[n].object != 0) continue;
      double level = 0.0;
      continuity_contact_level(sim, code, carrier, m.gapnode(n), level);
      const double kt = kBoltzmannEv * sys.tlattice(n);
      const double v = sys.potential(n);
      const double w = carrier == 1 ? std::exp((level - v) / kt)
                                    : std::exp((v - m.gapnode(n) - level) / kt);
      held[n] = {o, k, w};
      order.push_back(n);
    }
  }

  const int nslot = m.flbp.extent(2);
  for (int n : order) {
    const Held& h = held[n];
    for (int s = 1; s <= nslot; ++s) {
      const int kind = m.flbp(1, s, h.slot, h.object);
      const int q = m.flbp(2, s, h.slot, h.object);
      if (kind == 1) {
        // The known value moves to the right-hand side before its entry is cleared: an entry of 4
        // with w = 2 takes 8 off that row.
        sys.rhscont(a.irow(q)) -= a.val(q) * h.w;
        a.val(q) = 0.0;
      } else if (kind == 2) {
        a.val(q) = 1.0;
      } else if (kind == 3) {
        a.val(q) = 0.0;
      }
    }
    sys.rhsbnd(n) = 0.0;
    sys.rhsload(n) = 0.0;
    sys.rhsdiag(n) = 0.0;
    // Assigned, not added, so anything an earlier contact's elimination left in this row is
    // dropped. It sits in rhscont because the transient step scales rhsload and rhsbnd by half the
    // time step, but not rhscont.
    sys.rhscont(n) = h.w;
  }
}

}  // namespace

void setcontactddn(Simulation& sim, int) { set_contacts(sim, 1); }
void setcontactddp(Simulation& sim, int) { set_contacts(sim, 2); }

void schottkytermn(Simulation& sim, int) {
  const Settings& s = sim.settings;
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  for (int o = 1; o <= m.nobject; ++o) {
    const int code = m.objectinfo(3, o);
    if (code != 11 && code != 12 && code != 22) continue;
    for (int j = 1; j <= m.objectinfo(2, o); ++j) {
      const int m1 = m.objectedge(1, j, o), m2 = m.objectedge(2, j, o);
      const double t = 0.5 * (sys.tlattice(m1) + sys.tlattice(m2));
      const double kt = kBoltzmannEv * t;
      const double phi =
          s.affinity && s.gatewithworkfunc ? s.gateworkfunc - m.affinitynode(m1) : s.schottky;
      const double mass = m.massnode(1, m1);
      double flux = 0.0;
      if (code == 22) {
        const int r = m.noderegion(m1);
        // The difference vanishes when efn - potential equals -phi at the first node, so no net
        // carriers cross there.
        flux = 120.0 * mass * s.opertemp * t *
               (transport_fermihalf(s, sim.statistics, sys.efn(m1) - sys.potential(m1), t, r,
                                    0.0) -
                transport_fermihalf(s, sim.statistics, -phi, t, r, 0.0));
      } else {
        const double vg = sim.state.vgate + sim.state.constigoffset;
        // expm1 keeps the small difference accurate near zero bias and gives exactly no flux at vg
        // = 0.
        flux = 120.0 * mass * t * t * std::exp(-phi / kt) * std::expm1(vg / kt);
      }
      const double dx = m.xnode(m2) - m.xnode(m1), dy = m.ynode(m2) - m.ynode(m1);
      // Dividing by the charge turns current into carrier flux, and each end node takes half the
      // edge length.
      const double share = 0.5 * std::sqrt(dx * dx + dy * dy) * flux / kElementaryCharge;
      if (!std::isfinite(share))
        stop_run(sim.out,
                 {"Error! the Schottky emission of object " + std::to_string(o) + " (code " +
                  std::to_string(code) + ") does not fit a double at edge " +
                  std::to_string(j) + ": barrier " + free_item(phi) + " eV, gate voltage " +
                  free_item(sim.state.vgate + sim.state.constigoffset) + " V, temperature " +
                  free_item(t) + " K"},
                 1);
      sys.rhsbnd(m1) -= share;
      sys.rhsbnd(m2) -= share;
    }
  }
}

// Emission enters the electron system only; at code 22 the hole value is held by set_contacts.
void schottkytermp(Simulation&, int) {}

}  // namespace semitri
