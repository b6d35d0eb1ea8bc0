#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace semitri {

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
}

void passive_wait_by_default(char** argv) {
  bool changed = false;
  // OpenMP: idle threads sleep. OpenBLAS: its pool threads sleep as soon as
  // they find no work (2^4 cycles) instead of yielding in a loop for some
  // 2^28 cycles after their start and after every call.
  for (const auto& [name, value] :
       {std::pair{"OMP_WAIT_POLICY", "passive"}, std::pair{"OPENBLAS_THREAD_TIMEOUT", "4"}})
    if (std::getenv(name) == nullptr && setenv(name, value, 1) == 0) changed = true;
  if (!changed) return;
  execv("/proc/self/exe", argv);
  // Only reached when the program cannot be started again: it then runs
  // with the runtime's own wait policy.
}

void set_thread_policy() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace semitri
