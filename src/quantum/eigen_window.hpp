// One call of the contour-integral eigensolver on the two value arrays of a
// sprsmatrix (the operator in val, the second matrix in val2), as the
// bound-state and cavity solves make it: 48 contour points, the rest of the
// parameters at their defaults.
#pragma once

#include <vector>

#include "numerics/systems.hpp"

namespace semitri {

struct WindowStates {
  int info = 0;            // the solver's status
  int m = 0;               // pairs kept: 0 after a failed solve, never outside [0, m0]
  std::vector<double> e;   // m0 values, ascending, zero past m
  std::vector<double> x;   // n x m0, column k the vector of e(k)
  bool failed() const { return info < 0 || info >= 100; }
};

WindowStates contour_states(const sprsmatrix& a, double emin, double emax, int m0);

// The first n values of column k (from 1) of s.x.
inline const double* window_column(const WindowStates& s, int n, int k) {
  return s.x.data() + static_cast<size_t>(k - 1) * static_cast<size_t>(n);
}

}  // namespace semitri
