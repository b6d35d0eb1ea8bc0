// The explicit ion steps against physics: the ion number of every species is
// conserved with the device frozen and re-solved, a uniform density in zero
// field stays uniform, a region of zero mobility holds its ions, the
// stationary profile in a fixed linear potential approaches the Boltzmann
// factor as the mesh is refined, and a Gaussian in zero field spreads with
// sigma^2 = sigma0^2 + 2 D t. Negative densities are kept and told once; a
// species absent from part of the device runs; a density beyond the range
// of a double stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "common/constants.hpp"
#include "common/stop.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"
#include "transient/ion_fixture.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::IonRegion;
using test::IonStage;
using test::Side;

constexpr double kT300 = kBoltzmannEv * 300.0;

// A strip along x of nx x ny cells of n-type silicon, one region, or two
// regions of the same silicon left and right of `split`.
DeviceLayout strip(int nx, int ny, double width, double height, double split = 0.0) {
  DeviceLayout d;
  d.nx = nx;
  d.ny = ny;
  d.width = width;
  d.height = height;
  test::Material n = test::silicon(1e17);
  n.dopenergy = -1.0;  // fully ionised
  d.regions = {n};
  if (split > 0.0) {
    d.regions.push_back(n);
    d.elem_region = [split](double x, double) { return x < split ? 1 : 2; };
  }
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

double max_relative_change(const Simulation& sim, int j) {
  double worst = 0.0;
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    const double c0 = sim.ions.iondensinit(i, j), c = sim.ions.iondens(i, j);
    worst = std::max(worst, std::abs(c - c0) / c0);
  }
  return worst;
}

// Two species of opposite sign in a biased n-type bar, over 100 steps: the
// device frozen leaves potential, Fermi levels and fixed charge alone; the
// device re-solved after every step carries the ion charge in dopextra. In
// both the ions move and their number stays.
TEST(IonMigration, IonNumberIsConservedInBothCouplingModes) {
  for (const bool coupled : {false, true}) {
    const DeviceLayout d = strip(20, 2, 2e-4, 2e-5, 1e-4);
    Device dev(d);
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    test::ScratchDir dir(coupled ? "ion-conserve-coupled" : "ion-conserve-frozen");
    s.vdstop = 0.5;
    s.vdstep = 0.5;
    for (int i = 1; i <= sim.mesh.nnode; ++i) sim.mesh.dopextrasave(i) = sim.mesh.dopextra(i);
    biassweep(sim);
    test::set_ion_tables(s, d.height, {1.0, -1.0},
                         {{0.0, 1e-4, {1e15, 5e14}, {1e-4, 5e-5}},
                          {1e-4, 2e-4, {2e14, 1e15}, {1e-4, 5e-5}}});
    test::set_ion_stages(s, 1, {{1, 100 * 4e-6, 4e-6}});
    s.ionmovewithpoisson = coupled;
    const Array1<double> potential = sim.systems.potential, efn = sim.systems.efn;
    const Array1<double> dopextra = sim.mesh.dopextra;
    double vg = s.vgstop, vs = 0.0, vd = s.vdstop;
    ionmovesolve(sim, vg, vs, vd);

    for (int j = 1; j <= 2; ++j) {
      double n0 = 0.0;
      const std::vector<double> v = test::node_volumes(sim.mesh);
      for (int i = 1; i <= sim.mesh.nnode; ++i)
        n0 += v[static_cast<size_t>(i)] * sim.ions.iondensinit(i, j);
      EXPECT_LT(std::abs(test::ion_number(sim, j) - n0) / n0, 1e-12) << coupled << " " << j;
      EXPECT_GT(max_relative_change(sim, j), 0.05) << "the ions must have moved";
    }
    const Mesh& m = sim.mesh;
    for (int i = 1; i <= m.nnode; ++i) {
      if (coupled) {
        ASSERT_NEAR(m.dopextra(i),
                    m.dopextrasave(i) + sim.ions.iondens(i, 1) - sim.ions.iondens(i, 2), 1e-3);
      } else {
        ASSERT_EQ(sim.systems.potential(i), potential(i));
        ASSERT_EQ(sim.systems.efn(i), efn(i));
        ASSERT_EQ(m.dopextra(i), dopextra(i));
      }
    }
    // The re-solved device feels the ion charge.
    if (coupled) {
      EXPECT_NE(sim.systems.potential(1), potential(1));
    }
  }
}

