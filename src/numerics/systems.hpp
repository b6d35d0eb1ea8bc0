// The linear systems of the device equations: the three system matrices on
// one common pattern, right-hand-side parts, node solution vectors, the kept
// factors of the linear-solve service and the triangle quadrature rule.
#pragma once

#include <memory>

#include "common/array.hpp"
#include "numerics/band_lu.hpp"
#include "numerics/sparse_lu.hpp"

namespace semitri {

// A sparse matrix in compressed rows with a fixed pattern, numbered from 1.
// Entries are stored row by row; within a row the columns strictly increase;
// row i holds the entries rowptr(i) .. rowptr(i+1) - 1 and irow(k) is the row
// of entry k. The three system matrices share n, len, irow, jcol and rowptr.
struct sprsmatrix {
  int n = 0;              // rows and columns (the node count)
  int len = 0;            // stored entries
  Array1<double> val;     // (len) values
  Array1<int> irow;       // (len) row of each entry
  Array1<int> jcol;       // (len) column of each entry
  Array1<int> rowptr;     // (n + 1)
  Array1<double> val2;    // (len) a second value array on the same pattern
};

// Kept factors of one matrix for the factorise / solve / release requests of
// the linear-solve service: sparse direct factors with $usepardiso, band
// factors without.
struct pardisohandle {
  SparseLU sparse;
  BandLU band;
  bool factorised() const { return sparse.factorised() || band.factorised(); }
};

inline constexpr int quadorder = 4;       // order of the triangle product rule in use
inline constexpr int kQuadCapacity = 81;  // largest rule that can be stored

struct Systems {
  // The three system matrices (common pattern) and its counts.
  sprsmatrix sprspoisson;   // Poisson (systems 0, 1, 5 and the kept factors)
  sprsmatrix sprselectron;  // electron continuity (2); heat (4), landscape and exciton (6)
  sprsmatrix sprshole;      // hole continuity (3)
  int nnz = 0;              // stored entries of the pattern
  int maxbandwidth = 0;     // largest vertex-number difference within a triangle
  Array1<int> idiag;        // (nnode) diagonal positions, see sprsgetdiag

  // Node vectors.
  Array1<double> potential, evnode, efn, efp, pulsesol, rhsvec, poisresid, poisupdate;
  Array1<double> slotn, slotp, tlattice, tlatticesave;
  Array1<double> rhsbnd, rhsload, rhsdiag, rhscont, rhspol;
  Array1<double> excitondens;
  Array1<double> landshiftn, landshifthh, landshiftlh, landpotn, landpothh, landpotlh;
  Array2<double> impactgen;  // (2, nelem)

  // The charge derivative of the Poisson Newton matrix, one value per stored
  // entry of the pattern: the element product of the shape functions times
  // the derivative at the column's node, summed over the triangles; the rows
  // and columns of contact nodes are clear (fillpoisson, setcontactpoisson).
  Array1<double> poisjac;
  // Positions of the nine entries of every triangle in the pattern
  // (element_entries) and the pattern length they were built for.
  Array2<int> elementry;
  int elementrylen = -1;

  // Triangle quadrature rule: point k lies at quadx(k) P1 + quady(k) P2 +
  // quadz(k) P3 of the vertices in elemnode order; the weights sum to 1.
  int quadnpt = 0;
  Array1<double> quadx{kQuadCapacity}, quady{kQuadCapacity}, quadz{kQuadCapacity},
      quadw{kQuadCapacity};

  // The symbolic analysis of the common pattern for the sparse direct
  // solver, made at its first use.
  std::shared_ptr<const SparsePattern> sparsepattern;
  // Kept factors of the Poisson matrix: requests 11-13 and 81-83.
  pardisohandle keptfactors1, keptfactors2;
  // Wall time (s) and number of the requests of the linear-solve service,
  // factorisations included: what the benchmarks count as the solves.
  double solveseconds = 0.0;
  long long solvecount = 0;
};

// The start of a fill of a device system on matrix a: the right-hand-side
// parts rhsbnd, rhsload, rhsdiag and rhscont and both value arrays of a at 0.
inline void clear_fill(Systems& sys, sprsmatrix& a) {
  sys.rhsbnd.fill(0.0);
  sys.rhsload.fill(0.0);
  sys.rhsdiag.fill(0.0);
  sys.rhscont.fill(0.0);
  a.val.fill(0.0);
  a.val2.fill(0.0);
}

}  // namespace semitri
