// Names of the result files: the bias tag that tells the bias point, and the
// names built from the output base name.
#pragma once

#include <string>

namespace semitri {

inline constexpr int kBiasTagWidth = 30;

// The bias tag of the voltages (V) and the loop number: "vd" vd, "vg" vg,
// "vs" vs in fixed-point fields of three decimals whose width depends on the
// value (a value that its field would hold only with leading blanks or
// asterisks takes the columns it needs instead), then "-Loop-" and the loop
// number for loops from 1 on; padded with blanks to 30 characters, a longer
// tag kept whole.
std::string biastag(double vg, double vs, double vd, int loop);

// A voltage as the bias tag writes it: three decimals ("0.300", "-1.250").
std::string bias_voltage(double v);

// A per-bias file: outfilename and the tag without their trailing blanks,
// joined by ".", then the suffix (".fet", ".jn", ...).
std::string bias_file_name(const std::string& outfilename, const std::string& tag,
                           const std::string& suffix);

// A set-up or mesh file: outfilename without its trailing blanks, then the
// suffix (".tri", ".msh.set", ...).
std::string setup_file_name(const std::string& outfilename, const std::string& suffix);

// The fixed names of the mesh files of $checkmesh.
inline constexpr const char* kCheckMeshTriangles = "Exam-mesh.tri.set";
inline constexpr const char* kCheckMeshNodes = "Exam-mesh.msh.set";

}  // namespace semitri
