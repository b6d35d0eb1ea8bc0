// Whole bias sweeps of the decks in bench/sweep: per sweep the iterations per
// point (mean and largest), the time per point and the share of that time
// spent in the linear-solve service (factorisations and solves), with the
// program's own thread policy.
//
//   cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSEMITRI_BUILD_BENCH=ON
//   cmake --build build/bench --target bench_sweep && build/bench/bench_sweep
//
// Cases:
// - DiodeForward/<nodes>: the 10 x 1 um pn diode (diode-forward.inp) on the
//   gmsh meshes of diode.geo (1405, 5328, 20773, 45570, 81287 nodes; the
//   three finer ones are made with gmsh when the case runs), 0 to 0.8 V;
// - DiodeReverse/1405: its reverse sweep, 0 to -5 V, on the coarsest mesh;
// - DiodeStructured/<nodes>: the same diode on uniform structured meshes of
//   about 5, 20 and 80 thousand nodes (the growth of the time per point and
//   the share of the solves on a large mesh);
// - Resistor: the 2 um, 1e17 bar, 0 to 2 V in steps of 0.25 V;
// - MosfetOutput: the MOSFET output sweep at Vg = 1.3 V, drain steps of 0.1 V;
// - NpnSaturation: an npn transistor (npn.set) in saturation, the base at
//   0.6 V and the collector at 0 V, solved as the sweep's first point from
//   the sweep's own start (33 iterations; it stalled at 400 when that start
//   kept the guess's potential under the base contact's new level).
// A point that does not converge is counted in "unconverged".
#include <benchmark/benchmark.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_main.hpp"
#include "common/threads.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_sweep.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

const fs::path kSweepDir = fs::path(__FILE__).parent_path() / "sweep";

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Measured {
  int nodes = 0, points = 0, unconverged = 0;
  long iterations = 0;
  int largest = 0;
  double seconds = 0.0, solveseconds = 0.0;
};

// Runs the deck text (with the files it names already in the folder) and
// measures its sweep from the console.
Measured run_sweep(const std::string& deck) {
  std::ofstream("bench.inp") << deck;
  std::ostringstream console;
  Simulation sim(console, 1);
  Measured m;
  Stages st = default_stages();
  st.biassweep = [&](Simulation& s) {
    const double solve0 = s.systems.solveseconds;
    const auto t0 = std::chrono::steady_clock::now();
    try {
      biassweep(s);
    } catch (...) {
      m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      m.solveseconds = s.systems.solveseconds - solve0;
      m.nodes = s.mesh.nnode;
      throw;
    }
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.solveseconds = s.systems.solveseconds - solve0;
    m.nodes = s.mesh.nnode;
  };
  run_semitri(sim, {"bench.inp"}, st);
  std::istringstream in(console.str());
  int here = -1;
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (line.compare(first, 4, "Vd= ") == 0) {
      if (here >= 0) m.largest = std::max(m.largest, here);
      here = 0;
      ++m.points;
    } else if (line.compare(first, 7, "-Solve ") == 0) {
      ++here;
      ++m.iterations;
    } else if (line.find("did not converge") != std::string::npos) {
      ++m.unconverged;
    }
  }
  if (here >= 0) m.largest = std::max(m.largest, here);
  return m;
}

void report(benchmark::State& state, const Measured& m) {
  if (m.points == 0) {
    state.SkipWithError("no bias point ran");
    return;
  }
  state.SetIterationTime(m.seconds / m.points);
  state.counters["nodes"] = m.nodes;
  state.counters["points"] = m.points;
  state.counters["iterations_per_point"] = double(m.iterations) / m.points;
  state.counters["largest_iterations"] = m.largest;
  state.counters["unconverged"] = m.unconverged;
  state.counters["solve_share"] = m.solveseconds / m.seconds;
  state.counters["outside_over_solves"] = (m.seconds - m.solveseconds) / m.solveseconds;
}

