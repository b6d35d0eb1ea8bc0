/*
 * Overwrites node lifetimes and triangle mobilities with values computed from per-region
 * coefficient columns. Both update loops run alike: look up the region, skip it when it has no
 * column or no law, evaluate the law its code selects, stop the run on a non-finite result, and
 * only then store the pair. The laws are built from two pieces, a power of temperature and a
 * doping curve. The short overloads unpack a Simulation and call the full ones.
 */
#include "transport/material_laws.hpp"

#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// p(k) of a region's coefficient table, k from 1.
struct Coefficients {
  // Held by reference, so the settings table must outlive this view.
  const Array2<double>& t;
  int region;
  double operator()(int k) const { return t(k, region); }
};

double power_law(double temperature, double tref, double k) {
  return std::pow(temperature / tref, k);
}

// Lifetimes (taun, taup) of a law; false for a code without a law.
bool lifetime_law(int code, const Coefficients& p, double t, double nr, double ni,
                  double& taun, double& taup) {
  // The codes 31, 41, 131 and 241 are 3, 4, 13 and 24 on the node's ionised
  // dopant density.
  double n = nr;
  switch (code) {
    case 31: code = 3; n = ni; break;
    case 41: code = 4; n = ni; break;
    case 131: code = 13; n = ni; break;
    case 241: code = 24; n = ni; break;
    default: break;
  }
  switch (code) {
    case 1:
      // p(3) is the reference temperature and p(2) the exponent, so at t = p(3) both lifetimes
      // equal p(1).
      taun = taup = p(1) * power_law(t, p(3), p(2));
      return true;
    case 2:
      taun = p(1) * power_law(t, p(5), p(3));
      taup = p(2) * power_law(t, p(5), p(4));
      return true;
    case 3:
      taun = taup = doping_law(n, p(1), p(2), p(3), p(4));
      return true;
    case 4:
      taun = doping_law(n, p(1), p(2), p(3), p(4));
      taup = doping_law(n, p(5), p(6), p(7), p(8));
      return true;
    case 13:
      // The temperature pair follows the four doping coefficients: p(5) is the reference, p(6) the
      // exponent.
      taun = taup = power_law(t, p(5), p(6)) * doping_law(n, p(1), p(2), p(3), p(4));
      return true;
    case 24:
      taun = power_law(t, p(5), p(6)) * doping_law(n, p(1), p(2), p(3), p(4));
      // The hole set repeats the electron layout six places further on.
      taup = power_law(t, p(11), p(12)) * doping_law(n, p(7), p(8), p(9), p(10));
      return true;
    default:
      return false;
  }
}

// Mobilities (mun, mup) of a law; false for a code without a law.
bool mobility_law(int code, const Coefficients& p, double t, double nr, double ne,
                  double& mun, double& mup) {
  // The region's nominal doping applies unless code 21 or 31 asks for the triangle's mean ionised
  // doping.
  double n = nr;
  if (code == 21) {
    code = 2;
    n = ne;
  } else if (code == 31) {
    code = 3;
    n = ne;
  }
  switch (code) {
    case 1:
      mun = p(1) * power_law(t, p(3), p(2));
      mup = p(4) * power_law(t, p(6), p(5));
      return true;
    case 2:
      mun = doping_law(n, p(1), p(2), p(3), p(4));
      mup = doping_law(n, p(5), p(6), p(7), p(8));
      return true;
    case 3:
      mun = power_law(t, p(5), p(6)) * doping_law(n, p(1), p(2), p(3), p(4));
      mup = power_law(t, p(11), p(12)) * doping_law(n, p(7), p(8), p(9), p(10));
      return true;
    default:
      return false;
  }
}

}  // namespace

// For positive d the curve runs from b at n = 0 to a far above c, and passes the midpoint at n =
// c: a = 100 and b = 1400 give 750 there. A negative n with a fractional d would give NaN, which
// is why the callers pass absolute values.
double doping_law(double n, double a, double b, double c, double d) {
  return a + (b - a) / (1.0 + std::pow(n / c, d));
}

void updatetaunrbyfunc(std::ostream& out, const Settings& s, Mesh& m,
                       const Array1<double>& tlattice) {
  for (int i = 1; i <= m.totalnode; ++i) {
    const int r = m.noderegion(i);
    // Nodes whose region has no entry in the code table keep their present lifetimes.
    if (r < 1 || r > s.taunrfunctype.extent()) continue;
    const Coefficients p{s.taunrfuncpar, r};
    double taun = 0.0, taup = 0.0;
    if (!lifetime_law(s.taunrfunctype(r), p, tlattice(i), std::abs(s.doping(r)),
                      std::abs(m.iondop(i)), taun, taup))
      continue;
    if (!std::isfinite(taun) || !std::isfinite(taup))
      stop_run(out,
               {"Error! the lifetime law of region " + std::to_string(r) +
                " ($usetaunrbyfunc) gives " + free_item(taun) + " s and " + free_item(taup) +
                " s at node " + std::to_string(i) + ", temperature " +
                free_item(tlattice(i)) + " K"},
               1);
    m.taunnode(i) = taun;
    m.taupnode(i) = taup;
  }
}

void updatemubydopet(std::ostream& out, const Settings& s, Mesh& m) {
  for (int e = 1; e <= m.nelem; ++e) {
    const int r = m.elemregion(e);
    if (r < 1 || r > s.mubydopetype.extent()) continue;
    const Coefficients p{s.mubydopepar, r};
    // The absolute value is taken after averaging, so corners of opposite sign partly cancel:
    // 1e17, 1e17 and -5e16 give 5e16.
    const double ne = std::abs((m.iondop(m.elemnode(1, e)) + m.iondop(m.elemnode(2, e)) +
                                m.iondop(m.elemnode(3, e))) /
                               3.0);
    double mun = 0.0, mup = 0.0;
    if (!mobility_law(s.mubydopetype(r), p, m.telement(e), std::abs(s.doping(r)), ne, mun, mup))
      continue;
    // Tested before the store, so a non-finite mobility does not reach the mesh.
    if (!std::isfinite(mun) || !std::isfinite(mup))
      stop_run(out,
               {"Error! the mobility law of region " + std::to_string(r) +
                " ($usemubydopeT) gives " + free_item(mun) + " and " + free_item(mup) +
                " cm^2/Vs in triangle " + std::to_string(e) + ", temperature " +
                free_item(m.telement(e)) + " K"},
               1);
    m.munelem(e) = mun;
    m.mupelem(e) = mup;
  }
}

// Lifetimes take their temperatures from the systems, while the mobility form below reads telement
// from the mesh, which must be current before that call.
void updatetaunrbyfunc(Simulation& sim) {
  updatetaunrbyfunc(sim.out, sim.settings, sim.mesh, sim.systems.tlattice);
}

void updatemubydopet(Simulation& sim) { updatemubydopet(sim.out, sim.settings, sim.mesh); }

}  // namespace semitri
