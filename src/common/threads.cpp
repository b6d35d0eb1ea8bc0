#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <limits>

// OpenBLAS's own thread count; absent (null) with a BLAS that has none.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace semitri {

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
}

void set_thread_policy() {
  if (openblas_set_num_threads) openblas_set_num_threads(1);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

}  // namespace semitri
