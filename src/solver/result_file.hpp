// Opening and closing of the result files: a file that cannot be opened or
// written stops the run with a message naming it.
#pragma once

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "common/threads.hpp"

namespace semitri {

// Opens `name` for writing, from its start or (append) at its end. `kind`
// names the file in the message: "result", "set-up", "summary".
inline std::ofstream open_result_file(std::ostream& out, const std::string& name,
                                      const std::string& kind, bool append = false) {
  std::ofstream f(name, append ? std::ios::app : std::ios::trunc);
  if (!f) stop_run(out, {"Error! Cannot open the " + kind + " file " + name});
  return f;
}

// Closes the file and stops the run when anything written to it was lost.
inline void close_result_file(std::ostream& out, std::ofstream& f, const std::string& name,
                              const std::string& kind) {
  f.close();
  if (f.fail()) stop_run(out, {"Error! Cannot write the " + kind + " file " + name});
}

// Writes the records of rows 1 .. n, in order, that row(i, text) appends to
// text for row i. Long files are formatted in parallel, block by block of
// rows (row must then only read shared data), and written in row order.
template <class Row>
void write_rows(std::ostream& f, int n, Row row) {
  constexpr int kBlock = 2048;
  const int team = loop_team(n);
  if (team <= 1) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      text.clear();
      row(i, text);
      f << text;
    }
    return;
  }
  // A round formats `team` blocks at once, so that the text held in memory
  // stays bounded.
  std::vector<std::string> blocks(static_cast<size_t>(team));
  for (int first = 1; first <= n; first += team * kBlock) {
#pragma omp parallel for schedule(static, 1) num_threads(team)
    for (int b = 0; b < team; ++b) {
      std::string& text = blocks[static_cast<size_t>(b)];
      text.clear();
      const int lo = first + b * kBlock, hi = std::min(n, lo + kBlock - 1);
      for (int i = lo; i <= hi; ++i) row(i, text);
    }
    for (const std::string& text : blocks) f << text;
  }
}

}  // namespace semitri
