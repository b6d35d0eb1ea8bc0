#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "numerics/fortran_libs.hpp"

namespace semitri {

namespace {

// Whether the teams follow the machine's load (the program's default thread
// setting), and the team cap of the last look at the load.
std::atomic<bool> adaptive_teams{false};
std::atomic<int> load_cap_kept{0};
std::atomic<long long> load_cap_when{0};

// The cores that the rest of the machine leaves: the cores less the
// one-minute load average beyond the program's own main thread, looked up
// at most twice a second.
int load_cap() {
  using namespace std::chrono;
  const long long now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  const int kept = load_cap_kept.load(std::memory_order_relaxed);
  if (kept > 0 && now - load_cap_when.load(std::memory_order_relaxed) < 500) return kept;
  const int procs = omp_get_num_procs();
  int cap = procs;
  double load = 0.0;
  if (getloadavg(&load, 1) == 1 && std::isfinite(load)) {
    const double others = std::max(0.0, load - 1.0);
    cap = std::max(1, static_cast<int>(std::lround(procs - std::min(others, double(procs)))));
  }
  load_cap_kept.store(cap, std::memory_order_relaxed);
  load_cap_when.store(now, std::memory_order_relaxed);
  return cap;
}

}  // namespace

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  int team = std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
  if (team > 1 && adaptive_teams.load(std::memory_order_relaxed)) team = std::min(team, load_cap());
  return team;
}

// OpenBLAS's thread controls are weak symbols: null with another BLAS.
BlasThreads::BlasThreads(int want) {
  if (want <= 0 || !openblas_get_num_threads || !openblas_set_num_threads) return;
  const int now = openblas_get_num_threads();
  if (now == want) return;
  saved_ = now;
  openblas_set_num_threads(want);
}

BlasThreads::~BlasThreads() {
  if (saved_ > 0) openblas_set_num_threads(saved_);
}

int blas_threads() {
  return openblas_get_num_threads ? openblas_get_num_threads() : 1;
}

void set_thread_policy() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  // With the default thread count, a loop's team takes only the cores that
  // other work leaves: on a busy machine a team of one thread per core
  // waits at every loop's end for threads that get no core. A count the
  // user set is kept as it is. The loops' results do not depend on the size
  // of their team.
  adaptive_teams.store(std::getenv("OMP_NUM_THREADS") == nullptr, std::memory_order_relaxed);
}

}  // namespace semitri
