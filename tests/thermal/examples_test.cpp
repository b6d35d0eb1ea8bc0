// End-to-end runs of the heat: the self-heating resistor of examples/ (its
// maximum temperature rises with the bias, the Joule heat is I V and leaves
// through the two heat sinks), the heat-only power sweep on its mesh (one
// temperature file per power, the parabola's peak), heat by time after each
// bias point, the heat relaxed into the iteration (its fixed point, its
// current against the unheated bar's), the electro-thermal
// evolution with its files, its re-solves at the band parameters of the
// lattice temperature and the report of one that does not converge, and the
// exciton column of ".fet".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using Table = std::vector<std::vector<double>>;
using test::has;
using test::table_of;

// ".iv" columns.
enum { Vg, Vd, Vs, Jng, Jnd, Jns, Jpg, Jpd, Jps, Error, MaxT, AverageT, Count };

// The bar of examples/self-heating: length along y, width, conductivity.
const double kLength = 5e-4, kWidth = 1e-4, kKappa = 0.01, kT0 = 300.0;

// Runs a deck of the example folder (or a deck text written there), which
// ends with the status `want`.
std::string run(const test::ScratchDir& dir, const std::string& deck,
                const std::string& text = "", int want = 0) {
  test::copy_example(dir, "self-heating");
  if (!text.empty()) dir.write(deck, text);
  setenv("OMP_NUM_THREADS", "3", 0);
  std::string console;
  const int status = test::run_binary(deck, console);
  EXPECT_EQ(status, want) << console.substr(console.size() > 3000 ? console.size() - 3000 : 0);
  return console;
}

// The example deck with its drain sweep and extra cards replaced.
std::string deck_with(const test::ScratchDir& dir, const std::string& drain,
                      const std::string& extra) {
  test::copy_example(dir, "self-heating");
  std::string d = dir.read("self-heating.inp");
  const std::string sweep = "$drainbias\n0.0 0.4 0.1\n";
  d.replace(d.find(sweep), sweep.size(), "$drainbias\n" + drain + "\n");
  return d + extra;
}

// Heat that leaves the bar through the sink nodes (its two ends): at each
// sink node the source share less the conduction row, from the triangles,
// the node temperatures of ".fet" and the heat densities of ".heat".
double sink_heat(const Table& tri, const Table& fet, const Table& heat) {
  auto sink = [&](int i) {
    const double y = fet[i - 1][1];
    return std::abs(y) < 1e-12 || std::abs(y - kLength) < 1e-12;
  };
  double out = 0.0;
  for (size_t e = 0; e < tri.size(); ++e) {
    int v[3];
    double x[3], y[3], t[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = static_cast<int>(tri[e][k]);
      x[k] = fet[v[k] - 1][0];
      y[k] = fet[v[k] - 1][1];
      t[k] = fet[v[k] - 1][15];
    }
    const double area2 = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    const double b[3] = {(y[1] - y[2]) / area2, (y[2] - y[0]) / area2, (y[0] - y[1]) / area2};
    const double c[3] = {(x[2] - x[1]) / area2, (x[0] - x[2]) / area2, (x[1] - x[0]) / area2};
    const double area = std::abs(area2) / 2;
    for (int i = 0; i < 3; ++i) {
      if (!sink(v[i])) continue;
      double row = 0.0;
      for (int j = 0; j < 3; ++j) row += kKappa * area * (b[i] * b[j] + c[i] * c[j]) * t[j];
      out += heat[e][2] * area / 3 - row;
    }
  }
  return out;
}

double total_heat_of_inf(const std::string& inf) {
  const std::string key = "The total calculated heat source is";
  const size_t p = inf.find(key);
  EXPECT_NE(p, std::string::npos);
  return std::stod(inf.substr(p + key.size()));
}

