#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <limits>

namespace semitri {

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
}

void set_thread_policy() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace semitri
