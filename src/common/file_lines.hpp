// The lines of an open text file for the free-format reader; counts the
// lines it has handed out, for messages.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

#include "common/list_read.hpp"

namespace semitri {

// The longest line a text input file may hold: a longer one (a binary file
// given as a text file, a file without line ends) stops the run instead of
// growing memory without bound.
inline constexpr std::size_t kMaxLineLength = std::size_t{1} << 20;

// Reads one line (without its line end and a trailing carriage return) into
// `line`; false at the end of the input. A line longer than kMaxLineLength
// stops the run with a message naming `file` and the line number `line_no`.
bool read_text_line(std::istream& in, std::string& line, std::ostream& os,
                    const std::string& file, long long line_no);

// True when `path` names a regular file (not a folder, a device or a pipe,
// whose reading might never end).
bool is_regular_file(const std::string& path);

class FileLines : public LineSource {
 public:
  FileLines(std::istream& in, std::ostream& os, std::string file)
      : in_(in), os_(os), file_(std::move(file)) {}
  bool next_line(std::string& line) override {
    if (!read_text_line(in_, line, os_, file_, line_no + 1)) return false;
    ++line_no;
    return true;
  }
  int line_no = 0;

 private:
  std::istream& in_;
  std::ostream& os_;
  std::string file_;
};

}  // namespace semitri
