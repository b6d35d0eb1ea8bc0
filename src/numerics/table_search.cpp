/*
 * Brackets a value in a monotone table by bisection, after a full pass that rejects values outside
 * the table's range. The bracket passed in lo and hi is narrowed in place, and an exact hit sets
 * one of the two to 0. A caller must therefore test for 0 before using both as indices, for
 * instance to interpolate.
 */
#include "numerics/table_search.hpp"

#include <cmath>
#include <limits>

#include "common/console.hpp"

namespace semitri {

void searchtable(std::ostream& out, double x, const double* table, int& lo, int& hi, int n,
                 int dir) {
  auto t = [&](int i) { return table[i - 1]; };
  double smallest = std::numeric_limits<double>::max();
  double largest = -std::numeric_limits<double>::max();
  for (int i = 1; i <= n; ++i) {
    smallest = std::min(smallest, t(i));
    largest = std::max(largest, t(i));
  }
  // A NaN compares false with every bound; it is outside every table.
  if (std::isnan(x) || x < smallest || x > largest) {
    lo = hi = 0;
    say(out, "Out of range in input array");
    return;
  }
  if (dir != 1 && dir != -1) {
    lo = hi = 0;
    return;
  }
  while (true) {
    if (hi < lo) {
      lo = hi = 0;
      say(out, "Out of index range in input array");
      return;
    }
    if (x == t(lo)) {
      hi = 0;
      return;
    }
    if (x == t(hi)) {
      lo = 0;
      return;
    }
    if (hi - lo == 1) return;
    if (hi == lo) {  // a one-point bracket that does not hold x
      lo = hi = 0;
      say(out, "Out of index range in input array");
      return;
    }
    // For the table 10, 20, 30, 40, x = 25 and dir 1, the bracket 1..4 becomes 2..4 and then 2..3.
    const int mid = (lo + hi) / 2;
    if (x == t(mid)) {
      lo = mid;
      hi = 0;
      return;
    }
    // In a decreasing table a larger x lies before mid, so the comparison is reversed for dir -1.
    if ((dir == 1) == (x > t(mid)))
      lo = mid;
    else
      hi = mid;
  }
}

// x1 and x2 must differ, since their difference is the divisor; x outside them extrapolates.
double linearinterp(double x, double y1, double y2, double x1, double x2) {
  return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
}

}  // namespace semitri
