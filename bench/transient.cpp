// Time of the transient on the pn diode of examples/pn-diode (pn-diode-iv.set,
// 1e17 dopings) on structured meshes of about 5 and 19 thousand nodes, from
// the converged sweep point at 0.1 V forward:
//   - one time step after the first (kept Poisson factors: one substitution),
//     with the inner passes per step, and the first step (with the
//     factorisation) for comparison;
//   - one inner pass of the electron step (present-level fill and solve);
//   - the Poisson part of a step with the kept factors and, side by side,
//     with a fresh factorisation at every step.
// Boltzmann statistics, sparse direct solver, steps of 10 fs (within the
// dielectric relaxation time of the 1e17 bases).
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_transient && build/bench/bench_transient
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "bench_main.hpp"
#include "numerics/linear_solve.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_sweep.hpp"
#include "transient/transient.hpp"

namespace semitri {
namespace {

const char* kDeck =
    "$totalregion\n2\n$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0.0 0.0 0.1\n"
    "$drainbias\n0.0 0.1 0.1\n$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\n"
    "device\n$errors\n1e-7\n$maxiterations\n400\n$iffermiboltzman\n$ifshockley\n$usepardiso\n"
    "$ranges\n0.0 0.1 3.0 0.0\n0.0 0.1 6.0 3.0\n$parameters\n"
    "-1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
    "1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n";

// One constant segment at the drain's present voltage.
void constant_segment(Settings& s, double dt) {
  s.ntimeseg = 1;
  s.timesegwave.allocate(1);
  s.timesegtarget.allocate(1);
  for (auto* a : {&s.timesegdt, &s.timesegdur, &s.timesegoffset, &s.timesegamp, &s.timesegfreq,
                  &s.timesegphase})
    a->allocate(1);
  s.timesegwave(1) = 1;
  s.timesegtarget(1) = 4;
  s.timesegdt(1) = dt;
  s.timesegdur(1) = 1e3 * dt;
  s.timesegoffset(1) = s.vdrain;
}

double seconds_of(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Builds the device and the sweep to 0.1 V, starts the transient and takes
// its first step, then runs `measure` on the state.
bool with_device(int f, const std::function<void(Simulation&, double first)>& measure) {
  return bench::run_after_sweep(bench::diode_mesh(f), kDeck, [&](Simulation& s) {
    constant_segment(s.settings, 1e-14);
    start_transient_state(s);
    s.transient.itimeseg = 1;
    const double first = seconds_of([&] { timesolve(s, 1); });
    measure(s, first);
  }) == 0;
}

constexpr int kSteps = 10;

void BM_TransientStep(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0.0, first = 0.0, passes = 0.0;
    int nodes = 0;
    const bool ok = with_device(static_cast<int>(state.range(0)), [&](Simulation& s, double t1) {
      first = t1;
      nodes = s.mesh.nnode;
      const long p0 = s.transient.innerpasses;
      seconds = seconds_of([&] {
        for (int k = 2; k <= kSteps + 1; ++k) timesolve(s, k);
      });
      passes = double(s.transient.innerpasses - p0) / kSteps;
    });
    if (!ok) {
      state.SkipWithError("the run stopped");
      return;
    }
    state.SetIterationTime(seconds / kSteps);
    state.counters["nodes"] = nodes;
    state.counters["passes_per_step"] = passes;
    state.counters["ms_first_step"] = 1e3 * first;
  }
}

void BM_TransientInnerPass(benchmark::State& state) {
  for (auto _ : state) {
    double seconds = 0.0;
    const bool ok = with_device(static_cast<int>(state.range(0)), [&](Simulation& s, double) {
      Systems& sys = s.systems;
      seconds = seconds_of([&] {
        for (int k = 1; k <= kSteps; ++k) {
          fillddntime(s, 1, sys.potential, sys.landshiftn);
          for (int i = 1; i <= s.mesh.nnode; ++i)
            sys.rhsvec(i) = sys.rhsload(i) + sys.rhscont(i) + sys.poisresid(i);
          int status = 0;
          solvelinearsystem(s, 2, status);
        }
      });
    });
    if (!ok) {
      state.SkipWithError("the run stopped");
      return;
    }
    state.SetIterationTime(seconds / kSteps);
  }
}

// The Poisson part of a step: with the kept factors (range(1) = 1) or with
// a new factorisation at every step (0).
void BM_TransientPoisson(benchmark::State& state) {
  const bool kept = state.range(1) == 1;
  for (auto _ : state) {
    double seconds = 0.0;
    const bool ok = with_device(static_cast<int>(state.range(0)), [&](Simulation& s, double) {
      seconds = seconds_of([&] {
        for (int k = 2; k <= kSteps + 1; ++k) {
          if (!kept) {
            int status = 0;
            solvelinearsystem(s, 81, status);
          }
          timepoisson(s, k);
        }
      });
    });
    if (!ok) {
      state.SkipWithError("the run stopped");
      return;
    }
    state.SetIterationTime(seconds / kSteps);
  }
}

// f = 3, 6: 5,047 and 18,733 nodes.
BENCHMARK(BM_TransientStep)->Arg(3)->Arg(6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransientInnerPass)->Arg(3)->Arg(6)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransientPoisson)
    ->Args({3, 1})->Args({3, 0})->Args({6, 1})->Args({6, 0})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  return semitri::bench::run_in_scratch_folder(argc, argv, "transient");
}
