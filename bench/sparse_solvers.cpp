// The sparse direct solvers at hand on the device systems of a biased bias
// point, one thread each: the Poisson Newton matrix and the electron and
// hole continuity matrices of the pn diode (the forward deck of
// bench/sweep at 0.2 V) on structured meshes of 5,083, 20,746 and 80,190
// nodes.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_sparse_solvers && build/bench/bench_sparse_solvers
//
// Solvers, each with its analysis (ordering, symbolic factorisation) made
// once and reused, as the program reuses it across iterations and points:
//   umfpack   the program's: UMFPACK, METIS ordering, symmetric strategy,
//             two refinement steps
//   klu       KLU (AMD ordering, BTF), the first factorisation with pivot
//             search, then klu_refactor (the pivot order kept)
//   cholmod   CHOLMOD supernodal Cholesky, for the systems that are or can
//             be made symmetric: the Poisson matrix as it is (its negative,
//             which is positive definite), a continuity matrix A as the
//             symmetric K = A D^-1, D the diagonal of the Slotboom column
//             factors, solved for D u
// Counters: factor_ms, solve_ms (best of five), and rel_diff, the largest
// difference of the solution from UMFPACK's relative to the largest
// solution entry.
#include <benchmark/benchmark.h>

#include <cholmod.h>
#include <klu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.hpp"
#include "common/constants.hpp"
#include "common/threads.hpp"
#include "numerics/linear_solve.hpp"
#include "numerics/sparse_lu.hpp"
#include "numerics/sprs_product.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_sweep.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"
#include "transport/continuity.hpp"