// A uniform density where the band edge is flat stays uniform, whatever the
// mobility of each region (one of them 0).
TEST(IonMigration, UniformDensityInZeroFieldStaysUniform) {
  const DeviceLayout d = strip(10, 3, 1e-4, 3e-5, 0.6e-4);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::set_ion_tables(sim.settings, d.height, {1.0, -1.0},
                       {{0.0, 0.6e-4, {1e16, 3e15}, {1e-4, 2e-4}},
                        {0.6e-4, 1e-4, {1e16, 3e15}, {0.0, 1e-3}}});
  test::set_ion_stages(sim.settings, 1, {{1, 1e-6, 5e-8}});
  sim.systems.potential.fill(0.3);
  assignionparameter(sim);
  test::advance_ions(sim, 1, 100);
  for (int j = 1; j <= 2; ++j) EXPECT_LT(max_relative_change(sim, j), 1e-13) << j;
}

// A node of no triangle (a "Set mesh" file may hold one) has no volume and
// no flux: its density stays as it is instead of turning into 0/0.
TEST(IonMigration, NodeWithoutVolumeKeepsItsDensity) {
  const DeviceLayout d = strip(4, 1, 4e-5, 1e-5);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::set_ion_tables(sim.settings, d.height, {1.0}, {{0.0, 4e-5, {1e16}, {1e-4}}});
  test::set_ion_stages(sim.settings, 1, {{1, 1e-6, 1e-8}});
  test::linear_potential(sim, 0.05 / 4e-5);
  assignionparameter(sim);
  Array1<double> x(sim.mesh.nnode), y(sim.mesh.nnode);
  fillion(sim, 1, 1);
  sim.systems.rhsload(3) = 0.0;
  ion_species_step(sim, 1, 1, 1, x, y);
  EXPECT_EQ(sim.ions.iondensnew(3, 1), 1e16);
  for (int i = 1; i <= sim.mesh.nnode; ++i) EXPECT_TRUE(std::isfinite(sim.ions.iondensnew(i, 1)));
}

// Where every triangle of a node has mobility 0 its density never changes,
// while the ions of the mobile region drift in the field.
TEST(IonMigration, ZeroMobilityRegionIsFrozen) {
  const double split = 0.5e-4;
  const DeviceLayout d = strip(10, 2, 1e-4, 2e-5, split);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::set_ion_tables(sim.settings, d.height, {1.0},
                       {{0.0, split, {1e16}, {1e-4}}, {split, 1e-4, {4e15}, {0.0}}});
  test::set_ion_stages(sim.settings, 1, {{1, 1e-6, 5e-8}});
  test::linear_potential(sim, -0.2 / 1e-4);  // pushes the positive ions to the right
  assignionparameter(sim);
  test::advance_ions(sim, 1, 100);
  const Mesh& m = sim.mesh;
  int frozen = 0;
  double moved = 0.0;
  for (int i = 1; i <= m.nnode; ++i) {
    const double c0 = sim.ions.iondensinit(i, 1), c = sim.ions.iondens(i, 1);
    if (m.xnode(i) > split + 1e-9) {
      EXPECT_EQ(c, c0) << "node " << i;
      ++frozen;
    } else {
      moved = std::max(moved, std::abs(c - c0) / c0);
    }
  }
  EXPECT_EQ(frozen, 5 * 3);
  EXPECT_GT(moved, 0.1);
}

// Drift and diffusion balance in a fixed linear band edge: the stationary
// densities follow exp(z dE / kT) (dE the band-edge difference, the
// electrostatic potential difference with the opposite sign), and the error
// shrinks as the mesh is refined.
TEST(IonMigration, StationaryProfileApproachesBoltzmannUnderRefinement) {
  const double length = 1e-4, drop = 2.0 * kT300, mob = 1e-4;
  const double diff = mob * kT300;
  double previous[2] = {1.0, 1.0};
  for (const int nx : {8, 16, 32}) {
    const double h = length / nx;
    const DeviceLayout d = strip(nx, 1, length, h);
    Device dev(d);
    Simulation& sim = dev.sim;
    const double dt = 0.15 * h * h / diff;
    const int steps = static_cast<int>(20.0 * length * length / (M_PI * M_PI * diff) / dt);
    test::set_ion_tables(sim.settings, d.height, {1.0, -1.0},
                         {{0.0, length, {1e15, 1e15}, {mob, mob}}});
    test::set_ion_stages(sim.settings, 1, {{1, steps * dt, dt}});
    test::linear_potential(sim, drop / length);
    assignionparameter(sim);
    test::advance_ions(sim, 1, steps);
    for (int j = 1; j <= 2; ++j) {
      const double z = sim.settings.ionsign(j);
      double left = 0.0, right = 0.0;
      for (int i = 1; i <= sim.mesh.nnode; ++i) {
        if (sim.mesh.xnode(i) == 0.0) left += sim.ions.iondens(i, j);
        if (sim.mesh.xnode(i) == length) right += sim.ions.iondens(i, j);
      }
      const double error = std::abs(right / left / std::exp(z * drop / kT300) - 1.0);
      EXPECT_LT(error, 0.3 * previous[j - 1]) << nx << " species " << j;
      previous[j - 1] = error;
    }
  }
  EXPECT_LT(previous[0], 2e-3);
  EXPECT_LT(previous[1], 2e-3);
}

