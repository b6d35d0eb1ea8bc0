// Carrier-statistics tables: the Fermi-integral table and the Gaussian-trap
// occupancy table. They are built once at start-up (fermiintegrandload,
// gausstrapload) and only read afterwards, through the functions of
// materials/statistics_functions.hpp and materials/gauss_trap_table.hpp.
#pragma once

#include "common/array.hpp"

namespace semitri {

inline constexpr int kFermiRows = 40001;  // reduced energy -500 .. 500, step 0.025
inline constexpr int kTrapDosRows = 20001;  // reduced energy -250 .. 250, step 0.025

struct Statistics {
  // fermitab(row, column, slice): 40001 rows, 4 columns, slices 0..1, or
  // 0..2*ntotalregion with alloy broadening. Created by the deck reader.
  Array3<double> fermitab;
  // trapdostab(row, column, region): created by gausstrapload.
  Array3<double> trapdostab;
};

}  // namespace semitri
