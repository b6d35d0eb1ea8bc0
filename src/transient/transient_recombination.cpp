// Recombination and generation of a transient time step. The laws of every
// node are evaluated once per step, at the previous time level, by the
// routine the continuity equations of the sweep use: each law K (n p - ni^2)
// puts K n p into the matrix (times the Slotboom variable solved for) and
// -K ni^2 into the load, both with the same K and the same ni^2, so the net
// rate vanishes at equilibrium.
#include <cmath>
#include <string>

#include "common/constants.hpp"

#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transport/recombination.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

void freeze_recombination(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  TransientState& tr = sim.transient;
  const int nn = m.nnode;
  const size_t size = static_cast<size_t>(nn) + 1;
  tr.recomb.assign(size, NodeRecombination{});
  tr.densfixn.assign(size, 1.0);
  tr.densfixp.assign(size, 1.0);
  for (int i = 1; i <= nn; ++i) {
    const NodeRecombination r = node_recombination(sim, i);
    tr.recomb[static_cast<size_t>(i)] = r;
    // The density factors of the fills' lumped masses at this state.
    const double t = sys.tlattice(i), kt = kBoltzmannEv * t;
    const int reg = m.noderegion(i);
    const double v = sys.potential(i), ev = v - m.gapnode(i);
    const double ln = sys.landshiftn(i), lh = sys.landshifthh(i), ll = sys.landshiftlh(i);
    const double fn = transport_fermigamma(s, sim.statistics, sys.efn(i) - v - ln, t, reg, -ln) *
                      m.ncnode(i) * std::exp(-ln / kt);
    const double fp =
        transport_fermigamma(s, sim.statistics, ev + lh - sys.efp(i), t, s.ntotalregion + reg,
                             lh) * m.nvnode(i) * std::exp(lh / kt) +
        transport_fermigamma(s, sim.statistics, ev + ll - sys.efp(i), t, 0, ll) *
            m.nvlhnode(i) * std::exp(ll / kt);
    if (fn > 0.0 && std::isfinite(r.dn / fn)) tr.densfixn[static_cast<size_t>(i)] = r.dn / fn;
    if (fp > 0.0 && std::isfinite(r.dp / fp)) tr.densfixp[static_cast<size_t>(i)] = r.dp / fp;
  }
}

double calculaterecombtime(Simulation& sim, int i, int carrier) {
  const std::vector<NodeRecombination>& r = sim.transient.recomb;
  if (r.size() != static_cast<size_t>(sim.mesh.nnode) + 1)
    stop_run(sim.out, {"Error! the recombination of the time step is not evaluated (node " +
                       std::to_string(i) + ")"});
  return calculaterecomb(sim.settings, sim.mesh, i, carrier, r[static_cast<size_t>(i)]);
}

}  // namespace semitri
