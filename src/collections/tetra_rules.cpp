/*
 * Integrates functions over tetrahedra, either from a stored table or with product rules built on
 * the spot. tetra_unit_table fills the order, points and weights that tetra_unit_integrate and
 * tetra_integrate then consume; tetra_rule64 and tetra_tproduct need no table from the caller. The
 * rules for a general tetrahedron form a weighted mean of f at mapped points and multiply it by
 * tetra_measure, so their combined weights must sum to 1. The product rules collapse a cube onto
 * the tetrahedron and absorb the shrinking volume element into the Gauss weights.
 */
#include "collections/tetra_rules.hpp"

#include <cmath>
#include <sstream>
#include <string>

#include "common/stop.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

// Gauss rules for the weight (1 + x)^2 on [-1, 1], orders 1 to 9 one after
// another (order n starts at entry n (n - 1) / 2).
constexpr double kX2Abscissa[45] = {
    0.5, -0.088303688022450578, 0.75497035468911724, -0.41000441977699677, 0.30599246792329623,
    0.85401195185370054, -0.59170283579354573, -0.034094590208735005, 0.52279852489627539,
    0.90299890110600534, -0.70210842589403284, -0.26866694526177354, 0.22022722586896134,
    0.65303935845660855, 0.93084212016356982, -0.77361123235512373, -0.43136225462342784,
    -0.018072826329504168, 0.39512616395421753, 0.73687211668402973, 0.94819088981266561,
    -0.82236633312600553, -0.547034493182875, -0.20004302655798586, 0.17199571080588051,
    0.51889174790388493, 0.79382194170390197, 0.95973445245319899, -0.85701792991981379,
    -0.63154340716656752, -0.3391045436487229, -0.011194156368978344, 0.31669601704559556,
    0.60904966302252017, 0.83419876502869779, 0.96780448089615793, -0.88249172842654842,
    -0.69487368402647464, -0.44653714348067086, -0.15938811270232625, 0.14109270922437441,
    0.4282178233215592, 0.67648096647185072, 0.86383094081246483, 0.97366822880577102};
// Pairs with kX2Abscissa entry by entry, so both tables must keep the same layout. Each order sums
// to 8/3, the integral of (1 + x)^2; for order 2, 0.80629 + 1.86038 = 2.66667.
constexpr double kX2Weight[45] = {
    2.6666666666666667, 0.80628705663860344, 1.8603796100280632, 0.23960562406864558,
    1.1699701540789282, 1.2570908885190929, 0.082817925999344522, 0.5490710973833846,
    1.1476703183937137, 0.88710732489022387, 0.032910601624792064, 0.25644480578369535,
    0.71360128977272, 1.0095916951992919, 0.65411827428616734, 0.014648606454954382,
    0.12576237747956041, 0.41031656903692968, 0.75661749398832963, 0.85901199789424506,
    0.5003096218126475, 0.0071415042695136544, 0.065303405058437556, 0.23537769031622892,
    0.50517102967113038, 0.73387042623836203, 0.72559059690148916, 0.39421201421150497,
    0.003748142272277578, 0.035796173704115264, 0.13797491024187986, 0.32651541110835219,
    0.54757746737322618, 0.68227815337551012, 0.614544746137781, 0.31823166245352448,
    0.0020900987721557035, 0.020595189164869785, 0.083248932634817896, 0.21074624722039869,
    0.38832502291605206, 0.55427516551843767, 0.62138855328444403, 0.52391629626717305,
    0.26208116088831777};

// 4-point Gauss rules on [0, 1], nodes increasing: for the weight (1 - s)
// (weights summing to 1/2) and for the weight (1 - o)^2 (summing to 1/3).
constexpr double kS[4] = {0.057104196114517682, 0.27684301363812383, 0.58359043236891682,
                          0.86024013565621945};
constexpr double kSWeight[4] = {0.13550691343148812, 0.20346456801027136, 0.12984754760823244,
                                0.031180970950008082};
// The factor (1 - o)^2 is already inside kOWeight, as (1 - s) is inside kSWeight; tetra_rule64
// must not multiply by them again.
constexpr double kO[4] = {0.048500549446997329, 0.23860073755186231, 0.5170472951043675,
                          0.79585141789677286};
constexpr double kOWeight[4] = {0.11088841561127798, 0.14345878979921421, 0.068633887172923075,
                                0.010352240749918065};

}  // namespace

