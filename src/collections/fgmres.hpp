// Flexible GMRES with restarts by reverse communication: the solver asks
// its caller for the products with the matrix and for the preconditioner
// through a request code, and the caller calls it again with the answer in
// the work array. The state of a solve lives in ipar (128 integers), dpar
// (128 reals) and the work array tmp; x holds the solution at the start of
// the current restart cycle, b the right-hand side.
//
// Requests returned by dfgmres:
//   0  the solve has ended: take the solution with dfgmres_get;
//   1  put A tmp(ipar(22) ..) into tmp(ipar(23) ..) (n values each);
//   2  the caller's stopping test: call dfgmres again to go on, or stop;
//   3  put the preconditioned tmp(ipar(22) ..) into tmp(ipar(23) ..);
//   4  the new Krylov vector has the norm dpar(7): call again to go on, or
//      stop (a zero norm means the Krylov space is exhausted and the
//      current iterate solves the system);
//  -1  illegal parameters; -2 tmp is too short for the restart length.
//
// ipar: 1 n; 4 the iterations done; 5 the iteration limit; 8 stop at the
// limit (1) or not (0); 9 stop when the residual estimate dpar(5) falls to
// dpar(4) (1) or not (0); 10 ask for the caller's test (request 2) after
// every iteration (1) or not (0); 11 ask for the preconditioner (request 3)
// (1) or not (0); 12 test the new vector's norm itself against dpar(8) (1)
// or ask the caller (request 4, 0); 13 where dfgmres_get writes: 0 into x,
// otherwise into its right-hand-side argument; 14 the iterations of the
// current restart cycle; 15 the restart length; 22, 23 the input and output
// positions in tmp of requests 1 and 3. Entries 31 and 32 are left to the
// preconditioner, entries 100 and above are the solver's own.
// dpar: 1 relative and 2 absolute tolerance; 3 the initial residual norm;
// 4 dpar(1) dpar(3) + dpar(2); 5 the current and 6 the previous residual
// estimate; 7 the norm of the new Krylov vector; 8 the zero-norm tolerance.
#pragma once

#include <cstdint>

#include "common/array.hpp"

namespace semitri {

// Reals of tmp for n unknowns and restart length m: n (2m + 1) + m (m + 9) / 2 + 1.
int64_t fgmres_tmp_size(int n, int m);

// Sets the defaults (limit and restart length min(n, 150), tolerances 1e-6
// relative and 0 absolute, zero-norm tolerance 1e-12, requests 2 and 4 on,
// no preconditioner, limit test on) and starts a solve from x.
void dfgmres_init(int n, const Array1<double>& x, const Array1<double>& b, int& request,
                  Array1<int>& ipar, Array1<double>& dpar, const Array1<double>& tmp);

// Checks the parameters; a restart length above n is lowered to n.
void dfgmres_check(int n, const Array1<double>& x, const Array1<double>& b, int& request,
                   Array1<int>& ipar, Array1<double>& dpar, const Array1<double>& tmp);

void dfgmres(int n, Array1<double>& x, const Array1<double>& b, int& request, Array1<int>& ipar,
             Array1<double>& dpar, Array1<double>& tmp);

// The current iterate x + Z y of the cycle, into x (ipar(13) = 0; the next
// call of dfgmres then restarts from it) or into out (ipar(13) != 0);
// itercount = ipar(4).
void dfgmres_get(int n, Array1<double>& x, Array1<double>& out, int& request,
                 Array1<int>& ipar, const Array1<double>& dpar, const Array1<double>& tmp,
                 int& itercount);

}  // namespace semitri