TEST(HeatExamples, SelfHeatingResistorHeatsWithBiasAndItsJouleHeatLeavesThroughTheSinks) {
  test::ScratchDir dir("example-self-heating");
  run(dir, "self-heating.inp");
  const Table iv = table_of(dir.read("self-heating.iv"), 1);
  ASSERT_EQ(iv.size(), 5u);
  EXPECT_EQ(iv[0][MaxT], kT0);
  for (size_t k = 1; k < iv.size(); ++k) {
    EXPECT_LE(std::abs(iv[k][Error]), 1e-7) << iv[k][Vd];
    EXPECT_GT(iv[k][MaxT], iv[k - 1][MaxT]) << iv[k][Vd];
    // The uniform Joule heat I V between two sinks: a parabola with its
    // peak I V L / (8 kappa W) above the sinks.
    const double power = -iv[k][Jnd] * iv[k][Vd];
    EXPECT_NEAR((iv[k][MaxT] - kT0) / (power * kLength / (8 * kKappa * kWidth)), 1.0, 0.01)
        << iv[k][Vd];
  }
  const std::string tag = "self-heating.vd0.400vg0.000vs0.000";
  const double power = -iv.back()[Jnd] * iv.back()[Vd];
  const double total = total_heat_of_inf(dir.read(tag + ".inf"));
  EXPECT_NEAR(total / power, 1.0, 0.01);
  const double out = sink_heat(table_of(dir.read("self-heating.tri")),
                               table_of(dir.read(tag + ".fet")), table_of(dir.read(tag + ".heat")));
  EXPECT_NEAR(out / total, 1.0, 0.01);
}

// The steady solve after a bias point clips every node at 500 K; the device
// temperature of the ".iv" row is the mean of the clipped temperatures, so
// it lies below their maximum (here the bar would reach 3500 K).
TEST(HeatExamples, TheClipAt500KAndTheDeviceTemperatureComeFromOneState) {
  test::ScratchDir dir("heat-clip");
  std::string d = deck_with(dir, "0.4 0.4 0.1", "");
  d.replace(d.find("$thermaldiff\n0.01 1.66"), 22, "$thermaldiff\n1e-5 1.66");
  run(dir, "clip.inp", d);
  const Table iv = table_of(dir.read("self-heating.iv"), 1);
  ASSERT_EQ(iv.size(), 1u);
  EXPECT_EQ(iv[0][MaxT], 500.0);
  EXPECT_GT(iv[0][AverageT], kT0);
  EXPECT_LE(iv[0][AverageT], iv[0][MaxT]);
}

TEST(HeatExamples, HeatOnlySweepWritesOneTemperatureFilePerPower) {
  test::ScratchDir dir("example-heat-only");
  const std::string console = run(dir, "heat-only.inp");
  // The heat-only run ends after its last power, without the closing
  // banner (the opening one is the only one) and without any bias-point
  // file.
  EXPECT_EQ(console.find("Solver Version"), console.rfind("Solver Version"));
  EXPECT_FALSE(has(dir.read("heat-only.iv"), "Vg"));
  for (const char* p : {"0.1", "0.2", "0.3"}) {
    const std::string text = dir.read(std::string("heat-only.heat   ") + p + ".hT");
    ASSERT_EQ(text.substr(0, 13), "steady state\n") << p;
    const Table t = table_of(text, 1);
    double tmax = 0.0;
    for (const auto& r : t) tmax = std::max(tmax, r[2]);
    const double rise = std::stod(p) * kLength / (8 * kKappa * kWidth);
    EXPECT_NEAR(tmax - kT0, rise, 0.01 * rise) << p;
  }
  EXPECT_EQ(dir.read("heat-only.heat   0.4.hT"), "");
}

TEST(HeatExamples, HeatByTimeAfterEachPointWritesItsSnapshotsAndRows) {
  test::ScratchDir dir("heat-by-time");
  // Steps of 2e-7 s, a twentieth of the bar's time constant c L^2 / kappa:
  // the middle warms by about H dt / c = 0.03 K per step at 0.2 V.
  run(dir, "by-time.inp", deck_with(dir, "0.0 0.2 0.2", "$heatsolvebytime\n2e-7 10 300 1\n"));
  for (const char* tag : {"vd 0.0vg 0.0vs0.0", "vd 0.2vg 0.0vs0.0"}) {
    const std::string base = std::string("self-heating.") + tag;
    const Table rows = table_of(dir.read(base + ".maxheatbyt"));
    ASSERT_EQ(rows.size(), 10u) << tag;
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_NEAR(rows[k][0], (k + 1) * 2e-7, 1e-12);
      if (tag[5] == '0') {
        EXPECT_NEAR(rows[k][1], kT0, 1e-9);
      } else if (k > 0) {
        EXPECT_GT(rows[k][1], rows[k - 1][1]);
      }
    }
    // Node count, coordinates, then ten saved steps of one value per node.
    const Table byt = table_of(dir.read(base + ".heatbyt"));
    const size_t n = static_cast<size_t>(byt[0][0]);
    EXPECT_EQ(byt.size(), 1 + n + 10 * (1 + n)) << tag;
  }
  // The steady solve after each point and the reset still run.
  const Table iv = table_of(dir.read("self-heating.iv"), 1);
  ASSERT_EQ(iv.size(), 2u);
  EXPECT_GT(iv[1][MaxT], kT0);
}

