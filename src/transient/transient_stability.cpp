// The stability limit of the transient's explicit space charge. The Poisson
// step solves for the new potential with the charge of the previous time
// level, so the charge of a conducting region relaxes by forward Euler:
// rho_new = (1 - dt / tau) rho_old with the dielectric relaxation time
// tau = eps / sigma. The steps are stable for dt < 2 tau and oscillate with
// a growing amplitude beyond it; the region of the largest conductivity
// sets the limit.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/constants.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"
#include "transport/mobility.hpp"

namespace semitri {

double explicit_charge_limit(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  double rate = 0.0;  // largest sigma / eps, 1/s
  for (int e = 1; e <= m.nelem; ++e) {
    double n = 0.0, p = 0.0;
    for (int k = 1; k <= 3; ++k) {
      const int v = m.elemnode(k, e);
      n += std::abs(m.ndens(v)) / 3.0;
      p += std::abs(m.pdens(v)) / 3.0;
    }
    const double eps = std::min(m.epselem(1, e), m.epselem(2, e));
    if (!(eps > 0.0)) continue;
    const double mun = std::max(std::abs(elementmobility(sim.out, s, m, e, 1)),
                                std::abs(elementmobility(sim.out, s, m, e, 2)));
    const double mup = std::max(std::abs(elementmobility(sim.out, s, m, e, 3)),
                                std::abs(elementmobility(sim.out, s, m, e, 4)));
    const double r = kElementaryCharge * (n * mun + p * mup) / eps;
    if (std::isfinite(r)) rate = std::max(rate, r);
  }
  return rate > 0.0 ? 2.0 / rate : std::numeric_limits<double>::infinity();
}

}  // namespace semitri
