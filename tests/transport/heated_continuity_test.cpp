// The electron continuity steps on a bar whose lattice temperature varies
// along and across it, at a fixed potential that keeps the density at the
// doping: the flux is q mu n grad(efn), so the quasi-Fermi level falls
// linearly and the current is the closed form q mu Nd W Vd / L whatever the
// temperatures; the terminal current (the contact rows of the assembled
// matrix), the element current densities and the currents of a state
// shifted by an energy reference all agree with it.
#include <gtest/gtest.h>

#include <cmath>

#include "transport/continuity.hpp"
#include "transport/element_current.hpp"
#include "transport/element_fields.hpp"
#include "transport_fixture.hpp"

namespace semitri {
namespace {

constexpr double kNd = 1e17, kMu = 1000.0, kVd = 0.05;

// An n-type bar (source left, drain right at kVd) at the lattice
// temperature T(x, y) = 300 K + 100 K x / L + 15 K sin(pi y / W), with the
// potential of the density kNd for a quasi-Fermi level falling linearly
// from the source to the drain; every energy is shifted by -shift (the
// energy reference $vshiftvoltage moves). The steps start from a flat
// quasi-Fermi level at the source's.
struct HeatedBar {
  test::Device d;
  void build(double shift) {
    test::BarShape b;
    b.nx = 40, b.ny = 4, b.alternate = true;
    test::BarMaterial mat;
    mat.doping = kNd;
    mat.mun = kMu;
    d.build(b, mat);
    Simulation& sim = d.sim;
    Mesh& m = sim.mesh;
    Systems& sys = sim.systems;
    const double len = b.length, wid = b.width, nc = mat.nc;
    for (int i = 1; i <= m.nnode; ++i) {
      const double x = m.xnode(i), y = m.ynode(i);
      sys.tlattice(i) = 300.0 + 100.0 * x / len + 15.0 * std::sin(M_PI * y / wid);
    }
    for (int e = 1; e <= m.nelem; ++e) {
      double t = 0.0;
      for (int v = 1; v <= 3; ++v) t += sys.tlattice(m.elemnode(v, e)) / 3.0;
      m.telement(e) = t;
    }
    for (int i = 1; i <= m.nnode; ++i) {
      const double kt = kBoltzmannEv * sys.tlattice(i);
      const double level = -kVd * m.xnode(i) / len - shift;
      sys.potential(i) = level + kt * std::log(nc / kNd);
      sys.efn(i) = sys.efp(i) = -shift;
    }
    d.boltzmann_densities();
    sim.settings.vshift = shift;
    sim.settings.vdrain = kVd;
    sim.state.contfermimin = -kVd - shift;
    sim.state.contfermimax = -shift;
  }
  void steps(int n) {
    for (int k = 0; k < n; ++k) ddsolve(d.sim);
  }
  double closed_form() const {  // A per unit depth
    return kElementaryCharge * kMu * kNd * d.shape.width * kVd / d.shape.length;
  }
};

TEST(HeatedContinuity, BarCarriesTheClosedFormCurrentOfItsDopingWhateverItsTemperatures) {
  HeatedBar bar;
  bar.build(0.0);
  bar.steps(12);
  const State& st = bar.d.sim.state;
  const double want = bar.closed_form();
  EXPECT_NEAR(-st.curndrain / want, 1.0, 2e-3);
  EXPECT_NEAR(st.curnsource / want, 1.0, 2e-3);
  // The drain current is the plain product of the drain rows of the matrix
  // before its contact rows with the Slotboom values of the new levels
  // (large currents here: that product loses nothing to rounding).
  const Mesh& m = bar.d.sim.mesh;
  const Systems& sys = bar.d.sim.systems;
  double rows = 0.0;
  for (int k = 1; k <= m.objectinfo(1, 2); ++k) {
    const int n = m.objectnode(k, 2);
    const sprsmatrix& a = sys.sprselectron;
    for (int q = a.rowptr(n); q < a.rowptr(n + 1); ++q) {
      const int c = a.jcol(q);
      const double kt = kBoltzmannEv * sys.tlattice(c);
      rows += a.val2(q) * std::exp((sys.efn(c) - sys.potential(c)) / kt);
    }
  }
  EXPECT_NEAR(kElementaryCharge * rows / st.curndrain, 1.0, 1e-9);
  // The quasi-Fermi level falls linearly from the source to the drain.
  for (int i = 1; i <= m.nnode; ++i)
    EXPECT_NEAR(bar.d.sim.systems.efn(i), -kVd * m.xnode(i) / bar.d.shape.length, 1e-3 * kVd)
        << i;
  // The current density of every triangle is the same drift current.
  calculateej(bar.d.sim);
  const double density = want / bar.d.shape.width;
  for (int e = 1; e <= m.nelem; ++e) {
    EXPECT_NEAR(m.elemfield(e, kJnx) / density, 1.0, 1e-2) << e;
    EXPECT_LT(std::abs(m.elemfield(e, kJny)), 1e-2 * density) << e;
  }
}

TEST(HeatedContinuity, EnergyReferenceLeavesTheCurrentsOfAHeatedBarUnchanged) {
  HeatedBar a, b, c;
  a.build(0.0);
  b.build(0.3);
  c.build(-0.3);
  for (HeatedBar* bar : {&a, &b, &c}) {
    bar->steps(3);
    calculateej(bar->d.sim);
  }
  const double ref = a.d.sim.state.curndrain;
  for (HeatedBar* bar : {&b, &c}) {
    const State& st = bar->d.sim.state;
    EXPECT_NEAR(st.curndrain / ref, 1.0, 1e-9) << bar->d.sim.settings.vshift;
    EXPECT_NEAR(st.curnsource / -ref, 1.0, 1e-9) << bar->d.sim.settings.vshift;
    const Mesh& m = bar->d.sim.mesh;
    for (int e = 1; e <= m.nelem; ++e)
      EXPECT_NEAR(m.elemfield(e, kJnx) / a.d.sim.mesh.elemfield(e, kJnx), 1.0, 1e-9) << e;
  }
}

}  // namespace
}  // namespace semitri
