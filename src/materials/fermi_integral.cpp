/*
 * Evaluates the unnormalised order-1/2 Fermi integral and its slope by three runs of the adaptive
 * half-line quadrature. The runs follow one another and overwrite the same work arrays, so
 * concurrent callers need separate ones.
 */
#include "materials/fermi_integral.hpp"

#include <cmath>

#include "materials/half_line_quadrature.hpp"

namespace semitri {

double fermiintegrand(double x, double eta) { return std::sqrt(x) / (std::exp(x - eta) + 1.0); }

double fermiintegrandderiv(double x, double eta) {
  // Far from eta the square of c overflows to infinity, and the quotient goes to 0 instead of
  // becoming infinity over infinity.
  const double c = std::cosh((x - eta) / 2.0);
  return std::sqrt(x) / (4.0 * c * c);
}

std::array<int, 3> fermiintegral(double eta, double& f, double& df, FermiIntegralWork& work,
                                 std::ostream* report) {
  constexpr double epsabs = 1e-16, epsrel = 1e-10, step = 1e-5;
  std::array<int, 3> status{};
  // The reduced energy travels with the integrand, so calls are reentrant.
  auto integrate = [&](double e, int& ier) {
    const auto integrand = [e](double x) { return fermiintegrand(x, e); };
    double result = 0.0, abserr = 0.0;
    int neval = 0, last = 0;
    integratehalfline(integrand, 0.0, 1, epsabs, epsrel, result, abserr, neval, ier,
                      FermiIntegralWork::limit, FermiIntegralWork::lenw, last, work.iwork,
                      work.work, report);
    return result;
  };
  f = integrate(eta, status[0]);
  const double fminus = integrate(eta - step, status[1]);
  const double fplus = integrate(eta + step, status[2]);
  // The divisor is twice step, so the two constants must change together.
  df = (fplus - fminus) / 2e-5;
  return status;
}

std::array<int, 3> fermiintegral(double eta, double& f, double& df, std::ostream& report) {
  FermiIntegralWork work;
  return fermiintegral(eta, f, df, work, &report);
}

}  // namespace semitri
