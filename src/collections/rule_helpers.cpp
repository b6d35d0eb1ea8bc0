/*
 * Steps through subsets and digit tuples in place, spaces values and angles evenly, and maps
 * one-dimensional rules between intervals. The enumerators keep their position in the caller's
 * arrays and counters, which must come back unchanged between calls. gray_code_subset_step and
 * tuple_next_base start when more is false and clear it with the last item; ksub_next2 has no such
 * flag, starts from the caller's subset and wraps round. Arrays are indexed from 1, and callers
 * supply them large enough.
 */
#include "collections/rule_helpers.hpp"

#include <limits>
#include <string>
#include <utility>

#include "common/stop.hpp"

namespace semitri {

void gray_code_subset_step(int n, Array1<int>& a, bool& more, int& ncard, int& iadd) {
  if (!more) {
    for (int i = 1; i <= n; ++i) a(i) = 0;
    ncard = 0;
    iadd = 0;
    more = n >= 1;
    return;
  }
  iadd = 1;
  if (ncard % 2 != 0) {
    // An odd ncard guarantees a member, so the search ends. The element after the smallest member
    // is toggled; it stays within n because {n} has already cleared more. For n = 2 the sets run
    // {}, {1}, {1, 2}, {2}.
    int i = 1;
    while (a(i) == 0) ++i;
    iadd = i + 1;
  }
  a(iadd) = 1 - a(iadd);
  ncard += a(iadd) == 1 ? 1 : -1;
  if (ncard == a(n)) more = false;
}

void ksub_next2(std::ostream& out, int n, int k, Array1<int>& a, int& in, int& iout) {
  if (k < 0 || k > n)
    stop_run(out, {"", "KSUB_NEXT2 - Fatal error!",
                   "  N = " + std::to_string(n) + " and K = " + std::to_string(k),
                   "  but 0 <= K <= N is required!"});
  if (k == 0) {
    in = 0;
    iout = 0;
    return;
  }
  int j = 0;
  // The two tests alternate with j. Starting from the parity of k makes test_a true at j = k + 1,
  // so the other branch never looks beyond a(k). For n = 3, k = 2 the sets run {1, 2}, {2, 3}, {1,
  // 3} and back to {1, 2}.
  bool test_a = k % 2 == 0;
  while (true) {
    ++j;
    if (test_a) {
      if (j > k) {
        a(k) = k;
        in = k;
        iout = n;
        return;
      }
      if (a(j) != j) {
        iout = a(j);
        a(j) -= 1;
        if (j == 1) {
          in = a(1);
        } else {
          a(j - 1) = j - 1;
          in = j - 1;
        }
        return;
      }
    } else {
      const int x = j < k ? a(j + 1) - 1 : n;
      if (a(j) != x) {
        const int old = a(j);
        a(j) = old + 1;
        in = old + 1;
        if (j == 1) {
          iout = old;
        } else {
          a(j - 1) = old;
          iout = j - 1;
        }
        return;
      }
    }
    test_a = !test_a;
  }
}

void tuple_next_base(int n, Array1<int>& a, bool& more, int m, TupleState& state) {
  if (!more) {
    // m^n in 64 bits, held at the largest value rather than overflowing.
    int64_t total = 1;
    for (int i = 1; i <= n; ++i) {
      if (m <= 0) {
        total = 0;
        break;
      }
      // Dividing first detects the overflow without causing it: with m = 2 the total reaches 2^62,
      // and the next factor sets the limit instead.
      if (total > std::numeric_limits<int64_t>::max() / m) {
        total = std::numeric_limits<int64_t>::max();
        break;
      }
      total *= m;
    }
    state.rank = 1;
    state.total = total;
    for (int i = 1; i <= n; ++i) a(i) = 0;
    more = total > 1;
    return;
  }
  state.rank += 1;
  if (state.rank >= state.total) more = false;
  a(n) += 1;
  // Carries leftwards: with m = 3, (0, 2) becomes (0, 3) and then (1, 0).
  for (int i = n; i >= 1 && a(i) >= m; --i) {
    a(i) = 0;
    if (i > 1) a(i - 1) += 1;
  }
}

void interval_midpoints(double a, double b, int n, Array1<double>& x) {
  for (int i = 1; i <= n; ++i)
    x(i) = (static_cast<double>(2 * n - 2 * i + 1) * a + static_cast<double>(2 * i - 1) * b) /
           static_cast<double>(2 * n);
}

void interval_even_points(double a, double b, int n, Array1<double>& x) {
  // The general formula would divide zero by zero here.
  if (n == 1) {
    x(1) = 0.5 * (a + b);
    return;
  }
  for (int i = 1; i <= n; ++i)
    x(i) = (static_cast<double>(n - i) * a + static_cast<double>(i - 1) * b) /
           static_cast<double>(n - 1);
}

void interval_inner_points(double a, double b, int n, Array1<double>& x) {
  for (int i = 1; i <= n; ++i)
    x(i) = (static_cast<double>(n - i + 1) * a + static_cast<double>(i) * b) /
           static_cast<double>(n + 1);
}

void interval_even_select(double a, double b, int n, int i, double& x) {
  if (n == 1)
    x = 0.5 * (a + b);
  else
    x = (static_cast<double>(n - i) * a + static_cast<double>(i - 1) * b) /
        static_cast<double>(n - 1);
}

void angles_from_zero(int n, Array1<double>& t) {
  for (int i = 1; i <= n; ++i) t(i) = 2.0 * pi_value() * static_cast<double>(i - 1) / n;
}

void angles_half_step(int n, Array1<double>& t) {
  for (int i = 1; i <= n; ++i) t(i) = static_cast<double>(2 * i - 1) * pi_value() / n;
}

void angles_both_ends(int n, Array1<double>& t) {
  if (n == 1) {
    t(1) = pi_value();
    return;
  }
  for (int i = 1; i <= n; ++i) t(i) = 2.0 * pi_value() * static_cast<double>(i - 1) / (n - 1);
}

void rule_transfer_1d(std::ostream& out, double a, double b, double c, double d, int n,
                      Array1<double>& x, Array1<double>& w) {
  if (a == b)
    stop_run(out, {"", "RULE_TRANSFER_1D - Fatal error!",
                   "  The interval [A, B] has zero length: A = B = " + std::to_string(a)});
  // Weights scale with the signed length ratio: from [-1, 1] to [0, 1] they halve, and x = 0 moves
  // to 0.5.
  const double s = (d - c) / (b - a);
  for (int i = 1; i <= n; ++i) {
    w(i) = w(i) * s;
    x(i) = ((b - x(i)) * c + (x(i) - a) * d) / (b - a);
  }
}

int factorial_int(std::ostream& out, int n) {
  // 12! = 479001600 fits, 13! = 6227020800 does not.
  if (n > 12)
    stop_run(out, {"", "FACTORIAL_INT - Fatal error!",
                   "  N! does not fit a 4-byte integer for N = " + std::to_string(n)});
  int f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

double pi_value() { return 3.141592653589793; }

void swap_values(double& p, double& q) { std::swap(p, q); }

void rotate_three_values(double& p, double& q, double& r) {
  const double old_r = r;
  r = q;
  q = p;
  p = old_r;
}

}  // namespace semitri
