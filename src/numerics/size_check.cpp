/*
 * Guards that compare sizes or truth values and end the run through stop_run when one does not
 * hold. A check tests its condition and, on failure, passes the tag and its own name to one of two
 * helpers, one for sizes and one for assertions, which build the message lines. The assert_eq
 * checks hand back the agreed size, so a caller can validate and fetch it in one expression.
 */
#include "numerics/size_check.hpp"

#include <algorithm>

#include "common/stop.hpp"

namespace semitri {

namespace {

[[noreturn]] void fail_eq(std::ostream& out, const std::string& tag, const char* routine) {
  stop_run(out, {"nrerror: an assert_eq failed with this tag: " + tag,
                 std::string("program terminated by ") + routine});
}

[[noreturn]] void fail_assert(std::ostream& out, const std::string& tag, const char* routine) {
  stop_run(out, {"nrerror: an assertion failed with this tag: " + tag,
                 std::string("program terminated by ") + routine});
}

}  // namespace

int assert_eq2(std::ostream& out, int n1, int n2, const std::string& tag) {
  if (n1 != n2) fail_eq(out, tag, "assert_eq2");
  return n1;
}

int assert_eq3(std::ostream& out, int n1, int n2, int n3, const std::string& tag) {
  // Comparing neighbours is enough because equality is transitive: 5, 5, 7 passes the first test
  // and fails the second.
  if (n1 != n2 || n2 != n3) fail_eq(out, tag, "assert_eq3");
  return n1;
}

int assert_eq4(std::ostream& out, int n1, int n2, int n3, int n4, const std::string& tag) {
  if (n1 != n2 || n2 != n3 || n3 != n4) fail_eq(out, tag, "assert_eq4");
  return n1;
}

int assert_eqn(std::ostream& out, const std::vector<int>& sizes, const std::string& tag) {
  // An empty list has no common size, and front() on it is undefined, so the stop must come before
  // the loop and the return.
  if (sizes.empty()) fail_eq(out, tag, "assert_eqn");
  for (int s : sizes)
    if (s != sizes.front()) fail_eq(out, tag, "assert_eqn");
  return sizes.front();
}

void assert1(std::ostream& out, bool n1, const std::string& tag) {
  if (!n1) fail_assert(out, tag, "assert1");
}

void assert2(std::ostream& out, bool n1, bool n2, const std::string& tag) {
  if (!(n1 && n2)) fail_assert(out, tag, "assert2");
}

void assert3(std::ostream& out, bool n1, bool n2, bool n3, const std::string& tag) {
  if (!(n1 && n2 && n3)) fail_assert(out, tag, "assert3");
}

void assert4(std::ostream& out, bool n1, bool n2, bool n3, bool n4, const std::string& tag) {
  if (!(n1 && n2 && n3 && n4)) fail_assert(out, tag, "assert4");
}

void assert_v(std::ostream& out, const std::vector<char>& flags, const std::string& tag) {
  // all_of is true for an empty range, so an empty flag list passes, while assert_eqn stops on an
  // empty list.
  if (!std::all_of(flags.begin(), flags.end(), [](char f) { return f != 0; }))
    fail_assert(out, tag, "assert_v");
}

void nrerror(std::ostream& out, const std::string& message) {
  stop_run(out, {"nrerror: " + message, "program terminated by nrerror"});
}

}  // namespace semitri
