// The Fermi-Dirac statistics table fermitab(row, column, slice): rows
// 1..40001 for the reduced energies eta = (row - 20001) x 0.025 from -500 to
// 500; columns eta, the unnormalised integral F(eta), dF/deta, and the
// normalised integral over e^eta. Slice 0 is the plain table; with alloy
// broadening slice r holds the additional electron and slice ntotalregion + r
// the additional hole density of states of region r, in the same columns.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "materials/statistics.hpp"

namespace semitri {

struct Settings;

inline constexpr int kFermiZeroRow = 20001;      // the row of eta = 0
inline constexpr int kFermiFirstIntegralRow = 18401;  // eta = -40: quadrature from here up

// The reduced energy of a row, computed as the integer offset times 0.025.
inline double fermi_row_eta(int row) { return (row - kFermiZeroRow) * 0.025; }

// Fills slice 0: the Fermi integral by quadrature from eta = -40 up, the
// non-degenerate closed form below. The rows are computed in parallel
// (static schedule); the result does not depend on the thread count.
// Integrations that end with a non-zero status are reported afterwards, in
// row order.
void build_plain_fermi_slice(Array3<double>& fermitab, std::ostream& os);

// Fills the region slices 1..2N from slice 0 by each region's alloy type,
// regions in increasing order, reusing the slices of an earlier region of
// the same material where the rule allows ("found alloy").
void build_alloy_slices(const Settings& s, Array3<double>& fermitab, std::ostream& os);

}  // namespace semitri
