/*
 * Decides whether a point falls in a region cut out of a structured mesh, and moves a grid point
 * that does. Two families of tests sit side by side: strict ones for single shapes, boxes and sine
 * sums, and an inclusive one for repeated shapes, which shifts the shape rather than the point.
 * insideemptyshape joins them over the tables of EmptyRegions, checkemptyshape turns its answer
 * into flags, and snapnodetoshape calls both while it searches for a free position. The tables are
 * read and not changed; results go to the caller's GridPoint and ShapeFlags.
 */
#include "mesh/structured/shapes.hpp"

#include <algorithm>
#include <cmath>

#include "common/console.hpp"

namespace semitri {

namespace {

// Edge function of the edge A-B at the point (x, y): positive on the left.
double edge(double ax, double ay, double bx, double by, double x, double y) {
  // Cross product of B-A and P-A. With A = (0, 0), B = (1, 0) and P = (0, 1) it is 1 * 1 - 0 * 0 =
  // 1, so P is on the left; P = (0, -1) gives -1.
  return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// Strictly inside the triangle, either orientation.
bool in_triangle_strict(double x, double y, double x1, double y1, double x2, double y2,
                        double x3, double y3) {
  const double e1 = edge(x1, y1, x2, y2, x, y);
  const double e2 = edge(x2, y2, x3, y3, x, y);
  const double e3 = edge(x3, y3, x1, y1, x, y);
  // Going round the corners the other way flips all three signs, hence the two alternatives.
  // Requiring nonzero values puts points on an edge outside.
  return (e1 > 0 && e2 > 0 && e3 > 0) || (e1 < 0 && e2 < 0 && e3 < 0);
}

// Inside or on the outline of the triangle, either orientation. A triangle
// of zero area holds no point: its three edge functions add up to zero, so
// "all >= 0" would otherwise hold on its whole supporting line (or, for
// coincident corners, everywhere).
bool in_triangle_inclusive(double x, double y, double x1, double y1, double x2, double y2,
                           double x3, double y3) {
  // This is twice the signed area. The comparison with 0.0 is exact, so a very thin triangle still
  // goes on to the edge tests.
  if (edge(x1, y1, x2, y2, x3, y3) == 0.0) return false;
  const double e1 = edge(x1, y1, x2, y2, x, y);
  const double e2 = edge(x2, y2, x3, y3, x, y);
  const double e3 = edge(x3, y3, x1, y1, x, y);
  return (e1 <= 0 && e2 <= 0 && e3 <= 0) || (e1 >= 0 && e2 >= 0 && e3 >= 0);
}

// One copy of a periodic shape, already shifted by f along its axis.
bool periodic_copy(double x, double y, double x1, double y1, double x2, double y2,
                   double x3, double y3, int code, double f, double x4, double y4) {
  // Sinusoidal codes: A = x1, k = y1, B = x2, start = y2, end = x3, s6 = y3.
  switch (code) {
    case 1:
      return in_triangle_inclusive(x, y, x1 + f, y1, x2 + f, y2, x3 + f, y3);
    case 2:
      // x2 is the radius and enters squared, so its sign has no effect; the remaining values are
      // not used by this code.
      return (x - x1 - f) * (x - x1 - f) + (y - y1) * (y - y1) <= x2 * x2;
    case 3:
      // x2 and y2 are the half-axes along x and y.
      return (x - x1 - f) * (x - x1 - f) / (x2 * x2) + (y - y1) * (y - y1) / (y2 * y2) <= 1.0;
    case 4:
      // The corners must be ordered, x1 <= x2 and y1 <= y2; a reversed pair leaves an empty range
      // that holds no point.
      return x1 + f <= x && x <= x2 + f && y1 <= y && y <= y2;
    case 5:
    case 6:
    case 51:
    case 61: {
      // The range start..end moves with the copy, so this check has to come before the curve is
      // evaluated for that copy.
      if (!(y2 + f <= x && x <= x3 + f)) return false;
      // Subtracting f as well as the start gives every copy the same phase. With start 0 and f =
      // 10, x = 12 yields sin(2k), just as x = 2 does in the unshifted copy.
      const double w = x1 * std::sin(y1 * (x - y2 - f));
      // Codes 5 and 6 lie between the curve and the straight line y = y3. For 51 and 61, y3 is
      // instead the offset of a second parallel curve, so the height is constant: B = 1 and y3 = 3
      // give a band 2 high under code 51.
      if (code == 5) return w + x2 <= y && y <= y3;
      if (code == 6) return y3 <= y && y <= w + x2;
      if (code == 51) return w + x2 <= y && y <= w + y3;
      return w + y3 <= y && y <= w + x2;
    }
    case 7:
    case 8:
    case 71:
    case 81: {
      // Codes 7, 8, 71 and 81 are the sine shapes with x and y exchanged: the range and the shift
      // f apply to y, and the curve gives an x position.
      if (!(y2 + f <= y && y <= x3 + f)) return false;
      const double w = x1 * std::sin(y1 * (y - y2 - f));
      if (code == 7) return y3 <= x && x <= w + x2;
      if (code == 8) return w + x2 <= x && x <= y3;
      if (code == 71) return w + y3 <= x && x <= w + x2;
      return w + x2 <= x && x <= w + y3;
    }
    case 11:
      // Codes 11, 21, 31 and 41 repeat the triangle, circle, ellipse and rectangle of codes 1 to 4
      // along y instead of x.
      return in_triangle_inclusive(x, y, x1, y1 + f, x2, y2 + f, x3, y3 + f);
    case 21:
      return (x - x1) * (x - x1) + (y - y1 - f) * (y - y1 - f) <= x2 * x2;
    case 31:
      return (x - x1) * (x - x1) / (x2 * x2) + (y - y1 - f) * (y - y1 - f) / (y2 * y2) <= 1.0;
    case 41:
      return x1 <= x && x <= x2 && y1 + f <= y && y <= y2 + f;
    case 44:
      // The quadrilateral is two triangles sharing the side P2-P3, with P1 and P4 as the opposite
      // corners. P2-P3 is therefore a diagonal, and the points must be given in that order.
      return in_triangle_inclusive(x, y, x1 + f, y1, x2 + f, y2, x3 + f, y3) ||
             in_triangle_inclusive(x, y, x4 + f, y4, x2 + f, y2, x3 + f, y3);
    default:
      return false;
  }
}

}  // namespace

int shapeparnum(int code) {
  if (code < 1 || code > kMaxShapeCode) return 0;
  return (code == 44 || code == 45) ? 8 : 6;
}

std::string shapename(int code) {
  const char* name = "";
  switch (code) {
    case 1: name = "Triangle"; break;
    case 2: name = "Circle"; break;
    case 3: name = "Ecllipse"; break;
    case 5: name = "Asinkx+B,top"; break;
    case 6: name = "Asinkx+B,bottom"; break;
    case 7: name = "Asinky+B,left"; break;
    case 8: name = "Asinky+B,right"; break;
    case 9: name = "Quadrilateral, 4 point"; break;
    case 51: name = "Asinkx+B, Asinkx+top"; break;
    case 61: name = "Asinkx+B, Asinkx+bottom"; break;
    case 71: name = "Asinky+B to Asinky+left"; break;
    case 81: name = "Asinky+B to Asinky+right"; break;
    default: break;
  }
  return pad(name, 30);
}

bool checkshape(double x, double y, double x1, double y1, double x2, double y2, double x3,
                double y3, int code, double x4, double y4) {
  // Codes without a case here, including the y-repeated 11, 21, 31 and 41, contain no point.
  switch (code) {
    case 1:
      return in_triangle_strict(x, y, x1, y1, x2, y2, x3, y3);
    case 2:
      return (x - x1) * (x - x1) + (y - y1) * (y - y1) < x2 * x2;
    case 3:
      return (x - x1) * (x - x1) / (x2 * x2) + (y - y1) * (y - y1) / (y2 * y2) < 1.0;
    case 4:
      return x1 < x && x < x2 && y1 < y && y < y2;
    case 5:
    case 6:
    case 51:
    case 61: {
      if (!(y2 < x && x < x3)) return false;
      // Same curve as in periodic_copy with f = 0; x1 is the amplitude, y1 the wave number and y2
      // the point where the sine starts from zero.
      const double w = x1 * std::sin(y1 * (x - y2));
      if (code == 5) return w + x2 < y && y < y3;
      if (code == 6) return y3 < y && y < w + x2;
      if (code == 51) return w + x2 < y && y < w + y3;
      return w + y3 < y && y < w + x2;
    }
    case 7:
    case 8:
    case 71:
    case 81: {
      if (!(y2 < y && y < x3)) return false;
      const double w = x1 * std::sin(y1 * (y - y2));
      if (code == 7) return y3 < x && x < w + x2;
      if (code == 8) return w + x2 < x && x < y3;
      if (code == 71) return w + y3 < x && x < w + x2;
      return w + x2 < x && x < w + y3;
    }
    case 44:
      return in_triangle_strict(x, y, x1, y1, x2, y2, x3, y3) ||
             in_triangle_strict(x, y, x4, y4, x2, y2, x3, y3);
    default:
      return false;
  }
}

bool insidebox(double x, double y, double xleft, double ybottom, double xright, double ytop) {
  return xleft < x && x < xright && ybottom < y && y < ytop;
}

bool checkperiodicshape(double x, double y, double x1, double y1, double x2, double y2,
                        double x3, double y3, int code, int count, double spacing,
                        double x4, double y4) {
  bool inside = false;
  for (int i = 1; i <= count; ++i) {
    // The first copy stays in place: spacing 5 and count 3 give shifts of 0, 5 and 10. A negative
    // spacing repeats the shape the other way.
    const double f = (i - 1) * spacing;
    if (periodic_copy(x, y, x1, y1, x2, y2, x3, y3, code, f, x4, y4)) inside = true;
  }
  return inside;
}

bool checksinesum(double x, double y, const double* amp, const double* wave,
                  const double* offset, const double* origin, int nterm, double start,
                  double end, double bound, int side) {
  auto curve = [&](double t) {
    double s = 0.0;
    // The offset is added once per term, so the base level is the sum of the offsets: two terms
    // with 1 and 2 oscillate about 3. With no terms the curve is 0.
    for (int j = 0; j < nterm; ++j) s += amp[j] * std::sin(wave[j] * (t - origin[j])) + offset[j];
    return s;
  };
  // Sides 1 and 2 treat x as the curve's argument, 3 and 4 treat y. The range is checked first, so
  // the curve is not summed for points beyond start or end.
  switch (side) {
    case 1:
      return start < x && x < end && curve(x) < y && y < bound;
    case 2:
      return start < x && x < end && bound < y && y < curve(x);
    case 3:
      return start < y && y < end && curve(y) < x && x < bound;
    case 4:
      return start < y && y < end && bound < x && x < curve(y);
    default:
      return false;
  }
}

bool insideemptyshape(const EmptyRegions& e, double x, double y) {
  bool inside = false;
  for (int i = 1; i <= e.nemptyshape; ++i) {
    const Array3<double>& s = e.emptyshape;
    if (checkshape(x, y, s(1, 1, i), s(2, 1, i), s(1, 2, i), s(2, 2, i), s(1, 3, i),
                   s(2, 3, i), e.emptyshapetype(i), s(1, 4, i), s(2, 4, i)))
      inside = true;
  }
  // Unlike the single shapes above, a point exactly on the outline of a periodic shape counts as a
  // hit.
  for (int i = 1; i <= e.nemptyperiod; ++i) {
    const Array3<double>& s = e.periodshape;
    if (checkperiodicshape(x, y, s(1, 1, i), s(2, 1, i), s(1, 2, i), s(2, 2, i), s(1, 3, i),
                           s(2, 3, i), e.periodshapetype(i), e.periodcount(i),
                           e.periodspacing(i), s(1, 4, i), s(2, 4, i)))
      inside = true;
  }
  for (int i = 1; i <= e.nemptysection; ++i) {
    const Array2<double>& b = e.emptysection;
    // The table stores left, right, bottom, top, while insidebox takes left, bottom, right, top;
    // hence the index order 1, 3, 2, 4.
    if (insidebox(x, y, b(1, i), b(3, i), b(2, i), b(4, i))) inside = true;
  }
  if (e.emptysinesum) {
    for (int r = 1; r <= e.nsineregion; ++r) {
      // The coefficient tables have kMaxSineTerms rows, so a larger term count must not reach the
      // summation.
      const int n = std::min(e.sinetermnum(r), kMaxSineTerms);
      if (checksinesum(x, y, e.sineamp.ptr(1, r), e.sinewave.ptr(1, r),
                       e.sineoffset.ptr(1, r), e.sineorigin.ptr(1, r), n, e.sinestart(r),
                       e.sineend(r), e.sinebound(r), e.sineside(r)))
        inside = true;
    }
  }
  return inside;
}

void checkemptyshape(const EmptyRegions& e, double x, double y, ShapeFlags& f) {
  const bool hit = insideemptyshape(e, x, y);
  f.keepnode = !hit;
  f.shapehit = hit;
  // keepall is only ever cleared here, so it accumulates over several points; the caller has to
  // set it back to true before a new group.
  if (hit) f.keepall = false;
}

void snapnodetoshape(const EmptyRegions& e, const Array1<double>& xgrid,
                     const Array1<double>& ygrid, int nxgrid, int nygrid, GridPoint& p,
                     ShapeFlags& f) {
  const int ix = p.gridix, iy = p.gridiy;
  // The entry test uses the grid lines, whereas the slide starts from p.gridpx and p.gridpy.
  if (!insideemptyshape(e, xgrid(ix), ygrid(iy))) return;
  constexpr int kSteps = 50;

  // Slides the point along x (dir_x) or y toward `target`; true on a move.
  auto slide = [&](bool along_x, double target) {
    const double from = along_x ? p.gridpx : p.gridpy;
    const double step = (target - from) / kSteps;
    // From 0 toward 1 the candidates are 0.02, 0.04, up to 0.98. The neighbour's own position is
    // left out, so the point cannot land on it, and the first free candidate keeps the move as
    // short as these steps allow.
    for (int k = 1; k < kSteps; ++k) {
      const double c = from + k * step;
      const bool inside = along_x ? insideemptyshape(e, c, p.gridpy)
                                  : insideemptyshape(e, p.gridpx, c);
      if (!inside) {
        if (along_x)
          p.gridpx = c;
        else
          p.gridpy = c;
        // The new position was just found free, so this sets keepnode and clears shapehit; a
        // keepall cleared earlier stays cleared.
        checkemptyshape(e, p.gridpx, p.gridpy, f);
        return true;
      }
    }
    return false;
  };

  // The order of the conditions matters: the index bound guards the read of xgrid(ix + 1), and
  // slide comes last because it changes the point. If all its sub-steps are still inside, the next
  // direction is tried.
  if (ix < nxgrid && !insideemptyshape(e, xgrid(ix + 1), ygrid(iy)) && slide(true, xgrid(ix + 1)))
    return;
  if (ix > 1 && !insideemptyshape(e, xgrid(ix - 1), ygrid(iy)) && slide(true, xgrid(ix - 1)))
    return;
  if (iy < nygrid && !insideemptyshape(e, xgrid(ix), ygrid(iy + 1)) &&
      slide(false, ygrid(iy + 1)))
    return;
  if (iy > 1 && !insideemptyshape(e, xgrid(ix), ygrid(iy - 1))) slide(false, ygrid(iy - 1));
}

}  // namespace semitri
