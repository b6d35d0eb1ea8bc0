/*
 * Carries the lattice temperature into the carrier statistics: node densities of states first,
 * then the intrinsic density built from them, then triangle means. It reads tlattice as it stands,
 * so it has to run again after the temperatures change.
 */
#include "thermal/thermal_dos.hpp"

#include <cmath>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// 2 (2 pi m0 k / h^2)^(3/2), cm^-3 K^-3/2.
constexpr double kDosConstant = 4829363996718209.0;
// 2 k in eV/K: exp(-Eg / (kTwoK T)) = exp(-Eg / 2kT).
constexpr double kTwoK = 1.7234e-4;

}  // namespace

void updatethermaldos(Simulation& sim) {
  Mesh& m = sim.mesh;
  const Array1<double>& t = sim.systems.tlattice;
  // The negated comparison also catches NaN, which `t(i) <= 0.0` would let through.
  for (int i = 1; i <= m.nnode; ++i)
    if (!(t(i) > 0.0))
      stop_run(sim.out, {free_line("Error! the lattice temperature", t(i), "K of node", i,
                                   "at x =", m.xnode(i), "cm, y =", m.ynode(i),
                                   "cm is not positive; the densities of states need a "
                                   "positive temperature. Program stop")
                             .substr(1)});
  for (int i = 1; i <= m.nnode; ++i) {
    // T^(3/2) as sqrt(T) times T; at 300 K g is about 2.51e19 cm^-3.
    const double g = kDosConstant * std::sqrt(t(i)) * t(i);
    const double m1 = m.massnode(1, i), m2 = m.massnode(2, i);
    const double mhh = m.massnode(3, i), mlh = m.massnode(4, i);
    // The first mass counts twice, the second once; with both equal to 1 the result is g.
    m.ncnode(i) = g * std::sqrt(m1 * m1 * m2);
    m.nvnode(i) = g * mhh * std::sqrt(mhh);
    m.nvlhnode(i) = g * mlh * std::sqrt(mlh);
    // Heavy and light holes add up before the root.
    m.ninode(i) = std::exp(-m.gapnode(i) / (kTwoK * t(i))) *
                  std::sqrt((m.nvnode(i) + m.nvlhnode(i)) * m.ncnode(i));
  }
  for (int e = 1; e <= m.nelem; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    m.ncelem(e) = (m.ncnode(a) + m.ncnode(b) + m.ncnode(c)) / 3.0;
    m.nvelem(e) = (m.nvnode(a) + m.nvnode(b) + m.nvnode(c)) / 3.0;
    m.nvlhelem(e) = (m.nvlhnode(a) + m.nvlhnode(b) + m.nvlhnode(c)) / 3.0;
  }
}

}  // namespace semitri
