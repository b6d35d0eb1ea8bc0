// Lifetime and mobility laws of temperature and doping.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "run/settings.hpp"
#include "transport/material_laws.hpp"

namespace semitri {
namespace {

// The law runs from its third argument at zero doping down to its second at very high doping. At N
// = c the denominator 1 + (N / c)^d is 2 whatever d is, hence (10 + 1000) / 2 = 505.
TEST(DopingLaw, LimitsAndMidpoint) {
  EXPECT_DOUBLE_EQ(doping_law(0.0, 10.0, 1000.0, 1e17, 0.7), 1000.0);
  EXPECT_DOUBLE_EQ(doping_law(1e17, 10.0, 1000.0, 1e17, 0.7), 505.0);
  // The lower limit is only approached: (1e30 / 1e17)^0.7 is about 1.3e9, which leaves 990 /
  // 1.3e9, or roughly 8e-7, above 10.
  EXPECT_NEAR(doping_law(1e30, 10.0, 1000.0, 1e17, 0.7), 10.0, 1e-6);
}

// One node and one triangle per case, region 1.
struct LawCase {
  int code;
  double t;        // temperature of the node / triangle
  double doping;   // region doping
  double iondop;   // ionised dopants at the node(s)
  double want_n, want_p;
};

TEST(LifetimeLaw, Table) {
  struct Case {
    // Codes 31, 41, 131 and 241 take the doping from the node's iondop, their counterparts 3, 4,
    // 13 and 24 from the region. The rows set one source and leave the other at zero, or at a
    // value that would change the result, so reading the wrong one fails.
    int code;
    std::vector<double> p;
    double t, doping, iondop, want_n, want_p;
  };
  const std::vector<double> law3 = {1e-7, 1e-5, 1e16, 1.0};
  const std::vector<double> law4 = {1e-7, 1e-5, 1e16, 1.0, 2e-7, 2e-5, 1e17, 1.0};
  // Six values per carrier: four of the doping law, then reference temperature and exponent. At
  // 600 K both factors are 4, as (600 / 300)^2 and (600 / 150)^1. Code 13 applies the first six to
  // both carriers.
  const std::vector<double> law24 = {1e-7, 1e-5, 1e16, 1.0, 300.0, 2.0,
                                     2e-7, 2e-5, 1e17, 1.0, 150.0, 1.0};
  const double mid = 5.05e-6;                          // L(1e16) of law3: (a + b) / 2
  const double lp = 2e-7 + (2e-5 - 2e-7) / 1.1;        // L(1e16; 2e-7, 2e-5, 1e17, 1)
  const double k = std::pow(2.0, -1.5);
  const Case cases[] = {
      {1, {1e-6, -1.5, 300.0}, 300.0, 0.0, 0.0, 1e-6, 1e-6},  // T = p3: p1
      {1, {1e-6, -1.5, 300.0}, 600.0, 0.0, 0.0, 1e-6 * k, 1e-6 * k},
      {2, {1e-6, 2e-6, -1.5, 1.0, 300.0}, 600.0, 0.0, 0.0, 1e-6 * k, 4e-6},
      {3, law3, 300.0, -1e16, 0.0, mid, mid},
      {3, law3, 300.0, 0.0, 5e16, 1e-5, 1e-5},      // region doping, not iondop
      {31, law3, 300.0, 0.0, -1e16, mid, mid},      // iondop, not region doping
      {31, law3, 300.0, 1e16, 0.0, 1e-5, 1e-5},
      {4, law4, 300.0, 1e16, 0.0, mid, lp},
      {41, law4, 300.0, 0.0, 1e16, mid, lp},
      {13, law24, 600.0, 1e16, 0.0, 4.0 * mid, 4.0 * mid},
      {131, law24, 600.0, 0.0, 1e16, 4.0 * mid, 4.0 * mid},
      {24, law24, 600.0, 1e16, 0.0, 4.0 * mid, 4.0 * lp},
      {241, law24, 600.0, 0.0, -1e16, 4.0 * mid, 4.0 * lp},
      {0, law3, 300.0, 0.0, 0.0, 7.0, 8.0},  // no law: unchanged
  };
  for (const Case& c : cases) {
    // Fresh settings and mesh for each row, so that no lifetime or parameter carries over from the
    // previous code.
    Settings s;
    Mesh m;
    allocatemesh(m, 1, 0, 0, 1, 0);
    m.noderegion(1) = 1;
    m.iondop(1) = c.iondop;
    // Start values far from any lifetime in the table; code 0 must leave them as they are.
    m.taunnode(1) = 7.0;
    m.taupnode(1) = 8.0;
    s.doping.allocate(1);
    s.doping(1) = c.doping;
    s.taunrfunctype.allocate(1);
    s.taunrfunctype(1) = c.code;
    s.taunrfuncpar.allocate(20, 1);
    for (size_t j = 0; j < c.p.size(); ++j) s.taunrfuncpar(static_cast<int>(j) + 1, 1) = c.p[j];
    Array1<double> t(1);
    t(1) = c.t;
    std::ostringstream out;
    updatetaunrbyfunc(out, s, m, t);
    EXPECT_NEAR(m.taunnode(1), c.want_n, 1e-12 * c.want_n) << "code " << c.code;
    EXPECT_NEAR(m.taupnode(1), c.want_p, 1e-12 * c.want_p) << "code " << c.code;
  }
}

TEST(LifetimeLaw, NonFiniteValueStopsTheRun) {
  Settings s;
  Mesh m;
  allocatemesh(m, 1, 0, 0, 1, 0);
  m.noderegion(1) = 1;
  s.doping.allocate(1);
  s.taunrfunctype.allocate(1);
  s.taunrfunctype(1) = 1;
  s.taunrfuncpar.allocate(20, 1);
  // The exponent has to be fractional: T / T0 is -1 here, and an integer power of it would be
  // finite and raise no stop.
  s.taunrfuncpar(1, 1) = 1e-6, s.taunrfuncpar(2, 1) = 0.5, s.taunrfuncpar(3, 1) = 300.0;
  Array1<double> t(1);
  t(1) = -300.0;  // a negative temperature: (T / T0)^0.5 is NaN
  std::ostringstream out;
  EXPECT_THROW(updatetaunrbyfunc(out, s, m, t), RunStop);
  EXPECT_NE(out.str().find("region 1"), std::string::npos);
}

TEST(MobilityLaw, Table) {
  const LawCase cases[] = {
      {1, 300.0, 0.0, 0.0, 1400.0, 450.0},            // T at both references
      {2, 300.0, 0.0, 0.0, 1400.0, 450.0},            // N = 0: the second coefficients
      {2, 300.0, -1e17, 0.0, 705.0, 250.0},           // N = c: the midpoints
      {21, 300.0, 0.0, 1e17, 705.0, 250.0},           // vertex mean of iondop
      {3, 600.0, 1e17, 0.0, 705.0 * 0.5, 250.0 * 4.0},
      {31, 600.0, 0.0, -1e17, 705.0 * 0.5, 250.0 * 4.0},
      {0, 300.0, 0.0, 0.0, 11.0, 12.0},
  };
  for (const LawCase& c : cases) {
    Settings s;
    Mesh m;
    allocatemesh(m, 3, 1, 0, 1, 0);
    for (int k = 1; k <= 3; ++k) m.elemnode(k, 1) = k, m.iondop(k) = c.iondop;
    // Unequal vertices tell the mean from a single vertex: for 1e17 the nodes hold 3e17, 0 and 0,
    // and reading just one would give an electron mobility of 357.5 or 1400 instead of 705.
    m.iondop(1) = 3.0 * c.iondop, m.iondop(2) = 0.0, m.iondop(3) = 0.0;  // mean = iondop
    m.elemregion(1) = 1;
    // The mobility law reads its temperature from the mesh, whereas the lifetime law gets a node
    // array as an argument.
    m.telement(1) = c.t;
    m.munelem(1) = 11.0, m.mupelem(1) = 12.0;
    s.doping.allocate(1);
    s.doping(1) = c.doping;
    s.mubydopetype.allocate(1);
    s.mubydopetype(1) = c.code;
    s.mubydopepar.allocate(20, 1);
    double p[12];
    if (c.code == 1) {
      const double q[6] = {1400.0, -2.0, 300.0, 450.0, 1.0, 300.0};
      for (int k = 0; k < 6; ++k) p[k] = q[k];
    } else {
      // Doping laws: electrons 10 .. 1400, holes 50 .. 450, c = 1e17, d = 1;
      // temperature factors (T / 1200)^1 and (T / 300)^2 for code 3.
      const double q[12] = {10.0, 1400.0, 1e17, 1.0, 1200.0, 1.0,
                            50.0, 450.0,  1e17, 1.0, 300.0,  2.0};
      for (int k = 0; k < 12; ++k) p[k] = q[k];
    }
    for (int k = 1; k <= 12; ++k) s.mubydopepar(k, 1) = p[k - 1];
    // Without temperature factors the hole coefficients follow directly after the four of the
    // electrons, at 5 to 8 instead of 7 to 10, so these entries of the code 3 layout are
    // overwritten.
    if (c.code == 2 || c.code == 21) {
      s.mubydopepar(5, 1) = 50.0, s.mubydopepar(6, 1) = 450.0;
      s.mubydopepar(7, 1) = 1e17, s.mubydopepar(8, 1) = 1.0;
    }
    std::ostringstream out;
    updatemubydopet(out, s, m);
    EXPECT_NEAR(m.munelem(1), c.want_n, 1e-9 * c.want_n) << c.code;
    EXPECT_NEAR(m.mupelem(1), c.want_p, 1e-9 * c.want_p) << c.code;
  }
}

}  // namespace
}  // namespace semitri
