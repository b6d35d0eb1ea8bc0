// Rules shared by the builders of the alloy-broadening slices of fermitab,
// and the builders themselves (one per family of alloy types).
#pragma once

#include <ostream>

#include "common/array.hpp"

namespace semitri {

struct Settings;

namespace alloy {

inline constexpr double kTwoOverSqrtPi = 1.1283791670955126;

// The row step of the table as stored: column 1 of row 2 minus row 1.
double row_step(const Array3<double>& tab);

// Column 1 := column 1 of slice 0.
void energy_column(Array3<double>& tab, int slice);
// Column 1 from slice 0, columns 2 to 4 zero.
void empty_slice(Array3<double>& tab, int slice);
// Column 4 := column 2 x 2/sqrt(pi) / e^(column 1).
void ratio_column(Array3<double>& tab, int slice);
// Column 3 by central differences of column 2 (rows 2..40000), the end rows
// copying their neighbours.
void central_difference(Array3<double>& tab, int slice, double h);
// Column 3 by backward differences of column 2 (rows 2..40001); row 1, which
// no lookup reads, copies row 2.
void backward_difference(Array3<double>& tab, int slice, double h);
// All four columns of slice `from` into slice `to`.
void copy_slice(Array3<double>& tab, int from, int to);

// trunc(q) limited to lo..hi, decided in double so that a far or NaN
// quotient is never converted to an int (NaN gives lo).
int trunc_clamped(double q, int lo, int hi);

// The thermal factor B of a band of density-of-states mass factor `mass`
// (sqrt(m1 m1 m2) or m^1.5) at temperature t: mass x 2 g^1.5.
double band_factor(double mass, double t);

// Occupation of a two-dimensional subband, ln(1 + e^x), and e^x from
// x <= -20 on.
double subband_occupation(double x);

// Types 2 and 3: band-edge profile averages of the plain integral.
void build_band_profile(const Settings& s, int r, Array3<double>& tab);
// Types 11, 13, 21, 23, 31, 33: Gaussian or exponential band tails.
void build_band_tail(const Settings& s, int r, Array3<double>& tab, std::ostream& os);
// Type 41: quantum-well subbands.
void build_quantum_well(const Settings& s, int r, Array3<double>& tab, std::ostream& os);

}  // namespace alloy
}  // namespace semitri
