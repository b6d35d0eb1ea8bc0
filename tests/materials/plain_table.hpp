// Test support: the plain slice of the Fermi-Dirac table, built once per
// test program and copied into each case's own table.
#pragma once

#include <omp.h>

#include <algorithm>
#include <sstream>

#include "materials/fermi_table.hpp"
#include "materials/statistics.hpp"

namespace semitri::test {

// Built on at most three threads: the test programs run side by side on a
// shared machine.
inline const Array3<double>& plain_fermi_table() {
  static const Array3<double> table = [] {
    Array3<double> t(kFermiRows, 4, Bounds(0, 1));
    std::ostringstream os;
    const int saved = omp_get_max_threads();
    omp_set_num_threads(std::min(saved, 3));
    build_plain_fermi_slice(t, os);
    omp_set_num_threads(saved);
    return t;
  }();
  return table;
}

// Allocates tab with slices 0..top (zero-filled) and copies the plain slice.
inline void install_plain_table(Array3<double>& tab, int top) {
  const Array3<double>& plain = plain_fermi_table();
  tab.allocate(kFermiRows, 4, Bounds(0, top));
  for (int i = 1; i <= kFermiRows; ++i)
    for (int c = 1; c <= 4; ++c) tab(i, c, 0) = plain(i, c, 0);
}

}  // namespace semitri::test
