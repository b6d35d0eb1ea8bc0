#include "numerics/element_integrals.hpp"

#include <cmath>

namespace semitri {

void integrateelement(const Mesh& mesh, const Systems& sys, int e, const VertexValues& f,
                      VertexValues& r) {
  // Zero vertex values (no generation, no impact ionisation) integrate to
  // +0 at every vertex whatever the rule: skip the sums.
  if (f(1) == 0.0 && f(2) == 0.0 && f(3) == 0.0) {
    r(1) = r(2) = r(3) = 0.0;
    return;
  }
  // At quadrature point q the shape functions take the barycentric
  // coordinates of the point, and the interpolant their combination of the
  // vertex values; this is the same as evaluating the polynomial forms at the
  // point's coordinates, without their cancellation for small triangles far
  // from the origin.
  double s1 = 0.0, s2 = 0.0, s3 = 0.0;
  for (int q = 1; q <= sys.quadnpt; ++q) {
    const double l1 = sys.quadx(q), l2 = sys.quady(q), l3 = 1.0 - l1 - l2;
    const double fq = sys.quadw(q) * (l1 * f(1) + l2 * f(2) + l3 * f(3));
    s1 += l1 * fq;
    s2 += l2 * fq;
    s3 += l3 * fq;
  }
  const double area = mesh.elemarea(e);
  r(1) = area * s1;
  r(2) = area * s2;
  r(3) = area * s3;
}

void element_gradient(const Mesh& mesh, int e, const VertexValues& u, double& gx, double& gy) {
  const int n1 = mesh.elemnode(1, e), n2 = mesh.elemnode(2, e), n3 = mesh.elemnode(3, e);
  const double x1 = mesh.xnode(n1), y1 = mesh.ynode(n1);
  const double x2 = mesh.xnode(n2), y2 = mesh.ynode(n2);
  const double x3 = mesh.xnode(n3), y3 = mesh.ynode(n3);
  const double d = mesh.elemdet(e);
  gx = ((y3 - y2) * u(1) + (y1 - y3) * u(2) + (y2 - y1) * u(3)) / d;
  gy = ((x2 - x3) * u(1) + (x3 - x1) * u(2) + (x1 - x2) * u(3)) / d;
}

namespace {

VertexValues at_vertices(const Mesh& mesh, int e, const Array1<double>& field) {
  VertexValues u;
  for (int k = 1; k <= 3; ++k) u(k) = field(mesh.elemnode(k, e));
  return u;
}

}  // namespace

void potential_gradients(const Mesh& mesh, const Systems& sys, bool affinity, int e, double& potx,
                         double& poty, double& bandx, double& bandy) {
  element_gradient(mesh, e, at_vertices(mesh, e, sys.potential), potx, poty);
  VertexValues w;
  for (int k = 1; k <= 3; ++k) {
    const int m = mesh.elemnode(k, e);
    const double s = affinity ? mesh.affinityelem(e) - mesh.affinitynode(m)
                              : (mesh.gapnode(m) - mesh.gapelem(e)) * mesh.par6node(m);
    w(k) = sys.potential(m) - s;
  }
  element_gradient(mesh, e, w, bandx, bandy);
}

ElementGradients calculategradients(const Mesh& mesh, const Systems& sys, bool affinity, int e) {
  ElementGradients g;
  potential_gradients(mesh, sys, affinity, e, g.potx, g.poty, g.bandx, g.bandy);
  element_gradient(mesh, e, at_vertices(mesh, e, sys.efn), g.efnx, g.efny);
  element_gradient(mesh, e, at_vertices(mesh, e, sys.efp), g.efpx, g.efpy);
  return g;
}

void pulsegradient(const Mesh& mesh, const Systems& sys, int e, double& gx, double& gy) {
  element_gradient(mesh, e, at_vertices(mesh, e, sys.pulsesol), gx, gy);
}

double halfedgelength3(const Mesh& mesh, int i, int j) {
  const double dx = mesh.xnode(i) - mesh.xnode(j), dy = mesh.ynode(i) - mesh.ynode(j);
  return 0.5 * std::sqrt(dx * dx + dy * dy);
}

}  // namespace semitri
