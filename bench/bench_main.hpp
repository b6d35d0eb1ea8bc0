// Shared pieces of the benchmark programs: a console that discards what is
// written to it, and a main body that runs the benchmarks in a scratch
// folder of their own (removed afterwards), since the runs write result
// files.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <string>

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
