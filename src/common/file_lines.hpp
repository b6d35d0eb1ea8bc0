// The lines of an open text file for the free-format reader; counts the
// lines it has handed out, for messages.
#pragma once

#include <istream>
#include <string>

#include "common/list_read.hpp"

namespace semitri {

class FileLines : public LineSource {
 public:
  explicit FileLines(std::istream& in) : in_(in) {}
  bool next_line(std::string& line) override {
    if (!std::getline(in_, line)) return false;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
  int line_no = 0;

 private:
  std::istream& in_;
};

}  // namespace semitri
