// The dense generalized eigensolve A x = lambda B x over an interval.
#pragma once

#include <ostream>

namespace semitri {

// a and b: n x n, column-major, leading dimension n; both may be
// overwritten. With usefeast the dense routine of the eigensolver layer
// (A symmetric, B symmetric positive definite: pairs ascending, vectors
// B-orthonormal, its status in info); otherwise the real generalized
// eigenproblem (dggev), its real eigenvalues strictly inside (emin, emax)
// taken in its order up to m0, with its right eigenvectors (largest
// component of magnitude 1), res cleared, info dggev's. Prints the elapsed
// time ("The system walltime= ").
void denseeigensolve(std::ostream& out, bool usefeast, int n, double* a, double* b,
                     double emin, double emax, int m0, double* e, double* x, int& m,
                     double* res, int& info);

}  // namespace semitri
