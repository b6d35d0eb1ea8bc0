// Time of the Schrodinger-Poisson loop of one bias point (Vg = 2 V, strong
// inversion) from its converged classical state: on the quantum deck of the
// MOS capacitor example (5 cross-section lines of 56 points), and on the same
// capacitor with 500 x divisions (501 lines, 34,569 nodes, with the sparse
// direct solver). One call of calwave2 (the line problems of one step) is
// timed on its own as well.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_schrod_poisson && build/bench/bench_schrod_poisson
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "quantum/cross_section_lines.hpp"
#include "quantum/schrod_poisson.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/poisson_newton.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// The converged classical point and what the loop starts from.
struct Point {
  NullBuffer buffer;
  std::ostream console{&buffer};
  Simulation sim{console, 1};
  fs::path dir;
  Array1<double> potential;
  int iteration = 0;
  double damping = 0.5, error = 0.0;
  int lines = 0;
};

// The quantum deck of examples/mos-capacitor at Vg = 2 V.
const char* const kDeck =
    "$totalregion\n2\n$ranges\n0.0 1.0 0.0 -1.0\n0.0 1.0 0.01 0.0\n$parameters\n"
    "-1e17 0.045 1.12 11.7 11.7 0.393 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
    "0.0 0.0 9.0 3.9 3.9 0.393 0.5 0.5 0.5 0.5 0.0 1.0 1.0 1e-7 1e-7\n"
    "$opertemp\n300\n$Schottky\n3.15\n$gatebias\n2.0 2.0 0.5\n$drainbias\n0.0 0.0 0.1\n"
    "$sourcebias\n0.0\n$infile\ndevice.set\n2\n$outfile\ndevice\n$errors\n1e-6\n"
    "$useschrodn\n56 2e-7 2.2e-6 0.0\n";

// Its mesh (mos-capacitor-quantum.set) with xdiv divisions along x.
std::string mesh(int xdiv) {
  return "$xsecysecmaxob\n2 4 2\n$xnode\n0.0\n1.0\n$ynode\n-1.0\n-0.1\n0.0\n0.01\n"
         "$xdiv\n" + std::to_string(xdiv) +
         "\n$ydiv\n18\n40\n10\n$xgradualdiv\n0 1.0\n$ygradualdiv\n0 1.0\n1 0.9\n0 1.0\n"
         "$xd\n0.0 1.0\n0.0 1.0\n$contact\n2\n3\n$bottomcontactnum\n1\n";
}

// Runs the deck without the loop in a scratch folder and keeps the
// converged state.
std::unique_ptr<Point> classical_point(int xdiv) {
  auto p = std::make_unique<Point>();
  p->dir = fs::temp_directory_path() / ("semitri-bench-sp-" + std::to_string(xdiv) + "-" +
                                        std::to_string(::getpid()));
  fs::create_directories(p->dir);
  // The wide mesh is numbered along x: its Poisson system goes to the
  // sparse direct solver rather than to banded LU of a band of 1000.
  std::ofstream(p->dir / "device.inp") << kDeck << (xdiv > 4 ? "$usepardiso\n" : "");
  std::ofstream(p->dir / "device.set") << mesh(xdiv);
  fs::current_path(p->dir);
  Stages st = default_stages();
  Point* pt = p.get();
  st.biassweep = [pt](Simulation& sim) {
    sim.settings.useschrodn = false;
    biassweep(sim);
    sim.settings.useschrodn = true;
    pt->potential = sim.systems.potential;
    pt->iteration = sim.state.iteration;
    pt->damping = sim.state.damping;
    pt->error = sim.state.error;
  };
  run_semitri(p->sim, {"device.inp"}, st);
  p->lines = static_cast<int>(anchor_lines(p->sim.mesh).size());
  return p;
}

Point& point(int xdiv) {
  static std::unique_ptr<Point> small, large;
  std::unique_ptr<Point>& p = xdiv == 4 ? small : large;
  if (!p) p = classical_point(xdiv);
  fs::current_path(p->dir);
  return *p;
}

void BM_SchrodPoissonLoop(benchmark::State& state) {
  Point& p = point(static_cast<int>(state.range(0)));
  Simulation& sim = p.sim;
  int steps = 0;
  for (auto _ : state) {
    sim.systems.potential = p.potential;
    int iter = p.iteration;
    double err = p.error, damp = p.damping;
    schrodpoisson(sim, err, 2.0, 0.0, 0.0, sim.settings.convtol, iter, damp);
    steps = iter - p.iteration;
    benchmark::DoNotOptimize(err);
  }
  state.counters["lines"] = p.lines;
  state.counters["steps"] = steps;
}

void BM_Calwave2(benchmark::State& state) {
  Point& p = point(static_cast<int>(state.range(0)));
  Simulation& sim = p.sim;
  sim.systems.potential = p.potential;
  for (auto _ : state) {
    calwave2(sim, 2.0, 0.0, 0.0);
    benchmark::DoNotOptimize(sim.mesh.qdens.data());
  }
  state.counters["lines"] = p.lines;
}

// One classical Newton step of the same state, for comparison with a step
// of the loop (calwave2 and the Newton step with the quantum density).
void BM_PoissonStep(benchmark::State& state) {
  Point& p = point(static_cast<int>(state.range(0)));
  Simulation& sim = p.sim;
  for (auto _ : state) {
    sim.systems.potential = p.potential;
    double err = p.error, damp = p.damping;
    poissonnewton(sim, p.iteration + 1, err, damp);
    benchmark::DoNotOptimize(err);
  }
}

BENCHMARK(BM_SchrodPoissonLoop)->Arg(4)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calwave2)->Arg(4)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoissonStep)->Arg(4)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

BENCHMARK_MAIN();
