// semitri: two-dimensional drift-diffusion device simulator.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "common/threads.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"

int main(int argc, char** argv) {
  semitri::passive_wait_by_default(argv);
  // Results that would be denormal become zero, and denormal operands count
  // as zero, for the whole run; set before any thread exists so that the
  // worker threads inherit the mode.
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
  semitri::set_thread_policy();

  std::vector<std::string> args(argv + 1, argv + argc);
  const auto seed = static_cast<uint64_t>(
      std::chrono::system_clock::now().time_since_epoch().count());
  semitri::Simulation sim(std::cout, seed);
  return semitri::run_semitri(sim, args, semitri::default_stages());
}
