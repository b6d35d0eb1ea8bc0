// Opening and closing of the result files: a file that cannot be opened or
// written stops the run with a message naming it.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

#include "common/stop.hpp"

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

}  // namespace semitri
