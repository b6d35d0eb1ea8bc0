// Time of the Poisson solver on a silicon pn diode (1e17 / 1e17, 2 um by
// 1 um, Boltzmann statistics) on structured meshes of about 5, 20 and 80
// thousand nodes, with the banded and the sparse direct back end: one
// Newton step, and one equilibrium bias point from the starting guess to
// convergence.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_poisson && build/bench/bench_poisson
#include <benchmark/benchmark.h>

#include "bench_main.hpp"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <memory>
#include <ostream>
#include <streambuf>

#include "common/constants.hpp"
#include "mesh/mesh.hpp"
#include "mesh/mesh_check.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_point.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"

namespace semitri {
namespace {

struct Diode {
  bench::NullBuffer buffer;
  std::ostream console{&buffer};
  Simulation sim{console, 1};
  Array1<double> guess;
};

// nx by ny cells, nodes numbered along y first (a band of ny + 2).
std::unique_ptr<Diode> make_diode(int nx, int ny, bool sparse) {
  auto d = std::make_unique<Diode>();
  Simulation& sim = d->sim;
  Mesh& m = sim.mesh;
  Settings& s = sim.settings;
  const double width = 2e-4, height = 1e-4, na = 1e17, nd = 1e17;
  const int nn = (nx + 1) * (ny + 1);
  allocatemesh(sim.out, m, nn, 2 * nx * ny, 2, 1, 0);
  auto node = [&](int i, int j) { return i * (ny + 1) + j + 1; };
  for (int i = 0; i <= nx; ++i)
    for (int j = 0; j <= ny; ++j) {
      m.xnode(node(i, j)) = width * i / nx;
      m.ynode(node(i, j)) = height * j / ny;
    }
  int e = 0;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      const int t[2][3] = {{node(i, j), node(i + 1, j), node(i + 1, j + 1)},
                           {node(i, j), node(i + 1, j + 1), node(i, j + 1)}};
      for (const auto& tri : t) {
        ++e;
        for (int k = 0; k < 3; ++k) m.elemnode(k + 1, e) = tri[k];
      }
    }
  allocate_object_nodes(sim.out, m, ny + 1);
  allocate_object_edges(sim.out, m, ny);
  for (int o = 1; o <= 2; ++o) {
    m.objectinfo(1, o) = ny + 1;
    m.objectinfo(2, o) = ny;
    m.objectinfo(3, o) = o == 1 ? 3 : 4;
    for (int j = 0; j <= ny; ++j) m.objectnode(j + 1, o) = node(o == 1 ? 0 : nx, j);
    for (int j = 1; j <= ny; ++j) {
      m.objectedge(1, j, o) = m.objectnode(j, o);
      m.objectedge(2, j, o) = m.objectnode(j + 1, o);
    }
  }
  s.ntotalregion = 2;
  create_region_tables(s, 2);
  s.opertemp = 300.0;
  s.iffermiboltzman = true;
  s.usepardiso = sparse;
  s.outfilename = "bench";
  const double nc = 2.8e19, nv = 1.04e19, gap = 1.12, kt = kBoltzmannEv * 300.0;
  for (int r = 1; r <= 2; ++r) {
    s.ncregion(r) = nc;
    s.nvhregion(r) = nv;
  }
  for (int i = 1; i <= nn; ++i) {
    const bool p = m.xnode(i) < 0.5 * width;
    m.noderegion(i) = p ? 1 : 2;
    m.dopnode(i) = p ? -na : nd;
    m.gapnode(i) = gap;
    m.ncnode(i) = nc;
    m.nvnode(i) = nv;
    m.ninode(i) = std::sqrt(nc * nv) * std::exp(-gap / (2 * kt));
  }
  for (int k = 1; k <= m.nelem; ++k) {
    double xc = 0;
    for (int v = 1; v <= 3; ++v) xc += m.xnode(m.elemnode(v, k)) / 3;
    m.elemregion(k) = xc < 0.5 * width ? 1 : 2;
    m.gapelem(k) = gap;
    m.epselem(1, k) = m.epselem(2, k) = 11.7 * kEps0;
    m.telement(k) = 300.0;
  }
  calculatearea(sim);
  setquadrature(sim, 1);
  initialtotalmatrix(sim);
  setflbp(sim);
  Systems& sys = sim.systems;
  sys.tlattice.fill(300.0);
  sprsgetdiag(sim.out, sys.sprspoisson, sys.idiag);
  fillpoisson(sim, 0);
  guesspotential(sim, 1);
  d->guess = sys.potential;
  return d;
}

void restart_point(Diode& d) {
  State& st = d.sim.state;
  d.sim.systems.potential = d.guess;
  st.error = 1e20;
  st.damping = 0.5;
  st.iteration = 0;
  st.updlimitkt = 50.0;
  fillpoisson(d.sim, 0);
}

// Cells along x for about 5, 20 and 80 thousand nodes (ny = nx / 2).
void sizes(benchmark::internal::Benchmark* b) {
  for (int sparse : {0, 1})
    for (int nx : {100, 200, 400}) b->Args({nx, sparse});
  b->Unit(benchmark::kMillisecond);
}

void BM_PoissonNewtonStep(benchmark::State& state) {
  auto d = make_diode(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 2),
                      state.range(1) != 0);
  restart_point(*d);
  double err = 1e20, damping = 0.5;
  int it = 0;
  for (auto _ : state) {
    poissonnewton(d->sim, ++it, err, damping);
    benchmark::DoNotOptimize(err);
  }
  state.counters["nodes"] = d->sim.mesh.nnode;
}
BENCHMARK(BM_PoissonNewtonStep)->Apply(sizes);

void BM_EquilibriumBiasPoint(benchmark::State& state) {
  auto d = make_diode(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 2),
                      state.range(1) != 0);
  int iterations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    restart_point(*d);
    state.ResumeTiming();
    sweep_point_iteration(d->sim, 0.0, 0.0, 0.0, 0);
    iterations = d->sim.state.iteration;
  }
  state.counters["nodes"] = d->sim.mesh.nnode;
  state.counters["newton_steps"] = iterations;
}
BENCHMARK(BM_EquilibriumBiasPoint)->Apply(sizes);

// The check of the mesh that every run makes after the mesh source, beside
// the bias point above on the same meshes.
void BM_RunMeshCheck(benchmark::State& state) {
  auto d = make_diode(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 2),
                      false);
  for (auto _ : state)
    check_run_mesh(d->sim.out, d->sim.mesh, 2, d->sim.settings.meshfilename);
  state.counters["nodes"] = d->sim.mesh.nnode;
}
BENCHMARK(BM_RunMeshCheck)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

// The field files of one bias point (".fet", ".jn", ".e", ".inf"), which the
// bias point above writes once.
void BM_FieldFiles(benchmark::State& state) {
  auto d = make_diode(static_cast<int>(state.range(0)), static_cast<int>(state.range(0) / 2),
                      false);
  for (auto _ : state) writeresults(d->sim, 1, 0.0, 0.0, 0.0, 0.0, 0);
  state.counters["nodes"] = d->sim.mesh.nnode;
}
BENCHMARK(BM_FieldFiles)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  return semitri::bench::run_in_scratch_folder(argc, argv, "poisson");
}
