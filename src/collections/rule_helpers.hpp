// Small helpers of the rule collection: enumerators of subsets (Gray-code
// order), of k-subsets (revolving-door order) and of digit tuples, evenly
// spaced values and angles, the transfer of a one-dimensional rule to
// another interval, an integer factorial, pi and value swaps.
#pragma once

#include <cstdint>
#include <ostream>

#include "common/array.hpp"

namespace semitri {

// Next subset of 1..n in Gray-code order, as the membership vector a(1..n)
// with its size ncard. more = false asks for the first subset (the empty
// one, iadd = 0); iadd is the element whose membership changed. more turns
// false with the last subset, {n}. For n < 1 the empty subset is the only
// one and comes with more = false.
void gray_code_subset_step(int n, Array1<int>& a, bool& more, int& ncard, int& iadd);

// Replaces the sorted k-subset a(1..k) of 1..n by its successor in
// revolving-door order (start from 1, 2, .., k; the sequence is cyclic);
// in is the element added, iout the one removed. k outside 0..n stops the
// run. k = 0 has only the empty subset: a is untouched, in = iout = 0.
void ksub_next2(std::ostream& out, int n, int k, Array1<int>& a, int& in, int& iout);

// The rank of the current tuple and the count m^n of one tuple enumeration.
// Each enumeration owns its state, so enumerations may be nested or run in
// several threads.
struct TupleState {
  int64_t rank = 0;
  int64_t total = 0;
};

// Next tuple a(1..n) of digits 0..m-1 in base m, the last digit fastest.
// more = false asks for the first tuple (all zeros); more turns false with
// the last tuple, (m-1, .., m-1), so a single tuple (m = 1 or n = 0) comes
// with more = false at once.
void tuple_next_base(int n, Array1<int>& a, bool& more, int m, TupleState& state);

// Value generators; each writes nothing when n < 1.
// x(i) = ((2n - 2i + 1) a + (2i - 1) b) / (2n): midpoints of n equal parts.
void interval_midpoints(double a, double b, int n, Array1<double>& x);
// x(i) = ((n - i) a + (i - 1) b) / (n - 1), both ends included; n = 1 the midpoint.
void interval_even_points(double a, double b, int n, Array1<double>& x);
// x(i) = ((n - i + 1) a + i b) / (n + 1), n points strictly inside.
void interval_inner_points(double a, double b, int n, Array1<double>& x);
// The single value ((n - i) a + (i - 1) b) / (n - 1), or (a + b) / 2 when n = 1.
void interval_even_select(double a, double b, int n, int i, double& x);
// t(i) = 2 pi (i - 1) / n.
void angles_from_zero(int n, Array1<double>& t);
// t(i) = (2i - 1) pi / n.
void angles_half_step(int n, Array1<double>& t);
// t(i) = 2 pi (i - 1) / (n - 1), so t(1) = 0 and t(n) = 2 pi; n = 1 gives pi.
void angles_both_ends(int n, Array1<double>& t);

// Moves an n-point rule (x, w) from [a, b] to [c, d]. A source interval of
// length zero cannot be mapped and stops the run.
void rule_transfer_1d(std::ostream& out, double a, double b, double c, double d, int n,
                      Array1<double>& x, Array1<double>& w);

// n! as a 4-byte integer; 1 for n < 1. Above 12 the value does not fit and
// the run stops.
int factorial_int(std::ostream& out, int n);

// 3.141592653589793
double pi_value();

void swap_values(double& p, double& q);
// p receives the old r, q the old p, r the old q.
void rotate_three_values(double& p, double& q, double& r);

}  // namespace semitri
