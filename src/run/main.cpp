// semitri: two-dimensional drift-diffusion device simulator.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/threads.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"

namespace {

// Idle threads of the OpenMP team and of the BLAS pool sleep rather than
// spin, unless the user chose otherwise: OMP_WAIT_POLICY passive, and the
// shortest OPENBLAS_THREAD_TIMEOUT (the pool threads sleep as soon as they
// find no work, instead of yielding in a loop for some 2^28 cycles after
// their start and after every call). Both runtimes read the variables when
// they are loaded, so when one is missing the program starts itself again
// with it. This runs from the pre-initialisation array, before any library
// is initialised (no thread exists yet, and nothing of the libraries has
// run); it uses only the arguments, a fixed array and execve.
void restart_with_sleeping_threads(int, char** argv, char** envp) {
  static const char* const kDefaults[] = {"OMP_WAIT_POLICY=passive", "OPENBLAS_THREAD_TIMEOUT=4"};
  constexpr size_t kMaxEnv = 4096;
  static char* env[kMaxEnv];
  size_t n = 0;
  bool have[2] = {false, false};
  for (; envp[n] != nullptr; ++n) {
    if (n + 3 >= kMaxEnv) return;
    for (int k = 0; k < 2; ++k) {
      const size_t len = std::strchr(kDefaults[k], '=') - kDefaults[k] + 1;
      if (std::strncmp(envp[n], kDefaults[k], len) == 0) have[k] = true;
    }
    env[n] = envp[n];
  }
  if (have[0] && have[1]) return;
  for (int k = 0; k < 2; ++k)
    if (!have[k]) env[n++] = const_cast<char*>(kDefaults[k]);
  env[n] = nullptr;
  execve("/proc/self/exe", argv, env);
  // Only reached when the program cannot be started again: it then runs
  // with the runtimes' own policies.
}

__attribute__((section(".preinit_array"), used)) void (*const preinit_threads)(
    int, char**, char**) = restart_with_sleeping_threads;

}  // namespace

int main(int argc, char** argv) {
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
