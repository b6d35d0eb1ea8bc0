// Time of the start-up statistics tables: the plain Fermi-Dirac slice
// (21,601 Fermi integrals with their derivatives), a Gaussian band-tail
// slice, and the Gaussian trap table of one region.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <sstream>

#include "materials/fermi_table.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace {

using namespace semitri;

void BM_PlainFermiSlice(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // The thread count outlives this function, so the old one is put back after the loop; otherwise
  // later benchmarks would inherit it.
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  // Allocated once outside the loop: each iteration overwrites the same table and no allocation is
  // timed.
  Array3<double> tab(kFermiRows, 4, Bounds(0, 1));
  std::ostringstream os;
  for (auto _ : state) {
    build_plain_fermi_slice(tab, os);
    benchmark::DoNotOptimize(tab.data());
  }
  omp_set_num_threads(saved);
}
// The arguments are thread counts, so the three runs show how the slice scales.
BENCHMARK(BM_PlainFermiSlice)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sets up one region by hand instead of reading a deck, then times build_alloy_slices alone.
void BM_BandTailSlice(benchmark::State& state) {
  std::ostringstream os;
  Simulation sim(os);
  Settings& s = sim.settings;
  s.ntotalregion = 1;
  create_region_tables(s, 1);
  s.opertemp = 300.0;
  s.doealloyfluc = true;
  s.alloytype(1) = 11;
  s.alloypar(1, 1) = 1e18;
  s.alloypar(2, 1) = -0.05;
  s.alloypar(3, 1) = 0.03;
  for (int m = 1; m <= 4; ++m) s.effmass(m, 1) = 0.3;
  Array3<double>& tab = sim.statistics.fermitab;
  // The last index runs from 0 to 2, one slice more than in BM_PlainFermiSlice. The plain slice is
  // filled here, before the loop, which keeps its cost out of the figure.
  tab.allocate(kFermiRows, 4, Bounds(0, 2));
  build_plain_fermi_slice(tab, os);
  const int saved = omp_get_max_threads();
  // Set after the plain slice is built, so the argument governs only the timed loop.
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    build_alloy_slices(s, tab, os);
    benchmark::DoNotOptimize(tab.data());
  }
  omp_set_num_threads(saved);
}
BENCHMARK(BM_BandTailSlice)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussTrapTable(benchmark::State& state) {
  std::ostringstream os;
  Simulation sim(os);
  Settings& s = sim.settings;
  s.ntotalregion = 1;
  s.opertemp = 300.0;
  s.gaussiantraps = true;
  s.ngausstrap = 1;
  // These arrays need their storage before the element writes below; one entry each matches the
  // single trap and single region set above.
  s.gtraptype.allocate(1);
  s.gtrapwidth.allocate(1, 1);
  s.gtrapdegen.allocate(1, 1);
  s.gtraptype(1) = 1;
  s.gtrapwidth(1, 1) = 0.1;
  s.gtrapdegen(1, 1) = 2.0;
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Takes its input from sim and rebuilds the table there on each pass, so the settings are made
    // only once.
    gausstrapload(sim);
    benchmark::DoNotOptimize(sim.statistics.trapdostab.data());
  }
  omp_set_num_threads(saved);
}
BENCHMARK(BM_GaussTrapTable)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