// A Gaussian in zero field, far from the ends of a strip, spreads by
// 2 D t in its variance along the strip.
TEST(IonMigration, GaussianSpreadsWithTwiceDiffusivityTimesTime) {
  const int nx = 200;
  const double length = 2e-4, h = length / nx, mob = 1e-3;
  const double diff = mob * kT300, dt = 0.1 * h * h / diff;
  const DeviceLayout d = strip(nx, 2, length, 2 * h);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::set_ion_tables(sim.settings, d.height, {1.0}, {{0.0, length, {1.0}, {mob}}});
  test::set_ion_stages(sim.settings, 1, {{1, 1.0, dt}});
  sim.systems.potential.fill(0.0);
  assignionparameter(sim);
  const Mesh& m = sim.mesh;
  const double centre = 0.5 * length, sigma0 = 1e-5;
  for (int i = 1; i <= m.nnode; ++i) {
    const double u = (m.xnode(i) - centre) / sigma0;
    sim.ions.iondens(i, 1) = 1e16 * std::exp(-0.5 * u * u);
  }
  const auto variance = [&] {
    const std::vector<double> v = test::node_volumes(m);
    double n = 0.0, mean = 0.0, second = 0.0;
    for (int i = 1; i <= m.nnode; ++i) {
      const double w = v[static_cast<size_t>(i)] * sim.ions.iondens(i, 1);
      n += w;
      mean += w * m.xnode(i);
      second += w * m.xnode(i) * m.xnode(i);
    }
    mean /= n;
    return second / n - mean * mean;
  };
  const double var0 = variance();
  const int steps = 1000;
  test::advance_ions(sim, 1, steps);
  const double spread = 2.0 * diff * steps * dt;
  EXPECT_NEAR((variance() - var0) / spread, 1.0, 1e-6);
  EXPECT_GT(spread, var0);  // the profile has at least doubled its variance
}

// The drift follows the field whatever the vertex order of the triangles:
// a mesh of clockwise triangles gives the densities of the counter-clockwise
// one.
TEST(IonMigration, DriftDoesNotDependOnTheVertexOrder) {
  std::vector<double> result[2];
  for (const bool clockwise : {false, true}) {
    const DeviceLayout d = strip(10, 2, 1e-4, 2e-5);
    Device dev(d);
    Simulation& sim = dev.sim;
    Mesh& m = sim.mesh;
    if (clockwise) {
      for (int e = 1; e <= m.nelem; ++e) std::swap(m.elemnode(2, e), m.elemnode(3, e));
      calculatearea(sim);
    }
    test::set_ion_tables(sim.settings, d.height, {1.0}, {{0.0, 1e-4, {1e16}, {1e-4}}});
    test::set_ion_stages(sim.settings, 1, {{1, 1e-6, 5e-8}});
    test::linear_potential(sim, 0.1 / 1e-4);
    assignionparameter(sim);
    test::advance_ions(sim, 1, 50);
    for (int i = 1; i <= m.nnode; ++i) result[clockwise].push_back(sim.ions.iondens(i, 1));
  }
  double moved = 0.0;
  for (size_t i = 0; i < result[0].size(); ++i) {
    EXPECT_NEAR(result[1][i] / result[0][i], 1.0, 1e-12) << "node " << i + 1;
    moved = std::max(moved, std::abs(result[0][i] / 1e16 - 1.0));
  }
  EXPECT_GT(moved, 0.03);
}