// The magnitude makes the result independent of the order of the vertices, and four coplanar
// vertices give 0 up to rounding.
double tetra_absdet(const Array1<double>& x, const Array1<double>& y, const Array1<double>& z) {
  // Subtracting row 4 from rows 1 to 3 leaves the 3 x 3 determinant of the
  // edge vectors from vertex 4.
  const double a1 = x(1) - x(4), a2 = y(1) - y(4), a3 = z(1) - z(4);
  const double b1 = x(2) - x(4), b2 = y(2) - y(4), b3 = z(2) - z(4);
  const double c1 = x(3) - x(4), c2 = y(3) - y(4), c3 = z(3) - z(4);
  // Expansion along the first edge vector. For the vertices (1, 0, 0), (0, 1, 0), (0, 0, 1) and
  // the origin this is 1 * (1 * 1 - 0) = 1, from which tetra_measure gets 1/6.
  return std::abs(a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1));
}

double tetra_measure(const Array1<double>& x, const Array1<double>& y, const Array1<double>& z) {
  return tetra_absdet(x, y, z) / 6.0;
}

double tetra_unit_measure() { return 1.0 / 6.0; }

void tetra_unit_table(int rule, int& order, Array1<double>& xtab, Array1<double>& ytab,
                      Array1<double>& ztab, Array1<double>& weight) {
  // The counts must match the number of point calls in each case below, since the arrays are sized
  // from them and point does not check its index.
  static const int orders[8] = {0, 1, 4, 4, 10, 5, 8, 35};
  // Leaves before order or an array is touched. There is no stream to report to, so a caller that
  // wants to notice an illegal rule has to preset order.
  if (rule < 1 || rule > 7) return;
  order = orders[rule];
  ensure_extent(xtab, order);
  ensure_extent(ytab, order);
  ensure_extent(ztab, order);
  ensure_extent(weight, order);
  int i = 0;
  // Appends one point; i is raised before the store because the arrays start at 1.
  auto point = [&](double a, double b, double c, double w) {
    ++i;
    xtab(i) = a;
    ytab(i) = b;
    ztab(i) = c;
    weight(i) = w;
  };
  // Takes entries 1 to 4, so it has to come first in the rules that list their other points after
  // the vertices.
  auto vertices = [&](double w) {
    point(0.0, 0.0, 0.0, w);
    point(1.0, 0.0, 0.0, w);
    point(0.0, 1.0, 0.0, w);
    point(0.0, 0.0, 1.0, w);
  };
  const double third = 1.0 / 3.0, sixth = 1.0 / 6.0;
  switch (rule) {
    case 1:
      // The centroid: the one point at which weight 1 integrates every
      // linear function exactly. (The centroid of a face, (1/3, 1/3, 1/3),
      // got even the integral of x wrong.)
      point(0.25, 0.25, 0.25, 1.0);
      break;
    case 2:
      vertices(0.25);
      break;
    case 3: {
      // a + 3 b = 1, so the implied fourth coordinate of (b, b, b) is a, and the four points are
      // images of each other under exchange of vertices.
      const double a = 0.5854102, b = 0.1381966;
      point(a, b, b, 0.25);
      point(b, a, b, 0.25);
      point(b, b, a, 0.25);
      point(b, b, b, 0.25);
      break;
    }
    case 4:
      // The vertices carry negative weight: 4 * (-0.05) + 6 * 0.2 = 1. A nonnegative f that is
      // large near a vertex can therefore give a negative sum.
      vertices(-0.05);
      point(0.5, 0.0, 0.0, 0.2);
      point(0.0, 0.5, 0.0, 0.2);
      point(0.0, 0.0, 0.5, 0.2);
      point(0.5, 0.5, 0.0, 0.2);
      point(0.5, 0.0, 0.5, 0.2);
      point(0.0, 0.5, 0.5, 0.2);
      break;
    case 5:
      // The centroid has weight -0.8, balanced by four points at 0.45: -0.8 + 1.8 = 1. Each of the
      // four has one of its four barycentric coordinates at 1/2 and the rest at 1/6.
      point(0.25, 0.25, 0.25, -0.8);
      point(0.5, sixth, sixth, 0.45);
      point(sixth, 0.5, sixth, 0.45);
      point(sixth, sixth, 0.5, 0.45);
      point(sixth, sixth, sixth, 0.45);
      break;
    case 6:
      vertices(0.025);
      // Centroids of the four faces; the last one lies on the slanted face x + y + z = 1. The
      // weights give 4 * 0.025 + 4 * 0.225 = 1.
      point(third, third, 0.0, 0.225);
      point(third, 0.0, third, 0.225);
      point(0.0, third, third, 0.225);
      point(third, third, third, 0.225);
      break;
    // Rule 7, the one value left after the range check. Its points are those whose four
    // barycentric coordinates are multiples of 1/4: 4 vertices, 12 quarter points, 6 midpoints, 12
    // face points and the centroid, 35 in all.
    default: {
      const double wv = -0.011904761904761904, wq = 0.0380952380952381,
                   wm = -0.02857142857142857, wc = 0.3047619047619048;
      vertices(wv);
      // Points at 1/4 and 3/4 along the edges.
      point(0.25, 0.0, 0.0, wq);
      point(0.0, 0.25, 0.0, wq);
      point(0.0, 0.0, 0.25, wq);
      point(0.75, 0.0, 0.0, wq);
      point(0.75, 0.25, 0.0, wq);
      point(0.75, 0.0, 0.25, wq);
      point(0.0, 0.75, 0.0, wq);
      point(0.25, 0.75, 0.0, wq);
      point(0.0, 0.75, 0.25, wq);
      point(0.0, 0.0, 0.75, wq);
      point(0.25, 0.0, 0.75, wq);
      point(0.0, 0.25, 0.75, wq);
      // Edge midpoints.
      point(0.5, 0.0, 0.0, wm);
      point(0.0, 0.5, 0.0, wm);
      point(0.0, 0.0, 0.5, wm);
      point(0.5, 0.5, 0.0, wm);
      point(0.5, 0.0, 0.5, wm);
      point(0.0, 0.5, 0.5, wm);
      // Interior points of the faces.
      point(0.25, 0.25, 0.0, wq);
      point(0.5, 0.25, 0.0, wq);
      point(0.25, 0.5, 0.0, wq);
      point(0.25, 0.0, 0.25, wq);
      point(0.5, 0.0, 0.25, wq);
      point(0.0, 0.25, 0.25, wq);
      point(0.5, 0.25, 0.25, wq);
      point(0.0, 0.5, 0.25, wq);
      point(0.25, 0.5, 0.25, wq);
      point(0.25, 0.0, 0.5, wq);
      point(0.0, 0.25, 0.5, wq);
      point(0.25, 0.25, 0.5, wq);
      point(0.25, 0.25, 0.25, wc);
      break;
    }
  }
}

