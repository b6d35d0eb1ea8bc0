// Time of biased bias points of the pn diode and the n-channel MOSFET of
// examples/ on structured meshes of about 5, 20 and 80 thousand nodes: the
// time of one biased point of a sweep (the decoupled iteration from the
// previous point's solution to convergence, with its field and summary
// files), the time of one of its iterations (Poisson Newton step, carrier
// densities, electron and hole continuity steps, current densities), and
// the iterations per point. Boltzmann statistics, sparse direct solver.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_transport && build/bench/bench_transport
//
// Each case builds the device from a deck, solves its equilibrium point
// (not timed), then times a few drain steps: the diode forward at 0.05 to
// 0.20 V, the MOSFET's output characteristic at Vg = 1.3 V from Vd = 0.05 V
// (drain steps of 50 mV, as in the example).
#include <benchmark/benchmark.h>

#include "bench_main.hpp"
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "common/threads.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "numerics/linear_solve.hpp"
#include "solver/bias_sweep.hpp"
#include "transport/continuity.hpp"
#include "transport/element_current.hpp"

namespace semitri {
namespace {

std::string diode_deck() {
  return "$totalregion\n2\n$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0.0 0.0 0.1\n"
         "$drainbias\n0.0 0.0 0.1\n$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\n"
         "device\n$errors\n1e-7\n$maxiterations\n400\n$iffermiboltzman\n$usepardiso\n"
         "$ranges\n0.0 0.1 3.0 0.0\n0.0 0.1 6.0 3.0\n$parameters\n"
         "-1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
         "1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n";
}

// The MOSFET of examples/mosfet with the division counts multiplied by f
// (the grading ratios adjusted so that each section keeps its size ratio).
std::string mosfet_mesh(double f) {
  const int xdiv[5] = {8, 4, 80, 10, 8}, ydiv[3] = {8, 6, 3};
  const double xratio[5] = {0.85, 1.0, 0.97, 1.0, 1.17647}, yratio[3] = {0.8, 1.0, 1.0};
  const int xtype[5] = {1, 0, 1, 0, 1}, ytype[3] = {1, 0, 0};
  std::ostringstream s;
  s << "$xsecysecmaxob\n6 4 4\n$xnode\n0.0\n0.25\n0.3\n0.7\n0.75\n1.0\n"
    << "$ynode\n0.0\n0.4\n0.5\n0.52\n$xdiv\n";
  int nx[5], ny[3];
  for (int k = 0; k < 5; ++k) s << (nx[k] = std::max(1, int(std::lround(xdiv[k] * f)))) << "\n";
  s << "$ydiv\n";
  for (int k = 0; k < 3; ++k) s << (ny[k] = std::max(1, int(std::lround(ydiv[k] * f)))) << "\n";
  s << "$xgradualdiv\n";
  for (int k = 0; k < 5; ++k)
    s << xtype[k] << " " << std::pow(xratio[k], double(xdiv[k]) / nx[k]) << "\n";
  s << "$ygradualdiv\n";
  for (int k = 0; k < 3; ++k)
    s << ytype[k] << " " << std::pow(yratio[k], double(ydiv[k]) / ny[k]) << "\n";
  s << "$xd\n0.0 0.2\n0.301 0.699\n0.8 1.0\n0.0 1.0\n$contact\n3\n2\n4\n3\n"
    << "$bottomcontactnum\n1\n$emptysection\n2\n-1.0 0.3 0.5 1.0\n0.7 2.0 0.5 1.0\n";
  return s.str();
}

std::string mosfet_deck() {
  return "$totalregion\n4\n$opertemp\n300\n$Schottky\n4.1\n$gatebias\n1.3 1.3 0.1\n"
         "$drainbias\n0.0 0.0 0.1\n$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\n"
         "device\n$errors\n1e-6\n$maxiterations\n400\n$iffermiboltzman\n$usepardiso\n"
         "$ranges\n0.3 0.7 0.52 0.5\n0.0 1.0 0.5 0.0\n0.0 0.3 0.5 0.4\n0.7 1.0 0.5 0.4\n"
         "$parameters\n"
         "0.0 0.0 9.0 3.9 3.9 0.5 0.5 0.5 0.5 0.5 0.0 1.0 1.0 1e-7 1e-7\n"
         "-1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
         "1e19 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
         "1e19 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n";
}

struct Measured {
  int nodes = 0;
  int points = 0;
  long iterations = 0;
  double seconds = 0.0;
  double solveseconds = 0.0;  // of the linear-solve service, factorisations included
};

// The device's run with `work` after the sweep's set-up files, guess and
// equilibrium point (the deck's one sweep point). False when the run
// stopped.
template <class Work>
bool run_after_equilibrium(const std::string& mesh, const std::string& deck, Work&& work) {
  return bench::run_after_sweep(mesh, deck, std::forward<Work>(work)) == 0;
}

// Builds the device, solves its equilibrium point, then times the biased
// points at the drain voltages given.
Measured run_device(const std::string& mesh, const std::string& deck,
                    const std::vector<double>& drains) {
  Measured m;
  const bool ran = run_after_equilibrium(mesh, deck, [&](Simulation& s) {
    m.nodes = s.mesh.nnode;
    for (double vd : drains) {
      const auto t0 = std::chrono::steady_clock::now();
      const double solve0 = s.systems.solveseconds;
      sweep_bias_point(s, vd, 0.0);
      m.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      m.solveseconds += s.systems.solveseconds - solve0;
      m.iterations += s.state.iteration;
      ++m.points;
    }
  });
  if (!ran) m.points = 0;
  return m;
}

void report(benchmark::State& state, const Measured& m) {
  if (m.points == 0) {
    state.SkipWithError("the run stopped");
    return;
  }
  state.SetIterationTime(m.seconds / m.points);
  state.counters["nodes"] = m.nodes;
  state.counters["iterations_per_point"] = double(m.iterations) / m.points;
  state.counters["ms_per_iteration"] = 1e3 * m.seconds / double(m.iterations);
  // The time outside the sparse factorisations and solves, per unit of
  // theirs.
  state.counters["rest_per_solve"] = (m.seconds - m.solveseconds) / m.solveseconds;
}

void BM_DiodeForwardPoint(benchmark::State& state) {
  const int f = static_cast<int>(state.range(0));
  for (auto _ : state) report(state, run_device(bench::diode_mesh(f), diode_deck(), {0.05, 0.10, 0.15, 0.20}));
}
// f = 3, 6, 12: 5,047, 18,733 and 72,025 nodes.
BENCHMARK(BM_DiodeForwardPoint)
    ->Arg(3)->Arg(6)->Arg(12)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MosfetOutputPoint(benchmark::State& state) {
  const double f = static_cast<double>(state.range(0)) / 10.0;
  for (auto _ : state) report(state, run_device(mosfet_mesh(f), mosfet_deck(), {0.05, 0.10}));
}
// f = 1.6, 3.2, 6.4: about 5, 19 and 77 thousand nodes.
BENCHMARK(BM_MosfetOutputPoint)
    ->Arg(16)->Arg(32)->Arg(64)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The passes of one iteration at a biased point, each timed alone (best of
// five): the electron and hole assemblies (the first of them builds the
// triangle density sums, as after every Poisson step), the current
// densities, and the factorisation and solve of each continuity system.
struct Passes {
  int triangles = 0;
  double filln = 0.0, fillp = 0.0, currents = 0.0, solven = 0.0, solvep = 0.0;
};

Passes time_passes(const std::string& mesh, const std::string& deck, double vd) {
  Passes p;
  const bool ran = run_after_equilibrium(mesh, deck, [&](Simulation& s) {
    sweep_bias_point(s, vd, 0.0);
    p.triangles = s.mesh.nelem;
    auto best = [](double& slot, auto&& pass) {
      slot = 1e300;
      for (int k = 0; k < 5; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        pass();
        slot = std::min(slot, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      }
    };
    int status = 0;
    best(p.filln, [&] {
      s.densitycache.inputs.clear();
      fill_continuity(s, 1);
    });
    best(p.solven, [&] { solvelinearsystem(s, 2, status); });
    best(p.fillp, [&] { fill_continuity(s, 2); });
    best(p.solvep, [&] { solvelinearsystem(s, 3, status); });
    best(p.currents, [&] { calculateej(s); });
    if (status != 0) p.triangles = 0;
  });
  if (!ran) p.triangles = 0;
  return p;
}

void BM_DiodeIterationPasses(benchmark::State& state) {
  const int f = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const Passes p = time_passes(bench::diode_mesh(f), diode_deck(), 0.2);
    if (p.triangles == 0) {
      state.SkipWithError("the run stopped");
      return;
    }
    const double us = 1e6 / p.triangles;
    state.SetIterationTime(p.filln + p.fillp + p.currents);
    state.counters["triangles"] = p.triangles;
    state.counters["us_per_triangle_filln"] = p.filln * us;
    state.counters["us_per_triangle_fillp"] = p.fillp * us;
    state.counters["us_per_triangle_currents"] = p.currents * us;
    // Assemblies and currents per unit of the two factorisations and solves.
    state.counters["passes_per_solve"] = (p.filln + p.fillp + p.currents) / (p.solven + p.solvep);
  }
}
BENCHMARK(BM_DiodeIterationPasses)
    ->Arg(3)->Arg(12)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  semitri::set_thread_policy();  // as the program sets it
  return semitri::bench::run_in_scratch_folder(argc, argv, "transport");
}
