// Random alloy maps: a node of a randomized region is given one of the
// candidate regions of $RandomizedR, either through a smoothed random field
// on a regular grid over the mesh (map mode 1) or by an independent uniform
// draw (any other mode).
#pragma once

#include <cstdint>
#include <ostream>
#include <random>

#include "common/array.hpp"

namespace semitri {

struct MaterialSettings;
struct Mesh;

// A uniform number in [0, 1) from the run's generator: the top 53 bits of
// one draw, so the sequence depends on the seed alone.
inline double uniform01(std::mt19937_64& rng) {
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}

// The grid of the smoothed map built last (one grid serves one map at a
// time; building the next map's grid replaces it).
struct RandomMapGrid {
  // randomgrid(1, i, j) the 0/1 indicator, randomgrid(2, i, j) the smoothed
  // value of grid point (i, j) at (x0 + (i - 1) dx, y0 + (j - 1) dy).
  Array3<double> randomgrid;
  double dx = 0.0, dy = 0.0;   // cm
  double x0 = 0.0, y0 = 0.0;   // first grid point, cm
  double x1 = 0.0, y1 = 0.0;   // last grid point, cm
  int nx = 0, ny = 0;
};

// Builds the grid of map `map` from its parameters p1..p5 = randommappar(1..5,
// map): grid step p1 and smoothing length p3 (micrometres), probability p2 of
// a set point; draws the indicators from `rng` (i outer, j inner) and smooths
// them with a Gaussian of length p3 cut at five lengths. A p3 or p1 that is
// not positive stops the run (p3 is tested first), as does a grid too large
// for the memory. Does not test or set randommapflag.
void mapgeneration(RandomMapGrid& grid, const MaterialSettings& s, const Mesh& mesh, int map,
                   std::mt19937_64& rng, std::ostream& out);

// The candidate region that node `node` becomes under map `map`. Mode 1:
// the first call for the map (randommapflag(map) clear) builds its grid and
// sets the flag; the smoothed value interpolated at the node picks the bin
// p4 + k p5 it lies below (the last candidate when none). Other modes: the
// candidate ceiling(r randompar), r uniform in [0, 1).
int getrandomregion(RandomMapGrid& grid, MaterialSettings& s, const Mesh& mesh, int map,
                    int node, std::mt19937_64& rng, std::ostream& out);

}  // namespace semitri
