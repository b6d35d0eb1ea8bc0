// Search of a monotone table for the points that bracket a value, and linear
// interpolation between two points.
#pragma once

#include <ostream>

namespace semitri {

// x the value sought; table(1..n) at table[0..n-1]; lo and hi the bracket on
// entry (callers pass 1 and n) and the answer on return; dir 1 for a table
// that increases with its index, -1 for one that decreases. Results:
//   lo >= 1, hi = lo + 1: table(lo) and table(hi) bracket x;
//   lo >= 1, hi = 0:      x equals table(lo);
//   lo = 0,  hi >= 1:     x equals table(hi);
//   lo = hi = 0:          x lies outside the table ("Out of range in input
//                         array"; also a NaN x), the bracket was empty ("Out
//                         of index range in input array"), or dir is not +-1.
void searchtable(std::ostream& out, double x, const double* table, int& lo, int& hi, int n,
                 int dir);

// y1 + (y2 - y1)(x - x1) / (x2 - x1)
double linearinterp(double x, double y1, double y2, double x1, double x2);

}  // namespace semitri
