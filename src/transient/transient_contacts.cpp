// Ohmic contacts of the transient continuity systems: every contact node
// holds the Slotboom value of its contact's quasi-Fermi level at the fill
// voltages, referred to the previous potential; its row becomes the
// identity row and the known value leaves its neighbours' rows.
#include <cmath>
#include <vector>

#include "common/constants.hpp"
#include "run/simulation.hpp"
#include "transient/contact_elimination.hpp"
#include "transient/transient.hpp"
#include "transient/transient_bias.hpp"
#include "transport/continuity_contacts.hpp"

namespace semitri {

namespace {

// The quasi-Fermi level shift of a contact class.
double class_shift(const Settings& s, int code) {
  if (code == 5) return s.efshiftgate;
  switch (transient_contact_family(code)) {
    case 1: case 4: case 5: return s.efshiftsource;
    case 2: return s.efshiftdrain;
    case 3: return s.efshiftgate;
    default: return 0.0;
  }
}

void set_contacts_time(Simulation& sim, int carrier) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  TransientState& tr = sim.transient;
  const bool el = carrier == 1;
  sprsmatrix& a = el ? sys.sprselectron : sys.sprshole;
  const TransientBias bias(sim, tr.fillvgate, tr.fillvsource, tr.fillvdrain);
  // A node listed in several contact objects holds the value of the first
  // of them, in its own row and in its neighbours' right-hand sides alike.
  std::vector<char> held(static_cast<size_t>(m.nnode) + 1, 0);
  for (int o = 1; o <= m.nobject; ++o) {
    const int code = m.objectinfo(3, o);
    double probe = 0.0;
    if (!continuity_contact_level(sim, code, carrier, 0.0, probe)) continue;
    const double shift = class_shift(sim.settings, code);
    for (int j = 1; j <= m.objectinfo(1, o); ++j) {
      const int r = m.objectnode(j, o);
      if (r < 1 || r > m.nnode || held[static_cast<size_t>(r)]) continue;
      held[static_cast<size_t>(r)] = 1;
      double ef = 0.0;
      continuity_contact_level(sim, code, carrier, m.gapnode(r), ef);
      const double kt = kBoltzmannEv * sys.tlattice(r);
      const double pp = tr.potentialprev(r);
      const double x = el ? std::exp((ef - pp) / kt) : std::exp((pp - m.gapnode(r) - ef) / kt);
      eliminate_contact_node(m, o, j, a, sys.rhscont, x, el ? &tr.timematval : nullptr);
      sys.rhscont(r) = x;
      sys.rhsbnd(r) = 0.0;
      sys.rhsload(r) = 0.0;
      sys.rhsdiag(r) = 0.0;
      sys.poisresid(r) = 0.0;
      if (el) {
        sys.efn(r) = ef + shift;
        sys.slotn(r) = x;
      } else {
        sys.efp(r) = ef + shift;
      }
    }
  }
}

}  // namespace

void setcontactddntime(Simulation& sim, int) { set_contacts_time(sim, 1); }
void setcontactddptime(Simulation& sim, int) { set_contacts_time(sim, 2); }

}  // namespace semitri
