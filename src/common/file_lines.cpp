/*
 * Reads text lines byte by byte from the stream buffer, which lets the length limit act while a
 * line is still growing, and tests whether a path is a regular file.
 */
#include "common/file_lines.hpp"

#include <filesystem>

#include "common/stop.hpp"

namespace semitri {

bool is_regular_file(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool read_text_line(std::istream& in, std::string& line, std::ostream& os,
                    const std::string& file, long long line_no) {
  line.clear();
  std::streambuf* buf = in.rdbuf();
  if (!in.good() || buf == nullptr) {
    in.setstate(std::ios::failbit);
    return false;
  }
  for (bool any = false;; any = true) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // A last line without a line end sets eofbit alone and is still returned; the next call then
      // fails at the good() test.
      in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      if (!any) return false;
      break;
    }
    if (c == '\n') break;
    if (line.size() >= kMaxLineLength)
      stop_run(os, {"Error! Line " + std::to_string(line_no) + " of the file " + file +
                    " is longer than " + std::to_string(kMaxLineLength) +
                    " characters; is it a text file?"},
               1);
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace semitri
