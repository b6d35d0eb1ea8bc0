// Entry operations on a sprsmatrix: add or set by (row, column), read, and
// the positions of the diagonal entries. The pattern never changes: an entry
// is found by a linear scan of its row (rows are short).
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// Position k of the entry (row, col), or 0 when the pattern does not hold it
// (also for a row outside 1..n).
int sprsfind(const sprsmatrix& a, int row, int col);

// Add value to val(k), val2(k) or target(k) (target: an array of len values in
// the pattern's entry order) of the entry (row, col) and return 0. An entry
// that the pattern does not hold is an assembly fault: the run stops with
// "Error! filling the sprsmatrix" ("Error! filling the sprsmatrix save" for
// sprsadd2) and a line naming the entry, nothing having been changed.
int sprsadd(std::ostream& out, int row, int col, sprsmatrix& a, double value);
int sprsadd2(std::ostream& out, int row, int col, sprsmatrix& a, double value);
int sprsaddvec(std::ostream& out, int row, int col, const sprsmatrix& a, double value,
               Array1<double>& target);

// Adds value to val2(k); an entry not in the pattern is passed over.
void sprsadd2nocheck(int row, int col, sprsmatrix& a, double value);
// val(k) of the entry, 0 when the pattern does not hold it.
double sprsget(const sprsmatrix& a, int row, int col);
// Sets val(k); returns 0, or -1 (changing nothing) when the pattern does not
// hold the entry.
int sprsset(sprsmatrix& a, int row, int col, double value);

// Fills idiag(i) with the position of the diagonal entry of row i. idiag must
// have n elements (size check "sprsgetdiag"); a row without a diagonal entry
// stops the run.
void sprsgetdiag(std::ostream& out, const sprsmatrix& a, Array1<int>& idiag);

}  // namespace semitri
