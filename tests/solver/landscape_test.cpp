// Localization landscapes: a flat band returns itself; in a quantum well the
// landscape lies between the well bottom and the barrier, above the bottom by
// about the ground-state energy; electrons and holes mirror each other; the
// shifts follow $landscapeDOS; the singular flat case is refused; and in a
// sweep the landscapes reach ".fet" and, with $landscapeDOS, the iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/stages.hpp"
#include "solver/device_fixture.hpp"
#include "solver/landscape.hpp"
#include "solver/result_names.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

constexpr double kGap = 1.42;

// A strip of nx cells along x, one cell high: with natural boundaries the
// landscape of a potential that depends on x only is one-dimensional.
test::DeviceLayout strip(int nx, double width) {
  test::DeviceLayout d;
  test::Material m = test::silicon(0.0);
  m.gap = kGap;
  d.regions = {m};
  d.nx = nx;
  d.ny = 1;
  d.width = width;
  d.height = width / nx;
  d.contacts = {{3, test::Side::left}};
  return d;
}

struct Strip {
  test::DeviceLayout d;
  test::Device dev;
  Simulation& sim;
  Strip(int nx, double width, double mass) : d(strip(nx, width)), dev(d), sim(dev.sim) {
    for (int k = 1; k <= 4; ++k) sim.settings.effmass(k, 1) = mass;
  }
  // Sets the conduction-band edge from a profile of x.
  template <class F>
  void potential(F f) {
    for (int i = 1; i <= sim.mesh.nnode; ++i) sim.systems.potential(i) = f(sim.mesh.xnode(i));
  }
};

int stop_status(Simulation& sim, void (*f)(Simulation&)) {
  try {
    f(sim);
  } catch (const RunStop& stop) {
    return stop.status();
  }
  return -1;
}

// Flat band edge V0 and a shift s > 0: W = s everywhere, u = 1/s, and the
// landscape is the band edge itself, whatever the masses.
TEST(Landscape, FlatBandWithAPositiveShiftReturnsItself) {
  struct Case {
    double v0, s, mx, my, mh;
  } cases[] = {{0.0, 0.05, 1.0, 1.0, 0.5}, {-0.3, 0.2, 0.19, 0.98, 0.16}, {1.7, 1e-3, 0.067, 0.067, 0.45}};
  for (const Case& c : cases) {
    Strip st(20, 2e-6, 1.0);
    Settings& s = st.sim.settings;
    s.effmass(1, 1) = c.mx;
    s.effmass(2, 1) = c.my;
    s.effmass(3, 1) = c.mh;
    s.landshiftecv = true;
    s.landshiftec = s.landshiftev = c.s;
    st.potential([&](double) { return c.v0; });
    landscape_pass(st.sim);
    const Systems& sys = st.sim.systems;
    for (int i = 1; i <= st.sim.mesh.nnode; ++i) {
      EXPECT_NEAR(sys.landpotn(i), c.v0, 1e-12);
      EXPECT_NEAR(sys.slotn(i), 1.0 / c.s, 1e-9 / c.s);
      EXPECT_NEAR(sys.landpothh(i), c.v0 - kGap, 1e-12);
      EXPECT_EQ(sys.landpotlh(i), sys.landpothh(i));
      EXPECT_EQ(sys.landshiftn(i), 0.0);  // no $landscapeDOS
    }
  }
}

// A flat band with no shift gives W = 0 at every node and, with natural
// boundaries only, a singular system: refused with a message that asks for a
// positive shift. A region without a mass is refused too.
TEST(Landscape, SingularAndMasslessCasesStop) {
  {
    Strip st(10, 1e-6, 0.067);
    st.potential([](double) { return 0.25; });
    EXPECT_EQ(stop_status(st.sim, landscapen), 1);
    const std::string con = st.dev.console.str();
    EXPECT_NE(con.find("electron landscape equation is singular"), std::string::npos) << con;
    EXPECT_NE(con.find("positive shift on $landshiftEcv"), std::string::npos);
  }
  {
    Strip st(10, 1e-6, 0.067);
    st.potential([](double) { return 0.25; });
    st.sim.settings.landshiftecv = true;
    st.sim.settings.landshiftec = 0.0;
    st.sim.settings.landshiftev = -0.1;
    EXPECT_EQ(stop_status(st.sim, landscapehh), 1);
    EXPECT_NE(st.dev.console.str().find("heavy-hole landscape equation is singular"),
              std::string::npos);
  }
  {
    Strip st(10, 1e-6, 0.067);
    st.potential([](double x) { return x * 1e5; });
    st.sim.settings.effmass(4, 1) = 0.0;
    EXPECT_EQ(stop_status(st.sim, landscapehh), -1);
    EXPECT_EQ(stop_status(st.sim, landscapelh), 1);
    EXPECT_NE(st.dev.console.str().find("light-hole landscape needs a positive effective mass"),
              std::string::npos);
  }
}

