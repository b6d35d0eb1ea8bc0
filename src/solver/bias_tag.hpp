// The bias tag of the per-bias result files and the names built from it.
#pragma once

#include <string>

namespace semitri {

// The 30-character bias tag of drain, gate and source voltage and a loop
// number (1 to 99 appends "-Loop-" and the number), blank-padded.
std::string make_biastag(double vd, double vg, double vs, int loop);

// outfilename + "." + biastag + suffix, without the trailing blanks of the
// first two.
std::string bias_file_name(const std::string& outfilename, const std::string& biastag,
                           const std::string& suffix);

// outfilename + suffix, without the trailing blanks of the name.
std::string setup_file_name(const std::string& outfilename, const std::string& suffix);

}  // namespace semitri
