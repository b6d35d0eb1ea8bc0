// Shared pieces of the benchmark programs: a console that discards what is
// written to it, the meshes of the pn diode, a run whose sweep stage goes on
// with the benchmark's own work, and a main body that runs the benchmarks in
// a scratch folder of their own (removed afterwards), since the runs write
// result files.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_sweep.hpp"

namespace semitri::bench {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

// The structured mesh of the pn diode of examples/pn-diode (pn-diode-iv.set)
// with every division count multiplied by f (the grading ratios adjusted so
// that each section keeps its size ratio).
inline std::string diode_mesh(int f) {
  std::ostringstream s;
  s << "$xsecysecmaxob\n2 5 2\n$xnode\n0.0\n0.1\n$ynode\n0.0\n2.0\n3.0\n4.0\n6.0\n"
    << "$xdiv\n" << 2 * f << "\n$ydiv\n" << 20 * f << "\n" << 100 * f << "\n" << 100 * f << "\n"
    << 20 * f << "\n$xgradualdiv\n0 1.0\n$ygradualdiv\n0 1.0\n"
    << "1 " << std::pow(0.97, 1.0 / f) << "\n1 " << std::pow(1.0309278, 1.0 / f) << "\n0 1.0\n"
    << "$xd\n0.0 0.1\n0.0 0.1\n$contact\n3\n4\n$bottomcontactnum\n1\n";
  return s.str();
}

// The diode as a structured mesh standing along y: the anode (drain, p side)
// on the bottom, the cathode (source) on the top, ny cells across its 1 um
// and 10 ny along its 10 um.
inline std::string structured_diode(int ny) {
  std::ostringstream s;
  s << "$xsecysecmaxob\n2 3 2\n$xnode\n0.0\n1.0\n$ynode\n0.0\n5.0\n10.0\n$xdiv\n"
    << ny << "\n$ydiv\n" << 5 * ny << "\n" << 5 * ny << "\n"
    << "$xd\n0.0 1.0\n0.0 1.0\n$contact\n3\n4\n$bottomcontactnum\n1\n";
  return s.str();
}

// Writes the device's setting file (device.set) and deck (device.inp) and
// runs them on a discarding console, the sweep stage going on with `work`
// on the state the deck's sweep left; the run's exit status.
template <class Work>
int run_after_sweep(const std::string& mesh, const std::string& deck, Work&& work) {
  std::ofstream("device.set") << mesh;
  std::ofstream("device.inp") << deck;
  NullBuffer buffer;
  std::ostream console(&buffer);
  Simulation sim(console, 1);
  Stages st = default_stages();
  st.biassweep = [&](Simulation& s) {
    biassweep(s);
    work(s);
  };
  return run_semitri(sim, {"device.inp"}, st);
}

inline int run_in_scratch_folder(int argc, char** argv, const std::string& name) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("semitri-bench-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return 0;
}

}  // namespace semitri::bench
