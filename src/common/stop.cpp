/*
 * Ends a run by throwing RunStop instead of exiting, so destructors run on the way to the handler.
 */
#include "common/stop.hpp"

namespace semitri {

void stop_run(std::ostream& os, std::initializer_list<std::string> lines, int status) {
  for (const auto& l : lines) os << ' ' << l << '\n';
  // Flushed before the throw, so the lines appear even if nothing catches the exception.
  os.flush();
  throw RunStop(status);
}

void stop_run(int status) { throw RunStop(status); }

void stage_not_available(std::ostream& os, const std::string& name) {
  stop_run(os, {name + " is not available in this build"}, 1);
}

}  // namespace semitri
