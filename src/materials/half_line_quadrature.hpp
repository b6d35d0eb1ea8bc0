// Globally adaptive quadrature over a half line or the whole line: the
// range is mapped onto (0, 1] by x = bound + (1 - t)/t, every subinterval is
// integrated with the 15-point Gauss-Kronrod rule, the subinterval with the
// largest error estimate is bisected next, and the sequence of partial sums
// is accelerated with Wynn's epsilon algorithm.
//
// The routines keep no state: the integrand carries its own parameters (a
// lambda capturing them), so several integrations may run at once in
// different threads, each with its own work arrays.
#pragma once

#include <concepts>
#include <cstdint>
#include <ostream>
#include <type_traits>

#include "common/array.hpp"

namespace semitri {

// A non-owning reference to a callable double(double). The callable must
// outlive the reference (pass a lambda straight into the call).
class RealFunction {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, RealFunction> &&
             std::is_invocable_r_v<double, const F&, double>)
  RealFunction(const F& f)  // NOLINT: implicit on purpose
      : obj_(&f), call_([](const void* o, double x) -> double {
          return (*static_cast<const F*>(o))(x);
        }) {}
  double operator()(double x) const { return call_(obj_, x); }

 private:
  const void* obj_;
  double (*call_)(const void*, double);
};

// Machine constants of IEEE double precision: 1 the smallest positive normal
// number, 2 the largest finite number, 3 2^-53, 4 2^-52 (the machine
// epsilon), 5 log10(2). Any other index prints
// " D1MACH(I): I = i  is out of bounds." and stops the run (status 1).
double d1mach(int i, std::ostream& os);

// One 15-point Gauss-Kronrod application on the subinterval (a, b] of the
// mapped range. inf: 1 for (bound, +inf), -1 for (-inf, bound), 2 for the
// whole line (bound ignored by the caller, who passes 0). Gives the integral,
// its error estimate, resabs (integral of |g|) and resasc (integral of
// |g - mean|).
void kronrodhalfline(RealFunction f, double bound, int inf, double a, double b,
                     double& result, double& abserr, double& resabs, double& resasc);

// One step of Wynn's epsilon algorithm on the table epstab (52 entries, n in
// use, n + 1 and n + 2 as scratch). res3la holds the last three results and
// nres counts the steps. n may be lowered.
void epsilonextrapolate(int& n, Array1<double>& epstab, double& result, double& abserr,
                        Array1<double>& res3la, int& nres);

// Keeps the ordering list iord in descending order of the error estimates
// elist after subinterval maxerr was bisected and subinterval last added.
// Gives the new maxerr, its error ermax and its list position nrmax.
void sorterrorlist(int limit, int last, int& maxerr, double& ermax, const Array1<double>& elist,
                   Array1<int>& iord, int& nrmax);

// The adaptive integration with its work arrays: iwork needs limit entries,
// work lenw >= 4*limit entries (left ends, right ends, integrals and errors
// of the subintervals, limit each). Status ier: 0 success, 1 subinterval
// limit, 2 roundoff, 3 bad integrand behaviour, 4 no convergence of the
// extrapolation, 5 divergent, 6 invalid input (all outputs 0). A non-zero
// status is reported on `report` (when given) as
// " Exitting with error set to  ier  with level  lvl" (level 1 for status 6).
void integratehalfline(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                       double& result, double& abserr, int& neval, int& ier, int limit,
                       int lenw, int& last, Array1<int>& iwork, Array1<double>& work,
                       std::ostream* report);

// The same algorithm on separate subinterval lists (limit entries each),
// without the tests on the limit and work length and without the report.
// limit must be at least 1.
void integratehalfline2(RealFunction f, double bound, int inf, double epsabs, double epsrel,
                        int limit, double& result, double& abserr, int& neval, int& ier,
                        Array1<double>& alist, Array1<double>& blist, Array1<double>& rlist,
                        Array1<double>& elist, Array1<int>& iord, int& last);

// Packs three integers: a1 = b 2^24 + c, a = a1 2^24 + d, in 32-bit
// two's-complement arithmetic that wraps.
void packintpair(int32_t& a, int32_t& a1, int32_t b, int32_t c, int32_t d);

}  // namespace semitri
