// Conjugate gradients for a symmetric positive definite matrix and several
// right-hand sides at once, by reverse communication: the solver asks its
// caller for the products with the matrix through a request code. The state
// of a solve lives in ipar (128 integers), dpar (128 reals) and tmp; x holds
// the current iterates (n by nrhs, updated in place), b the right-hand
// sides (n by nrhs). All right-hand sides advance together, one iteration
// at a time; one whose residual has met its test stands still.
//
// Requests returned by dcgmrhs:
//   0  the solve has ended;
//   1  put A tmp(:, 1) into tmp(:, 2);
//   2  the caller's stopping test after right-hand side ipar(3) has moved:
//      call again to go on, or stop;
//  -1  illegal parameters; -2 the matrix is not positive definite (p'Ap <= 0).
//
// ipar: 1 n; 2 nrhs; 3 the right-hand side of the request; 4 the
// iterations done; 5 the iteration limit; 6 why the solve ended (1 every
// residual met its test, 2 the iteration limit, 3 every residual is zero);
// 8 stop at the limit (1) or not (0); 9 test the residuals ||r_k|| <=
// dpar(1) ||b_k|| + dpar(2) (1) or not (0); 10 ask for the caller's test
// (request 2) (1) or not (0); 11 must be 0 (no preconditioner). Entries 100
// and above are the solver's own.
// dpar: 1 relative and 2 absolute tolerance; 5 the residual norm of
// right-hand side ipar(3).
// tmp (n by 2 + 2 nrhs): columns 1 and 2 the product, then the residuals
// and the search directions of the right-hand sides.
#pragma once

#include "common/array.hpp"

namespace semitri {

// Sets the defaults (limit min(n, 150), tolerances 1e-6 relative and 0
// absolute, limit test and request 2 on, residual test off). Only method 1
// is known.
void dcgmrhs_init(int n, const Array2<double>& x, int nrhs, const Array2<double>& b, int method,
                  int& request, Array1<int>& ipar, Array1<double>& dpar, Array2<double>& tmp);

void dcgmrhs(int n, Array2<double>& x, int nrhs, const Array2<double>& b, int& request,
             Array1<int>& ipar, Array1<double>& dpar, Array2<double>& tmp);

// itercount = ipar(4); x already holds the iterates.
void dcgmrhs_get(int n, const Array2<double>& x, int nrhs, const Array2<double>& b, int& request,
                 const Array1<int>& ipar, const Array1<double>& dpar, const Array2<double>& tmp,
                 int& itercount);

}  // namespace semitri
