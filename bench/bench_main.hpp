// Shared pieces of the benchmark programs: a console that discards what is
// written to it, and a main body that runs the benchmarks in a scratch
// folder of their own (removed afterwards), since the runs write result
// files.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <streambuf>
#include <string>

namespace semitri::bench {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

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
