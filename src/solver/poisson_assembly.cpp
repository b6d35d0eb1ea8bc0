#include "solver/poisson_assembly.hpp"

#include <cmath>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "numerics/element_entries.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "solver/poisson_contacts.hpp"

namespace semitri {

namespace {

void zero(Array1<double>& a) { a.fill(0.0); }

// Element stiffness of the permittivity operator and the band-offset terms.
void permittivity_loop(Simulation& sim) {
  const Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  const bool affinity = sim.settings.affinity;
  for (int e = 1; e <= mesh.nelem; ++e) {
    const ShapeGradients g = shape_gradients(mesh, e);
    const int* m = g.node;
    const double area = g.area;
    const double* b = g.b;
    const double* c = g.c;
    const double epsx = mesh.epselem(1, e), epsy = mesh.epselem(2, e);
    // Band offset of each vertex: the stiffness acts on the band edge of the
    // triangle's own material, so that the vacuum level stays continuous.
    double o[3];
    for (int k = 0; k < 3; ++k)
      o[k] = affinity ? mesh.affinityelem(e) - mesh.affinitynode(m[k])
                      : (mesh.gapnode(m[k]) - mesh.gapelem(e)) * mesh.par6node(m[k]);
    for (int i = 0; i < 3; ++i) {
      double pol = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double kij = area * (epsx * b[i] * b[j] + epsy * c[i] * c[j]);
        sprsadd(sim.out, m[i], m[j], sys.sprspoisson, kij);
        pol += kij * o[j];
      }
      sys.rhspol(m[i]) += pol;
    }
  }
}

// Element integrals of the charge into rhsload, and of its derivative: the
// row sums into rhsdiag and the entries of the consistent element product
// into poisjac, which the Newton step subtracts from the matrix (the exact
// Jacobian of the discrete charge A sum_j m_ij c_j with respect to the node
// potentials).
void charge_loop(Simulation& sim, bool with_derivative) {
  const Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  const double q = kElementaryCharge;
  const ElementMass mass = element_mass(sys);
  const Array2<int>* entries = nullptr;
  if (with_derivative) {
    entries = &element_entries(sim.out, mesh, sys);
    if (sys.poisjac.extent() != sys.sprspoisson.len) sys.poisjac.allocate(sys.sprspoisson.len);
    sys.poisjac.fill(0.0);
  }
  for (int e = 1; e <= mesh.nelem; ++e) {
    int m[3];
    double c[3], d[3];
    for (int k = 0; k < 3; ++k) {
      const int i = m[k] = mesh.elemnode(k + 1, e);
      c[k] = q * (mesh.ndens(i) - mesh.pdens(i) - mesh.dopextra(i) - mesh.iondop(i) -
                  mesh.trapocc(i));
      d[k] = q * (mesh.densderiv(i, 2) - mesh.densderiv(i, 1) + mesh.densderiv(i, 3) +
                  mesh.trapderiv(i));
    }
    const double area = mesh.elemarea(e);
    for (int i = 0; i < 3; ++i) {
      double load = 0.0;
      for (int j = 0; j < 3; ++j) load += mass.m[i][j] * c[j];
      sys.rhsload(m[i]) += area * load;
    }
    if (!with_derivative) continue;
    for (int i = 0; i < 3; ++i) {
      double row = 0.0;
      for (int j = 0; j < 3; ++j) {
        const double t = area * mass.m[i][j] * d[j];
        sys.poisjac((*entries)(3 * i + j + 1, e)) += t;
        row += t;
      }
      sys.rhsdiag(m[i]) += row;
    }
  }
}

}  // namespace

void fillpoisson(Simulation& sim, int iter) {
  Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprspoisson;
  if (iter < 0 && iter != -2)
    stop_run(sim.out, {"Error! FILLPOISSON called with the unknown argument " +
                       std::to_string(iter)});
  zero(sys.rhsbnd);
  zero(sys.rhsload);
  zero(sys.rhsdiag);
  zero(sys.rhscont);
  if (iter >= 1 || iter == -2) {
    evaluate_carrier_densities(sim);
    a.val.vec() = a.val2.vec();
    charge_loop(sim, iter >= 1);
  } else {
    zero(a.val);
    zero(sys.rhspol);
    zero(mesh.ndens);
    zero(mesh.pdens);
    zero(mesh.iondop);
    permittivity_loop(sim);
    // The polarization charge belongs to the same fixed part of the right-hand
    // side as the band offsets, so it is built here once per rebuild (adding
    // it at every first iteration would count it again for a second sequence
    // of iterations on the same rebuild).
    polarizationcharge(mesh, sys);
    a.val2.vec() = a.val.vec();
  }
  boundaryedgeterm(mesh, sys);
  setcontactpoisson(sim, iter);
  if (sys.rhsvec.extent() != sys.rhsbnd.extent()) sys.rhsvec.allocate(sys.rhsbnd.extent());
  for (int i = 1; i <= sys.rhsvec.extent(); ++i)
    sys.rhsvec(i) = sys.rhspol(i) + sys.rhsload(i) + sys.rhscont(i) + sys.rhsbnd(i);
}

void polarizationcharge(const Mesh& mesh, Systems& sys) {
  for (int e = 1; e <= mesh.nelem; ++e) {
    int m[3];
    double x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      m[k] = mesh.elemnode(k + 1, e);
      x[k] = mesh.xnode(m[k]);
      y[k] = mesh.ynode(m[k]);
    }
    const double d = x[0] * (y[1] - y[2]) + x[1] * (y[2] - y[0]) + x[2] * (y[0] - y[1]);
    const double beta[3] = {(y[1] - y[2]) / d, (y[2] - y[0]) / d, (y[0] - y[1]) / d};
    const double gamma[3] = {(x[2] - x[1]) / d, (x[0] - x[2]) / d, (x[1] - x[0]) / d};
    double g = 0.0;
    for (int k = 0; k < 3; ++k)
      g += beta[k] * mesh.polnode(2, m[k]) + gamma[k] * mesh.polnode(1, m[k]);
    if (g == 0.0) continue;
    const double charge = mesh.elemarea(e) * kElementaryCharge * g / 3.0;
    for (int k = 0; k < 3; ++k) sys.rhspol(m[k]) -= charge;
  }
}

void boundaryedgeterm(const Mesh& mesh, Systems& sys) {
  for (int o = 1; o <= mesh.nobject; ++o) {
    if (mesh.objectinfo(3, o) != 11) continue;
    for (int j = 1; j <= mesh.objectinfo(2, o); ++j) {
      const int na = mesh.objectedge(1, j, o), nb = mesh.objectedge(2, j, o);
      const double len = 2.0 * halfedgelength(mesh, na, nb);
      sys.rhsbnd(na) += -15.0 * len;
      sys.rhsbnd(nb) += -15.0 * len;
    }
  }
}

double halfedgelength(const Mesh& mesh, int i, int j) {
  const double dx = mesh.xnode(i) - mesh.xnode(j), dy = mesh.ynode(i) - mesh.ynode(j);
  return 0.5 * std::sqrt(dx * dx + dy * dy);
}

}  // namespace semitri
