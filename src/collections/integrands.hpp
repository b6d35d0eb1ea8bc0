// What the rule collection shares: the integrand types and the sizing of a
// rule's output arrays.
//
// A rule routine stores its result in its last argument; a measure routine
// (area, volume) returns its value. Rule weights sum to 1 over the reference
// region unless a routine says otherwise, and the routine that applies a
// rule multiplies by the region's measure. A routine that meets an illegal
// rule number or order prints a line holding a single blank, its name
// followed by " - Fatal error!" and the lines naming the rejected value, and
// stops the run (status 1).
#pragma once

#include <functional>
#include <initializer_list>

#include "common/array.hpp"

namespace semitri {

using Integrand1 = std::function<double(double x)>;
using Integrand2 = std::function<double(double x, double y)>;
using Integrand3 = std::function<double(double x, double y, double z)>;
// f(n, x): a point x(1..n) of n coordinates.
using IntegrandN = std::function<double(int n, const Array1<double>& x)>;

// Output arrays of a rule table grow to the rule's size when the caller's
// are shorter, so a table never writes past the end of an array.
template <class T>
void ensure_extent(Array1<T>& a, int n) {
  if (a.extent() < n) a.allocate(n);
}

// a(1), a(2), .. = the listed values.
inline void put_values(Array1<double>& a, std::initializer_list<double> values) {
  int i = 0;
  for (double v : values) a(++i) = v;
}

}  // namespace semitri
