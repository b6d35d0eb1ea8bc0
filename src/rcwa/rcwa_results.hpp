// The twelve result files of an RCWA run, named after the base name of the
// parameter file and written one after another, each overwritten:
//
//  1 _rcwa2d.dat                 per wavelength: wavelength, Q, field peak
//  2 _rcwatopreflectivity.dat    per wavelength: top-side reflectance per angle
//  3 _rcwabottomflectivity.dat   bottom-side reflectance
//  4 _rcwatoptransmission.dat    top-side transmittance
//  5 _rcwabottomtransmission.dat bottom-side transmittance
//  6 _rcwaef2d.dat               one value per line: Re Ey, lateral point
//                                fastest, then slice, then wavelength
//  7 _rcwatopemmision.dat        per wavelength: top emission per angle
//  8 _rcwabottomemmision.dat     bottom emission per angle
//  9 _x.dat                      the 201 lateral points (F15.3)
// 10 _z.dat                      the slice depths from the top of layer 1
// 11 _degree.dat                 the angles
// 12 _farfield.dat               361 lines (0 .. 360 degrees): one value per
//                                wavelength (D24.3)
//
// Fields are F9.3 unless said, values separated by one blank, a line going
// on to a new line after 843 values. A quality factor that F9.3 cannot hold
// is written as ES9.2, in the same nine columns.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "rcwa/rcwa_driver.hpp"

namespace semitri {

// The twelve names in the order of writing; the base is used whole.
std::array<std::string, 12> rcwa_result_names(const std::string& base);

// Writes the twelve files; a file that cannot be opened or written stops
// the run with a message naming it.
void write_rcwa_results(std::ostream& out, const RcwaRun& run);

}  // namespace semitri