// A barrier of 5 eV on cells of 1 nm, ten times the decay length of u
// under it: the discrete u turns negative next to the step. As an output
// only this is said on the console; as the reference of the densities it
// stops the run.
TEST(Landscape, UnresolvedBarrierWarnsOrStops) {
  for (bool dos : {false, true}) {
    Strip st(20, 2e-6, 1.0);
    st.sim.settings.landscapedos = dos;
    st.potential([](double x) { return x < 1e-6 ? 0.0 : 5.0; });
    EXPECT_EQ(stop_status(st.sim, landscapen), dos ? 1 : -1);
    const std::string con = st.dev.console.str();
    EXPECT_NE(con.find(dos ? " Error! The electron landscape u is not positive at"
                           : " Warning! The electron landscape u is not positive at"),
              std::string::npos)
        << con;
  }
}

// Ground-state energy of a finite square well (width w, depth v, kinetic
// coefficient a = hbar^2 / 2m): the even root of k tan(k w / 2) = kappa.
double ground_state(double w, double v, double a) {
  double lo = 0.0, hi = std::min(v, a * std::pow(M_PI / w, 2.0));
  for (int k = 0; k < 200; ++k) {
    const double e = 0.5 * (lo + hi);
    const double kk = std::sqrt(e / a), kappa = std::sqrt((v - e) / a);
    (kk * std::tan(kk * w / 2.0) < kappa ? lo : hi) = e;
  }
  return 0.5 * (lo + hi);
}

// A 10 nm well 0.3 eV deep in the middle of a 60 nm strip (GaAs-like mass):
// the landscape lies between the well bottom and the barrier, its minimum
// sits above the bottom by about the ground-state energy (the landscape
// estimate E0 ~ (1 + d/4) min(1/u), d = 1), and far from the well it returns
// to the barrier.
TEST(Landscape, QuantumWellLiesBetweenBottomAndBarrier) {
  const double width = 6e-6, well = 1e-6, depth = 0.3, mass = 0.067;
  Strip st(600, width, mass);
  const double bottom = -0.1;
  st.potential([&](double x) { return std::abs(x - width / 2) < well / 2 ? bottom : bottom + depth; });
  landscapen(st.sim);
  const Systems& sys = st.sim.systems;
  const Mesh& m = st.sim.mesh;
  double lowest = 1e30;
  for (int i = 1; i <= m.nnode; ++i) {
    EXPECT_GT(sys.landpotn(i), bottom) << i;
    EXPECT_LE(sys.landpotn(i), bottom + depth + 1e-12) << i;
    lowest = std::min(lowest, sys.landpotn(i));
    if (m.xnode(i) < 1e-7) {
      EXPECT_NEAR(sys.landpotn(i), bottom + depth, 1e-3 * depth);
    }
  }
  const double e0 = ground_state(well, depth, landscape_coefficient(mass));
  EXPECT_GT(e0, 0.02);
  EXPECT_LT(e0, 0.06);
  const double rise = lowest - bottom;
  EXPECT_NEAR(rise * 1.25 / e0, 1.0, 0.1) << "rise " << rise << " E0 " << e0;
}

// Holes solve the same equation for the hole energy -evnode: a heavy-hole
// band edge that mirrors the electrons' gives the mirrored landscape. With
// $landscapeDOS the shifts are the landscape less the band edge; without
// $landwithlh the light holes take the heavy-hole arrays, with it their own.
TEST(Landscape, HolesMirrorElectronsAndShiftsFollowTheCards) {
  const double width = 4e-6;
  auto profile = [&](double x) { return 0.2 * std::cos(2.0 * M_PI * x / width) + 0.05 * x / width; };
  Strip el(200, width, 0.3);
  el.potential(profile);
  landscapen(el.sim);

  Strip ho(200, width, 0.3);
  ho.sim.settings.effmass(4, 1) = 0.08;
  ho.sim.settings.landscapedos = true;
  // evnode = potential - gap = -profile
  ho.potential([&](double x) { return kGap - profile(x); });
  Systems& sys = ho.sim.systems;
  sys.landshiftlh.fill(5.0);
  landscapehh(ho.sim);
  for (int i = 1; i <= ho.sim.mesh.nnode; ++i) {
    EXPECT_NEAR(sys.landpothh(i), -el.sim.systems.landpotn(i), 1e-12);
    EXPECT_NEAR(sys.evnode(i), -profile(ho.sim.mesh.xnode(i)), 1e-12);
    EXPECT_EQ(sys.landshifthh(i), sys.landpothh(i) - sys.evnode(i));
    EXPECT_EQ(sys.landshiftlh(i), 0.0);
  }
  landscape_pass(ho.sim);
  EXPECT_EQ(sys.landpotlh.vec(), sys.landpothh.vec());
  EXPECT_EQ(sys.landshiftlh.vec(), sys.landshifthh.vec());
  for (int i = 1; i <= ho.sim.mesh.nnode; ++i)
    EXPECT_EQ(sys.landshiftn(i), sys.landpotn(i) - sys.potential(i));
  ho.sim.settings.landwithlh = true;
  landscape_pass(ho.sim);
  double apart = 0.0;
  for (int i = 1; i <= ho.sim.mesh.nnode; ++i) {
    apart = std::max(apart, std::abs(sys.landpotlh(i) - sys.landpothh(i)));
    EXPECT_EQ(sys.landshiftlh(i), sys.landpotlh(i) - sys.evnode(i));
  }
  EXPECT_GT(apart, 1e-3);
}