TEST(HeatExamples, HeatRelaxedIntoTheIterationConvergesAboveTheOperatingTemperature) {
  test::ScratchDir dir("heat-iterative");
  const std::string console =
      run(dir, "iterative.inp", deck_with(dir, "0.0 0.3 0.3", "$heatiterative\n"));
  EXPECT_TRUE(has(console, " Finsihed solving thermal equations. \n"));
  const Table iv = table_of(dir.read("self-heating.iv"), 1);
  ASSERT_EQ(iv.size(), 2u);
  EXPECT_LE(std::abs(iv[1][Error]), 1e-7);
  EXPECT_GT(iv[1][MaxT], kT0);
  EXPECT_GT(iv[1][AverageT], kT0);
  // The temperatures are kept to the next point: the ".fet" of the point
  // shows them.
  const Table fet = table_of(dir.read("self-heating.vd0.300vg0.000vs0.000.fet"));
  double tmax = 0.0;
  for (const auto& r : fet) tmax = std::max(tmax, r[15]);
  EXPECT_NEAR(tmax, iv[1][MaxT], 1e-3);
}

// The example's drain sweep 0.25, 0.5 and 0.75 V with the given tolerance
// and extra cards, in a folder of its own; its ".iv" rows.
Table resistor_sweep(const std::string& name, const std::string& errors,
                     const std::string& extra) {
  test::ScratchDir dir(name);
  std::string d = deck_with(dir, "0.25 0.75 0.25", extra);
  const std::string tol = "$errors\n1e-7\n";
  d.replace(d.find(tol), tol.size(), "$errors\n" + errors + "\n");
  run(dir, "sweep.inp", d);
  if (name == "heated-sweep") {
    // The current density along the bar at 0.75 V: the mean over each row
    // of cells (100 rows along y) against the terminal current.
    const Table jn = table_of(dir.read("self-heating.vd0.750vg0.000vs0.000.jn"));
    std::vector<double> sum(100, 0.0), count(100, 0.0);
    for (const auto& r : jn) {
      const int row = std::min(99, static_cast<int>(r[1] / (kLength / 100)));
      sum[row] += r[3] * kWidth;
      count[row] += 1.0;
    }
    const double terminal = -table_of(dir.read("self-heating.iv"), 1).back()[Jnd];
    for (int k = 0; k < 100; ++k)
      EXPECT_NEAR(sum[k] / count[k] / terminal, 1.0, 1e-4) << "cell row " << k;
  }
  return table_of(dir.read("self-heating.iv"), 1);
}

TEST(HeatExamples, HeatIterationOfTheResistorConvergesToItsFixedPointWithItsDopingsCurrent) {
  // The constant-mobility resistor heated into its iteration: each point
  // converges in a few dozen iterations to the temperatures of a run at a
  // 100 times tighter tolerance; its current is the current of the
  // unheated bar (the heat changes only the densities of states, which the
  // doping's neutral density does not feel), whatever the energy reference,
  // and the same all along the bar.
  const Table heated = resistor_sweep("heated-sweep", "1e-7", "$heatiterative\n");
  const Table tight = resistor_sweep("heated-tight", "1e-9", "$heatiterative\n");
  const Table shifted =
      resistor_sweep("heated-shifted", "1e-7", "$heatiterative\n$vshiftvoltage\n0.3\n");
  const Table cold = resistor_sweep("unheated", "1e-7", "");
  ASSERT_EQ(heated.size(), 3u);
  ASSERT_EQ(tight.size(), 3u);
  ASSERT_EQ(shifted.size(), 3u);
  ASSERT_EQ(cold.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    const double vd = heated[k][Vd];
    EXPECT_LE(std::abs(heated[k][Error]), 1e-7) << vd;
    EXPECT_LT(heated[k][Count], 60) << vd;
    const double rise = tight[k][MaxT] - kT0;
    EXPECT_GT(rise, 1.0) << vd;
    EXPECT_NEAR(heated[k][MaxT], tight[k][MaxT], 0.01 * rise) << vd;
    EXPECT_NEAR(heated[k][AverageT], tight[k][AverageT], 0.01 * rise) << vd;
    EXPECT_NEAR(heated[k][Jnd] / cold[k][Jnd], 1.0, 5e-4) << vd;
    EXPECT_NEAR(heated[k][Jns] / heated[k][Jnd], -1.0, 1e-6) << vd;
    EXPECT_NEAR(shifted[k][Jnd] / heated[k][Jnd], 1.0, 2e-7) << vd;
    EXPECT_NEAR(shifted[k][MaxT], heated[k][MaxT], 1e-4) << vd;
  }
}