void tetra_unit_integrate(const Integrand3& f, int order, const Array1<double>& xtab,
                          const Array1<double>& ytab, const Array1<double>& ztab,
                          const Array1<double>& weight, double& result) {
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) sum += weight(i) * f(xtab(i), ytab(i), ztab(i));
  // The weights sum to 1, so the sum is a mean and the unit volume 1/6 turns it into the integral.
  // This differs from square_unit_integrate, which returns the mean itself.
  result = sum / 6.0;
}

void tetra_integrate(const Integrand3& f, const Array1<double>& x, const Array1<double>& y,
                     const Array1<double>& z, int order, const Array1<double>& xtab,
                     const Array1<double>& ytab, const Array1<double>& ztab,
                     const Array1<double>& weight, double& result) {
  auto map = [](const Array1<double>& v, double a, double b, double c) {
    // The four coefficients sum to 1, so the map is affine and keeps the degree of exactness. The
    // table point (0, 0, 0) lands on vertex 4, and (1/4, 1/4, 1/4) on the average of the vertices.
    return a * v(1) + b * v(2) + c * v(3) + (1.0 - a - b - c) * v(4);
  };
  double sum = 0.0;
  for (int i = 1; i <= order; ++i) {
    const double a = xtab(i), b = ytab(i), c = ztab(i);
    sum += weight(i) * f(map(x, a, b, c), map(y, a, b, c), map(z, a, b, c));
  }
  result = tetra_measure(x, y, z) * sum;
}