namespace semitri {
namespace {

// One system in compressed rows numbered from 0.
struct System {
  int n = 0;
  std::vector<int> rowptr, col;
  std::vector<double> val, rhs;
  std::vector<double> scale;  // continuity: the column factors D (empty for Poisson)
};

struct Device {
  int nodes = 0;
  System poisson, electron, hole;
};

std::string deck() {
  return "$totalregion\n2\n$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0.0 0.0 0.1\n"
         "$drainbias\n0.0 0.0 0.05\n$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\n"
         "device\n$errors\n1e-7\n$maxiterations\n500\n$iffermiboltzman\n$ifshockley\n"
         "$usepardiso\n$ranges\n0.0 1.0 5.0 0.0\n0.0 1.0 10.0 5.0\n$parameters\n"
         "-1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
         "1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n";
}

System copy_system(const sprsmatrix& a, const Array1<double>& values, const Array1<double>& rhs) {
  System s;
  s.n = a.n;
  s.rowptr.resize(static_cast<size_t>(a.n) + 1);
  for (int i = 0; i <= a.n; ++i) s.rowptr[i] = a.rowptr(i + 1) - 1;
  s.col.resize(static_cast<size_t>(a.len));
  s.val.resize(static_cast<size_t>(a.len));
  for (int k = 0; k < a.len; ++k) {
    s.col[k] = a.jcol(k + 1) - 1;
    s.val[k] = values(k + 1);
  }
  s.rhs.assign(rhs.data(), rhs.data() + a.n);
  return s;
}

// The systems of one iteration at a biased point.
Device& device(int ny) {
  static std::map<int, std::unique_ptr<Device>> cache;
  auto& slot = cache[ny];
  if (slot) return *slot;
  slot = std::make_unique<Device>();
  Device& d = *slot;
  bench::run_after_sweep(bench::structured_diode(ny), deck(), [&](Simulation& s) {
    sweep_bias_point(s, 0.2, 0.0);
    Systems& sys = s.systems;
    d.nodes = s.mesh.nnode;
    // The Newton matrix of system 1 and its residual.
    fillpoisson(s, 6);
    sprsax_dp(s.out, sys.sprspoisson, sys.potential, sys.poisresid);
    for (int k = 1; k <= sys.sprspoisson.n; ++k)
      sys.poisresid(k) = sys.rhsvec(k) - sys.poisresid(k);
    subtract_charge_derivative(sys);
    d.poisson = copy_system(sys.sprspoisson, sys.sprspoisson.val, sys.poisresid);
    update_element_fields(s);
    fill_continuity(s, 1);
    d.electron = copy_system(sys.sprselectron, sys.sprselectron.val, sys.rhsvec);
    fill_continuity(s, 2);
    d.hole = copy_system(sys.sprshole, sys.sprshole.val, sys.rhsvec);
    // The column factors of the exponential fitting, node by node.
    const int n = s.mesh.nnode;
    d.electron.scale.resize(static_cast<size_t>(n));
    d.hole.scale.resize(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
      const double kt = kBoltzmannEv * sys.tlattice(i);
      d.electron.scale[i - 1] = std::exp(sys.potential(i) / kt);
      d.hole.scale[i - 1] = std::exp(-(sys.potential(i) - s.mesh.gapnode(i)) / kt);
    }
  });
  return d;
}

const System& pick(Device& d, int which) {
  return which == 0 ? d.poisson : which == 1 ? d.electron : d.hole;
}

template <class F>
double best_ms(F&& f) {
  double best = 1e300;
  for (int k = 0; k < 5; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best, std::chrono::duration<double, std::milli>(
                              std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

double rel_diff(const std::vector<double>& x, const std::vector<double>& ref) {
  double top = 0.0, diff = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    top = std::max(top, std::abs(ref[i]));
    diff = std::max(diff, std::abs(x[i] - ref[i]));
  }
  return top > 0.0 ? diff / top : diff;
}

// The program's solver on the system (rows from 1 for the pattern).
struct Umfpack {
  std::shared_ptr<const SparsePattern> pattern;
  SparseLU lu;
  explicit Umfpack(const System& s) {
    std::vector<int> rp(s.rowptr.size()), jc(s.col.size());
    for (size_t i = 0; i < rp.size(); ++i) rp[i] = s.rowptr[i] + 1;
    for (size_t k = 0; k < jc.size(); ++k) jc[k] = s.col[k] + 1;
    int status = 0;
    pattern = SparsePattern::analyse(s.n, rp.data(), jc.data(), status);
  }
};

void set_counters(benchmark::State& st, int nodes, double f, double sv, double diff) {
  st.counters["nodes"] = nodes;
  st.counters["factor_ms"] = f;
  st.counters["solve_ms"] = sv;
  st.counters["rel_diff"] = diff;
}

std::vector<double> reference_solution(const System& s) {
  Umfpack u(s);
  u.lu.factorise(u.pattern, s.val.data(), false);
  std::vector<double> x(static_cast<size_t>(s.n));
  u.lu.solve(s.rhs.data(), x.data());
  return x;
}

void bm_umfpack(benchmark::State& st) {
  const SingleThreadBlas blas;
  Device& d = device(static_cast<int>(st.range(0)));
  const System& s = pick(d, static_cast<int>(st.range(1)));
  Umfpack u(s);
  std::vector<double> x(static_cast<size_t>(s.n));
  double f = 0, sv = 0;
  for (auto _ : st) {
    f = best_ms([&] { u.lu.factorise(u.pattern, s.val.data(), false); });
    sv = best_ms([&] { u.lu.solve(s.rhs.data(), x.data()); });
  }
  set_counters(st, d.nodes, f, sv, 0.0);
}

void bm_klu(benchmark::State& st) {
  Device& d = device(static_cast<int>(st.range(0)));
  const System& s = pick(d, static_cast<int>(st.range(1)));
  klu_common common;
  klu_defaults(&common);
  // The rows of A are the columns of A^T: factorise A^T, solve transposed.
  std::vector<int> ap(s.rowptr), ai(s.col);
  std::vector<double> ax(s.val);
  klu_symbolic* sym = klu_analyze(s.n, ap.data(), ai.data(), &common);
  klu_numeric* num = klu_factor(ap.data(), ai.data(), ax.data(), sym, &common);
  std::vector<double> x(static_cast<size_t>(s.n));
  double f = 0, rf = 0, sv = 0;
  for (auto _ : st) {
    f = best_ms([&] {
      klu_free_numeric(&num, &common);
      num = klu_factor(ap.data(), ai.data(), ax.data(), sym, &common);
    });
    rf = best_ms([&] { klu_refactor(ap.data(), ai.data(), ax.data(), sym, num, &common); });
    sv = best_ms([&] {
      x = s.rhs;
      klu_tsolve(sym, num, s.n, 1, x.data(), &common);
    });
  }
  set_counters(st, d.nodes, f, sv, rel_diff(x, reference_solution(s)));
  st.counters["refactor_ms"] = rf;
  klu_free_numeric(&num, &common);
  klu_free_symbolic(&sym, &common);
}

void bm_cholmod(benchmark::State& st) {
  const SingleThreadBlas blas;
  Device& d = device(static_cast<int>(st.range(0)));
  const System& s = pick(d, static_cast<int>(st.range(1)));
  const bool poisson = s.scale.empty();
  // The symmetric matrix (its lower triangle, held by columns: the upper
  // triangle of the rows) and the right-hand side.
  cholmod_common c;
  cholmod_start(&c);
  c.supernodal = CHOLMOD_SUPERNODAL;
  size_t nnz = 0;
  for (int i = 0; i < s.n; ++i)
    for (int p = s.rowptr[i]; p < s.rowptr[i + 1]; ++p) nnz += s.col[p] >= i;
  cholmod_sparse* a = cholmod_allocate_sparse(s.n, s.n, nnz, 1, 1, -1, CHOLMOD_REAL, &c);
  auto* ap = static_cast<int*>(a->p);
  auto* ai = static_cast<int*>(a->i);
  auto* ax = static_cast<double*>(a->x);
  double asym = 0.0, top = 0.0;
  size_t q = 0;
  auto value = [&](int p) { return poisson ? -s.val[p] : s.val[p] / s.scale[s.col[p]]; };
  for (int i = 0; i < s.n; ++i) {
    ap[i] = static_cast<int>(q);
    for (int p = s.rowptr[i]; p < s.rowptr[i + 1]; ++p) {
      const int j = s.col[p];
      const double v = value(p);
      top = std::max(top, std::abs(v));
      if (j >= i) {
        ai[q] = j;
        ax[q] = v;
        ++q;
      } else {
        // The mirror entry (j, i): its row j holds column i.
        const int* first = &s.col[s.rowptr[j]];
        const int* last = &s.col[s.rowptr[j + 1]];
        const int* at = std::lower_bound(first, last, i);
        if (at != last && *at == i) {
          const double w = value(static_cast<int>(at - s.col.data()));
          asym = std::max(asym, std::abs(v - w) / std::max(std::abs(v), std::abs(w)));
        }
      }
    }
  }
  ap[s.n] = static_cast<int>(q);
  cholmod_factor* l = cholmod_analyze(a, &c);
  cholmod_dense* b = cholmod_allocate_dense(s.n, 1, s.n, CHOLMOD_REAL, &c);
  for (int i = 0; i < s.n; ++i) static_cast<double*>(b->x)[i] = poisson ? -s.rhs[i] : s.rhs[i];
  cholmod_dense* w = nullptr;
  double f = 0, sv = 0;
  for (auto _ : st) {
    f = best_ms([&] { cholmod_factorize(a, l, &c); });
    sv = best_ms([&] {
      if (w) cholmod_free_dense(&w, &c);
      w = cholmod_solve(CHOLMOD_A, l, b, &c);
    });
  }
  std::vector<double> x(static_cast<size_t>(s.n));
  for (int i = 0; i < s.n; ++i) {
    const double wi = static_cast<double*>(w->x)[i];
    x[i] = poisson ? wi : wi / s.scale[i];
  }
  set_counters(st, d.nodes, f, sv, rel_diff(x, reference_solution(s)));
  st.counters["asymmetry"] = asym;
  st.counters["positive_definite"] = c.status == CHOLMOD_OK && l->minor == static_cast<size_t>(s.n);
  cholmod_free_dense(&w, &c);
  cholmod_free_dense(&b, &c);
  cholmod_free_factor(&l, &c);
  cholmod_free_sparse(&a, &c);
  cholmod_finish(&c);
}

// Arguments: cells across (22, 45, 89) and the system (0 Poisson, 1
// electrons, 2 holes).
void args(benchmark::internal::Benchmark* b) {
  for (int ny : {22, 45, 89})
    for (int which : {0, 1, 2}) b->Args({ny, which});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(bm_umfpack)->Name("Solver/umfpack")->Apply(args);
BENCHMARK(bm_klu)->Name("Solver/klu")->Apply(args);
BENCHMARK(bm_cholmod)->Name("Solver/cholmod")->Apply(args);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  semitri::set_thread_policy();
  return semitri::bench::run_in_scratch_folder(argc, argv, "sparse-solvers");
}
