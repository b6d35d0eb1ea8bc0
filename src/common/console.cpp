/*
 * Formats numbers and fits text to a width for console output.
 */
#include "common/console.hpp"

#include <charconv>
#include <cmath>

namespace semitri {

std::string free_item(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // The shortest form of a double needs at most 24 characters, so buf cannot overflow and r.ec
  // goes unchecked.
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

std::string free_item(long long x) { return std::to_string(x); }

std::string pad(std::string_view s, size_t n) {
  std::string r(s.substr(0, n));
  r.resize(n, ' ');
  return r;
}

std::string trim_right(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

}  // namespace semitri