void tetra_rule64(const Integrand3& f, const Array1<double>& x, const Array1<double>& y,
                  const Array1<double>& z, double& result) {
  Array1<double> t(4), wt(4);
  std::ostringstream unused;  // order 4 is always legal
  legendre_set(unused, 4, t, wt);
  auto map = [](const Array1<double>& v, double c1, double c2, double c3) {
    return c1 * v(1) + c2 * v(2) + c3 * v(3) + (1.0 - c1 - c2 - c3) * v(4);
  };
  double sum = 0.0;
  for (int i = 1; i <= 4; ++i) {
    // Moves the Legendre rule from [-1, 1] to [0, 1]; halving the weights makes them sum to 1.
    const double u = (t(i) + 1.0) / 2.0, wu = wt(i) / 2.0;
    for (int j = 0; j < 4; ++j) {
      const double s = kS[j];
      for (int k = 0; k < 4; ++k) {
        const double o = kO[k];
        // Collapsed coordinates: o is the share of vertex 1, s divides what is left, and u divides
        // the rest between vertices 3 and 4. The volume element is (1 - s)(1 - o)^2, which the s
        // and o weights carry. With o = 1/4, s = 1/3, u = 1/2 all four shares are 1/4, the
        // centroid.
        const double c1 = o, c2 = s * (1.0 - o), c3 = u * (1.0 - s) * (1.0 - o);
        // The three weight sets sum to 1, 1/2 and 1/3, product 1/6; the factor 6 restores a total
        // of 1.
        sum += 6.0 * wu * kSWeight[j] * kOWeight[k] *
               f(map(x, c1, c2, c3), map(y, c1, c2, c3), map(z, c1, c2, c3));
      }
    }
  }
  result = tetra_measure(x, y, z) * sum;
}

void tetra_tproduct(std::ostream& out, const Integrand3& f, int order, const Array1<double>& x,
                    const Array1<double>& y, const Array1<double>& z, double& result) {
  // The upper limit comes from the tables of legendre_set_x2, which end at order 9. Checking here
  // also comes before the arrays are sized by order.
  if (order < 1 || order > 9)
    stop_run(out, {"", "TETRA_TPRODUCT - Fatal error!",
                   "  The quadrature rule orders must be between 1 and 9.",
                   "  The input value was NORDER = " + std::to_string(order)});
  Array1<double> xa(order), wa(order), xb(order), wb(order), xc(order), wc(order);
  legendre_set(out, order, xa, wa);
  legendre_set_x1(out, order, xb, wb);
  legendre_set_x2(out, order, xc, wc);
  // With x = 2 t - 1, dx gives a factor 2 and each power of 1 + x another 2. The weights for the
  // powers 0, 1 and 2 are therefore divided by 2, 4 and 8, and sum to 1, 1/2 and 1/3 on [0, 1].
  for (int i = 1; i <= order; ++i) {
    xa(i) = (xa(i) + 1.0) / 2.0;
    xb(i) = (xb(i) + 1.0) / 2.0;
    xc(i) = (xc(i) + 1.0) / 2.0;
    wa(i) /= 2.0;
    wb(i) /= 4.0;
    wc(i) /= 8.0;
  }
  auto map = [](const Array1<double>& v, double a, double b, double c) {
    // c = 0 gives vertex 1 whatever a and b are; c = 1, b = 0 gives vertex 2; with b = c = 1, a
    // runs from vertex 3 to vertex 4. The volume element is b c^2, so xb and xc must stay tied to
    // b and c. Order 1 has a = 1/2, b = 2/3, c = 3/4, the centroid.
    return v(1) + c * (v(2) + b * ((v(3) - v(2)) + a * (v(4) - v(3))) - v(1));
  };
  double sum = 0.0;
  // Calls f order^3 times, 729 times at order 9.
  for (int k = 1; k <= order; ++k)
    for (int j = 1; j <= order; ++j)
      for (int i = 1; i <= order; ++i) {
        const double a = xa(i), b = xb(j), c = xc(k);
        sum += 6.0 * wa(i) * wb(j) * wc(k) * f(map(x, a, b, c), map(y, a, b, c), map(z, a, b, c));
      }
  result = tetra_measure(x, y, z) * sum;
}

void legendre_set_x2(std::ostream& out, int norder, Array1<double>& x, Array1<double>& w) {
  if (norder < 1 || norder > 9)
    stop_run(out, {"", "LEGENDRE_SET_X2 - Fatal error!",
                   "  Illegal input value of NORDER = " + std::to_string(norder)});
  // Counts the entries of the lower orders: order 3 skips 3 and reads indices 3 to 5, order 9 ends
  // at 44, the last entry. The caller's x and w must already hold norder entries, as nothing is
  // resized here.
  const int first = norder * (norder - 1) / 2;
  for (int i = 1; i <= norder; ++i) {
    x(i) = kX2Abscissa[first + i - 1];
    w(i) = kX2Weight[first + i - 1];
  }
}

}  // namespace semitri
