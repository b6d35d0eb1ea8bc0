// Runs the BLAS on one thread while the object lives, when the BLAS in use
// is OpenBLAS (its thread control is looked up as a weak symbol, so another
// BLAS links as well). The eigensolvers need it twice: the contour points
// run on threads of their own, each with its own factorisation, and the
// Arnoldi iteration's vector operations on a mesh are too small for the
// BLAS threads to pay for their synchronisation.
#pragma once

extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace semitri {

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

}  // namespace semitri
