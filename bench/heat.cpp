// Time of the heat solves on the self-heating resistor of examples/ (a bar
// 1 um by 5 um, heat sinks at both contacts) on structured meshes of about
// 20 and 80 thousand nodes, after its 0.1 V bias point has converged (not
// timed): one steady heat solve (assembly with the Joule heat of the point,
// linear system 4, clip, element means, device temperature), one heat time
// step of the electro-thermal evolution (time-form assembly, Crank-Nicolson
// solve, window mean, band parameters, its ".maxheatbyt" row), and one
// re-solving step of the evolution (the electrical re-solve at the new
// temperatures from the converged state, its file pairs and the heat
// step), and the time per step of heat by time after a point (20 steps of
// one matrix). Sparse direct solver.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_heat && build/bench/bench_heat
#include <benchmark/benchmark.h>

#include "bench_main.hpp"
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "thermal/electro_thermal.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/heat_assembly.hpp"
#include "thermal/heat_time.hpp"

namespace semitri {
namespace {

std::string bar_mesh(int nx, int ny) {
  std::ostringstream s;
  s << "$xsecysecmaxob\n2 2 4\n$xnode\n0.0\n1.0\n$ynode\n0.0\n5.0\n$xdiv\n" << nx
    << "\n$ydiv\n" << ny << "\n$xd\n0.0 1.0\n0.0 1.0\n0.0 1.0\n0.0 1.0\n"
    << "$contact\n4\n98\n3\n98\n$bottomcontactnum\n2\n";
  return s.str();
}

const char* kDeck =
    "$totalregion\n1\n$Schottky\n0.8\n$opertemp\n300\n$gatebias\n0.0 0.0 0.1\n"
    "$drainbias\n0.0 0.1 0.1\n$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\ndevice\n"
    "$errors\n1e-7\n$maxiterations\n300\n$iffermiboltzman\n$usepardiso\n"
    "$ranges\n0.0 1.0 5.0 0.0\n$parameters\n"
    "1e16 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
    "$thermaldiff\n0.01 1.66\n$xend\n0.0 1e-4\n$yend\n5e-4 0.0\n";

// Builds the bar, runs its sweep (equilibrium and 0.1 V with a heat solve
// after each point), then times `step` `repeats` times; returns seconds per
// call, and the node count in `nodes` (0 when the run stopped).
double time_after_sweep(int nx, int ny, int repeats, int& nodes,
                        const std::function<void(Simulation&)>& step) {
  double seconds = 0.0;
  nodes = 0;
  const int status = bench::run_after_sweep(bar_mesh(nx, ny), kDeck, [&](Simulation& s) {
    nodes = s.mesh.nnode;
    for (int k = 0; k < repeats; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      step(s);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
  });
  if (status != 0) nodes = 0;
  return seconds / repeats;
}

void report(benchmark::State& state, int nodes, double seconds) {
  if (nodes == 0) {
    state.SkipWithError("the run stopped");
    return;
  }
  state.SetIterationTime(seconds);
  state.counters["nodes"] = nodes;
}

// The bar with nx x ny cells: 40 x 500 (20,541 nodes), 80 x 1000 (81,081).
void BM_SteadyHeatSolve(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int nodes = 0;
    const double t = time_after_sweep(nx, 25 * nx / 2, 5, nodes, [](Simulation& s) { heatsolve(s); });
    report(state, nodes, t);
  }
}
BENCHMARK(BM_SteadyHeatSolve)->Arg(40)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FillHeat(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int nodes = 0;
    const double t = time_after_sweep(nx, 25 * nx / 2, 5, nodes, [](Simulation& s) { fillheat(s); });
    report(state, nodes, t);
  }
}
BENCHMARK(BM_FillHeat)->Arg(40)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void evolution_settings(Simulation& s) {
  Settings& c = s.settings;
  c.heatsolvebytime = c.timeevolve = c.heatiterative = true;
  c.heattstep = 1e-7;
  c.heatnsteps = 1;
  c.heattinit = 300.0;
}

void BM_ElectroThermalHeatStep(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int nodes = 0;
    double mean = 300.0;
    const double t = time_after_sweep(nx, 25 * nx / 2, 5, nodes, [&](Simulation& s) {
      evolution_settings(s);
      heattimestep(s, 0.1, 0.0, 0.0, 1e-7, mean, s.state.error);
    });
    report(state, nodes, t);
  }
}
BENCHMARK(BM_ElectroThermalHeatStep)->Arg(40)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Heat by time after the converged point (BIASHEATTIMESOLVE): 20 steps of
// the same matrix, one saved snapshot; the time per step.
void BM_BiasHeatTimeStep(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  const int steps = 20;
  for (auto _ : state) {
    int nodes = 0;
    const double t = time_after_sweep(nx, 25 * nx / 2, 1, nodes, [&](Simulation& s) {
      Settings& c = s.settings;
      c.heatsolvebytime = true;
      c.heattstep = 1e-9;
      c.heatnsteps = steps;
      c.heatsavenum = 1;
      c.heattinit = 300.0;
      biasheattimesolve(s, 0.1, 0.0, 0.0);
    });
    report(state, nodes, t / steps);
  }
}
BENCHMARK(BM_BiasHeatTimeStep)->Arg(40)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ElectroThermalResolvingStep(benchmark::State& state) {
  const int nx = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int nodes = 0;
    const double t = time_after_sweep(nx, 25 * nx / 2, 1, nodes, [](Simulation& s) {
      evolution_settings(s);
      electrothermal_after_point(s, 0.1, 0.0, 0.0);
    });
    report(state, nodes, t);
  }
}
BENCHMARK(BM_ElectroThermalResolvingStep)->Arg(40)->Arg(80)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  return semitri::bench::run_in_scratch_folder(argc, argv, "heat");
}
