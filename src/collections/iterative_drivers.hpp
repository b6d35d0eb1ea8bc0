// Drivers of the iterative solvers for A x = b with A a sprsmatrix (only
// len, val, irow and jcol are read: entries row by row, columns increasing
// within a row, indices from 1): flexible GMRES with a threshold or a
// zero-fill incomplete-LU preconditioner, and conjugate gradients for a
// symmetric positive definite matrix (its upper triangle and diagonal; the
// entries below the diagonal are not read). Each converts the matrix to
// compressed rows of its own, runs the solver's request loop, prints its
// report and returns the solution in x.
//
// info: 0 when the solve met its test; 1 when it ended without (GMRES: the
// final residual ||A x - b|| is not below tol; CG: the iteration limit came
// first). A stored zero on the diagonal (GMRES drivers) and a failure of the
// solver or the preconditioner print their lines and stop the run (status 1).
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// x holds the starting guess on entry; b is not changed.
void fgmresilut(std::ostream& out, int n, const sprsmatrix& a, const Array1<double>& b,
                Array1<double>& x, int& info, double tol);
void fgmresilu0(std::ostream& out, int n, const sprsmatrix& a, const Array1<double>& b,
                Array1<double>& x, int& info, double tol);
// Starts from 1e-9 in every entry (x is not read).
void cgsolve(std::ostream& out, int n, const sprsmatrix& a, const Array1<double>& b,
             Array1<double>& x, int& info);

}  // namespace semitri
