/*
 * Moves mesh nodes so that a straight line inside a box takes a new shape, while the nodes between
 * it and a fixed line follow. For each node and box, deformnodes() tests the box and calls
 * deformnode(), which computes where the line should lie at the node's position along it and
 * passes that target to deformshift() for the move across it. Coordinates are changed in place, so
 * a later box sees what an earlier one left. deform_box_fault() mirrors the branches of the
 * polyline and the tent to find zero divisors, and so has to change with them.
 */
#include "mesh/structured/deform.hpp"

#include <cmath>

#include "common/console.hpp"
#include "common/constants.hpp"

namespace semitri {

namespace {

constexpr double kBoxWiden = 1e-10;  // nodes on the box outline count as inside

// The geometry of a code: 1..12, or 0 for a code that moves nothing.
int geometry(int code) {
  if (code >= 1 && code <= 12) return code;
  // Code 107 has the same shape as code 7; the difference lies only in the weighting inside
  // deformshift().
  if (code >= 101 && code <= 112) return code - 100;
  return 0;
}

// Target of the polyline (p7, p8) - (p5, p6) - (p9, p10) at the abscissa t.
double polyline(double t, double b5, double b6, double b7, double b8, double b9, double b10) {
  // The vertex itself belongs to the first branch. With the vertex (2, 1) and the first end (0,
  // 0), t = 1 gives 0.5. Nothing is clamped, so beyond an end the segment is extended.
  if (t <= b5) return b6 + (t - b5) * (b8 - b6) / (b7 - b5);
  return b6 + (t - b5) * (b10 - b6) / (b9 - b5);
}

// Target of the tent (lo, base) - (apex_t, apex) - (hi, base) at t.
double tent(double t, double apex_t, double apex, double base, double lo, double hi) {
  // With the apex 3 at t = 5, base 2 and ends 0 and 10, t = 2.5 gives 2.5. At both ends the result
  // is the base, so the line stays put there.
  if (t <= apex_t) return apex + (t - apex_t) * (base - apex) / (lo - apex_t);
  return apex + (t - apex_t) * (base - apex) / (hi - apex_t);
}

}  // namespace

// Codes 101 to 112 and unknown codes fall through to 10, whatever their geometry.
int deform_row_reals(int kind, int code) {
  if (kind < 1 || kind > 4) return 10;
  if (code >= 1 && code <= 4) return 10;
  if (code == 5 || code == 6) return 7;
  if (code == 7 || code == 8) return 10;
  if (code >= 9 && code <= 12) return 8;
  return 10;
}

double deformshift(double fixed, double old, double moved, double c, int code) {
  const double eps = sp(1e-5);
  const double pi = sp(3.14159265358979323846);
  // A node on the fixed line stays there, and this return also comes before the divisions by old -
  // fixed.
  if (std::abs(c - fixed) < eps) return fixed;
  // The sine weight runs from 0 at the fixed line to 1 at the moving line. With fixed = 0, old =
  // 10 and moved = 14, c = 2.5 has a weight of about 0.146 and goes to about 3.09. A line that
  // comes closer to the fixed one uses the linear rule below.
  if (code >= 100 && std::abs(moved - fixed) >= std::abs(old - fixed)) {
    const double w =
        0.5 + 0.5 * std::sin(pi * ((c - fixed) - 0.5 * (old - fixed)) / (old - fixed));
    return c + w * (moved - old);
  }
  // Linear stretch: with fixed = 0, old = 10 and moved = 8, c = 5 goes to 4.
  return fixed + (c - fixed) * (moved - fixed) / (old - fixed);
}

// Does not test whether the node lies in the box; the caller has to.
void deformnode(int kind, int code, double& x, double& y, const double* p) {
  if (kind != 1) return;
  auto b = [p](int k) { return p[k - 1]; };
  const double two_pi = kTwoPiSingle;
  switch (geometry(code)) {
    case 1:
      y = deformshift(b(3), b(4), polyline(x, b(5), b(6), b(7), b(8), b(9), b(10)), y, code);
      break;
    case 2:
      y = deformshift(b(4), b(3), polyline(x, b(5), b(6), b(7), b(8), b(9), b(10)), y, code);
      break;
    case 3:
      // Points are stored as x then y, so with y as the abscissa each pair is passed in reverse.
      x = deformshift(b(1), b(2), polyline(y, b(6), b(5), b(8), b(7), b(10), b(9)), x, code);
      break;
    case 4:
      x = deformshift(b(2), b(1), polyline(y, b(6), b(5), b(8), b(7), b(10), b(9)), x, code);
      break;
    // The moving line y = b(7) lies inside the box, and both box edges stay fixed; each node
    // stretches towards the edge on its own side.
    case 5: {
      const double n = tent(x, b(5), b(6), b(7), b(1), b(2));
      y = deformshift(y <= b(7) ? b(3) : b(4), b(7), n, y, code);
      break;
    }
    case 6: {
      const double n = tent(y, b(6), b(5), b(7), b(3), b(4));
      x = deformshift(x <= b(7) ? b(1) : b(2), b(7), n, x, code);
      break;
    }
    // A band of thickness b(8) above b(7) shifts rigidly, and the parts on either side are
    // stretched. With b(3) = 0, b(4) = 10, b(7) = 4, b(8) = 2 and n = 5, linear rule: y = 2 goes
    // to 2.5, 5 to 6 and 8 to 8.5.
    case 7: {
      const double n = tent(x, b(5), b(6), b(7), b(1), b(2));
      if (y <= b(7))
        y = deformshift(b(3), b(7), n, y, code);
      else if (y <= b(7) + b(8))
        y = y + (n - b(7));
      else
        y = deformshift(b(4), b(7) + b(8), n + b(8), y, code);
      break;
    }
    case 8: {
      const double n = tent(y, b(6), b(5), b(7), b(3), b(4));
      if (x <= b(7))
        x = deformshift(b(1), b(7), n, x, code);
      else if (x <= b(7) + b(8))
        x = x + (n - b(7));
      else
        x = deformshift(b(2), b(7) + b(8), n + b(8), x, code);
      break;
    }
    case 9:
      // b(5) is the amplitude, b(6) the waves per micrometre, b(7) the x of a crest for positive
      // b(5), and b(8) the mean level.
      y = deformshift(b(3), b(4), b(5) * std::cos(two_pi * b(6) * (x - b(7))) + b(8), y, code);
      break;
    case 10:
      y = deformshift(b(4), b(3), b(5) * std::cos(two_pi * b(6) * (x - b(7))) + b(8), y, code);
      break;
    case 11:
      y = deformshift(b(3), b(4), b(5) * std::sin(two_pi * b(6) * (x - b(7))) + b(8), y, code);
      break;
    case 12:
      y = deformshift(b(4), b(3), b(5) * std::sin(two_pi * b(6) * (x - b(7))) + b(8), y, code);
      break;
    default:
      break;
  }
}

void deformnodes(const DeformationTables& d, int nnode, Array1<double>& xnode,
                 Array1<double>& ynode) {
  for (int n = 1; n <= nnode; ++n) {
    // Each test uses the position left by the boxes before it, so the order of the rows can change
    // the result.
    for (int j = 1; j <= d.ndeformboundary; ++j) {
      const double* b = d.deformpar.ptr(1, j);
      if (d.deformcode(1, j) == 1 && b[0] - kBoxWiden <= xnode(n) &&
          xnode(n) <= b[1] + kBoxWiden && b[2] - kBoxWiden <= ynode(n) &&
          ynode(n) <= b[3] + kBoxWiden)
        deformnode(d.deformcode(1, j), d.deformcode(2, j), xnode(n), ynode(n), b);
    }
  }
}

std::string deform_box_fault(int kind, int code, const double* p) {
  if (kind != 1) return "";
  auto b = [p](int k) { return p[k - 1]; };
  // The nodes of the box reach the branch t <= at when lo - widen <= at, and
  // the branch t > at when at < hi + widen.
  auto coincide = [](double u, int iu, int iv) {
    return "b" + std::to_string(iu) + " = b" + std::to_string(iv) + " =" + free_line(u);
  };
  const double lo_x = b(1) - kBoxWiden, hi_x = b(2) + kBoxWiden;
  const double lo_y = b(3) - kBoxWiden, hi_y = b(4) + kBoxWiden;
  switch (geometry(code)) {
    case 1:
    case 2:
      // Equal abscissas matter only if a node can reach that branch: with b(5) = b(7) = 0 and a
      // box starting at x = 1, the first segment is never evaluated and no fault is reported.
      if (b(7) == b(5) && lo_x <= b(5)) return coincide(b(7), 7, 5);
      if (b(9) == b(5) && b(5) < hi_x) return coincide(b(9), 9, 5);
      break;
    case 3:
    case 4:
      if (b(8) == b(6) && lo_y <= b(6)) return coincide(b(8), 8, 6);
      if (b(10) == b(6) && b(6) < hi_y) return coincide(b(10), 10, 6);
      break;
    case 5:
    case 7:
      // The ends of the tent are the box edges themselves, so the apex must not sit on either
      // edge.
      if (b(1) == b(5) && lo_x <= b(5)) return coincide(b(1), 1, 5);
      if (b(2) == b(5) && b(5) < hi_x) return coincide(b(2), 2, 5);
      break;
    case 6:
    case 8:
      if (b(3) == b(6) && lo_y <= b(6)) return coincide(b(3), 3, 6);
      if (b(4) == b(6) && b(6) < hi_y) return coincide(b(4), 4, 6);
      break;
    default:
      break;
  }
  return "";
}

}  // namespace semitri
