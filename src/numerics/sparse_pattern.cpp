/*
 * Turns the mesh triangles into the one sparsity pattern that sprspoisson, sprselectron and
 * sprshole share. initialtotalmatrix writes out the node pairs of the triangles; initialsparse
 * collects them in a fixed-width neighbour table, sorts each row and reads the table out as
 * coordinate lists with row pointers. Along the way it records the bandwidth, sizes the solver's
 * vectors and marks the diagonal positions. The results replace what Systems held, so entry
 * positions taken from an earlier pattern no longer apply.
 */
#include "numerics/sparse_pattern.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "numerics/element_geometry.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

// Quicksort with the first column as pivot, moving whole columns so that the other rows travel
// with their key. Keys 2, 3, 1: the scans stop at 3 and 1 and swap them to give 2, 1, 3, down
// settles on the 1, and the pivot trades places with it, giving 1, 2, 3.
template <class T>
void sort_columns(int nrow, T* a, int lo, int hi, int keyrow) {
  if (lo > hi) return;
  auto key = [&](int c) { return a[(keyrow - 1) + static_cast<size_t>(c - 1) * nrow]; };
  auto col = [&](int c) { return a + static_cast<size_t>(c - 1) * nrow; };
  std::vector<T> pivot(col(lo), col(lo) + nrow);
  const T p = pivot[keyrow - 1];
  int up = lo + 1, down = hi;
  while (up < hi && key(up) <= p) ++up;
  while (down > lo && key(down) >= p) --down;
  while (up < down) {
    std::swap_ranges(col(up), col(up) + nrow, col(down));
    ++up;
    while (up < hi && key(up) <= p) ++up;
    --down;
    while (down > lo && key(down) >= p) --down;
  }
  // down now marks the last column with a key below the pivot, or lo itself, so that column may go
  // to the front and the pivot takes its final place.
  std::copy(col(down), col(down) + nrow, col(lo));
  std::copy(pivot.begin(), pivot.end(), col(down));
  // Sorted or equal keys leave one side empty, so the depth can grow to the number of columns;
  // initialsparse sorts 24 at a time.
  sort_columns(nrow, a, lo, down - 1, keyrow);
  sort_columns(nrow, a, down + 1, hi, keyrow);
}

}  // namespace

void sortbykey(int nrow, int* a, int lo, int hi, int keyrow) {
  sort_columns(nrow, a, lo, hi, keyrow);
}

void sortbykeyreal(int nrow, double* a, int lo, int hi, int keyrow) {
  sort_columns(nrow, a, lo, hi, keyrow);
}

void calculatebandwidth(std::ostream& out, const Mesh& mesh, Systems& sys) {
  int bw = 0;
  for (int e = 1; e <= mesh.nelem; ++e) {
    const int a = mesh.elemnode(1, e), b = mesh.elemnode(2, e), c = mesh.elemnode(3, e);
    // A triangle with nodes 4, 9 and 6 gives 5; a mesh without triangles leaves 0.
    bw = std::max({bw, std::abs(a - b), std::abs(a - c), std::abs(b - c)});
  }
  sys.maxbandwidth = bw;
  say(out, "max band width", bw);
}

void initialtotalmatrix(std::ostream& out, const Mesh& mesh, Systems& sys) {
  say(out, "Start to initialize the total matrix number");
  check_triangle_nodes(out, mesh);
  // Widened before multiplying, since 9 * nelem passes the int range from 238609295 triangles on.
  const int64_t pairs = 9 * static_cast<int64_t>(std::max(0, mesh.nelem));
  if (pairs > std::numeric_limits<int>::max())
    stop_run(out, {"Error! The mesh has " + std::to_string(mesh.nelem) +
                   " triangles, more than the matrix pattern can index"},
             1);
  const int npairs = static_cast<int>(pairs);
  Array2<int> elempairs(2, std::max(npairs, 0));
  int p = 0;
  // The pairs with r equal to c supply the diagonal. An edge shared by two triangles is listed
  // twice; initialsparse drops the repeat.
  for (int e = 1; e <= mesh.nelem; ++e)
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        ++p;
        elempairs(1, p) = mesh.elemnode(r, e);
        elempairs(2, p) = mesh.elemnode(c, e);
      }
  initialsparse(out, mesh, sys, elempairs, npairs);
}

