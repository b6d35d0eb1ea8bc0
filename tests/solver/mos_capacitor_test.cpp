// A MOS capacitor (gate, oxide, p-type silicon, back contact) over a gate
// sweep: no current flows, the carriers stay at the equilibrium Fermi level,
// and the surface potential follows the charge-potential relation of a
// Boltzmann semiconductor, and in depletion the depletion approximation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/console.hpp"
#include "run/stages.hpp"
#include "solver/device_fixture.hpp"
#include "solver/result_names.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

constexpr double kT = kBoltzmannEv * 300.0;
constexpr double kTox = 1e-6, kTsi = 1e-4;  // cm
constexpr double kNa = 1e17;

DeviceLayout mos() {
  DeviceLayout d;
  test::Material si = test::silicon(-kNa);
  si.dopenergy = -1.0;  // fully ionised
  d.regions = {si, test::oxide()};
  d.width = 2e-6;
  d.nx = 2;
  // Silicon graded from 0.3 nm cells at the interface to 20 nm cells, the
  // oxide from 0.02 nm cells: the charge of an interface node is integrated
  // over its oxide triangles too, so these are kept thin.
  std::vector<double> depth{0.0};
  for (double h = 3e-8; depth.back() < kTsi;) {
    depth.push_back(depth.back() + h);
    h = std::min(h * 1.12, 2e-6);
  }
  for (auto it = depth.rbegin(); it != depth.rend(); ++it)
    d.ys.push_back(kTsi - std::min(*it, kTsi));
  for (double h = 2e-9, y = kTsi + h; y < kTsi + kTox; h = std::min(h * 1.6, 2e-7), y += h)
    d.ys.push_back(y);
  d.ys.push_back(kTsi + kTox);
  d.elem_region = [](double, double y) { return y < kTsi ? 1 : 2; };
  d.node_region = [](double, double y) { return y <= kTsi ? 1 : 2; };
  d.contacts = {{3, Side::bottom}, {2, Side::top}};
  return d;
}

// Gate voltage of a band bending psi (V, positive bends the bands down) by
// the exact charge of a Boltzmann semiconductor with p0 = NA.
double gate_of(double psi, double vfb) {
  const double eps = 11.7 * kEps0, cox = 3.9 * kEps0 / kTox;
  const double ni2 = 2.8e19 * 1.04e19 * std::exp(-1.12 / kT);
  const double u = psi / kT, n0 = ni2 / kNa;
  const double f = std::sqrt(std::exp(-u) + u - 1.0 + n0 / kNa * (std::exp(u) - u - 1.0));
  const double qs = -(psi >= 0 ? 1.0 : -1.0) * std::sqrt(2.0 * eps * kT * kElementaryCharge * kNa) * f;
  return vfb + psi - qs / cox;
}

double surface_potential_of(double vg, double vfb) {
  double lo = -0.6, hi = 1.3;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (gate_of(mid, vfb) < vg ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(MosCapacitor, SurfacePotentialFollowsTheChargeRelation) {
  const DeviceLayout d = mos();
  Device dev(d);
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  s.affinity = true;    // band offsets from the electron affinities
  s.schottky = 3.66;    // gate barrier to the oxide conduction band
  s.vgstart = -1.0;
  s.vgstop = 1.5;
  s.vgstep = 0.25;
  test::ScratchDir dir("mos");
  biassweep(sim);
  const double xi = 1.12 - kT * std::log(1.04e19 / kNa);  // bulk Ec - EF
  const double vfb = s.schottky - xi - (4.05 - 0.95);
  const std::string con = dev.console.str();
  EXPECT_EQ(con.find("not available"), std::string::npos);
  const int bulk = 1, surface = test::grid_node(DeviceLayout(d), 0, 0);
  (void)bulk;
  (void)surface;
  int points = 0;
  const double eps = 11.7 * kEps0, cox = 3.9 * kEps0 / kTox;
  for (double vg = -1.0; vg < 1.5 + 1e-9; vg += 0.25) {
    const std::string fet = dir.read(bias_file_name("dev", biastag(vg, 0.0, 0.0, 0), ".fet"));
    ASSERT_FALSE(fet.empty()) << vg;
    std::istringstream in(fet);
    double ybulk = 1e30, vbulk = 0, vsurf = 0;
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      double x, y, pot;
      l >> x >> y >> pot;
      if (x != 0.0) continue;
      if (y < ybulk) ybulk = y, vbulk = pot;
      if (std::abs(y - kTsi) < 1e-12) vsurf = pot;
    }
    const double psi = vbulk - vsurf;
    EXPECT_NEAR(psi, surface_potential_of(vg, vfb), 2e-3) << "Vg = " << vg;
    // Depletion: between flat band and the onset of inversion the depletion
    // approximation (with its kT correction) holds to a few percent.
    if (psi > 0.2 && psi < 0.75) {
      const double dep = vfb + psi + std::sqrt(2.0 * eps * kElementaryCharge * kNa * (psi - kT)) / cox;
      EXPECT_NEAR(dep, vg, 0.03 * (vg - vfb)) << "Vg = " << vg;
    }
    ++points;
  }
  EXPECT_EQ(points, 11);
  // The iv rows: no current at any gate voltage.
  std::istringstream iv(dir.read("dev.iv"));
  std::string header;
  std::getline(iv, header);
  int rows = 0;
  for (std::string line; std::getline(iv, line); ++rows) {
    std::istringstream l(line);
    double v[12];
    for (double& x : v) l >> x;
    for (int k = 3; k < 9; ++k) EXPECT_EQ(v[k], 0.0);
  }
  EXPECT_EQ(rows, 11);
}

}  // namespace
}  // namespace semitri

namespace semitri {
namespace {

// Pulse mode: after the point, the Poisson operator of the converged charge
// is solved once with the gate at the pulse voltage; the steady potential
// stays, and the pulse fields go to ".pulsevc" and ".pulsee".
TEST(MosCapacitor, PulseModeSolvesTheGateAtThePulseVoltage) {
  DeviceLayout d = mos();
  Device dev(d);
  Simulation& sim = dev.sim;
  Settings& s = sim.settings;
  s.affinity = true;
  s.schottky = 3.66;
  s.ifpulsemode = true;
  s.pulsevoltage = 0.5;
  test::ScratchDir dir("pulse");
  biassweep(sim);
  const Systems& sys = sim.systems;
  const int gate = test::grid_node(d, 0, static_cast<int>(d.ys.size()) - 1);
  EXPECT_DOUBLE_EQ(sys.pulsesol(gate), 3.66 - 0.5);
  EXPECT_DOUBLE_EQ(sys.potential(gate), 3.66);
  for (int i = 1; i <= sim.mesh.nnode; ++i) EXPECT_EQ(sys.rhsdiag(i), 0.0);
  const std::string base = "dev.vd0.000vg0.000vs0.000";
  std::istringstream vc(dir.read(base + ".pulsevc"));
  int lines = 0;
  for (std::string l; std::getline(vc, l); ++lines) {
    std::istringstream in(l);
    int n = 0;
    for (std::string w; in >> w;) ++n;
    EXPECT_EQ(n, 15);
  }
  EXPECT_EQ(lines, sim.mesh.nnode);
  EXPECT_FALSE(dir.read(base + ".pulsee").empty());
}

}  // namespace
}  // namespace semitri
