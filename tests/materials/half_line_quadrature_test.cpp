// The adaptive half-line integrator and the Fermi integral built on it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "common/stop.hpp"
#include "materials/fermi_integral.hpp"
#include "materials/half_line_quadrature.hpp"

namespace semitri {
namespace {

struct Integration {
  double result = -1, abserr = -1;
  int neval = -1, ier = -1, last = -1;
  std::string report;
};

Integration integrate(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                      int limit, int lenw) {
  Integration r;
  Array1<int> iwork(std::max(1, limit));
  Array1<double> work(std::max(1, lenw));
  std::ostringstream os;
  integratehalfline(f, bound, inf, epsabs, epsrel, r.result, r.abserr, r.neval, r.ier, limit,
                    lenw, r.last, iwork, work, &os);
  r.report = os.str();
  return r;
}

Integration fermi(double eta, int limit = 4000) {
  return integrate([eta](double x) { return fermiintegrand(x, eta); }, 0.0, 1, 1e-16, 1e-10,
                   limit, 4 * limit);
}

// Reference values of F(eta) and dF/deta (unnormalised), from the
// polylogarithm form F = Gamma(3/2) (-Li_{3/2}(-e^eta)), with the number of
// subintervals the scheme needs at the tolerances of the Fermi integral.
struct FermiCase {
  double eta, f, df;
  int subintervals;
};
constexpr FermiCase kFermiCases[] = {
    {-40, 3.765005929901206e-18, 3.765005929901206e-18, 2},
    {-20, 1.826649836368407e-9, 1.826649835037277e-9, 11},
    {-10, 4.023399436689394e-5, 4.023334858056867e-5, 12},
    {-5, 0.005957176905178477, 0.005943055477113902, 12},
    {-2, 0.1145878239252631, 0.1095958037930899, 12},
    {-1, 0.2905008961699176, 0.2605751915539956, 12},
    {0, 0.678093895153101, 0.5360774649700957, 12},
    {1, 1.396375280666564, 0.9102056785734813, 12},
    {2, 2.50245782600714, 1.297697291644239, 13},
    {5, 7.837976057293097, 2.191628217355785, 16},
    {10, 21.34447149235518, 3.148568622266924, 19},
    {20, 59.81279537035803, 4.467486333083485, 23},
    {100, 666.7489204792392, 9.999588588622528, 29},
    {500, 7453.596706970281, 22.36064299251865, 37},
};

TEST(FermiIntegral, MatchesReferenceValuesAndSubdivision) {
  for (const FermiCase& c : kFermiCases) {
    SCOPED_TRACE("eta = " + std::to_string(c.eta));
    double f = 0, df = 0;
    std::ostringstream os;
    const auto status = fermiintegral(c.eta, f, df, os);
    EXPECT_EQ(status, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(os.str(), "");
    // Ten digits where F is above about 1e-6; a few ppm at the absolute
    // tolerance floor (eta = -40).
    const double ftol = c.eta >= -20 ? 1e-10 : 1e-5;
    const double dftol = c.eta >= -20 ? (c.eta <= 20 ? 1e-8 : 2e-8) : 1e-5;
    EXPECT_NEAR(f / c.f, 1.0, ftol);
    EXPECT_NEAR(df / c.df, 1.0, dftol);
    // The subdivision path of the scheme: N subintervals, 30N - 15 calls.
    const Integration r = fermi(c.eta);
    EXPECT_EQ(r.ier, 0);
    EXPECT_EQ(r.last, c.subintervals);
    EXPECT_EQ(r.neval, 30 * c.subintervals - 15);
    EXPECT_EQ(r.result, f);
  }
}

TEST(FermiIntegral, ClosedFormsAndLimits) {
  double f = 0, df = 0;
  std::ostringstream os;
  // F(0) = sqrt(pi)/2 (1 - 2^-1/2) zeta(3/2).
  fermiintegral(0.0, f, df, os);
  EXPECT_NEAR(f, 0.67809389515310101, 1e-13);
  EXPECT_NEAR(df, 0.53607746497009570, 1e-9);
  // Non-degenerate end: dF/F is 1 to about nine digits, the three
  // integrations erring alike.
  fermiintegral(-40.0, f, df, os);
  EXPECT_NEAR(f / (std::sqrt(std::numbers::pi) / 2 * std::exp(-40.0)), 1.0, 1e-5);
  EXPECT_NEAR(df / f, 1.0, 1e-8);
  // Degenerate end: Sommerfeld expansions.
  const double eta = 500.0;
  fermiintegral(eta, f, df, os);
  const double pi2 = std::numbers::pi * std::numbers::pi;
  EXPECT_NEAR(f / (2.0 / 3.0 * std::pow(eta, 1.5) * (1 + pi2 / (8 * eta * eta))), 1.0, 1e-10);
  EXPECT_NEAR(df / (std::sqrt(eta) * (1 - pi2 / (24 * eta * eta))), 1.0, 1e-8);
}

TEST(FermiIntegral, DerivativeAgreesWithIntegralOfIntegrandDerivative) {
  for (double eta : {-3.0, 0.5, 7.0}) {
    double f = 0, df = 0;
    std::ostringstream os;
    fermiintegral(eta, f, df, os);
    const Integration d = integrate([eta](double x) { return fermiintegrandderiv(x, eta); },
                                    0.0, 1, 1e-16, 1e-12, 4000, 16000);
    EXPECT_EQ(d.ier, 0);
    EXPECT_NEAR(df / d.result, 1.0, 1e-8) << eta;
  }
}

TEST(HalfLineIntegrator, KnownIntegralsOverEveryRange) {
  struct Case {
    const char* what;
    double (*f)(double);
    double bound;
    int inf;
    double exact;
  };
  const Case cases[] = {
      {"exp(-x) on (0, inf)", [](double x) { return std::exp(-x); }, 0.0, 1, 1.0},
      {"exp(-x) on (2, inf)", [](double x) { return std::exp(-x); }, 2.0, 1, std::exp(-2.0)},
      {"exp(x) on (-inf, 1)", [](double x) { return std::exp(x); }, 1.0, -1, std::exp(1.0)},
      {"1/(1+x^2) on the line", [](double x) { return 1.0 / (1.0 + x * x); }, 5.0, 2,
       std::numbers::pi},
      {"exp(-x^2) on the line", [](double x) { return std::exp(-x * x); }, 0.0, 2,
       std::sqrt(std::numbers::pi)},
      // A slowly decaying, singular integrand that needs the extrapolation.
      {"1/(sqrt(x)(1+x)) on (0, inf)", [](double x) { return 1.0 / (std::sqrt(x) * (1.0 + x)); },
       0.0, 1, std::numbers::pi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Integration r = integrate(c.f, c.bound, c.inf, 0.0, 1e-10, 100, 400);
    EXPECT_EQ(r.ier, 0);
    EXPECT_NEAR(r.result, c.exact, 1e-9 * std::abs(c.exact));
    EXPECT_LE(std::abs(r.result - c.exact), std::max(r.abserr, 1e-15));
    EXPECT_EQ(r.neval, (30 * r.last - 15) * (c.inf == 2 ? 2 : 1));
  }
}

TEST(HalfLineIntegrator, StatusesAndReports) {
  const auto fd = [](double x) { return fermiintegrand(x, 0.0); };
  // Invalid input evaluates nothing: status 6, zero outputs, level 1.
  struct Bad {
    int limit, lenw;
    double epsabs, epsrel;
  };
  for (const Bad& b : {Bad{0, 0, 1e-16, 1e-10}, Bad{10, 30, 1e-16, 1e-10},
                       Bad{10, 40, 0.0, 1e-30}}) {
    const Integration r = integrate(fd, 0.0, 1, b.epsabs, b.epsrel, b.limit, b.lenw);
    EXPECT_EQ(r.ier, 6);
    EXPECT_EQ(r.result, 0.0);
    EXPECT_EQ(r.abserr, 0.0);
    EXPECT_EQ(r.neval, 0);
    EXPECT_EQ(r.last, 0);
    EXPECT_EQ(r.report, " Exitting with error set to  6  with level  1\n");
  }
  // A limit of one: the single rule application, status 1, level 0.
  const Integration one = integrate(fd, 0.0, 1, 1e-16, 1e-10, 1, 4);
  EXPECT_EQ(one.ier, 1);
  EXPECT_EQ(one.neval, 15);
  EXPECT_EQ(one.last, 1);
  EXPECT_NEAR(one.result, 0.678093895153101, 1e-2);
  EXPECT_EQ(one.report, " Exitting with error set to  1  with level  0\n");
  // A zero integrand: one application, status 0, no report.
  const Integration zero = integrate([](double) { return 0.0; }, 0.0, 1, 1e-16, 1e-10, 10, 40);
  EXPECT_EQ(zero.ier, 0);
  EXPECT_EQ(zero.result, 0.0);
  EXPECT_EQ(zero.abserr, 0.0);
  EXPECT_EQ(zero.neval, 15);
  EXPECT_EQ(zero.last, 1);
  EXPECT_EQ(zero.report, "");
  // The list variant gives the same results without a report.
  Array1<double> al(4000), bl(4000), rl(4000), el(4000);
  Array1<int> io(4000);
  double result = 0, abserr = 0;
  int neval = 0, ier = 0, last = 0;
  integratehalfline2(fd, 0.0, 1, 1e-16, 1e-10, 4000, result, abserr, neval, ier, al, bl, rl, el,
                     io, last);
  const Integration full = fermi(0.0);
  EXPECT_EQ(result, full.result);
  EXPECT_EQ(abserr, full.abserr);
  EXPECT_EQ(neval, full.neval);
  EXPECT_EQ(last, full.last);
}

TEST(EpsilonExtrapolation, ShortAndFullTables) {
  Array1<double> tab(52), last3(3);
  double value = 0, err = 0;
  int nres = 0;
  // One or two entries: the last entry, no estimate, one more step counted.
  for (int n0 : {1, 2}) {
    tab.fill(0.0);
    tab(1) = 1.5;
    tab(2) = 1.25;
    int n = n0;
    const int before = nres;
    epsilonextrapolate(n, tab, value, err, last3, nres);
    EXPECT_EQ(n, n0);
    EXPECT_EQ(value, tab(n0));
    EXPECT_EQ(nres, before + 1);
    EXPECT_EQ(err, std::numeric_limits<double>::max());
  }
  // Partial sums of a slowly converging alternating series (ln 2), added one
  // at a time as the integrator does: the algorithm accelerates them.
  tab.fill(0.0);
  last3.fill(0.0);
  double s = 0;
  int n = 0;
  nres = 0;
  for (int k = 1; k <= 10; ++k) {
    s += (k % 2 == 1 ? 1.0 : -1.0) / k;
    tab(++n) = s;
    epsilonextrapolate(n, tab, value, err, last3, nres);
  }
  EXPECT_NEAR(s, std::log(2.0), 0.05);
  EXPECT_NEAR(value, std::log(2.0), 1e-6);
  // An irregular sequence fills the table; a full table whose sweep does not
  // converge keeps 49 entries.
  tab.fill(0.0);
  last3.fill(0.0);
  n = 0;
  nres = 0;
  uint32_t seed = 12345;
  int full = 0;
  for (int k = 1; k <= 80; ++k) {
    seed = seed * 1664525u + 1013904223u;
    tab(++n) = 1.0 + seed / 4294967296.0;
    const int before = n;
    epsilonextrapolate(n, tab, value, err, last3, nres);
    ASSERT_LE(n, 50);
    if (before == 50) {
      EXPECT_EQ(n, 49);
      ++full;
    }
  }
  EXPECT_GT(full, 0);
}

TEST(MachineConstants, ValuesAndBadIndex) {
  std::ostringstream os;
  EXPECT_EQ(d1mach(4, os), std::ldexp(1.0, -52));
  EXPECT_EQ(d1mach(3, os), std::ldexp(1.0, -53));
  EXPECT_EQ(d1mach(1, os), std::ldexp(1.0, -1022));
  EXPECT_EQ(d1mach(2, os), std::numeric_limits<double>::max());
  EXPECT_NEAR(d1mach(5, os), std::log10(2.0), 1e-16);
  for (int bad : {0, 6}) {
    std::ostringstream out;
    try {
      d1mach(bad, out);
      ADD_FAILURE() << "no stop for index " << bad;
    } catch (const RunStop& stop) {
      EXPECT_EQ(stop.status(), 1);
    }
    EXPECT_EQ(out.str(), " D1MACH(I): I = " + std::to_string(bad) + "  is out of bounds.\n");
  }
}

TEST(PackIntPair, WrapsInThirtyTwoBits) {
  int32_t a = 0, a1 = 0;
  packintpair(a, a1, 0, 1, 2);
  EXPECT_EQ(a1, 1);
  EXPECT_EQ(a, (1 << 24) + 2);
  packintpair(a, a1, 256, 7, 0);
  EXPECT_EQ(a1, 7);  // 256 * 2^24 wraps to 0
  EXPECT_EQ(a, 7 << 24);
}

}  // namespace
}  // namespace semitri
