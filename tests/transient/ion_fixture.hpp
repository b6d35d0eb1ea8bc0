// Small devices for the ion-migration tests: a strip of the solver tests'
// structured device with the ion tables of $Withionmove set directly, and
// the explicit steps of the migration without its files.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "run/simulation.hpp"
#include "solver/device_fixture.hpp"
#include "transient/ion_migration.hpp"
#include "transient/ion_parameters.hpp"

namespace semitri::test {

// One rectangle region across the whole height, from x0 to x1 (cm), with
// the initial density and the mobility of every species.
struct IonRegion {
  double x0, x1;
  std::vector<double> dens, mob;
};

// One stage of the table: type, duration and time step (s), and for the
// ramps start and end voltage (V) and the time between changes (s).
struct IonStage {
  int type;
  double dur, dt;
  double v0 = 0.0, v1 = 0.0, every = 0.0;
};

// The region geometry and the ion tables, one region of `regions` per
// region of the device; regions are tested by their rectangles, so they
// must cover the device.
inline void set_ion_tables(Settings& s, double height, const std::vector<double>& signs,
                           const std::vector<IonRegion>& regions) {
  const int nreg = static_cast<int>(regions.size());
  const int nsp = static_cast<int>(signs.size());
  ASSERT_EQ(nreg, s.ntotalregion);
  s.withionmove = true;
  s.nionspecies = nsp;
  s.ionsign.allocate(nsp);
  for (int j = 1; j <= nsp; ++j) s.ionsign(j) = signs[static_cast<size_t>(j - 1)];
  s.ionregtype.allocate(nreg);
  s.ionregpar1.allocate(nreg, nsp);
  s.ionregpar2.allocate(nreg, nsp);
  for (int r = 1; r <= nreg; ++r) {
    const IonRegion& g = regions[static_cast<size_t>(r - 1)];
    s.regionranges(1, r) = g.x0;
    s.regionranges(2, r) = g.x1;
    s.regionranges(3, r) = height;
    s.regionranges(4, r) = 0.0;
    s.ionregtype(r) = 1;
    for (int j = 1; j <= nsp; ++j) {
      s.ionregpar1(r, j) = g.dens[static_cast<size_t>(j - 1)];
      s.ionregpar2(r, j) = g.mob[static_cast<size_t>(j - 1)];
    }
  }
}

inline void set_ion_stages(Settings& s, int snapshots, const std::vector<IonStage>& stages) {
  const int n = static_cast<int>(stages.size());
  s.nionstage = n;
  s.ionmovepar2 = snapshots;
  s.ionstagetype.allocate(n);
  s.ionstagedur.allocate(n);
  s.ionstagedt.allocate(n);
  s.ionstagepar.allocate(7, n);
  for (int k = 1; k <= n; ++k) {
    const IonStage& g = stages[static_cast<size_t>(k - 1)];
    s.ionstagetype(k) = g.type;
    s.ionstagedur(k) = g.dur;
    s.ionstagedt(k) = g.dt;
    s.ionstagepar(1, k) = g.v0;
    s.ionstagepar(2, k) = g.v1;
    s.ionstagepar(3, k) = g.every;
  }
}

// Node volumes: a third of the area of every triangle at each vertex.
inline std::vector<double> node_volumes(const Mesh& m) {
  std::vector<double> v(static_cast<size_t>(m.nnode) + 1, 0.0);
  for (int e = 1; e <= m.nelem; ++e)
    for (int k = 1; k <= 3; ++k) v[static_cast<size_t>(m.elemnode(k, e))] += m.elemarea(e) / 3.0;
  return v;
}

// The ions of species j, the sum of volume times density.
inline double ion_number(const Simulation& sim, int j) {
  const std::vector<double> v = node_volumes(sim.mesh);
  double n = 0.0;
  for (int i = 1; i <= sim.mesh.nnode; ++i)
    n += v[static_cast<size_t>(i)] * sim.ions.iondens(i, j);
  return n;
}

// `steps` explicit steps of every species with the matrix of stage k, the
// device frozen.
inline void advance_ions(Simulation& sim, int k, int steps) {
  Array1<double> x(sim.mesh.nnode), y(sim.mesh.nnode);
  for (int n = 1; n <= steps; ++n) {
    for (int j = 1; j <= sim.settings.nionspecies; ++j) {
      fillion(sim, j, k);
      ion_species_step(sim, j, k, n, x, y);
    }
    sim.ions.iondens = sim.ions.iondensnew;
  }
}

// The potential (band edge, eV) linear in x: slope eV per cm.
inline void linear_potential(Simulation& sim, double slope) {
  for (int i = 1; i <= sim.mesh.nnode; ++i) sim.systems.potential(i) = slope * sim.mesh.xnode(i);
}

}  // namespace semitri::test
