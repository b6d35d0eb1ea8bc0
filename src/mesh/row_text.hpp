// Lines of the mesh files that stand between sections: a line whose items
// are all numbers reads as a row of a section, any other line is text.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace semitri {

// The number of items of the line (separated by blanks, tabs or commas) when
// every item is a number in integer, fixed-point or exponent form (E or D);
// -1 when some item is not a number.
inline int numbers_on_line(std::string_view line) {
  int numbers = 0;
  size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r,", at);
    if (at == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \t\r,", at), line.size());
    std::string item(line.substr(at, end - at));
    for (char& c : item)
      if (c == 'd' || c == 'D') c = 'e';
    char* stop = nullptr;
    std::strtod(item.c_str(), &stop);
    if (stop == item.c_str() || *stop != '\0') return -1;
    ++numbers;
    at = end;
  }
  return numbers;
}

// True when the line reads fully as a row of at least `count` values (and
// at least one).
inline bool reads_as_row(std::string_view line, int count) {
  const int n = numbers_on_line(line);
  return n > 0 && n >= count;
}

}  // namespace semitri