void initialsparse(std::ostream& out, const Mesh& mesh, Systems& sys,
                   const Array2<int>& elempairs, int npairs) {
  calculatebandwidth(out, mesh, sys);
  const int nnode = mesh.nnode;

  // Neighbour table: the columns of each row, unsorted, in list order.
  Array2<int> slots(kMaxRowEntries, std::max(nnode, 0));
  // The filler must stay larger than any node number: the sort below then moves unused slots to
  // the back, and the first count(i) slots of a row are the real columns.
  slots.fill(kEmptySlot);
  Array1<int> count(std::max(nnode, 0));
  for (int q = 1; q <= npairs; ++q) {
    const int r = elempairs(1, q), c = elempairs(2, q);
    if (r < 1 || r > nnode || c < 1 || c > nnode)
      stop_run(out, {free_line("Initialize Error, the node pair", r, c,
                               "is outside the mesh nodes 1 to", nnode).substr(1)});
    bool present = false;
    for (int s = 1; s <= count(r); ++s)
      if (slots(s, r) == c) {
        present = true;
        break;
      }
    if (present) continue;
    // Tested before the write, so a 25th distinct column stops the run and never lands in the next
    // row's slots.
    if (count(r) + 1 > kMaxRowEntries)
      stop_run(out, {"Initialize Error, some node has too many neighbors,aborting",
                     free_line("node", r, "shares triangles with more than",
                               kMaxRowEntries - 1, "other nodes").substr(1)});
    ++count(r);
    slots(count(r), r) = c;
  }
  for (int i = 1; i <= nnode; ++i)
    if (count(i) == 0)
      stop_run(out, {free_line("Initialize Error, node", i,
                               "belongs to no triangle and has no matrix row").substr(1)});

#pragma omp parallel for schedule(static) num_threads(loop_team(nnode))
  // Each iteration sorts the 24 slots of its own row as a one-row array, so the threads touch
  // disjoint memory.
  for (int i = 1; i <= nnode; ++i) sortbykey(1, slots.ptr(1, i), 1, kMaxRowEntries, 1);

  int64_t total = 0;
  for (int i = 1; i <= nnode; ++i) total += count(i);
  if (total > 2147483647LL)
    stop_run(out, {"Initialize Error, the pattern has more than 2147483647 entries"});
  const int nnz = static_cast<int>(total);
  sys.nnz = nnz;

  for (sprsmatrix* m : {&sys.sprspoisson, &sys.sprselectron, &sys.sprshole}) {
    m->n = nnode;
    m->len = nnz;
    m->val.allocate(nnz);
    m->irow.allocate(nnz);
    m->jcol.allocate(nnz);
    m->rowptr.allocate(nnode + 1);
    m->val2.allocate(nnz);
  }

  for (auto* a : {&sys.potential, &sys.evnode, &sys.efn, &sys.efp, &sys.pulsesol, &sys.rhsvec,
                  &sys.poisresid, &sys.poisupdate, &sys.slotn, &sys.slotp, &sys.tlattice,
                  &sys.tlatticesave, &sys.rhsbnd, &sys.rhsload, &sys.rhsdiag, &sys.rhscont,
                  &sys.rhspol, &sys.excitondens, &sys.landshiftn, &sys.landshifthh,
                  &sys.landshiftlh, &sys.landpotn, &sys.landpothh, &sys.landpotlh})
    a->allocate(nnode);
  sys.impactgen.allocate(2, std::max(mesh.nelem, 0));
  sys.idiag.allocate(nnode);

  sprsmatrix& first = sys.sprspoisson;
  int running = 0;
  for (int i = 1; i <= nnode; ++i) {
    // Row lengths 3, 4, 3 give row pointers 1, 4, 8 and, from the line after the loop, 11.
    first.rowptr(i) = running + 1;
    for (int s = 1; s <= count(i); ++s) {
      first.irow(running + s) = i;
      first.jcol(running + s) = slots(s, i);
    }
    running += count(i);
  }
  first.rowptr(nnode + 1) = nnz + 1;
  for (sprsmatrix* m : {&sys.sprselectron, &sys.sprshole}) {
    m->irow = first.irow;
    m->jcol = first.jcol;
    m->rowptr = first.rowptr;
  }
  // Duplicates were dropped, so a row has at most one diagonal entry; a pair list without (i, i)
  // would leave idiag(i) unset here.
  for (int i = 1; i <= nnode; ++i)
    for (int k = first.rowptr(i); k < first.rowptr(i + 1); ++k)
      if (first.jcol(k) == i) sys.idiag(i) = k;
  // Anything kept here belongs to the index lists just replaced.
  sys.sparsepattern.reset();
  say(out, "total nonzero matrix elements numbers are", nnz);
}

void initialtotalmatrix(Simulation& sim) {
  initialtotalmatrix(sim.out, sim.mesh, sim.systems);
}

}  // namespace semitri
