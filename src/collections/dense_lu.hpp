// Dense LU factorisation with partial pivoting and the determinant from the
// factors, for the volumes of simplices. None of the routines stops the run:
// each prints its messages (every one preceded by a line holding a single
// blank) and returns.
//
// a(1..lda, 1..n) is column-major; only rows and columns 1..n are used.
// After dge_fa the upper triangle with the diagonal holds U, column k below
// the diagonal the negated multipliers of step k, ipvt(k) the row swapped
// with row k at step k (k when none) and ipvt(n) = n.
#pragma once

#include <ostream>

#include "common/array.hpp"

namespace semitri {

// ierror: 0 legal; 1 when lda < n; 2 added when n < 1.
void dge_check(std::ostream& out, int lda, int n, int& ierror);

// info: 0 success; k (1..n) when the pivot of step k is exactly zero (the
// matrix is left partly eliminated); -1 when the dimensions are illegal.
void dge_fa(std::ostream& out, Array2<double>& a, int lda, int n, Array1<int>& ipvt, int& info);

// The determinant of the matrix that dge_fa factored (call it only after
// info = 0). Illegal dimensions leave det unset.
void dge_det(std::ostream& out, const Array2<double>& a, int lda, int n, const Array1<int>& ipvt,
             double& det);

}  // namespace semitri