TEST(HeatExamples, TransientAfterAHeatedPointHoldsItsCurrentWhateverTheEnergyReference) {
  // The transient starts from the steady state of a point heated into its
  // iteration and keeps its bias and temperatures: each step carries the
  // point's current through both contacts, and moving every energy by
  // $vshiftvoltage changes nothing.
  auto transient = [](const std::string& name, const std::string& shift, Table& iv) {
    test::ScratchDir dir(name);
    run(dir, "transient.inp",
        deck_with(dir, "0.5 0.5 0.1",
                  "$heatiterative\n$vshiftvoltage\n" + shift +
                      "\n$solvetimestep2D\n1\n1 4 1e-12 1e-11 0.5\n$savetimestep2D\n500\n"));
    iv = table_of(dir.read("self-heating.iv"), 1);
    return table_of(dir.read("self-heating.vd0.500vg0.000vs0.000.timesum.timeiv"));
  };
  Table iv, iv_shifted;
  const Table steps = transient("heated-transient", "0.0", iv);
  const Table shifted = transient("heated-transient-shifted", "0.3", iv_shifted);
  ASSERT_EQ(iv.size(), 1u);
  ASSERT_GT(iv[0][MaxT] - kT0, 3.0);
  ASSERT_GE(steps.size(), 10u);
  ASSERT_EQ(shifted.size(), steps.size());
  const double point = iv[0][Jnd];
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_NEAR(steps[k][Jnd] / point, 1.0, 1e-4) << "step " << k + 1;
    EXPECT_NEAR(steps[k][Jns] / point, -1.0, 1e-4) << "step " << k + 1;
    EXPECT_NEAR(shifted[k][Jnd] / steps[k][Jnd], 1.0, 2e-5) << "step " << k + 1;
  }
}

TEST(HeatExamples, ElectroThermalEvolutionResolvesOnScheduleAndWritesItsFiles) {
  test::ScratchDir dir("electro-thermal");
  // 12 steps, 4 saves: re-solves at steps 3, 6, 9 and 12.
  const std::string console =
      run(dir, "evolve.inp",
          deck_with(dir, "0.2 0.2 0.1",
                    "$heatiterative\n$timeevolve\n$heatsolvebytime\n1e-8 12 300 4\n"));
  EXPECT_FALSE(has(console, "did not converge"));
  const std::string base = "self-heating.vd 0.2vg 0.0vs0.0";
  std::set<int> steps;
  for (int c = 0; c <= 12; ++c) {
    char name[64];
    std::snprintf(name, sizeof name, "t-%5d.TandV", c);
    if (!dir.read(base + name).empty()) steps.insert(c);
  }
  EXPECT_EQ(steps, (std::set<int>{0, 3, 6, 9, 12}));
  const Table jemu = table_of(dir.read(base + "t-   12.JEMu"));
  ASSERT_FALSE(jemu.empty());
  EXPECT_EQ(jemu[0].size(), 10u);
  const Table rows = table_of(dir.read(base + ".maxheatbyt"));
  ASSERT_EQ(rows.size(), 12u);
  for (size_t k = 1; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k].size(), 9u);
    EXPECT_GT(rows[k][1], rows[k - 1][1]);   // the window warms
    EXPECT_LE(std::abs(rows[k][8]), 1e-7);  // every re-solve converged
  }
  const Table iv = table_of(dir.read("self-heating.iv"), 1);
  ASSERT_EQ(iv.size(), 1u);
  EXPECT_LE(std::abs(iv[0][Error]), 1e-7);
}

