// The mass-matrix solves of the Arnoldi bound-state drivers: M x = b with the
// sparse direct solver, M factorised at the first call of a driver and the
// factors kept on a handle of the driver's own until its release call.
#pragma once

#include <memory>
#include <ostream>

#include "numerics/sparse_lu.hpp"

namespace semitri {

struct ApplyInverseHandle {
  std::shared_ptr<const SparsePattern> pattern;
  SparseLU factors;
};

// Solves M x = b; M (order n) in compressed rows numbered from 1: values a,
// row starts ia, columns ja. flag 0 (the first call) analyses and
// factorises M first, a positive flag solves with the kept factors, -1
// solves once more and releases the handle (a handle that holds no factors
// is only released). An analysis, factorisation or solve error stops the run
// with "The following ERROR was detected: " and the status. The values must
// stay unchanged until the release.
void applyinverse(std::ostream& out, int n, const double* a, double* x, const double* b,
                  const int* ia, const int* ja, int flag, ApplyInverseHandle& handle);
// The same routine under the name of the drivers' release call.
void applyinverse2(std::ostream& out, int n, const double* a, double* x, const double* b,
                   const int* ia, const int* ja, int flag, ApplyInverseHandle& handle);

}  // namespace semitri
