// The Fermi-Dirac integral of order 1/2 in its unnormalised form,
// F(eta) = integral over (0, inf) of sqrt(x)/(1 + exp(x - eta)) dx, and its
// derivative, by adaptive half-line quadrature.
#pragma once

#include <array>
#include <ostream>

#include "common/array.hpp"

namespace semitri {

// The integrand at x for the reduced energy eta.
double fermiintegrand(double x, double eta);
// Its derivative with respect to eta: sqrt(x)/(4 cosh^2((x - eta)/2)).
double fermiintegrandderiv(double x, double eta);

// Work arrays of one Fermi integral (4000 subintervals); one per thread.
struct FermiIntegralWork {
  static constexpr int limit = 4000;
  static constexpr int lenw = 4 * limit;
  Array1<int> iwork{limit};
  Array1<double> work{lenw};
};

// F(eta) from one integration (absolute tolerance 1e-16, relative 1e-10)
// and dF/deta = (F(eta + 1e-5) - F(eta - 1e-5))/2e-5 from two more. Returns
// the statuses of the three integrations (at eta, eta - 1e-5, eta + 1e-5);
// a non-zero one is also reported on `report` when given. The results are
// used whatever the statuses.
std::array<int, 3> fermiintegral(double eta, double& f, double& df, FermiIntegralWork& work,
                                 std::ostream* report);

// The same with work arrays of its own, reporting on `report`.
std::array<int, 3> fermiintegral(double eta, double& f, double& df, std::ostream& report);

}  // namespace semitri
