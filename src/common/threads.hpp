// The thread policy of the program. The loops over triangles and nodes that
// run in parallel take a team sized to their length: none below a few
// thousand items, where starting and joining a team costs more than the
// loop, and at most one thread per kItemsPerThread items above, so that
// short loops do not wake threads that then only wait. Idle threads sleep
// (see main). BLAS runs on one thread inside the direct
// solvers of the device systems: the fronts of these 2D systems are small,
// and a pool of its own would compete with the loops.
#pragma once

// OpenBLAS's thread control, looked up as weak symbols so that another
// BLAS links as well.
extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace semitri {

inline constexpr int kItemsPerThread = 4096;

// The environment variable that marks the BLAS thread count as the
// program's default (one thread) rather than the user's choice.
inline constexpr const char* kBlasThreadsDefaulted = "SEMITRI_BLAS_THREADS_DEFAULTED";

// The number of threads for a loop over n items: 1 below 2 kItemsPerThread,
// else n / kItemsPerThread up to the threads available.
int loop_team(int n);

// Runs the BLAS on one thread while the object lives, when the BLAS in use
// is OpenBLAS.
class SingleThreadBlas {
 public:
  SingleThreadBlas() {
    if (openblas_get_num_threads && openblas_set_num_threads) {
      saved_ = openblas_get_num_threads();
      openblas_set_num_threads(1);
    }
  }
  ~SingleThreadBlas() {
    if (saved_ > 0) openblas_set_num_threads(saved_);
  }
  SingleThreadBlas(const SingleThreadBlas&) = delete;
  SingleThreadBlas& operator=(const SingleThreadBlas&) = delete;

 private:
  int saved_ = 0;
};

// Set once by main before any parallel work: large
// blocks of memory kept by the process once freed (the sparse factorisation
// of every iteration allocates some hundred megabytes afresh; mapped anew
// each time, their pages would be faulted in and cleared again).
void set_thread_policy();

}  // namespace semitri