// A time step beyond the stability bound makes the densities oscillate and
// grow: the negative densities are kept and told once, and the run stops
// when a density no longer fits a double, naming the step and the stage.
TEST(IonMigration, UnstableStepWarnsOnceAndStopsWhenTheDensitiesOverflow) {
  const DeviceLayout d = strip(10, 2, 1e-4, 2e-5, 0.5e-4);
  Device dev(d);
  Simulation& sim = dev.sim;
  test::set_ion_tables(sim.settings, d.height, {1.0},
                       {{0.0, 0.5e-4, {1e16}, {1e-4}}, {0.5e-4, 1e-4, {1e14}, {1e-4}}});
  const double h = 1e-5, dt = 2.0 * h * h / (1e-4 * kT300);
  test::set_ion_stages(sim.settings, 1, {{1, 1000 * dt, dt}});
  sim.systems.potential.fill(0.0);
  assignionparameter(sim);
  test::advance_ions(sim, 1, 20);
  double low = 0.0;
  for (int i = 1; i <= sim.mesh.nnode; ++i) low = std::min(low, sim.ions.iondens(i, 1));
  EXPECT_LT(low, -1e16);  // written as it is
  try {
    test::advance_ions(sim, 1, 1000);
    FAIL() << "a density beyond the range of a double must stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  const std::string out = dev.console.str();
  EXPECT_TRUE(test::has(out, " Warning! The ion step 1 (stage 1, species 1) gives the ion "
                             "density -"))
      << out;
  EXPECT_EQ(out.find("Warning!"), out.rfind("Warning!"));
  EXPECT_TRUE(test::has(out, "Error! The ion step "));
  EXPECT_TRUE(test::has(out, "(stage 1, species 1) gives the ion density -Infinity cm^-3 at "
                             "node ") ||
              test::has(out, "(stage 1, species 1) gives the ion density Infinity cm^-3 at "
                             "node ") ||
              test::has(out, "(stage 1, species 1) gives the ion density NaN cm^-3 at node "))
      << out;
  EXPECT_TRUE(test::has(out, "The explicit ion steps have grown without bound"));
}

// Ions only in the first micrometre of a 6 um bar, at a stable step, driven
// by a weak and by a strong field against the end of the bar while they
// diffuse into the part of no ions. The Galerkin drift leaves negative
// densities there: rounding against the peak under the weak field, more
// (one warning) under the strong one. The migration runs on, the ions keep
// their number, and the snapshots hold the densities as they are.
TEST(IonMigration, SpeciesAbsentFromPartOfTheDeviceRuns) {
  struct Case {
    double rise;  // band-edge rise along x over the bar, eV
    bool warned;
  } cases[] = {{-0.2, false}, {-2.0, true}};
  for (const Case& c : cases) {
    const double length = 6e-4, h = 1e-5;
    const DeviceLayout d = strip(60, 1, length, h, 1e-4);
    Device dev(d);
    Simulation& sim = dev.sim;
    Settings& s = sim.settings;
    test::ScratchDir dir("ion-partial");
    test::set_ion_tables(s, d.height, {1.0},
                         {{0.0, 1e-4, {1e16}, {1e-4}}, {1e-4, length, {0.0}, {1e-4}}});
    const double dt = 0.1 * h * h / (1e-4 * kT300);
    test::set_ion_stages(s, 4, {{1, 100 * dt, dt}});
    // A band edge that falls along x drives the positive ions back to x = 0.
    test::linear_potential(sim, c.rise / length);
    double vg = 0.0, vs = 0.0, vd = 0.0;
    ionmovesolve(sim, vg, vs, vd);
    const std::string out = dev.console.str();
    EXPECT_EQ(test::has(out, "Warning! The ion step "), c.warned) << c.rise << "\n" << out;
    EXPECT_EQ(out.find("Warning!"), out.rfind("Warning!"));
    const Mesh& m = sim.mesh;
    double n0 = 0.0, ahead = 0.0;
    const std::vector<double> v = test::node_volumes(m);
    for (int i = 1; i <= m.nnode; ++i) {
      n0 += v[static_cast<size_t>(i)] * sim.ions.iondensinit(i, 1);
      if (m.xnode(i) > 1.05e-4) ahead += v[static_cast<size_t>(i)] * sim.ions.iondens(i, 1);
    }
    EXPECT_NEAR(test::ion_number(sim, 1) / n0, 1.0, 1e-12) << c.rise;
    if (!c.warned) {
      EXPECT_GT(ahead, 1e-3 * n0);  // the ions diffused into the empty part
    } else {
      // The snapshots keep the negative densities.
      bool negative = false;
      for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        if (e.path().extension() != ".time_ion") continue;
        for (const auto& row : test::table_of(dir.read(e.path().filename().string())))
          negative = negative || row[3] < 0.0;
      }
      EXPECT_TRUE(negative);
    }
  }
}

}  // namespace
}  // namespace semitri
