#include "solver/landscape.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "numerics/element_geometry.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"

namespace semitri {

double landscape_coefficient(double mass) {
  return ((4.3322724e-31 / mass) * 0.5) / 5.68564178643399e-16;
}

namespace {

// Below this largest potential energy (eV) the landscape equation has no
// usable solution: it is singular for W = 0 at every node.
constexpr double kFlatPotentialEnergy = 1e-10;

void require_mass(Simulation& sim, int k, int r, const char* carrier) {
  const Array2<double>& table = sim.settings.effmass;
  if (r < 1 || r > table.extent(2) || table.extent(1) < 4)
    stop_run(sim.out, {free_line("Error! the", carrier, "landscape finds no effective masses "
                                 "for region", r).substr(1)});
  const double m = table(k, r);
  if (!(m > 0.0) || !std::isfinite(m))
    stop_run(sim.out, {free_line("Error! the", carrier, "landscape needs a positive effective "
                                 "mass, but mass", k, "of region", r, "is", m)
                           .substr(1)});
}

// Solves (-div(a grad) + W) u = 1 with W = V + N, N = s - min V, the masses
// effmass(kx) along x and effmass(ky) along y; u is left in slotn. Returns N.
double solve_landscape(Simulation& sim, const std::vector<double>& v, double s, int kx, int ky,
                       const char* carrier) {
  const Mesh& mesh = sim.mesh;
  Systems& sys = sim.systems;
  sprsmatrix& a = sys.sprselectron;
  const int nn = mesh.nnode;
  clear_fill(sys, a);

  const double vmin = *std::min_element(v.begin(), v.end());
  const double shift = s - vmin;
  std::vector<double> w(v.size());
  for (size_t i = 0; i < v.size(); ++i) w[i] = v[i] + shift;
  const double wmax = *std::max_element(w.begin(), w.end());
  if (!(wmax > kFlatPotentialEnergy))
    stop_run(sim.out,
             {free_line("Error! the", carrier, "landscape equation is singular: the band edge is "
                        "flat and the shift", s, "eV is not positive, so its potential energy is "
                        "zero at every node").substr(1),
              "Give a positive shift on $landshiftEcv for the landscape of a flat band"});

  sys.rhsvec.fill(0.0);
  std::vector<char> checked(static_cast<size_t>(sim.settings.effmass.extent(2)) + 1, 0);
  for (int e = 1; e <= mesh.nelem; ++e) {
    const int r = mesh.elemregion(e);
    if (r < 1 || r >= static_cast<int>(checked.size()) || !checked[static_cast<size_t>(r)]) {
      require_mass(sim, kx, r, carrier);
      require_mass(sim, ky, r, carrier);
      checked[static_cast<size_t>(r)] = 1;
    }
    const double ax = landscape_coefficient(sim.settings.effmass(kx, r));
    const double ay = landscape_coefficient(sim.settings.effmass(ky, r));
    const ShapeGradients g = shape_gradients(mesh, e);
    const int* m = g.node;
    const double area = g.area;
    const double* b = g.b;
    const double* c = g.c;
    for (int j = 0; j < 3; ++j) {
      // The potential term of row j takes W at vertex j only.
      const double wj = w[static_cast<size_t>(m[j] - 1)];
      for (int k = 0; k < 3; ++k) {
        const double kjk = area * (ax * b[j] * b[k] + ay * c[j] * c[k]) +
                           wj * area / 12.0 * (j == k ? 2.0 : 1.0);
        sprsadd(sim.out, m[j], m[k], a, kjk);
      }
    }
    VertexValues one, load;
    one(1) = one(2) = one(3) = 1.0;
    integrateelement(mesh, sys, e, one, load);
    for (int k = 1; k <= 3; ++k) sys.rhsvec(m[k - 1]) += load(k);
  }

  sys.slotn.fill(0.0);
  int status = 0;
  solvelinearsystem(sim, 6, status);
  if (status != 0)
    stop_run(sim.out, {free_line("Error! the", carrier, "landscape system could not be solved "
                                 "(status", status, ")").substr(1),
                       "The landscape of $landscape2D takes the effective masses of $parameters "
                       "and the band-edge shift of $landshiftEcv"});
  // A u that is not positive has no landscape 1/u: the mesh does not
  // resolve the decay of u where W is large (for example in an insulator).
  // With $landscapeDOS such a landscape would enter the densities and the
  // run stops; as an output only, it is said on the console.
  int bad = 0, first = 0;
  for (int i = 1; i <= nn; ++i)
    if (!(sys.slotn(i) > 0.0) || !std::isfinite(sys.slotn(i))) {
      if (bad++ == 0) first = i;
    }
  if (bad > 0) {
    const std::string where =
        free_line("The", carrier, "landscape u is not positive at", bad, "nodes, the first node",
                  first, "(x =", mesh.xnode(first), "cm, y =", mesh.ynode(first), "cm, u =",
                  sys.slotn(first), "): the mesh is too coarse there for the band-edge profile")
            .substr(1);
    if (sim.settings.landscapedos)
      stop_run(sim.out, {"Error! " + where,
                         "The landscape cannot be used as the reference of the densities"});
    say(sim.out, "Warning! " + where + "; the landscape written there has no meaning");
  }
  return shift;
}

double shift_of(const Settings& s, bool holes) {
  if (!s.landshiftecv) return 0.0;
  return holes ? s.landshiftev : s.landshiftec;
}

// The valence-band part of LANDSCAPEHH and LANDSCAPELH: evnode, V = -evnode,
// the solve with mass k, the landscape on the electron energy scale.
void hole_landscape(Simulation& sim, int k, Array1<double>& landpot, Array1<double>& landshift,
                    const char* carrier) {
  Systems& sys = sim.systems;
  const Mesh& mesh = sim.mesh;
  const int nn = mesh.nnode;
  std::vector<double> v(static_cast<size_t>(nn));
  for (int i = 1; i <= nn; ++i) {
    sys.evnode(i) = sys.potential(i) - mesh.gapnode(i);
    v[static_cast<size_t>(i - 1)] = -sys.evnode(i);
  }
  const double n = solve_landscape(sim, v, shift_of(sim.settings, true), k, k, carrier);
  for (int i = 1; i <= nn; ++i) landpot(i) = -(1.0 / sys.slotn(i) - n);
  if (sim.settings.landscapedos)
    for (int i = 1; i <= nn; ++i) landshift(i) = landpot(i) - sys.evnode(i);
}

}  // namespace

void landscapen(Simulation& sim) {
  Systems& sys = sim.systems;
  const int nn = sim.mesh.nnode;
  const std::vector<double> v(sys.potential.vec().begin(), sys.potential.vec().begin() + nn);
  sys.landshiftn.fill(0.0);
  const double n = solve_landscape(sim, v, shift_of(sim.settings, false), 1, 2, "electron");
  for (int i = 1; i <= nn; ++i) sys.landpotn(i) = 1.0 / sys.slotn(i) - n;
  if (sim.settings.landscapedos)
    for (int i = 1; i <= nn; ++i) sys.landshiftn(i) = sys.landpotn(i) - sys.potential(i);
}

void landscapehh(Simulation& sim) {
  Systems& sys = sim.systems;
  sys.landshifthh.fill(0.0);
  sys.landshiftlh.fill(0.0);
  hole_landscape(sim, 3, sys.landpothh, sys.landshifthh, "heavy-hole");
}

void landscapelh(Simulation& sim) {
  Systems& sys = sim.systems;
  sys.landshiftlh.fill(0.0);
  hole_landscape(sim, 4, sys.landpotlh, sys.landshiftlh, "light-hole");
}

void landscape_pass(Simulation& sim) {
  Systems& sys = sim.systems;
  landscapen(sim);
  landscapehh(sim);
  if (sim.settings.landwithlh) {
    landscapelh(sim);
  } else {
    sys.landpotlh.vec() = sys.landpothh.vec();
    sys.landshiftlh.vec() = sys.landshifthh.vec();
  }
}

}  // namespace semitri
