// Size checks and assertions of the array utilities. A failing check prints
// one console line with the tag and stops the run (status 1) with the stop
// message "program terminated by <routine>"; a passing check prints nothing.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace semitri {

// Return the common size when all sizes are equal.
int assert_eq2(std::ostream& out, int n1, int n2, const std::string& tag);
int assert_eq3(std::ostream& out, int n1, int n2, int n3, const std::string& tag);
int assert_eq4(std::ostream& out, int n1, int n2, int n3, int n4, const std::string& tag);
int assert_eqn(std::ostream& out, const std::vector<int>& sizes, const std::string& tag);

void assert1(std::ostream& out, bool n1, const std::string& tag);
void assert2(std::ostream& out, bool n1, bool n2, const std::string& tag);
void assert3(std::ostream& out, bool n1, bool n2, bool n3, const std::string& tag);
void assert4(std::ostream& out, bool n1, bool n2, bool n3, bool n4, const std::string& tag);
void assert_v(std::ostream& out, const std::vector<char>& flags, const std::string& tag);

// Always stops: "nrerror: " and the message, then "program terminated by nrerror".
[[noreturn]] void nrerror(std::ostream& out, const std::string& message);

}  // namespace semitri
