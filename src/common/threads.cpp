#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace semitri {

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
}

void passive_wait_by_default(char** argv) {
  if (std::getenv("OMP_WAIT_POLICY") != nullptr) return;
  if (setenv("OMP_WAIT_POLICY", "passive", 1) != 0) return;
  execv("/proc/self/exe", argv);
  // Only reached when the program cannot be started again: it then runs
  // with the runtime's own wait policy.
}

void set_thread_policy() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace semitri
