// Point-in-region tests of the empty regions of a structured mesh, and the
// snapping of a grid point out of them. Pure geometry in whatever unit the
// caller uses for point and shape alike; the structured generator works in
// micrometres. checkperiodicshape is also the shape test of the deck's shape
// regions (material and ion set-up).
#pragma once

#include <string>

#include "common/array.hpp"

namespace semitri {

inline constexpr int kMaxShapeCode = 100;  // shape codes run from 1 to 100
inline constexpr int kMaxSineTerms = 30;   // terms of one sine-sum region

// Number of values that follow a shape code in the setting file: 8 for the
// quadrilateral codes 44 and 45, 6 for every other code from 1 to 100, and 0
// for a code outside 1..100 (which the reader rejects).
int shapeparnum(int code);

// The name of a shape code in the echo of the setting file (30 characters,
// blank for codes without a name).
std::string shapename(int code);

// Strict test of (x, y) against one shape (a point on an edge or curve is
// outside). The values s1..s8 of the shape are the points (x1, y1), (x2, y2),
// (x3, y3), (x4, y4); the fourth corner is used by code 44 only.
bool checkshape(double x, double y, double x1, double y1, double x2, double y2,
                double x3, double y3, int code, double x4, double y4);

// xleft < x < xright and ybottom < y < ytop.
bool insidebox(double x, double y, double xleft, double ybottom, double xright,
               double ytop);

// Inclusive test of (x, y) against `count` copies of one shape, copy i shifted
// by (i - 1) * spacing along the shape's repetition axis (a point on an edge
// or curve is inside). A count below 1 gives false; a triangle of zero area
// (or a zero-area half of a quadrilateral) contains no point.
bool checkperiodicshape(double x, double y, double x1, double y1, double x2, double y2,
                        double x3, double y3, int code, int count, double spacing,
                        double x4, double y4);

// Test of (x, y) against one sine-sum region: the curve
// S(t) = sum_j amp(j) sin(wave(j) (t - origin(j))) + offset(j), j = 1..nterm
// (the arrays hold the region's terms from index 0), the argument range
// start < t < end and the far line `bound`; side 1 above, 2 below, 3 right
// of, 4 left of the curve. Strict comparisons.
bool checksinesum(double x, double y, const double* amp, const double* wave,
                  const double* offset, const double* origin, int nterm, double start,
                  double end, double bound, int side);

// The empty regions of a structured-mesh setting file, in micrometres.
struct EmptyRegions {
  int nemptysection = 0;
  Array2<double> emptysection;     // (4, nemptysection): x left, x right, y bottom, y top
  int nemptyshape = 0;
  Array1<int> emptyshapetype;      // (nemptyshape)
  Array3<double> emptyshape;       // (2, 5, nemptyshape): points P1..P5
  int nemptyperiod = 0;
  Array1<int> periodshapetype;     // (nemptyperiod)
  Array3<double> periodshape;      // (2, 5, nemptyperiod)
  Array1<int> periodcount;         // copies of each periodic shape
  Array1<double> periodspacing;    // shift between copies
  bool emptysinesum = false;
  int nsineregion = 1;
  Array1<int> sinetermnum, sineside;           // (nsineregion)
  Array1<double> sinestart, sineend, sinebound;  // (nsineregion)
  Array2<double> sineamp, sinewave, sineoffset, sineorigin;  // (30, nsineregion)
};

// Flags of the last test against the empty regions.
struct ShapeFlags {
  bool keepnode = true;   // the last tested point lies outside every region
  bool shapehit = false;  // the last tested point lies inside some region
  bool keepall = true;    // group flag of the caller; cleared on every hit
};

// The grid point being placed: its grid indices and present coordinates.
struct GridPoint {
  int gridix = 1, gridiy = 1;
  double gridpx = 0.0, gridpy = 0.0;
};

// True when (x, y) lies inside any empty region (shapes, periodic shapes,
// sections, then the sine-sum regions when they are in use).
bool insideemptyshape(const EmptyRegions& e, double x, double y);

// The same test, setting keepnode and shapehit, and clearing keepall on a hit.
void checkemptyshape(const EmptyRegions& e, double x, double y, ShapeFlags& f);

// When the grid point (xgrid(gridix), ygrid(gridiy)) lies inside an empty
// region, tries to slide it toward a grid neighbour outside every region
// (right, left, up, down, in that order; 49 sub-steps of 1/50 of the way).
// On a move, p.gridpx or p.gridpy changes and checkemptyshape sets the flags
// at the new position; otherwise nothing changes.
void snapnodetoshape(const EmptyRegions& e, const Array1<double>& xgrid,
                     const Array1<double>& ygrid, int nxgrid, int nygrid, GridPoint& p,
                     ShapeFlags& f);

}  // namespace semitri
