/*
 * Finds stored entries of a compressed-row matrix by row and column and reads or changes the value
 * held there. The single-entry routines get a 1-based position from sprsfind, and that position
 * indexes val, val2 or a parallel target array alike. Position 0 means absent, and the caller
 * decides whether that stops the run, is skipped, reads as zero or returns -1. sprsgetdiag makes
 * one pass over all entries instead.
 */
#include "numerics/sprs_entry.hpp"

#include "common/console.hpp"
#include "common/stop.hpp"
#include "numerics/size_check.hpp"

namespace semitri {

namespace {

[[noreturn]] void not_in_pattern(std::ostream& out, const char* message, int row, int col) {
  stop_run(out, {message, free_line("entry of row", row, "and column", col,
                                    "is not in the sparsity pattern").substr(1)});
}

}  // namespace

int sprsfind(const sprsmatrix& a, int row, int col) {
  if (row < 1 || row > a.n) return 0;
  // rowptr has n + 1 elements, so row + 1 is valid for the last row too. With rowptr = 1, 3, 6,
  // row 2 scans k = 3 to 5; equal neighbours mean an empty row.
  const int end = a.rowptr(row + 1);
  for (int k = a.rowptr(row); k < end; ++k)
    if (a.jcol(k) == col) return k;
  return 0;
}

int sprsadd(std::ostream& out, int row, int col, sprsmatrix& a, double value) {
  const int k = sprsfind(a, row, col);
  if (k == 0) not_in_pattern(out, "Error! filling the sprsmatrix", row, col);
  a.val(k) += value;
  return 0;
}

int sprsadd2(std::ostream& out, int row, int col, sprsmatrix& a, double value) {
  const int k = sprsfind(a, row, col);
  if (k == 0) not_in_pattern(out, "Error! filling the sprsmatrix save", row, col);
  a.val2(k) += value;
  return 0;
}

int sprsaddvec(std::ostream& out, int row, int col, const sprsmatrix& a, double value,
               Array1<double>& target) {
  const int k = sprsfind(a, row, col);
  if (k == 0) not_in_pattern(out, "Error! filling the sprsmatrix", row, col);
  // The same k is used for target as for val, so target must hold at least len values; its length
  // is not checked here.
  target(k) += value;
  return 0;
}

void sprsadd2nocheck(int row, int col, sprsmatrix& a, double value) {
  const int k = sprsfind(a, row, col);
  if (k != 0) a.val2(k) += value;
}

double sprsget(const sprsmatrix& a, int row, int col) {
  const int k = sprsfind(a, row, col);
  return k != 0 ? a.val(k) : 0.0;
}

int sprsset(sprsmatrix& a, int row, int col, double value) {
  const int k = sprsfind(a, row, col);
  if (k == 0) return -1;
  a.val(k) = value;
  return 0;
}

void sprsgetdiag(std::ostream& out, const sprsmatrix& a, Array1<int>& idiag) {
  // Positions start at 1, so 0 can mark a row whose diagonal has not been found.
  idiag.fill(0);
  assert_eq2(out, a.n, static_cast<int>(idiag.size()), "sprsgetdiag");
  // Each diagonal entry is recorded under its own row, so that a row without
  // one cannot shift the positions of the rows after it.
  for (int k = 1; k <= a.len; ++k)
    if (a.irow(k) == a.jcol(k)) idiag(a.irow(k)) = k;
  for (int i = 1; i <= a.n; ++i)
    if (idiag(i) == 0)
      stop_run(out, {free_line("sprsgetdiag: row", i, "has no diagonal entry").substr(1)});
}

}  // namespace semitri
