// The bias-point summary: the console block of a converged point and one row
// appended to each summary file (".iv", ".Nsum", ".QE", ".ivall", ".IQEALL",
// ".Nsum2"), and the header lines that a run writes first.
#pragma once

#include <ostream>
#include <string>

#include "common/array.hpp"
#include "run/settings.hpp"
#include "solver/state.hpp"

namespace semitri {

struct Simulation;

// outfilename (trailing blanks removed), then "-Loop-" and the sweep number
// when it is not 0, then the suffix.
std::string summary_file_name(const std::string& outfilename, int sweep,
                              const std::string& suffix);

// The header lines of ".iv", ".QE" and ".ivall".
std::string iv_header();
std::string qe_header();
std::string ivall_header();

// Opens ".iv", ".Nsum", ".Nsum2", ".QE" and ".ivall" for appending (creating
// them), writes one header line to ".iv", ".QE" and ".ivall", closes them.
void write_summary_headers(std::ostream& out, const std::string& outfilename);

// The console block and the summary rows of one bias point. count is the
// iteration count of the point; vg, vs, vd the set values; sweep the
// trap-memory sweep number (0 outside that mode). Reads the region sums that
// the field-file writer left.
void writebiaspoint(std::ostream& out, const Settings& settings, const State& state,
                    const Array1<double>& tlattice, double error, int count, double vg,
                    double vs, double vd, int sweep);

}  // namespace semitri
