// The iterative-solver drivers beside the sparse direct solve on the
// Poisson matrix of a structured square mesh: the finite-element stiffness
// matrix with a lumped charge term on the diagonal (as in a Newton step of
// the Poisson equation) and the nodes of the left edge held by a contact
// (their rows and columns eliminated, so the matrix stays symmetric
// positive definite).
//
//   Direct/Solve        numeric factorisation and solve through the
//                       linear-solve service (the symbolic analysis is made
//                       once before the timing)
//   FGMRES_ILUT/Solve   FGMRESILUT to a residual of 1e-6 |b|
//   FGMRES_ILU0/Solve   FGMRESILU0 to the same residual
//   CG/Solve            CGSOLVE (its relative test 1e-9)
//
// Counters: nodes, iterations, the relative difference of the solution
// from the direct one, the peak resident memory of the process after the
// set-up of the mesh and matrix and after the solve (run one benchmark per
// process with --benchmark_filter to read it per solver; the direct
// reference solution is made after the peak is taken). OpenBLAS should run
// on one thread (OPENBLAS_NUM_THREADS=1): its own threads slow both the
// direct solve and the vector operations on a loaded machine.
// The argument is the number of cells along a side: 315 gives 99 856 nodes.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_iterative
//   build/bench/bench_iterative --benchmark_filter=CG
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "../tests/numerics/mesh_fixture.hpp"
#include "collections/iterative_drivers.hpp"
#include "numerics/linear_solve.hpp"

namespace semitri {
namespace {

struct Problem {
  Mesh m;
  Systems s;
  Array1<double> b, reference;
  double setup_rss_mb = 0.0;
};

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

Problem& problem(int cells) {
  static std::map<int, std::unique_ptr<Problem>> cache;
  auto& p = cache[cells];
  if (!p) {
    p = std::make_unique<Problem>();
    test::make_rectangle(p->m, {cells, cells, 1e-4, 1e-4, 0.0, 0.0, false, true});
    test::set_up_systems(p->m, p->s);
    sprsmatrix& a = p->s.sprspoisson;
    test::assemble_fe(p->m, p->s, a.val, 1e10, 0.0, 0.0);
    // The contact on the left edge: identity rows and columns.
    std::vector<char> held(a.n + 1, 0);
    for (int j = 0; j <= cells; ++j) held[test::rect_node({cells, cells}, 0, j)] = 1;
    for (int k = 1; k <= a.len; ++k)
      if (held[a.irow(k)] || held[a.jcol(k)]) a.val(k) = a.irow(k) == a.jcol(k) ? 1.0 : 0.0;
    p->b.allocate(a.n);
    for (int i = 1; i <= a.n; ++i) p->b(i) = held[i] ? 0.0 : 1.0 + 0.001 * (i % 17);
    p->s.poisresid = p->b;
    p->setup_rss_mb = peak_rss_mb();
  }
  return *p;
}

// The direct solution, for the comparison (made once, after the peak
// memory of the solver under test has been read).
const Array1<double>& reference(Problem& p) {
  if (!p.reference.allocated()) {
    std::ostringstream os;
    int status = 0;
    solvelinearsystem(os, true, p.s, 1, status);
    p.reference = p.s.poisupdate;
  }
  return p.reference;
}

double norm(const Array1<double>& v) {
  double s = 0.0;
  for (int i = 1; i <= v.extent(); ++i) s += v(i) * v(i);
  return std::sqrt(s);
}

void label(benchmark::State& st, Problem& p, const Array1<double>& x, int iterations) {
  st.counters["peak_rss_MB"] = peak_rss_mb();
  st.counters["setup_rss_MB"] = p.setup_rss_mb;
  const Array1<double> solution = x;
  const Array1<double>& ref = reference(p);
  Array1<double> d(x.extent());
  for (int i = 1; i <= x.extent(); ++i) d(i) = solution(i) - ref(i);
  st.counters["nodes"] = p.m.nnode;
  st.counters["iterations"] = iterations;
  st.counters["rel_diff"] = norm(d) / norm(ref);
}

int count_in(const std::string& console, const char* pattern) {
  std::smatch m;
  return std::regex_search(console, m, std::regex(pattern)) ? std::stoi(m[1].str()) : -1;
}

void direct(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  std::ostringstream os;
  int status = 0;
  solvelinearsystem(os, true, p.s, 1, status);  // makes the analysis
  for (auto _ : st) solvelinearsystem(os, true, p.s, 1, status);
  label(st, p, p.s.poisupdate, 0);
}

template <void (*Driver)(std::ostream&, int, const sprsmatrix&, const Array1<double>&,
                         Array1<double>&, int&, double)>
void gmres(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  Array1<double> x(p.m.nnode);
  std::string console;
  for (auto _ : st) {
    std::ostringstream os;
    x.fill(0.0);
    int info = 0;
    Driver(os, p.m.nnode, p.s.sprspoisson, p.b, x, info, 1e-6 * norm(p.b));
    console = os.str();
    if (info != 0) st.SkipWithError("not converged");
  }
  label(st, p, x, count_in(console, R"(DVAR = +\S+ +(\d+))"));
}

void cg(benchmark::State& st) {
  Problem& p = problem(static_cast<int>(st.range(0)));
  Array1<double> x(p.m.nnode);
  std::string console;
  for (auto _ : st) {
    std::ostringstream os;
    int info = 0;
    cgsolve(os, p.m.nnode, p.s.sprspoisson, p.b, x, info);
    console = os.str();
    if (info != 0) st.SkipWithError("not converged");
  }
  label(st, p, x, count_in(console, R"(iteration steps are (\d+))"));
}

BENCHMARK(direct)->Name("Direct/Solve")->Arg(99)->Arg(315)->Unit(benchmark::kMillisecond);
BENCHMARK(gmres<fgmresilut>)->Name("FGMRES_ILUT/Solve")->Arg(99)->Arg(315)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(gmres<fgmresilu0>)->Name("FGMRES_ILU0/Solve")->Arg(99)->Arg(315)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(cg)->Name("CG/Solve")->Arg(99)->Arg(315)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

BENCHMARK_MAIN();
