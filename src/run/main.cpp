// semitri: two-dimensional drift-diffusion device simulator.
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <sys/auxv.h>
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
// their start and after every call). Unless the user set the BLAS thread
// count, the BLAS starts on one thread (OPENBLAS_NUM_THREADS=1, and
// kBlasThreadsDefaulted marks it as our choice): every device solve runs it
// on one thread anyway, and a pool of one thread per core, started when the
// library loads, costs a short run more than it saves; the large dense
// solves of the optics raise the count for their calls. The runtimes read
// the variables when they are loaded, so when one is missing the program
// starts itself again with it. This runs from the pre-initialisation array, before any library
// is initialised (no thread exists yet, and nothing of the libraries has
// run); it uses only the arguments, fixed arrays, readlink and execve.
void restart_with_sleeping_threads(int, char** argv, char** envp) {
  // Started by the dynamic loader as a program of its own (ld.so semitri
  // ...), /proc/self/exe is the loader, which would take the deck for the
  // program: run as it is then. The loader alone has no interpreter base.
  if (getauxval(AT_BASE) == 0) return;
  // The defaults; the BLAS count counts as set when either name that the
  // library reads for it is present.
  static const char* const kDefaults[] = {"OMP_WAIT_POLICY=passive", "OPENBLAS_THREAD_TIMEOUT=4",
                                          "OPENBLAS_NUM_THREADS=1"};
  static const char* const kAlsoSet[] = {nullptr, nullptr, "GOTO_NUM_THREADS="};
  constexpr int kCount = 3;
  constexpr size_t kMaxEnv = 4096;
  static char* env[kMaxEnv];
  size_t n = 0;
  bool have[kCount] = {false, false, false};
  auto names = [](const char* entry, const char* var) {
    const size_t len = std::strchr(var, '=') - var + 1;
    return std::strncmp(entry, var, len) == 0;
  };
  for (; envp[n] != nullptr; ++n) {
    if (n + kCount + 2 >= kMaxEnv) return;
    for (int k = 0; k < kCount; ++k)
      if (names(envp[n], kDefaults[k]) || (kAlsoSet[k] && names(envp[n], kAlsoSet[k])))
        have[k] = true;
    env[n] = envp[n];
  }
  if (have[0] && have[1] && have[2]) return;
  for (int k = 0; k < kCount; ++k)
    if (!have[k]) env[n++] = const_cast<char*>(kDefaults[k]);
  if (!have[2]) env[n++] = const_cast<char*>(semitri::kBlasThreadsDefaultedEntry);
  env[n] = nullptr;
  // The program's own path rather than /proc/self/exe, so that the process
  // keeps its name (ps, top, pkill).
  static char path[4096];
  const ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
  if (len <= 0 || static_cast<size_t>(len) >= sizeof path - 1) return;
  path[len] = '\0';
  execve(path, argv, env);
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
