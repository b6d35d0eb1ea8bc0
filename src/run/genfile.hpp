// The generation-profile file: a table of optical generation values on a
// regular grid, scaled to a rate and interpolated bilinearly onto the nodes.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>

#include "common/file_lines.hpp"
#include "common/list_read.hpp"

namespace semitri {

// Photon energy times wavelength, h c, J m.
inline constexpr double kPlanckTimesLight = 1.98644568e-25;

// Reads the generation-profile file `genfile` and sets the node rates.
//   gentype 1: the grid lies at the file's own coordinates; 2: the grid is
//     moved so that its first point lies at (genvalues[3], genvalues[4]) um;
//     any other type does nothing (the file is not opened, the rates stay).
//   genvalues[1] intensity factor, genvalues[2] wavelength in metres: every
//     file value is multiplied by genvalues[1] / (h c / genvalues[2]).
//   xnode, ynode: node coordinates in cm; rate: the node rates (cm^-3 s^-1);
//     node n is entry n - 1 of each span (the storage of a 1-based array, or
//     the fourth column of ratenode).
// Every node rate is set anew: inside the grid (bounds included) the bilinear
// interpolation of the scaled values, outside 0. A missing file, a file that
// cannot be read, fewer than 2 points on an axis, a reversed or empty extent,
// or a wavelength that is not positive stops the run with a message.
void readgenfile(std::ostream& out, const std::string& genfile, int gentype,
                 const double genvalues[5], int nnode, std::span<const double> xnode,
                 std::span<const double> ynode, std::span<double> rate);

}  // namespace semitri
