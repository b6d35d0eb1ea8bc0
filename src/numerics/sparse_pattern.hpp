// The common sparsity pattern of the three system matrices and the solution
// storage of the solvers. The pattern holds exactly the pairs of nodes that
// share a triangle, each node with itself included, with the columns of every
// row in increasing order.
#pragma once

#include <ostream>

#include "common/array.hpp"
#include "mesh/mesh.hpp"
#include "numerics/systems.hpp"

namespace semitri {

inline constexpr int kMaxRowEntries = 24;   // entries of a pattern row, diagonal included
inline constexpr int kEmptySlot = 999999999;

// Lists the 9 ordered node pairs of every triangle and builds the pattern,
// the three matrices and the node vectors (initialsparse).
void initialtotalmatrix(std::ostream& out, const Mesh& mesh, Systems& sys);

// Builds the pattern from the pair list elempairs (2, npairs), rows then
// columns, in list order; allocates the three matrices, the node vectors and
// impactgen. Stops on a row with more than 24 entries, on a vertex number
// outside the mesh and on a node that belongs to no triangle.
void initialsparse(std::ostream& out, const Mesh& mesh, Systems& sys,
                   const Array2<int>& elempairs, int npairs);

// maxbandwidth: the largest difference of two vertex numbers of a triangle.
void calculatebandwidth(std::ostream& out, const Mesh& mesh, Systems& sys);

// Sorts the columns lo..hi of the nrow-row array a (column-major, a[0] is
// element (1, 1)) in increasing order of row keyrow (quicksort, not stable).
void sortbykey(int nrow, int* a, int lo, int hi, int keyrow);
void sortbykeyreal(int nrow, double* a, int lo, int hi, int keyrow);

}  // namespace semitri
