#include "common/threads.hpp"

#include <malloc.h>
#include <omp.h>

#include <algorithm>
#include <limits>

#include "numerics/fortran_libs.hpp"

namespace semitri {

int loop_team(int n) {
  if (n < 2 * kItemsPerThread) return 1;
  return std::max(1, std::min(omp_get_max_threads(), n / kItemsPerThread));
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
}

}  // namespace semitri
