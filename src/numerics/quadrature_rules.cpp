// The fixed symmetric rules on the unit triangle of triangle_unit_set. Each
// rule is a list of orbits of barycentric triples; every point of an orbit
// has the orbit's weight, and the weights of a rule sum to 1.
//
//   rule points degree structure
//    1     1     1    centroid
//    2     3     2    orbit (2/3, 1/6, 1/6)
//    3     3     2    edge midpoints
//    4     4     3    centroid (weight -27/48), orbit (0.6, 0.2, 0.2)
//    5     6     3    one 6-point orbit
//    6     6     3    edge midpoints, orbit (2/3, 1/6, 1/6)
//    7     6     4    two 3-point orbits
//    8     7     4    centroid (3/8), one 6-point orbit (5/48)
//    9     7     5    centroid, orbits (1 - 2a, a, a), a = (6 -+ sqrt 15)/21
//   10     9     5    one 3-point orbit, one 6-point orbit
//   11    12     6    two 3-point orbits, one 6-point orbit
//   12    13     7    two 3-point orbits, one 6-point orbit, centroid (negative)
//   13     7     3    centroid, vertices, edge midpoints
//   14    16     7    collapsed product rule of order 4
//   15    64    15    collapsed product rule of order 8
//   16    19     8    centroid, four 3-point orbits, one 6-point orbit
//   17    19     9    centroid, four 3-point orbits, one 6-point orbit
//   18    28    11    centroid, five 3-point orbits, two 6-point orbits (one on the edges)
//   19    37    13    centroid, six 3-point orbits, three 6-point orbits
//
// The irrational orbit values were solved to full double precision from the
// moment equations of the symmetric polynomials up to the rule's degree.
#include <cmath>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {

namespace {

struct Orbit {
  int kind;      // 1 centroid, 3: (a, b, b) with b = (1 - a)/2, 6: (a, b, 1 - a - b),
                 // 2: (a, 1 - a, 0) on the edges (6 points)
  double a, b;   // the orbit's coordinates (b unused for kinds 1 and 3)
  double w;      // weight of each point
};

void expand(const std::vector<Orbit>& orbits, int& npt, Array1<double>& x, Array1<double>& y,
            Array1<double>& w) {
  npt = 0;
  auto add = [&](double l1, double l2, double wt) {
    ++npt;
    x(npt) = l1;
    y(npt) = l2;
    w(npt) = wt;
  };
  for (const Orbit& o : orbits) {
    if (o.kind == 1) {
      add(1.0 / 3.0, 1.0 / 3.0, o.w);
    } else if (o.kind == 3) {
      const double b = (1.0 - o.a) / 2.0;
      add(o.a, b, o.w);
      add(b, o.a, o.w);
      add(b, b, o.w);
    } else {
      const double a = o.a, b = o.kind == 2 ? 1.0 - o.a : o.b;
      const double c = o.kind == 2 ? 0.0 : 1.0 - o.a - o.b;
      add(a, b, o.w);
      add(b, a, o.w);
      add(a, c, o.w);
      add(c, a, o.w);
      add(b, c, o.w);
      add(c, b, o.w);
    }
  }
}

// The collapsed product rule of order n with the factor of the weight 1 + x
// rounded to 10 decimals, as these two rules hold it.
void product_rule_10_digits(std::ostream& out, int n, int& npt, Array1<double>& x,
                            Array1<double>& y, Array1<double>& w) {
  Array1<double> b(n), bw(n), a(n), aw(n);
  legendre_set(out, n, b, bw);
  legendre_set_x1(out, n, a, aw);
  auto round10 = [](double v) { return std::round(v * 1e10) / 1e10; };
  npt = n * n;
  for (int i = 1; i <= n; ++i) {
    const double s = round10((a(i) + 1.0) / 2.0), sw = round10(aw(i) / 2.0);
    for (int j = 1; j <= n; ++j) {
      const int k = (i - 1) * n + j;
      const double t = (b(j) + 1.0) / 2.0, tw = bw(j) / 2.0;
      x(k) = 1.0 - s;
      y(k) = s * t;
      w(k) = sw * tw;
    }
  }
}

std::vector<Orbit> rule_orbits(int rule) {
  const double third = 1.0 / 3.0;
  switch (rule) {
    case 1: return {{1, third, 0, 1.0}};
    case 2: return {{3, 2.0 / 3.0, 0, third}};
    case 3: return {{3, 0.0, 0, third}};
    case 4: return {{1, third, 0, -27.0 / 48.0}, {3, 0.6, 0, 25.0 / 48.0}};
    case 5: return {{6, 0.65902762237409221518, 0.2319333685530305725, 1.0 / 6.0}};
    case 6: return {{3, 0.0, 0, 1.0 / 30.0}, {3, 2.0 / 3.0, 0, 0.3}};
    case 7:
      return {{3, 0.10810301816807022736, 0, 0.2233815896780114657},
              {3, 0.81684757298045851308, 0, 0.10995174365532186764}};
    case 8:
      return {{1, third, 0, 3.0 / 8.0},
              {6, 0.73671249896843470346, 0.23793236647243354549, 5.0 / 48.0}};
    case 9: {
      const double r15 = std::sqrt(15.0);
      const double a1 = (6.0 - r15) / 21.0, a2 = (6.0 + r15) / 21.0;
      return {{1, third, 0, 9.0 / 40.0},
              {3, 1.0 - 2.0 * a1, 0, (155.0 - r15) / 1200.0},
              {3, 1.0 - 2.0 * a2, 0, (155.0 + r15) / 1200.0}};
    }
    case 10:
      return {{3, 0.12494950323323226535, 0, 0.20595050476088660301},
              {6, 0.79711265186007080142, 0.037477420750087775659, 0.063691414286223365161}};
    case 11:
      return {{3, 0.87382197101699554332, 0, 0.050844906370206816921},
              {3, 0.50142650965817915742, 0, 0.11678627572637936603},
              {6, 0.053145049844816947353, 0.31035245103378440542, 0.082851075618373575194}};
    case 12:
      return {{3, 0.47930806784192034615, 0, 0.17561525743320781175},
              {3, 0.86973979419556837692, 0, 0.05334723560883849127},
              {6, 0.048690315425316411793, 0.31286549600487386141, 0.07711376089025714026},
              {1, third, 0, -0.14957004446768175063}};
    case 13:
      return {{1, third, 0, 0.45}, {3, 1.0, 0, 0.05}, {3, 0.0, 0, 2.0 / 15.0}};
    case 16:
      return {{1, third, 0, 0.044122899859982541884},
              {3, 0.16624540330387902331, 0, 0.076475361562215710927},
              {3, 0.033313402572945725665, 0, 0.048327400493817563627},
              {3, 0.91538983360099949841, 0, 0.023292231120584672821},
              {3, 0.60591377349135375644, 0, 0.073985177207826045038},
              {6, 0.041892331624815517595, 0.21517897705701013155, 0.048272764831114246813}};
    case 17:
      return {{1, third, 0, 0.097135796282798833819},
              {3, 0.020634961602524744433, 0, 0.031334700227139070537},
              {3, 0.12582081701412672546, 0, 0.077827541004774279317},
              {3, 0.62359292876193453952, 0, 0.079647738927210253033},
              {3, 0.91054097321109458027, 0, 0.025577675658698031262},
              {6, 0.036838412054736283635, 0.22196298916076569568, 0.043283539377289377289}};
    case 18:
      return {{1, third, 0, 0.087977301162232238798},
              {3, 0.81142499470415500874, 0, 0.038081571993934937515},
              {3, 0.12218438859901580988, 0, 0.069329138705535899842},
              {3, 0.010726449965572372517, 0, 0.018855448056131292058},
              {3, 0.58531323477097733309, 0, 0.072159697544739526124},
              {3, 0.94802171814342520948, 0, 0.0087443115537360230495},
              {6, 0.27722066752827915515, 0.044841677589130443309, 0.041056315429288566642},
              {2, 0.14112971871736329596, 0, 0.0073623837833005542643}};
    case 19:
      return {{1, third, 0, 0.052535395650459190461},
              {3, 0.0099069079866779579235, 0, 0.011281174598034729285},
              {3, 0.062556536536269996343, 0, 0.031413941268708409415},
              {3, 0.17093845499102769668, 0, 0.047077673673341600297},
              {3, 0.54122069685130257277, 0, 0.047373764895655737956},
              {3, 0.7711378828562420639, 0, 0.031169428623755039751},
              {3, 0.95037858617049876203, 0, 0.0079753429351171243139},
              {6, 0.094832908740483782649, 0.26880969390325463639, 0.036846300484168511467},
              {6, 0.018093995511551801761, 0.29172730085250951105, 0.01739601588037199763},
              {6, 0.02223513182832603789, 0.12635398391359216532, 0.015522788029743305317}};
    default: return {};
  }
}

}  // namespace

void triangle_unit_set(std::ostream& out, int rule, int& npt, Array1<double>& x,
                       Array1<double>& y, Array1<double>& w) {
  if (rule < 1 || rule > 19)
    stop_run(out, {"", "TRIANGLE_UNIT_SET - Fatal error!",
                   "  Illegal value of RULE = " + std::to_string(rule)});
  if (rule == 14) return product_rule_10_digits(out, 4, npt, x, y, w);
  if (rule == 15) return product_rule_10_digits(out, 8, npt, x, y, w);
  expand(rule_orbits(rule), npt, x, y, w);
}

}  // namespace semitri
