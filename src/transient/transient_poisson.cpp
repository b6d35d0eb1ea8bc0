// The Poisson system of a transient time step: the permittivity stiffness
// with Dirichlet rows at the contacts (the same values at every step, so
// that one factorisation serves the whole transient), and a right-hand side
// that carries everything that changes in time: the space charge of the
// previous time level, the contact values at the new contact voltages and
// the boundary-edge source, with the band-offset and polarization part built
// at the first step and kept.
#include <vector>

#include "common/constants.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_contacts.hpp"
#include "transient/contact_elimination.hpp"
#include "transient/transient.hpp"
#include "transient/transient_bias.hpp"

namespace semitri {

namespace {

// Element stiffness and the band-offset term of rhspol.
void stiffness(Simulation& sim) {
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  const bool affinity = sim.settings.affinity;
  for (int e = 1; e <= m.nelem; ++e) {
    const ShapeGradients g = shape_gradients(m, e);
    const double ex = m.epselem(1, e), ey = m.epselem(2, e);
    double offset[3];
    for (int k = 0; k < 3; ++k)
      offset[k] = affinity ? m.affinityelem(e) - m.affinitynode(g.node[k])
                           : (m.gapnode(g.node[k]) - m.gapelem(e)) * m.par6node(g.node[k]);
    for (int i = 0; i < 3; ++i) {
      double band = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double kij = (ex * g.b[i] * g.b[j] + ey * g.c[i] * g.c[j]) * g.area;
        sprsadd(sim.out, g.node[i], g.node[j], sys.sprspoisson, kij);
        band += kij * offset[j];
      }
      sys.rhspol(g.node[i]) += band;
    }
  }
}

}  // namespace

void fillpoissontime(Simulation& sim, int istep) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  sys.rhsbnd.fill(0.0);
  sys.rhsload.fill(0.0);
  sys.rhscont.fill(0.0);
  if (istep > 1) {
    a.val.vec() = a.val2.vec();
  } else {
    a.val.fill(0.0);
    a.val2.fill(0.0);
    sys.rhspol.fill(0.0);
    stiffness(sim);
    polarizationcharge(m, sys);
  }
  // The space charge of the previous time level; the trapped charge frozen
  // at the start of the transient unless it follows the steps.
  const Array1<double>& trap = sim.settings.timewithtrapdetrap ? m.trapocc : m.trapoccsave;
  for (int e = 1; e <= m.nelem; ++e) {
    VertexValues c, r;
    for (int k = 1; k <= 3; ++k) {
      const int v = m.elemnode(k, e);
      c(k) = kElementaryCharge * (m.ndens(v) - m.pdens(v) - m.iondop(v) - m.dopextra(v) - trap(v));
    }
    integrateelement(m, sys, e, c, r);
    for (int k = 1; k <= 3; ++k) sys.rhsload(m.elemnode(k, e)) += r(k);
  }
  if (istep < 2) a.val2.vec() = a.val.vec();
  boundaryedgeterm(m, sys);
  setcontactpoissontime(sim, istep);
  for (int i = 1; i <= sys.rhsvec.extent(); ++i)
    sys.rhsvec(i) = sys.rhspol(i) + sys.rhsload(i) + sys.rhscont(i) + sys.rhsbnd(i);
}

void setcontactpoissontime(Simulation& sim, int) {
  Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  const TransientState& tr = sim.transient;
  // The contact values at the new time level's voltages.
  const TransientBias bias(sim, tr.timevgate, tr.timevsource, tr.timevdrain);
  // A node listed in several contact objects is held at the value of the
  // first of them, in its own row and in the columns moved into its
  // neighbours' rows alike.
  std::vector<char> held(static_cast<size_t>(m.nnode) + 1, 0);
  for (int o = 1; o <= m.nobject; ++o) {
    const PoissonContact kind = poisson_contact_kind(m.objectinfo(3, o));
    if (kind == PoissonContact::none) continue;
    for (int j = 1; j <= m.objectinfo(1, o); ++j) {
      const int node = m.objectnode(j, o);
      if (node < 1 || node > m.nnode || held[static_cast<size_t>(node)]) continue;
      held[static_cast<size_t>(node)] = 1;
      const double f = poisson_contact_value(sim, kind, node, 1);
      eliminate_contact_node(m, o, j, a, sys.rhscont, f);
      sys.rhsbnd(node) = 0.0;
      sys.rhsload(node) = 0.0;
      // The row holds the contact value itself: no band-offset or
      // polarization term belongs in it.
      sys.rhspol(node) = 0.0;
      sys.rhscont(node) = f;
    }
  }
}

}  // namespace semitri
