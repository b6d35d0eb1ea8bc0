// Two-dimensional bound states of electrons and holes on the triangle mesh,
// in the effective-mass approximation: the generalized problem
// H psi = E M psi of linear triangles, assembled into the value arrays of
// the electron continuity matrix (H in val, M in val2) and solved by the
// contour-integral eigensolver ($usefeast) or the Arnoldi iteration; then the
// electron-hole overlaps. Energies on the internal scale of potential.
#pragma once

#include <ostream>
#include <string>

#include "common/array.hpp"
#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

struct Simulation;

// hbar^2 (eV^2 s^2) and the electron mass m0 (eV s^2 cm^-2).
inline constexpr double kHbarSquared = 4.3322724e-31;
inline constexpr double kElectronMass = 5.68564178643399e-16;

// The nodes of triangle e (elemnode columns 1 to 3), its positive area and
// the gradients of its three linear shape functions, (y2 - y3) / (2 A),
// (x3 - x2) / (2 A) and the cyclic ones; a clockwise triangle flips all of
// them, which leaves every product of two unchanged.
double triangle_gradients(const Mesh& mesh, int e, int (&node)[3], double (&dx)[3],
                          double (&dy)[3]);

// Adds, triangle by triangle, H = K + (Vm - offset) M into a.val and M into
// a.val2: K(i, j) = A (cx dNi/dx dNj/dx + cy dNi/dy dNj/dy), cx and cy from
// the vertex means of the massnode rows xrow and yrow, Vm the vertex mean of
// v, M(i, j) = A (1 + d_ij) / 12. No boundary condition: the states have zero
// normal derivative on the outer boundary.
void assemble_bound_state(std::ostream& out, const Mesh& mesh, const Array1<double>& v,
                          int xrow, int yrow, double offset, sprsmatrix& a);

// Clears the right-hand-side parts and both value arrays of sprselectron.
void clear_eigen_storage(Systems& sys);

// The bound states of the present bias point: electrons, holes, overlaps.
void boundstatesolve(Simulation& sim);
// The hole half of boundstatesolve (evnode = gapnode - potential).
void holestatesolve(Simulation& sim);

// The contour-integral solve of the assembled problem over [emin, emax]:
// kind 1 electrons, otherwise holes (stored negated); writes ".Eigen" and
// ".wv" (holes ".EigenP", ".wvP").
void feastboundstate(Simulation& sim, double emin, double emax, int& info, int kind,
                     double offset);

// The Arnoldi solves of the assembled problem: the lowest states whose
// energy lies strictly inside (emin, emax); same files.
void arpackelectron(Simulation& sim, double offset, double emax, double emin);
void arpackhole(Simulation& sim, double offset, double emax, double emin);

// Normalises the states, averages the quasi-Fermi levels over them, computes
// the electron-hole overlaps and writes ".Eigen-overlap", ".wv" and ".wvP".
void calculateelspec(Simulation& sim);

// File writers shared by the solvers: one energy per record in
// "(2(ES14.5E3,1X))", and one record per node of the first m columns of w
// with the given layout (its repeat count is the values per line).
void write_energy_file(std::ostream& out, const std::string& name, const Array1<double>& e,
                       int m);
void write_state_file(std::ostream& out, const std::string& name, const std::string& layout,
                      const Array2<double>& w, int nnode, int m);

// The bound-state file of the present bias point: outfilename.biastag + suffix.
std::string bound_state_file(const Simulation& sim, const std::string& suffix);

}  // namespace semitri
