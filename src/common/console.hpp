// Free-format console lines: a leading blank, then the items separated by
// blanks. Numbers are written in general format with enough digits to read
// back (shortest round trip), integers plainly, logicals as T or F.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace semitri {

std::string free_item(double x);
std::string free_item(long long x);
inline std::string free_item(int x) { return free_item(static_cast<long long>(x)); }
inline std::string free_item(bool x) { return x ? "T" : "F"; }
inline std::string free_item(std::string_view s) { return std::string(s); }
inline std::string free_item(const std::string& s) { return s; }
inline std::string free_item(const char* s) { return s; }

// Builds one free-format line (without the line end).
template <class... A>
std::string free_line(const A&... items) {
  std::string line;
  ((line += ' ', line += free_item(items)), ...);
  return line;
}

// Writes one free-format line.
template <class... A>
void say(std::ostream& os, const A&... items) {
  os << free_line(items...) << '\n';
}

// The text padded with blanks (or cut) to n characters, as a fixed-length
// character variable holds it.
std::string pad(std::string_view s, size_t n);

// The text without its trailing blanks.
std::string trim_right(std::string_view s);

}  // namespace semitri
