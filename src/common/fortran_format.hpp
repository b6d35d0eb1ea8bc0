// Formatted output with Fortran edit-descriptor layouts, so that a layout is
// written once, as the system states it:
//
//   write_record(os, "(2(ES16.8,1X),19(ES14.5E3,1X),I10,1X)", values);
//
// Descriptors: Iw (Iw.m), Fw.d, Ew.d (Ew.dEe), ESw.d (ESw.dEe), Dw.d, Lw, Aw and A
// (the text as it is), nX, quoted literals ('..' or ".."), '/' (new record),
// repeat counts on descriptors and on parenthesised groups (4(E12.5,1X)).
//
// Rules (as a Fortran run-time writes them):
//   - A record ends at the last item: after the last value is written, output
//     goes on only through the literals and nX that follow it up to the next
//     data descriptor; then the record ends with '\n'.
//   - Reversion: when the items outlast the layout, a new record starts and
//     the layout goes on from the last top-level parenthesised group (with its
//     repeat count), or from the start when it has no inner group.
//   - A value that does not fit its field width is written as w asterisks.
//   - Fw.d prints a leading "0" before the point when the width allows;
//     Ew.d is 0.ddddE+xx; ESw.d is d.ddddE+xx; Ee sets the exponent digits
//     (default 2, or 3 written without the E letter for |exponent| > 99);
//     Dw.d is Ew.d with the letter D.
//   - Aw with a longer text takes its first w characters; a shorter text is
//     right-justified (padded with blanks on the left); A alone writes the text.
//   - Lw writes T or F right-justified.
// A value whose type does not suit its descriptor is a programming error
// (std::logic_error).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace semitri {

using FmtValue = std::variant<int, long long, double, std::string, bool>;

// Formats the values into one or more records; each record ends with '\n'.
std::string format_record(std::string_view layout,
                          const std::vector<FmtValue>& values);

// Appends format_record(layout, values) to out.
void append_record(std::string& out, std::string_view layout,
                   const std::vector<FmtValue>& values);

// The same for the `count` values at `values`, for writers that keep their
// values in an array of their own rather than build a vector per record.
void append_record(std::string& out, std::string_view layout, const FmtValue* values,
                   std::size_t count);

// Writes format_record(layout, values) to the stream.
void write_record(std::ostream& os, std::string_view layout,
                  const std::vector<FmtValue>& values);

// The descriptor "Iw" of a count: the usual width, widened when the count
// has more digits, so that a count is never written as asterisks.
std::string count_field(int width, long long count);

}  // namespace semitri
