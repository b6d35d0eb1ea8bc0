// Factorise-and-solve of 2D finite-element matrices (a nonsymmetric
// convection-diffusion-reaction matrix on a structured square mesh, nodes
// numbered row by row) through the linear-solve service, with the sparse
// direct back end ($usepardiso) and the banded back end.
//
//   Sparse/Analysis     symbolic analysis of the pattern (once per run)
//   Sparse/OneShot      one numbered system: numeric factorisation and solve,
//                       reusing the analysis
//   Sparse/KeptSolve    one solve with kept factors (request 82)
//   Band/OneShot        one numbered system by dgbsv
//   Band/KeptSolve      one solve with kept band factors (dgbtrs)
//
// The argument is the number of cells along a side: 99, 315 and 631 give
// 10 000, 99 856 and 399 424 nodes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "../tests/numerics/mesh_fixture.hpp"
#include "numerics/linear_solve.hpp"

namespace semitri {
namespace {

struct Problem {
  Mesh m;
  Systems s;
};

Problem& problem(int cells) {
  static std::map<int, std::unique_ptr<Problem>> cache;
  auto& p = cache[cells];
  if (!p) {
    p = std::make_unique<Problem>();
    test::make_rectangle(p->m, {cells, cells, 1e-4, 1e-4, 0.0, 0.0, false, true});
    test::set_up_systems(p->m, p->s);
    test::assemble_fe(p->m, p->s, p->s.sprspoisson.val, 1e8, 3e4, -1e4);
    for (int i = 1; i <= p->m.nnode; ++i) p->s.poisresid(i) = 1.0 + 0.001 * (i % 17);
  }
  return *p;
}

void label(benchmark::State& st, const Problem& p) {
  st.counters["nodes"] = p.m.nnode;
  st.counters["nnz"] = p.s.nnz;
  st.counters["halfwidth"] = p.s.maxbandwidth;
}

void sparse_analysis(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    int status = 0;
    auto a = SparsePattern::analyse(p.s.sprspoisson.n, p.s.sprspoisson.rowptr.data(),
                                    p.s.sprspoisson.jcol.data(), status);
    benchmark::DoNotOptimize(a.get());
  }
  label(st, p);
}

void sparse_one_shot(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  std::ostringstream os;
  int status = 0;
  solvelinearsystem(os, true, p.s, 1, status);  // makes the analysis
  for (auto _ : st) solvelinearsystem(os, true, p.s, 1, status);
  label(st, p);
}

void sparse_kept_solve(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  std::ostringstream os;
  int status = 0;
  solvelinearsystem(os, true, p.s, 81, status);
  for (auto _ : st) {
    solvelinearsystem(os, true, p.s, 82, status);
    os.str("");
  }
  solvelinearsystem(os, true, p.s, 83, status);
  label(st, p);
}

void band_one_shot_cells(benchmark::State& st, int cells) {
  Problem& p = problem(cells);
  std::ostringstream os;
  int status = 0;
  for (auto _ : st) solvelinearsystem(os, false, p.s, 1, status);
  label(st, p);
}

void band_one_shot(benchmark::State& st) { band_one_shot_cells(st, static_cast<int>(st.range(0))); }

void band_kept_solve(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  std::ostringstream os;
  int status = 0;
  solvelinearsystem(os, false, p.s, 81, status);
  for (auto _ : st) solvelinearsystem(os, false, p.s, 82, status);
  solvelinearsystem(os, false, p.s, 83, status);
  label(st, p);
}

BENCHMARK(sparse_analysis)->Name("Sparse/Analysis")->Arg(99)->Arg(315)->Arg(631)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sparse_one_shot)->Name("Sparse/OneShot")->Arg(99)->Arg(315)->Arg(631)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(sparse_kept_solve)->Name("Sparse/KeptSolve")->Arg(99)->Arg(315)->Arg(631)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(band_one_shot)->Name("Band/OneShot")->Arg(99)->Arg(315)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(band_kept_solve)->Name("Band/KeptSolve")->Arg(99)->Arg(315)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The band of 631 x 631 cells takes (3 * 632 + 1) * 399 424 doubles, 6.1 GB;
  // it runs only when SEMITRI_BENCH_BAND_400K is set.
  if (std::getenv("SEMITRI_BENCH_BAND_400K"))
    benchmark::RegisterBenchmark("Band/OneShot/631", [](benchmark::State& st) {
      semitri::band_one_shot_cells(st, 631);
    })->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
