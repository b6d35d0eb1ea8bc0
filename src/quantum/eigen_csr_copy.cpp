/*
 * Compacts one value array of a sprsmatrix into compressed rows of its own, counting the nonzero
 * entries first to size the storage and then copying them row by row.
 */
#include "quantum/eigen_csr_copy.hpp"

namespace semitri {

int csr_nonzeros(const sprsmatrix& a, bool second) {
  const Array1<double>& v = second ? a.val2 : a.val;
  int count = 0;
  for (int k = 1; k <= a.len; ++k)
    if (v(k) != 0.0) ++count;  // a NaN compares unequal and counts
  return count;
}

CsrCopy csr_copy(const sprsmatrix& a, bool second) {
  const Array1<double>& v = second ? a.val2 : a.val;
  CsrCopy c;
  c.val.reserve(static_cast<size_t>(csr_nonzeros(a, second)));
  c.col.reserve(c.val.capacity());
  c.rowptr.assign(static_cast<size_t>(a.n) + 1, 1);
  for (int r = 1; r <= a.n; ++r) {
    // Rows keeping 2, 0 and 1 entries give the starts 1, 3, 3, 4.
    c.rowptr[r - 1] = static_cast<int>(c.val.size()) + 1;
    for (int k = a.rowptr(r); k < a.rowptr(r + 1); ++k)
      if (v(k) != 0.0) {
        c.val.push_back(v(k));
        c.col.push_back(a.jcol(k));
      }
  }
  c.rowptr[a.n] = static_cast<int>(c.val.size()) + 1;
  return c;
}

}  // namespace semitri
