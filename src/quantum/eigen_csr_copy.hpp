// Compressed-row copies of one value array of a sprsmatrix without its exact
// zeros, numbered from 1, as the eigensolvers take their matrices.
#pragma once

#include <vector>

#include "numerics/systems.hpp"

namespace semitri {

struct CsrCopy {
  std::vector<double> val;  // the entries that are not exactly zero (a NaN is kept)
  std::vector<int> col;     // their columns, from 1
  std::vector<int> rowptr;  // n + 1 row starts, from 1
  int entries() const { return static_cast<int>(val.size()); }
};

// The entries of val (second = false) or val2 (second = true) of a that are
// not exactly zero, in storage order.
CsrCopy csr_copy(const sprsmatrix& a, bool second);

// The number of entries of val or val2 that are not exactly zero.
int csr_nonzeros(const sprsmatrix& a, bool second);

}  // namespace semitri