// A pn diode swept at equilibrium with $landscape2D: the landscapes after
// the point are the columns 18 to 20 of ".fet"; with $landscapeDOS they are
// solved inside the iteration as well and their shifts enter the densities.
test::DeviceLayout pn_diode() {
  test::DeviceLayout d;
  test::Material p = test::silicon(-1e17), n = test::silicon(1e17);
  p.dopenergy = n.dopenergy = -1.0;
  d.regions = {p, n};
  d.nx = 200;
  d.ny = 1;
  d.width = 4e-5;
  d.height = 2e-7;
  d.elem_region = [w = d.width](double x, double) { return x < 0.5 * w ? 1 : 2; };
  d.contacts = {{3, test::Side::left}, {4, test::Side::right}};
  return d;
}

TEST(Landscape, SweepWritesTheLandscapesToTheFieldFile) {
  for (bool dos : {false, true}) {
    test::Device dev(pn_diode());
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    s.vshift = 0.1;
    s.convtol = 1e-8;
    s.maxiter = 300;
    s.vgstart = s.vgstop = 0.0;
    s.landscape2d = true;
    s.landscapedos = dos;
    s.landwithlh = true;
    const double masses[4] = {0.26, 0.26, 0.49, 0.16};
    for (int r = 1; r <= 2; ++r)
      for (int k = 1; k <= 4; ++k) s.effmass(k, r) = masses[k - 1];
    test::ScratchDir dir(dos ? "landscape-dos" : "landscape-fet");
    try {
      biassweep(sim);
    } catch (const RunStop&) {
      FAIL() << dev.console.str();
    }
    ASSERT_EQ(dev.console.str().find("not available"), std::string::npos);
    EXPECT_TRUE(sim.state.converged);
    const Systems& sys = sim.systems;
    std::istringstream fet(dir.read(bias_file_name("dev", biastag(0.0, 0.0, 0.0, 0), ".fet")));
    double lo = 1e30, hi = -1e30, evlo = 1e30, evhi = -1e30;
    for (int i = 1; i <= sim.mesh.nnode; ++i) {
      lo = std::min(lo, sys.potential(i));
      hi = std::max(hi, sys.potential(i));
      evlo = std::min(evlo, sys.evnode(i));
      evhi = std::max(evhi, sys.evnode(i));
    }
    int lines = 0;
    for (std::string line; std::getline(fet, line); ++lines) {
      std::istringstream l(line);
      std::vector<double> v;
      for (double x; l >> x;) v.push_back(x);
      ASSERT_EQ(v.size(), 22u);
      const int i = lines + 1;
      const Array1<double>* lp[3] = {&sys.landpotn, &sys.landpothh, &sys.landpotlh};
      for (int k = 0; k < 3; ++k) {
        const double want = (*lp[k])(i) + 0.1;
        EXPECT_NEAR(v[static_cast<size_t>(17 + k)], want, 1e-5 * std::abs(want) + 1e-12);
      }
      // The landscapes lie within the range of their band edges.
      EXPECT_GT(sys.landpotn(i), lo);
      EXPECT_LE(sys.landpotn(i), hi + 1e-6);
      EXPECT_GE(sys.landpothh(i), evlo - 1e-6);
      EXPECT_LT(sys.landpothh(i), evhi);
      if (dos) {
        EXPECT_EQ(sys.landshiftn(i), sys.landpotn(i) - sys.potential(i));
        // The electrons of the converged point sit at the shifted band edge.
        const double kt = kBoltzmannEv * 300.0;
        const double n = 2.8e19 * std::exp((sys.efn(i) - sys.potential(i) - sys.landshiftn(i)) / kt);
        EXPECT_NEAR(sim.mesh.ndens(i) / n, 1.0, 1e-6) << i;
      } else
        EXPECT_EQ(sys.landshiftn(i), 0.0);
    }
    EXPECT_EQ(lines, sim.mesh.nnode);
  }
}

}  // namespace
}  // namespace semitri
