// Element routines on the linear triangles: the load integral of a linearly
// interpolated source against the shape functions, the in-triangle gradients
// of the solution fields and half edge lengths. They keep no state and write
// only their outputs, so element loops may call them from several threads.
#pragma once

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// Three values, one per vertex of a triangle, numbered from 1.
struct VertexValues {
  double v[3] = {0.0, 0.0, 0.0};
  double& operator()(int i) { return v[i - 1]; }
  double operator()(int i) const { return v[i - 1]; }
};

// r(v) = integral over triangle e of N_v times the linear interpolant of the
// vertex values f(1..3), by the quadrature rule of sys.
void integrateelement(const Mesh& mesh, const Systems& sys, int e, const VertexValues& f,
                      VertexValues& r);

// Gradient of the linear interpolant of the vertex values u(1..3) in e.
void element_gradient(const Mesh& mesh, int e, const VertexValues& u, double& gx, double& gy);

// The eight gradients of calculategradients, in its order.
struct ElementGradients {
  double potx = 0, poty = 0;    // potential
  double efnx = 0, efny = 0;    // electron quasi-Fermi level
  double efpx = 0, efpy = 0;    // hole quasi-Fermi level
  double bandx = 0, bandy = 0;  // band quantity w
};

// Gradients of potential, efn, efp and of the band quantity
// w_k = potential(m_k) - s_k at the vertices m_k of e, where s_k is
// affinityelem(e) - affinitynode(m_k) with `affinity` set and
// (gapnode(m_k) - gapelem(e)) par6node(m_k) without.
ElementGradients calculategradients(const Mesh& mesh, const Systems& sys, bool affinity, int e);
// The potential and band-quantity gradients of calculategradients alone
// (the same values), for the element fields.
void potential_gradients(const Mesh& mesh, const Systems& sys, bool affinity, int e, double& potx,
                         double& poty, double& bandx, double& bandy);

// Gradient of pulsesol in triangle e.
void pulsegradient(const Mesh& mesh, const Systems& sys, int e, double& gx, double& gy);

// Half the distance between nodes i and j.
double halfedgelength3(const Mesh& mesh, int i, int j);

}  // namespace semitri