// The equilibrium bar evolved from 400 K, 100 K above the operating
// temperature, with a re-solve at each of its two steps; maxiter as given.
std::string hot_start_deck(const test::ScratchDir& dir, int maxiter) {
  std::string d = deck_with(dir, "0.0 0.0 0.1",
                            "$heatiterative\n$timeevolve\n$heatsolvebytime\n1e-8 2 400 1\n");
  const std::string limit = "$maxiterations\n300\n";
  d.replace(d.find(limit), limit.size(), "$maxiterations\n" + std::to_string(maxiter) + "\n");
  return d;
}

TEST(HeatExamples, ElectroThermalResolveSeesTheBandParametersOfItsTemperatures) {
  // The first re-solve comes before any heat step. At equilibrium (efn = 0)
  // Boltzmann statistics give n = Nc(T) exp(-potential / kT) at every node,
  // with Nc of the lattice at 400 K: band parameters left at 300 K would
  // shift the potential by 1.5 kT ln(4/3), 15 meV.
  test::ScratchDir dir("electro-thermal-hot-start");
  const std::string console = run(dir, "hot.inp", hot_start_deck(dir, 300));
  EXPECT_FALSE(has(console, "did not converge"));
  const double mass = 1.08;  // both electron masses of the deck
  for (const char* step : {"1", "2"}) {
    const Table t = table_of(dir.read(std::string("self-heating.vd 0.0vg 0.0vs0.0t-    ") +
                                      step + ".TandV"));
    ASSERT_FALSE(t.empty()) << step;
    for (const auto& r : t) {
      const double temp = r[2], kt = 8.617e-5 * temp;
      const double nc = 4829363996718209.0 * temp * std::sqrt(temp) * mass * std::sqrt(mass);
      EXPECT_NEAR(temp, 400.0, 1e-6) << step;
      EXPECT_NEAR(r[3], kt * std::log(nc / r[4]), 1e-4) << step << " y = " << r[1];
    }
  }
}

TEST(HeatExamples, ElectroThermalResolveThatEndsAtTheIterationLimitIsReported) {
  // The equilibrium point converges in its five iterations; the first
  // re-solve, 100 K away from it, needs more than the four that maxiter 5
  // leaves it. Its files are written all the same, and the run's status
  // tells that a result is not converged.
  test::ScratchDir dir("electro-thermal-unconverged");
  const std::string console = run(dir, "hot.inp", hot_start_deck(dir, 5), 2);
  EXPECT_FALSE(has(console, "Warning: the bias point did not converge"));
  EXPECT_TRUE(has(console,
                  "Warning: the electro-thermal re-solve at heat step 1 did not converge in 4 "
                  "iterations"))
      << console.substr(console.size() > 3000 ? console.size() - 3000 : 0);
  EXPECT_TRUE(has(console, "(Vd, Vg, Vs) = (0.000, 0.000, 0.000) after 4 iterations of the "
                           "re-solve at heat step 1"));
  EXPECT_FALSE(dir.read("self-heating.vd 0.0vg 0.0vs0.0t-    1.TandV").empty());
}

TEST(HeatExamples, ExcitonsOfTheFieldFileDecayAsFastAsTheyAreMade) {
  // With no flux through any boundary and no quenching, the decay k1 n
  // integrated over the device equals the integrated radiative rate.
  test::ScratchDir dir("exciton");
  const double k1 = 1e9;
  const std::string console = run(
      dir, "exciton.inp",
      deck_with(dir, "0.0 0.1 0.1", "$recombine\n1e-10\n$2Dexcitonpar\n3\n1.0 1e9 0.0\n"));
  EXPECT_TRUE(has(console, " maxrun=  2\n"));
  const Table fet = table_of(dir.read("self-heating.vd0.100vg0.000vs0.000.fet"));
  const Table tri = table_of(dir.read("self-heating.tri"));
  double balance = 0.0, scale = 0.0;
  for (const auto& t : tri) {
    const auto& a = fet[int(t[0]) - 1];
    const auto& b = fet[int(t[1]) - 1];
    const auto& c = fet[int(t[2]) - 1];
    const double area = std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    for (const auto* v : {&a, &b, &c}) {
      ASSERT_EQ(v->size(), 22u);
      balance += area / 3 * (k1 * (*v)[20] - (*v)[12]);
      scale += area / 3 * std::abs((*v)[12]);
    }
  }
  ASSERT_GT(scale, 0.0);
  EXPECT_LT(std::abs(balance), 1e-4 * scale);
}

}  // namespace
}  // namespace semitri
