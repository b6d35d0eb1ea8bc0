// Writers of the bound-state and cavity result files.
#include <vector>

#include "common/fortran_format.hpp"
#include "quantum/bound_state.hpp"
#include "solver/result_file.hpp"

namespace semitri {

void write_energy_file(std::ostream& out, const std::string& name, const Array1<double>& e,
                       int m) {
  std::ofstream f = open_result_file(out, name, "result");
  // Each call passes a single value, so every energy gets its own record although the format has
  // room for two.
  for (int k = 1; k <= m; ++k) write_record(f, "(2(ES14.5E3,1X))", {e(k)});
  close_result_file(out, f, name, "result");
}

void write_state_file(std::ostream& out, const std::string& name, const std::string& layout,
                      const Array2<double>& w, int nnode, int m) {
  std::ofstream f = open_result_file(out, name, "result");
  std::vector<FmtValue> row;
  // A negative m would turn into a huge size in the cast, so it is taken as 0.
  row.reserve(static_cast<size_t>(m > 0 ? m : 0));
  for (int i = 1; i <= nnode; ++i) {
    row.clear();
    for (int k = 1; k <= m; ++k) row.emplace_back(w(i, k));
    // One call writes all the states of a node. With 60 states and a repeat count of 51, the node
    // takes two lines, of 51 and 9 values.
    write_record(f, layout, row);
  }
  close_result_file(out, f, name, "result");
}

}  // namespace semitri
