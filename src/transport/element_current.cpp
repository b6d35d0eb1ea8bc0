#include "transport/element_current.hpp"

#include <cmath>
#include <string>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "run/simulation.hpp"
#include "transport/density_cache.hpp"
#include "transport/element_fields.hpp"
#include "transport/statistics_link.hpp"

namespace semitri {

namespace {

// d f / dx and d f / dy of the linear interpolant of vertex values f_k,
// as sums c_k f_k: the coefficients of the three vertices.
struct GradientCoefficients {
  double cx[3], cy[3];
};

GradientCoefficients gradient_coefficients(const Mesh& m, int e) {
  const int n1 = m.elemnode(1, e), n2 = m.elemnode(2, e), n3 = m.elemnode(3, e);
  const double x1 = m.xnode(n1), y1 = m.ynode(n1);
  const double x2 = m.xnode(n2), y2 = m.ynode(n2);
  const double x3 = m.xnode(n3), y3 = m.ynode(n3);
  const double d = m.elemdet(e);
  return {{(y3 - y2) / d, (y1 - y3) / d, (y2 - y1) / d},
          {(x3 - x2) / -d, (x1 - x3) / -d, (x2 - x1) / -d}};
}

}  // namespace

ElementCurrents elementcurrent(const ElementData& d, int e, MobilityFault& fault,
                               const DensityCache* sums) {
  const Mesh& m = d.m;
  const Systems& sys = d.sys;
  const bool fermi = !d.s.iffermiboltzman;
  const double kt = kBoltzmannEv * m.telement(e);
  const double area = m.elemarea(e);
  const int j1 = m.elemnode(1, e);
  const double v1 = sys.potential(j1), ev1 = v1 - m.gapnode(j1);
  const GradientCoefficients g = gradient_coefficients(m, e);

  ScaledSum in, ip;
  if (sums && !fermi) {
    in = sums->electron[static_cast<size_t>(e - 1)];
    ip = sums->hole[static_cast<size_t>(e - 1)];
  } else {
    const ElectronTriples te = electron_triples(m, sys, e);
    const HoleTriples th = hole_triples(m, sys, e);
    in = electron_density_sum(d, e, te.a, te.b, te.s, fermi);
    ip = hole_density_sum(d, e, th.ah, th.bh, th.al, th.bl, th.sh, fermi);
  }

  // The density integral times the gradient of the Slotboom factor referred
  // to vertex 1, each product formed in one exponent.
  double ndux = 0.0, nduy = 0.0, pdwx = 0.0, pdwy = 0.0;
  for (int k = 1; k <= 3; ++k) {
    const int j = m.elemnode(k, e);
    const double nu = in.times_exp((sys.efn(j) - v1) / kt);
    const double pw = ip.times_exp((ev1 - sys.efp(j)) / kt);
    ndux += g.cx[k - 1] * nu;
    nduy += g.cy[k - 1] * nu;
    pdwx += g.cx[k - 1] * pw;
    pdwy += g.cy[k - 1] * pw;
  }
  const double q = kElementaryCharge;
  ElementCurrents c;
  c.jnx = -q * elementmobility(d.s, m, e, 1, fault) * kt * ndux / area;
  c.jny = -q * elementmobility(d.s, m, e, 2, fault) * kt * nduy / area;
  c.jpx = q * elementmobility(d.s, m, e, 3, fault) * kt * pdwx / area;
  c.jpy = q * elementmobility(d.s, m, e, 4, fault) * kt * pdwy / area;
  return c;
}

void calculateej(Simulation& sim) {
  require_transport_statistics(sim.out, sim.settings, sim.statistics);
  Mesh& m = sim.mesh;
  const ElementData d{sim.settings, sim.statistics, sim.mesh, sim.systems};
  const int ne = m.nelem;
  const DensityCache* sums = sim.settings.iffermiboltzman ? &boltzmann_density_sums(sim) : nullptr;
  MobilityFault fault;
  bool faulty = false;
  // The new currents go to a copy first: the mobility models of this loop
  // read the currents of the previous update.
  Array2<double> next(ne, 4);
#pragma omp parallel num_threads(loop_team(ne))
  {
    MobilityFault mine;
#pragma omp for schedule(static)
    for (int e = 1; e <= ne; ++e) {
      const ElementCurrents c = elementcurrent(d, e, mine, sums);
      next(e, 1) = c.jnx;
      next(e, 2) = c.jny;
      next(e, 3) = c.jpx;
      next(e, 4) = c.jpy;
    }
#pragma omp critical(transport_mobility_fault)
    {
      fault.merge(mine);
      faulty = faulty || mine.fatal() || mine.search_failed_emu || mine.search_failed_emut;
    }
  }
  if (faulty) raise_mobility_fault(sim.out, fault);
  // A current density that overflowed would carry inf or NaN into the
  // mobility models, impact ionisation and heat: stop at the first one.
  for (int e = 1; e <= ne; ++e)
    for (int k = 1; k <= 4; ++k)
      if (!std::isfinite(next(e, k)))
        stop_run(sim.out, {"Error! the current density of triangle " + std::to_string(e) +
                           " is not a finite number; the carrier densities overflowed",
                           "The program stops"});
  for (int e = 1; e <= ne; ++e) {
    m.elemfield(e, kJnx) = next(e, 1);
    m.elemfield(e, kJny) = next(e, 2);
    m.elemfield(e, kJpx) = next(e, 3);
    m.elemfield(e, kJpy) = next(e, 4);
  }
}

}  // namespace semitri
