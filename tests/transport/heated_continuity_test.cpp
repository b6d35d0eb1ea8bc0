// The continuity steps of the majority carrier (electrons of an n-type bar,
// holes of a p-type one) on a bar whose lattice temperature varies along
// and across it, at a fixed potential that keeps the density at the
// doping: the flux is q mu n grad(efn) (q mu p grad(efp)), so the
// quasi-Fermi level falls linearly and the current is the closed form
// q mu N W Vd / L whatever the temperatures; the terminal current (the contact rows of the assembled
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

// A bar of the majority carrier `carrier` (1: kNd donors, electrons; 2: kNd
// acceptors, holes), source left, drain right at kVd, at the lattice
// temperature T(x, y) = 300 K + 100 K x / L + 15 K sin(pi y / W), with the
// potential of the density kNd for a quasi-Fermi level falling linearly
// from the source to the drain; every energy is shifted by -shift (the
// energy reference $vshiftvoltage moves). The steps start from flat
// quasi-Fermi levels at the source's.
struct HeatedBar {
  test::Device d;
  int carrier = 1;
  void build(double shift, int majority = 1) {
    carrier = majority;
    test::BarShape b;
    b.nx = 40, b.ny = 4, b.alternate = true;
    test::BarMaterial mat;
    mat.doping = carrier == 1 ? kNd : -kNd;
    mat.mun = mat.mup = kMu;
    d.build(b, mat);
    Simulation& sim = d.sim;
    Mesh& m = sim.mesh;
    Systems& sys = sim.systems;
    const double len = b.length, wid = b.width;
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
      sys.potential(i) = carrier == 1 ? level + kt * std::log(mat.nc / kNd)
                                      : level + mat.gap - kt * std::log((mat.nv + mat.nvlh) / kNd);
      sys.efn(i) = sys.efp(i) = -shift;
    }
    d.boltzmann_densities();
    sim.settings.vshift = shift;
    sim.settings.vdrain = kVd;
    sim.state.contfermimin = -kVd - shift;
    sim.state.contfermimax = -shift;
  }
  void steps(int n) {
    for (int k = 0; k < n; ++k) carrier == 1 ? ddsolve(d.sim) : ddsolvehole(d.sim);
  }
  double drain() const { return carrier == 1 ? d.sim.state.curndrain : d.sim.state.curpdrain; }
  double source() const { return carrier == 1 ? d.sim.state.curnsource : d.sim.state.curpsource; }
  double level(int i) const { return carrier == 1 ? d.sim.systems.efn(i) : d.sim.systems.efp(i); }
  double jx(int e) const { return d.sim.mesh.elemfield(e, carrier == 1 ? kJnx : kJpx); }
  double jy(int e) const { return d.sim.mesh.elemfield(e, carrier == 1 ? kJny : kJpy); }
  double closed_form() const {  // A per unit depth
    return kElementaryCharge * kMu * kNd * d.shape.width * kVd / d.shape.length;
  }
};

TEST(HeatedContinuity, BarCarriesTheClosedFormCurrentOfItsDopingWhateverItsTemperatures) {
  for (int carrier : {1, 2}) {
    HeatedBar bar;
    bar.build(0.0, carrier);
    bar.steps(12);
    const double want = bar.closed_form();
    EXPECT_NEAR(std::abs(bar.drain()) / want, 1.0, 2e-3) << carrier;
    EXPECT_NEAR(bar.source() / bar.drain(), -1.0, 1e-6) << carrier;
    // The drain current is the plain product of the drain rows of the
    // matrix before its contact rows with the Slotboom values of the new
    // levels (large currents here: that product loses nothing to rounding).
    const Mesh& m = bar.d.sim.mesh;
    const Systems& sys = bar.d.sim.systems;
    const sprsmatrix& a = carrier == 1 ? sys.sprselectron : sys.sprshole;
    double rows = 0.0;
    for (int k = 1; k <= m.objectinfo(1, 2); ++k) {
      const int n = m.objectnode(k, 2);
      for (int q = a.rowptr(n); q < a.rowptr(n + 1); ++q) {
        const int c = a.jcol(q);
        const double kt = kBoltzmannEv * sys.tlattice(c);
        rows += a.val2(q) * (carrier == 1
                                 ? std::exp((sys.efn(c) - sys.potential(c)) / kt)
                                 : std::exp((sys.potential(c) - m.gapnode(c) - sys.efp(c)) / kt));
      }
    }
    EXPECT_NEAR(kElementaryCharge * rows / bar.drain(), 1.0, 1e-9) << carrier;
    // The quasi-Fermi level falls linearly from the source to the drain.
    for (int i = 1; i <= m.nnode; ++i)
      EXPECT_NEAR(bar.level(i), -kVd * m.xnode(i) / bar.d.shape.length, 1e-3 * kVd)
          << carrier << " " << i;
    // The current density of every triangle is the same drift current.
    calculateej(bar.d.sim);
    const double density = want / bar.d.shape.width;
    for (int e = 1; e <= m.nelem; ++e) {
      EXPECT_NEAR(std::abs(bar.jx(e)) / density, 1.0, 1e-2) << carrier << " " << e;
      EXPECT_LT(std::abs(bar.jy(e)), 1e-2 * density) << carrier << " " << e;
    }
  }
}

TEST(HeatedContinuity, EnergyReferenceLeavesTheCurrentsOfAHeatedBarUnchanged) {
  for (int carrier : {1, 2}) {
    HeatedBar a, b, c;
    a.build(0.0, carrier);
    b.build(0.3, carrier);
    c.build(-0.3, carrier);
    for (HeatedBar* bar : {&a, &b, &c}) {
      bar->steps(3);
      calculateej(bar->d.sim);
    }
    const double ref = a.drain();
    for (HeatedBar* bar : {&b, &c}) {
      const double shift = bar->d.sim.settings.vshift;
      EXPECT_NEAR(bar->drain() / ref, 1.0, 1e-9) << carrier << " " << shift;
      EXPECT_NEAR(bar->source() / -ref, 1.0, 1e-9) << carrier << " " << shift;
      for (int e = 1; e <= bar->d.sim.mesh.nelem; ++e)
        EXPECT_NEAR(bar->jx(e) / a.jx(e), 1.0, 1e-9) << carrier << " " << e;
    }
  }
}

}  // namespace
}  // namespace semitri
