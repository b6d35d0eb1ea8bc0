// The boundary-node index: for every node of every mesh object, where the
// entries of the common pattern that touch the node are stored and how.
#pragma once

#include <ostream>

#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

// flbp codes of a slot.
inline constexpr int kFlbpColumn = 1;    // an entry of the node's column in another row
inline constexpr int kFlbpDiagonal = 2;  // the node's diagonal entry
inline constexpr int kFlbpRow = 3;       // another entry of the node's row

// Fills flbp(1:2, j, i, d) for node i of object d: slot j holds (code,
// position k), the slots in increasing k from j = 1 on, the rest (0, 0). A
// node whose row holds m entries gets 2m - 1 slots; a node that needs more
// slots than flbp holds stops the run. Listed nodes outside 1..nnode get no
// slots.
void setflbp(std::ostream& out, Mesh& mesh, const Systems& sys);

}  // namespace semitri
