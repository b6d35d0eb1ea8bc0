// Incomplete LU factorisations of a compressed-row matrix (numbered from 1,
// columns increasing within a row) as preconditioners of the iterative
// solvers. The factors share one compressed-row layout: row i holds the
// multipliers of L (columns < i, unit diagonal not stored), then U (the
// diagonal and the columns > i), so that csr_trsv_lower_unit and
// csr_trsv_upper solve with them.
//
// Small pivots: with ipar(31) = 0 a pivot below the threshold is an error;
// with ipar(31) != 0 it is replaced (keeping its sign; a zero becomes
// positive) and the factorisation goes on.
//
// ierr: 0 success; 1 a row lacks its diagonal (zero-fill factorisation);
// 2 a pivot below the threshold with ipar(31) = 0; 3 an illegal argument
// (n < 1, a negative tolerance or fill).
#pragma once

#include "common/array.hpp"

namespace semitri {

// Zero-fill factorisation on the pattern of A: bilu0 gets the factor values
// in the entries of a (same ia, ja). The pivot threshold is dpar(31), the
// replacement value dpar(32).
void dcsrilu0(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              Array1<double>& bilu0, const Array1<int>& ipar, const Array1<double>& dpar,
              int& ierr);

// Threshold factorisation: in row i an entry whose magnitude falls below
// tol times the row's Euclidean norm is dropped (an entry of L weighed as
// its multiplier times its pivot, so that A and any multiple of A keep the
// same entries), and of the rest at most
// maxfil of L and maxfil of U are kept (the largest); the diagonal is always
// kept. A pivot below dpar(31) times the row norm counts as small and is
// replaced by that value. The factor arrays are allocated to the entries
// kept.
void dcsrilut(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              Array1<double>& bilut, Array1<int>& ibilut, Array1<int>& jbilut, double tol,
              int maxfil, const Array1<int>& ipar, const Array1<double>& dpar, int& ierr);

}  // namespace semitri