void copy_in(const std::string& name) {
  fs::copy_file(kSweepDir / name, name, fs::copy_options::overwrite_existing);
}

// The diode meshes by the mesh-size divisor r of diode.geo; the two coarse
// ones are kept in bench/sweep, the finer ones are made with gmsh at need.
struct DiodeMesh {
  const char* name;
  const char* r;
};
const DiodeMesh kDiodeMeshes[] = {
    {"diode-1k.msh", "0.5"}, {"diode-5k.msh", "1"}, {"diode-20k.msh", "2"}, {"diode-45k.msh", "3"},
    {"diode-80k.msh", "4"}};

// Puts the mesh into the working folder; false where it can be neither
// copied nor made.
bool diode_mesh_here(const DiodeMesh& m) {
  if (fs::exists(kSweepDir / m.name)) {
    copy_in(m.name);
    return true;
  }
  const std::string command = std::string("gmsh -2 -format msh22 -setnumber r ") + m.r + " '" +
                              (kSweepDir / "diode.geo").string() + "' -o " + m.name +
                              " > gmsh.log 2>&1";
  return std::system(command.c_str()) == 0 && fs::exists(m.name);
}

void BM_DiodeForward(benchmark::State& state) {
  const DiodeMesh& dm = kDiodeMeshes[state.range(0)];
  if (!diode_mesh_here(dm)) {
    state.SkipWithError("no gmsh to make the mesh");
    return;
  }
  const std::string mesh = dm.name;
  const std::string deck = replaced(read_text(kSweepDir / "diode-forward.inp"), "diode-5k.msh", mesh);
  for (auto _ : state) report(state, run_sweep(deck));
}
BENCHMARK(BM_DiodeForward)
    ->DenseRange(0, 4)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DiodeReverse(benchmark::State& state) {
  copy_in(kDiodeMeshes[0].name);
  const std::string deck =
      replaced(read_text(kSweepDir / "diode-reverse.inp"), "diode-5k.msh", kDiodeMeshes[0].name);
  for (auto _ : state) report(state, run_sweep(deck));
}
BENCHMARK(BM_DiodeReverse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DiodeStructured(benchmark::State& state) {
  const int ny = static_cast<int>(state.range(0));
  std::ofstream("device.set") << bench::structured_diode(ny);
  std::string deck = read_text(kSweepDir / "diode-forward.inp");
  const size_t a = deck.find("$gmshsurfparameter"), b = deck.find("$parameters");
  deck.replace(a, b - a, "$ranges\n0.0 1.0 5.0 0.0\n0.0 1.0 10.0 5.0\n");
  deck = replaced(deck, "diode-5k.msh\n3", "device.set\n2");
  for (auto _ : state) report(state, run_sweep(deck));
}
// 22, 45 and 89 cells across: 5,083, 20,746 and 80,190 nodes.
BENCHMARK(BM_DiodeStructured)
    ->Arg(22)->Arg(45)->Arg(89)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Resistor(benchmark::State& state) {
  copy_in("resistor.set");
  const std::string deck = read_text(kSweepDir / "resistor.inp");
  for (auto _ : state) report(state, run_sweep(deck));
}
BENCHMARK(BM_Resistor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MosfetOutput(benchmark::State& state) {
  copy_in("mosfet.set");
  const std::string deck = read_text(kSweepDir / "mosfet-output.inp");
  for (auto _ : state) report(state, run_sweep(deck));
}
BENCHMARK(BM_MosfetOutput)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NpnSaturation(benchmark::State& state) {
  copy_in("npn.set");
  const std::string deck = read_text(kSweepDir / "npn-saturation.inp");
  for (auto _ : state) report(state, run_sweep(deck));
}
BENCHMARK(BM_NpnSaturation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

int main(int argc, char** argv) {
  // As the program itself runs.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
  semitri::set_thread_policy();
  return semitri::bench::run_in_scratch_folder(argc, argv, "sweep");
}
