// Free-format ("list-directed") input, with the rules of the deck:
//   - values are separated by one or more blanks, a comma (with or without
//     blanks around it) or a line end; tabs and a carriage return count as
//     blanks; blank lines between values are passed over;
//   - a real is written in integer, fixed-point or exponent form, with E or D
//     as the exponent letter (1e-5, 1.0D-5, 300, .5, 5.);
//   - a real given where an integer is wanted is converted as a real and
//     truncated toward zero (100.0 -> 100, 2.7 -> 2, -2.7 -> -2); a value out
//     of the int range, or NaN, cannot be converted;
//   - a logical is T/F/.TRUE./.FALSE. (any case, first letter decides, an
//     optional leading '.');
//   - a text value runs to the next blank, comma or slash, or is written
//     between quotes ('...' or "..."; a doubled quote inside stands for one);
//   - r*v stands for r copies of v; r* alone stands for r null values;
//   - a null value (two commas with nothing between them, or r*) leaves its
//     target unchanged;
//   - a slash ends the read: the targets not yet taken keep their values;
//   - when all targets are taken, the rest of the last line used is skipped.
//
// Status: 0 success; negative at the end of the input (stream mode: end of
// file; row mode: end of the row) before every target was taken; positive
// when a value cannot be converted. On failure the targets taken before the
// failing value keep their new values, the others keep their old values.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace semitri {

// One target of a read.
using ListTarget = std::variant<int*, double*, std::string*, bool*>;

// Status codes returned by the reads.
inline constexpr int kListEnd = -1;       // end of file / end of row
inline constexpr int kListBadValue = 1;   // a value could not be converted

// A source of lines for stream mode.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // Puts the next line (without its line end) into `line`; false at end of
  // input. A trailing carriage return may be left in the line.
  virtual bool next_line(std::string& line) = 0;
};

// Stream mode: takes the targets in order from the lines of `src`, going on
// to further lines as needed. The rest of the last line used is skipped (the
// next read starts on the following line).
int list_read(LineSource& src, std::span<const ListTarget> targets);

// Row mode: takes the targets from the single text `row` only; running out of
// values before all targets are taken gives a negative status.
int list_read_row(std::string_view row, std::span<const ListTarget> targets);

// Convenience: builds a target list from the addresses of an array slice.
template <class T>
std::vector<ListTarget> list_targets(T* first, int count) {
  std::vector<ListTarget> t;
  t.reserve(count > 0 ? count : 0);
  for (int i = 0; i < count; ++i) t.emplace_back(first + i);
  return t;
}

}  // namespace semitri
