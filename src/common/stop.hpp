// Fatal and early ends of a run. A stop prints its lines on the console and
// throws RunStop; main() catches it and returns the status. Fatal conditions
// end with status 1, the normal early ends (mesh-only runs, the RCWA-only
// deck, the cavity run) with 0.
#pragma once

#include <exception>
#include <initializer_list>
#include <ostream>
#include <string>

namespace semitri {

class RunStop : public std::exception {
 public:
  explicit RunStop(int status) : status_(status) {}
  int status() const { return status_; }
  const char* what() const noexcept override { return "run stopped"; }

 private:
  int status_;
};

// Prints each line as a free-format console line (a leading blank, then the
// text) and stops the run with the given status.
[[noreturn]] void stop_run(std::ostream& os, std::initializer_list<std::string> lines,
                           int status = 1);

// Stops the run without printing anything (the lines were printed already).
[[noreturn]] void stop_run(int status);

// The stop of a stage that this build does not contain yet:
// " NAME is not available in this build", status 1.
[[noreturn]] void stage_not_available(std::ostream& os, const std::string& name);

}  // namespace semitri
