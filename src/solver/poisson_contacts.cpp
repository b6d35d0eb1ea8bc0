/*
 * Turns the type codes of mesh objects into contact kinds, works out the band edge each contact
 * imposes, and writes it as a held row into the Poisson matrix and the right-hand-side parts. For
 * each node setcontactpoisson asks poisson_contact_value, which falls back on the charge-neutral
 * solution of the doping when the settings give an ohmic contact no explicit level. That solution
 * shares lastneutrallevel across nodes and calls as its starting guess. The contact rows must come
 * after the matrix, charge and boundary terms are assembled, since they overwrite what those left
 * in the node's row. The object check and the node count follow the same rule that the first
 * contact object listing a node holds it.
 */
#include "solver/poisson_contacts.hpp"

#include <cmath>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "solver/statistics_call.hpp"

namespace semitri {

// Code that asks whether an object is a contact goes through this table, so a code added here is
// held, counted and checked at once. An unlisted code gives none and its object is skipped.
PoissonContact poisson_contact_kind(int code) {
  switch (code) {
    case 2: case 21: case 22: case 23: case 24: case 27:
      return PoissonContact::gate;
    case 3: case 33: case 34: case 35: case 36: case 37:
      return PoissonContact::source;
    case 4: case 45: case 46: case 47:
      return PoissonContact::drain;
    case 5:
      return PoissonContact::steady_gate;
    case 6:
      return PoissonContact::midgap;
    case 8:
      return PoissonContact::base;
    case 9:
      return PoissonContact::reference;
    default:
      return PoissonContact::none;
  }
}

namespace {

// Band edge above the Fermi level of an ohmic-type contact: work function
// (only with $affinity), Schottky barrier, fixed band value, or the
// charge-neutral level of the node's doping, the first that applies.
double contact_band_edge(Simulation& sim, bool byworkfunc, double workfunc, bool bysb, double sb,
                         double constvb, int node) {
  const Settings& s = sim.settings;
  if (s.affinity && byworkfunc) return workfunc - sim.mesh.affinitynode(node);
  if (bysb) return sb;
  if (s.ifuseconstvb) return constvb;
  // Reached only when no explicit level applies, because the call can stop the run and moves the
  // shared starting guess.
  return contactneutrallevel(sim, node);
}

// The work function counts only with both settings on: 4.7 eV over an affinity of 4.05 eV gives a
// barrier of 0.65 eV. Otherwise the plain barrier value applies.
double gate_barrier(const Simulation& sim, int node) {
  const Settings& s = sim.settings;
  if (s.affinity && s.gatewithworkfunc) return s.gateworkfunc - sim.mesh.affinitynode(node);
  return s.schottky;
}

}  // namespace

double gate_band_edge(const Simulation& sim, PoissonContact kind, int node) {
  return gate_barrier(sim, node) +
         (kind == PoissonContact::gate ? sim.settings.secondgatebarrier : 0.0);
}

double poisson_contact_value(Simulation& sim, PoissonContact kind, int node, int iter) {
  const Settings& s = sim.settings;
  const State& st = sim.state;
  switch (kind) {
    case PoissonContact::gate:
      // The pulse replaces vgate and goes on the bare barrier, so neither the second gate's
      // barrier nor constigoffset enters here.
      if (iter == -2) return gate_barrier(sim, node) - s.pulsevoltage - s.vshift;
      return gate_band_edge(sim, kind, node) - st.vgate - st.constigoffset - s.vshift;
    case PoissonContact::steady_gate:
      return gate_band_edge(sim, kind, node) - st.vgate - st.constigoffset - s.vshift;
    case PoissonContact::source:
      return contact_band_edge(sim, s.addsourceworkfunc, s.sourceworkfunc, s.addsourcesb,
                               s.sourcesb, s.constvbsource, node) -
             s.vsource - s.vshift;
    // Energies are those of electrons, so a positive voltage lowers the edge: a level of 0.1 eV at
    // vdrain = 1 V and no vshift is held at -0.9 eV.
    case PoissonContact::drain:
      return contact_band_edge(sim, s.adddrainworkfunc, s.drainworkfunc, s.adddrainsb,
                               s.drainsb, s.constvbdrain, node) -
             s.vdrain - s.vshift;
    case PoissonContact::base:
      return contact_band_edge(sim, s.addbaseworkfunc, s.baseworkfunc, s.addbasesb, s.basesb,
                               s.constvbbase, node) -
             s.vbase - s.vshift;
    case PoissonContact::reference:
      return contact_band_edge(sim, s.addvrefworkfunc, s.vrefworkfunc, s.addvrefsb, s.vrefsb,
                               s.constvbvref, node) -
             s.vref - s.vshift;
    case PoissonContact::midgap:
      return 0.5 * sim.mesh.gapnode(node) - s.vshift;
    case PoissonContact::none:
      break;
  }
  return 0.0;
}

void setcontactpoisson(Simulation& sim, int iter) {
  Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  const int nslot = mesh.flbp.extent(2);
  // poisjac is sized by the first charge fill with a derivative; before that its length differs
  // from the matrix and it must not be indexed.
  const bool jac = sys.poisjac.extent() == a.len;
  // Nodes already held in this fill: the first contact object wins, so that
  // the node's own row and the columns moved into its neighbours' rows carry
  // the same value.
  std::vector<char> held(static_cast<size_t>(mesh.nnode) + 1, 0);
  for (int o = 1; o <= mesh.nobject; ++o) {
    const PoissonContact kind = poisson_contact_kind(mesh.objectinfo(3, o));
    if (kind == PoissonContact::none) continue;
    for (int j = 1; j <= mesh.objectinfo(1, o); ++j) {
      const int i = mesh.objectnode(j, o);
      if (i < 1 || i > mesh.nnode || held[static_cast<size_t>(i)]) continue;
      held[static_cast<size_t>(i)] = 1;
      const double v = poisson_contact_value(sim, kind, i, iter);
      for (int s = 1; s <= nslot; ++s) {
        const int code = mesh.flbp(1, s, j, o);
        const int p = mesh.flbp(2, s, j, o);
        if (code == 1) {
          // The known value moves to the neighbour's right-hand side before the entry is cleared:
          // an entry of -2 with v = 0.5 adds 1.0 there. A neighbour held earlier already has this
          // entry zeroed as part of its own row, so its fixed value stays; one held later
          // overwrites the sum.
          sys.rhscont(a.irow(p)) -= a.val(p) * v;
          a.val(p) = 0.0;
        } else if (code == 2) {
          a.val(p) = 1.0;
        } else if (code == 3) {
          a.val(p) = 0.0;
        }
        // The node is held: no charge derivative couples it to its
        // neighbours in the Newton matrix.
        if (code >= 1 && code <= 3 && jac) sys.poisjac(p) = 0.0;
      }
      // With the other parts cleared, the sum that forms rhsvec is exactly v for this row, which
      // has 1 on its diagonal.
      sys.rhsbnd(i) = 0.0;
      sys.rhsload(i) = 0.0;
      sys.rhsdiag(i) = 0.0;
      // The row holds an energy: no charge term of rhspol belongs in it.
      sys.rhspol(i) = 0.0;
      // Assigned, not added, to drop what contact nodes treated earlier moved into this row.
      sys.rhscont(i) = v;
      const bool pulse = iter == -2;
      switch (kind) {
        case PoissonContact::gate:
          // The pulse value of a gate goes to pulsesol alone, so potential keeps the gate's steady
          // value.
          if (pulse)
            sys.pulsesol(i) = v;
          else
            sys.potential(i) = v;
          break;
        case PoissonContact::source:
        case PoissonContact::drain:
        case PoissonContact::midgap:
          sys.potential(i) = v;
          if (pulse) sys.pulsesol(i) = v;
          break;
        default:
          sys.potential(i) = v;
          break;
      }
    }
  }
}

// Fixed-point iteration on the level d: the dopants ionised at d fix the carrier density, and the
// density fixes the next level. It ends when two successive levels agree within 5e-12 eV.
double neutral_level(Simulation& sim, int i) {
  const Settings& s = sim.settings;
  const Mesh& mesh = sim.mesh;
  const double t = s.opertemp;
  const double kt = kBoltzmannEv * t;
  const int r = mesh.noderegion(i);
  const double nd = mesh.dopnode(i), ed = mesh.dopenergy(i), fixed = mesh.dopextra(i);
  const double gap = mesh.gapnode(i);
  const double nc = s.ncregion(r), nvh = s.nvhregion(r), nvl = s.nvlregion(r);
  const bool boltz = s.iffermiboltzman;

  // Handled apart because the logarithm below has no value at zero net charge. With nc equal to
  // nvh + nvl the level is half the gap, 0.56 eV for a gap of 1.12 eV.
  if (nd + fixed == 0.0) {
    // No net doping: the intrinsic level, where n = p (non-degenerate).
    const double level = 0.5 * gap + 0.5 * kt * std::log(nc / (nvh + nvl));
    sim.state.lastneutrallevel = level;
    return level;
  }
  const bool ntype = nd + fixed >= 0.0;
  auto evaluate = [&](double d) {
    if (ntype) {
      // At d = ed a third of the donors is ionised: 3e18 gives 1e18, to which the fixed charge is
      // added.
      const double m = nd / (1.0 + 2.0 * std::exp((ed - d) / kt)) + fixed;
      if (!(m > 0.0)) return std::nan("");
      const double gamma = boltz ? 1.0 : fermigamma_of(sim, -d, t, r);
      // A density equal to nc * gamma puts the edge at the Fermi level; a hundredth of it puts the
      // edge about 0.119 eV above at 300 K.
      return -kt * std::log(m / (nc * gamma));
    }
    // Acceptors enter as negative doping, so h must stay negative. At d = gap - ed a fifth is
    // ionised: -5e18 gives -1e18.
    const double h = nd / (1.0 + 4.0 * std::exp((ed + d - gap) / kt)) + fixed;
    if (!(h < 0.0)) return std::nan("");
    double dos = nvh + nvl;
    // The two valence bands have separate degeneracy factors, so their densities of states are
    // weighted before they are summed.
    if (!boltz)
      dos = fermigamma_of(sim, d - gap, t, s.ntotalregion + r) * nvh +
            fermigamma_of(sim, d - gap, t, 0) * nvl;
    return kt * std::log(std::abs(h) / dos) + gap;
  };

  const double start = sim.state.lastneutrallevel;
  double d = start;
  double e = evaluate(d);
  double level = e;
  // Returning the start unchanged gives nodes of equal doping bitwise the same level instead of
  // one that creeps within the tolerance.
  if (std::abs(e - d) <= 5e-12) {
    level = start;
  } else {
    bool settled = false;
    // A NaN fails the tolerance test, so the finiteness condition is what ends the loop when the
    // dopants cannot outweigh the fixed charge.
    for (int n = 2; n <= 5000 && std::isfinite(e); ++n) {
      d = e;
      e = evaluate(d);
      if (std::abs(e - d) <= 5e-12) {
        settled = true;
        break;
      }
    }
    level = e;
    if (!settled && std::isfinite(e))
      say(sim.out, "Warning: the charge-neutral contact level of node", i,
          "did not settle in 5000 steps; the last value", e, "is used");
  }
  // A NaN kept here would spoil the starting guess of every later node.
  if (std::isfinite(level)) sim.state.lastneutrallevel = level;
  return level;
}

double contactneutrallevel(Simulation& sim, int i) {
  const Mesh& m = sim.mesh;
  // Tested first, since bad doping would also end as a NaN level and be reported as excess fixed
  // charge.
  if (!std::isfinite(m.dopnode(i)) || !std::isfinite(m.dopextra(i)) ||
      !std::isfinite(m.dopenergy(i)))
    stop_run(sim.out, {"Error! the doping of contact node " + std::to_string(i) +
                       " is not a finite number",
                       "It comes from region " + std::to_string(m.noderegion(i)) +
                           " of $parameters (columns 1, 2 and 11)"});
  const double level = neutral_level(sim, i);
  if (!std::isfinite(level))
    stop_run(sim.out, {"Error! no charge-neutral contact level at node " + std::to_string(i) +
                       " (region " + std::to_string(sim.mesh.noderegion(i)) +
                       "): the fixed charge outweighs the ionised dopants",
                       "Check the doping and the fixed charge of that region in $parameters "
                       "(columns 1 and 11)"});
  return level;
}

void check_contact_objects(const Mesh& mesh, std::ostream& out) {
  // The object that holds each node: the first contact object listing it.
  std::vector<int> holder(static_cast<size_t>(mesh.nnode) + 1, 0);
  for (int o = 1; o <= mesh.nobject; ++o) {
    const ObjectOrigin origin = object_origin(mesh, o);
    const bool contact = poisson_contact_kind(origin.code) != PoissonContact::none;
    // The intended code decides whether the object must be a contact, the code it now carries
    // whether it really holds nodes.
    const bool holds = poisson_contact_kind(mesh.objectinfo(3, o)) != PoissonContact::none;
    int own = 0, first_held = 0, listed = 0;
    for (int j = 1; j <= mesh.objectinfo(1, o); ++j) {
      const int i = mesh.objectnode(j, o);
      if (i < 1 || i > mesh.nnode) continue;
      ++listed;
      int& h = holder[static_cast<size_t>(i)];
      if (h == 0) {
        ++own;
        // Only an object that holds its nodes claims them, so one that lost its contact code does
        // not block a later contact.
        if (holds) h = o;
      } else if (first_held == 0) {
        first_held = h;
      }
    }
    if (!contact || (own > 0 && holds)) continue;
    const std::string what = "Error! The contact object " + std::to_string(o) + " (code " +
                             std::to_string(origin.code) + ", " + origin.where + ")";
    if (listed == 0)
      stop_run(out, {what + " holds no mesh node: its contact conditions would act nowhere "
                            "and its current would read 0. Check where the contact lies."});
    // Nodes were listed but none was free, so first_held names a real object here.
    if (own == 0) {
      const ObjectOrigin earlier = object_origin(mesh, first_held);
      stop_run(out, {what + ": all its " + std::to_string(listed) +
                     " nodes belong to the contact object " + std::to_string(first_held) +
                     " (code " + std::to_string(earlier.code) + ", " + earlier.where +
                     ") before it, which holds them, so it would carry no contact condition "
                     "and no current of its own. Check where the contacts lie."});
    }
    // What remains is an object with free nodes whose present code is no contact code.
    stop_run(out, {what + " holds its nodes with the code " +
                   std::to_string(mesh.objectinfo(3, o)) +
                   ", which is no contact code: its current would read 0."});
  }
}

// Counts a shared node once: objects listing nodes 1 to 5 and 5 to 8 give 8.
int count_poisson_contact_nodes(const Mesh& mesh) {
  std::vector<char> held(static_cast<size_t>(mesh.nnode) + 1, 0);
  int count = 0;
  for (int o = 1; o <= mesh.nobject; ++o) {
    if (poisson_contact_kind(mesh.objectinfo(3, o)) == PoissonContact::none) continue;
    for (int j = 1; j <= mesh.objectinfo(1, o); ++j) {
      const int i = mesh.objectnode(j, o);
      if (i < 1 || i > mesh.nnode || held[static_cast<size_t>(i)]) continue;
      held[static_cast<size_t>(i)] = 1;
      ++count;
    }
  }
  return count;
}

}  // namespace semitri
