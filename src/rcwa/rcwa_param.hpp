// The RCWA parameter file: its card words and the reader that fills the
// values of one optics run.
//
// Layout: a line whose first character is '$' and whose text from column 2
// begins with a card word starts that card; its value lines follow directly.
// Every other line is ignored. Vectors and tables are sized by the count
// cards read before them (layers, wavelengths, angles, sources); tables hold
// one row per layer (one value line per layer) and one column per
// wavelength. Lengths are in nm, the thicknesses in tenths of a nm as the
// file gives them, absorption coefficients in 1/cm, angles in degrees.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "common/array.hpp"

namespace semitri {

// The card words, in the order of the reader's table.
enum class RcwaCard {
  totallayer,
  lamdalength,
  fourier,
  anglelength,
  angle2,
  thickness,
  width,
  oxide2,
  period,
  sourcelength,
  sourceposition,
  sourceintensereal,
  sourceintenseimage,
  lamda2,
  refractiveindexreal,
  dielectric,
  refractiveindeximage,
  absorption2,
  dielecabsorption,
  cavitystart,
  cavityend,
  rcaa,
  oxidedielectric,
  oxideabsorption,
};
inline constexpr int kRcwaCardCount = 24;

// "$RCWAtotallayer" and so on: the card as it stands in the file.
std::string rcwa_card_name(RcwaCard c);

struct RcwaParams {
  // Scalars. The counts are 0 until their cards are read.
  int totallayer = 0;
  int lamdalength = 0;
  int fourier = 0;
  int anglelength = 0;
  int sourcelength = 0;
  int cavitystart = 0;
  int cavityend = 0;
  double width = 0.0;
  double oxide2 = 0.0;
  double period = 0.0;
  std::string rcwaoutname;  // the first 200 characters of its value line

  // Vectors: angles, then layers, sources, wavelengths.
  Array<double, 1> angle2, sourceintensereal, sourceintenseimage;
  Array<double, 1> thickness;  // tenths of a nm
  Array<int, 1> sourceposition;
  Array<double, 1> lamda2;

  // Tables (totallayer, lamdalength).
  Array<double, 2> refractiveindexreal, refractiveindeximage, absorption2;
  Array<double, 2> dielecreal, dielecabsorption;
  Array<double, 2> oxidedielectric, oxideabsorption;

  bool absorptionflag = false;  // zone 1 takes its extinction from absorption2
  bool oxideflag = false;       // zone 2 has its own material and width oxide2

  std::array<bool, kRcwaCardCount> seen{};  // the cards read
  bool has(RcwaCard c) const { return seen[static_cast<int>(c)]; }
};

// Reads the parameter file `name` (trailing blanks are not part of it),
// echoing every card on `out`. A file that cannot be opened, a value line
// that is missing or faulty, a list or table card given twice, a sized card
// before its count, a count changed after the cards it sized, and a card
// the run needs that is absent stop the run with a message (status 1).
RcwaParams read_rcwa_params(std::ostream& out, const std::string& name);

// Refuses a stack the kernels cannot take, with a message naming the card:
// fewer than 4 layers, negative counts, no source, thicknesses or
// wavelengths that are not positive, zone widths out of order, a zone 1 (the
// width of the source) of width 0, a source or cavity range outside the
// stack.
void check_rcwa_stack(std::ostream& out, const RcwaParams& p, const std::string& name);

}  // namespace semitri
