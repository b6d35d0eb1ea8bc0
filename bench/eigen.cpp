// The bound-state eigensolvers on the two-dimensional harmonic oscillator
// (hbar w = 0.05 eV, mass 0.067, +-4 oscillator lengths) for about the lowest
// 20 states: the window [0, 6.5 hbar w] holds the 21 states of the levels 1 to
// 6 hbar w.
//
//   Contour/N   the contour-integral layer (48 points, subspace m0 = 30)
//   Arnoldi/N   the Arnoldi driver with 20 requested states (ncv 41),
//               mass factorisation, iteration and its two files
//   Dense/N     the dense routine (one symmetric-definite LAPACK solve of
//               the whole pencil), where dense storage fits
//
// N is the number of cells along a side: 30, 44, 99 and 223 give 961, 2025,
// 10 000 and 50 176 nodes. Counters: nodes, states found, refinement loops,
// contour points per second, and the peak resident memory of the process
// (run one benchmark per process, --benchmark_filter, for a clean figure).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "../tests/quantum/eigen_fixture.hpp"
#include "bench_main.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {
namespace {

struct Problem {
  test::EigenRig rig;
  test::Oscillator osc;
  CsrCopy a, b;
};

Problem& problem(int cells) {
  static std::map<int, std::unique_ptr<Problem>> cache;
  auto& p = cache[cells];
  if (!p) {
    p = std::make_unique<Problem>();
    p->osc.set_up(p->rig, cells, 4.0);
    p->rig.assemble_electrons();
    p->a = csr_copy(p->rig.sim.systems.sprselectron, false);
    p->b = csr_copy(p->rig.sim.systems.sprselectron, true);
  }
  return *p;
}

double peak_memory_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void contour(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  const int n = p.rig.n(), m0 = 30;
  const double emin = 0.0, emax = 6.5 * p.osc.hw;
  std::vector<double> e(m0), x(static_cast<size_t>(n) * m0), res(m0);
  int m = 0, loop = 0, info = 0;
  double eps = 0.0;
  long long points = 0;
  for (auto _ : st) {
    int fpm[kFeastParams];
    feastinit(fpm);
    fpm[1] = 48;
    dfeast_scsrgv("F", &n, p.a.val.data(), p.a.rowptr.data(), p.a.col.data(), p.b.val.data(),
                  p.b.rowptr.data(), p.b.col.data(), fpm, &eps, &loop, &emin, &emax, &m0,
                  e.data(), x.data(), &m, res.data(), &info);
    points += 48LL * loop;
  }
  st.counters["nodes"] = n;
  st.counters["states"] = m;
  st.counters["info"] = info;
  st.counters["loops"] = loop;
  st.counters["points_per_s"] = benchmark::Counter(static_cast<double>(points),
                                                   benchmark::Counter::kIsRate);
  st.counters["peak_MB"] = peak_memory_mb();
}

void arnoldi(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  Simulation& sim = p.rig.sim;
  sim.settings.eigensetting = true;
  sim.settings.neigel = 20;
  // The driver writes its two files into the working directory, the
  // process's own scratch folder (see main).
  for (auto _ : st) {
    p.rig.console.str("");
    arpackelectron(sim, 0.0, 6.5 * p.osc.hw, 0.0);
  }
  st.counters["nodes"] = p.rig.n();
  st.counters["states"] = sim.boundstates.nelfound;
  st.counters["peak_MB"] = peak_memory_mb();
}

void dense(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  const sprsmatrix& h = p.rig.sim.systems.sprselectron;
  const int n = h.n, m0 = 30;
  std::vector<double> a(static_cast<size_t>(n) * n, 0.0), b(static_cast<size_t>(n) * n, 0.0);
  for (int k = 1; k <= h.len; ++k) {
    a[(h.irow(k) - 1) + static_cast<size_t>(h.jcol(k) - 1) * n] = h.val(k);
    b[(h.irow(k) - 1) + static_cast<size_t>(h.jcol(k) - 1) * n] = h.val2(k);
  }
  const double emin = 0.0, emax = 6.5 * p.osc.hw;
  std::vector<double> e(m0), x(static_cast<size_t>(n) * m0), res(m0);
  int m = 0, loop = 0, info = 0;
  double eps = 0.0;
  for (auto _ : st) {
    int fpm[kFeastParams];
    feastinit(fpm);
    dfeast_sygv("F", &n, a.data(), &n, b.data(), &n, fpm, &eps, &loop, &emin, &emax, &m0,
                e.data(), x.data(), &m, res.data(), &info);
  }
  st.counters["nodes"] = n;
  st.counters["states"] = m;
  st.counters["peak_MB"] = peak_memory_mb();
}

BENCHMARK(contour)->Name("Contour")->Arg(30)->Arg(44)->Arg(99)->Arg(223)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(arnoldi)->Name("Arnoldi")->Arg(30)->Arg(44)->Arg(99)->Arg(223)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(dense)->Name("Dense")->Arg(30)->Arg(44)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  return semitri::bench::run_in_scratch_folder(argc, argv, "eigen");
}
