// The initial-field loader: the start of the bias sweep from the field file
// of an earlier run on the same mesh, or the default starting state.
#pragma once

#include <ostream>

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"
#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// With initialfile "NO..." (its first two characters): the default state,
// potential = -vshift, poisresid, efn, efp, slotn, slotp = 0, tlattice =
// opertemp. A file that cannot be opened prints "open initial field Error
// !!!!", turns the first two characters of initialfile into "NO" and sets the
// default state. Otherwise one free-format record per node, in node order:
// x, y, potential, poisupdate, ndens, pdens, iondop, dopextra, efn, efp
// (values after the tenth are skipped); vshift is subtracted from potential,
// efn and efp. The coordinates must match the mesh's within a small tolerance
// (the mesh keeps its own); a file with too few records, a record that
// cannot be read or coordinates that do not match stop the run with a
// message naming the file and the record, nothing having been changed.
void loadinitialfield(std::ostream& out, Settings& settings, Mesh& mesh, Systems& sys);
void loadinitialfield(Simulation& sim);

}  // namespace semitri
