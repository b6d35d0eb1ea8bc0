// The thread policy of the program. The loops over triangles and nodes that
// run in parallel take a team sized to their length: none below a few
// thousand items, where starting and joining a team costs more than the
// loop, and at most one thread per kItemsPerThread items above, so that
// short loops do not wake threads that then only wait. Idle threads sleep
// (see main). BLAS runs on one thread inside the direct
// solvers of the device systems: the fronts of these 2D systems are small,
// and a pool of its own would compete with the loops.
#pragma once

namespace semitri {

inline constexpr int kItemsPerThread = 4096;

// The environment variable that marks the BLAS thread count as the
// program's default (one thread) rather than the user's choice, and its
// entry as main sets it.
inline constexpr const char* kBlasThreadsDefaulted = "SEMITRI_BLAS_THREADS_DEFAULTED";
inline constexpr const char* kBlasThreadsDefaultedEntry = "SEMITRI_BLAS_THREADS_DEFAULTED=1";

// The number of threads for a loop over n items: 1 below 2 kItemsPerThread,
// else n / kItemsPerThread up to the threads available; after
// set_thread_policy with no OMP_NUM_THREADS set, also at most the cores
// that the machine's load leaves (the one-minute load average beyond the
// program's own thread).
int loop_team(int n);

// Runs the BLAS on `want` threads while the object lives (the count before
// is restored after), when the BLAS in use is OpenBLAS; want <= 0 leaves
// the count as it is.
class BlasThreads {
 public:
  explicit BlasThreads(int want);
  ~BlasThreads();
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

 private:
  int saved_ = 0;
};

// The BLAS on one thread while the object lives.
class SingleThreadBlas : public BlasThreads {
 public:
  SingleThreadBlas() : BlasThreads(1) {}
};

// The BLAS thread count now (1 when the BLAS in use cannot tell).
int blas_threads();

// Set once by main before any parallel work: teams that follow the
// machine's load under the default thread count (see loop_team), and large
// blocks of memory kept by the process once freed (the sparse factorisation
// of every iteration allocates some hundred megabytes afresh; mapped anew
// each time, their pages would be faulted in and cleared again).
void set_thread_policy();

}  // namespace semitri
