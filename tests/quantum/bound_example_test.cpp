// The quantum-dot example end to end: both decks run, the bound-state files
// of the bias point exist with their layouts, and the two eigensolvers find
// the same levels inside the wells of the potential.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "quantum/eigen_fixture.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<double>> table(const test::ScratchDir& dir, const std::string& name) {
  return test::read_table((dir.path() / name).string());
}

std::vector<double> sorted_levels(const test::ScratchDir& dir, const std::string& name) {
  std::vector<double> v;
  for (const auto& r : table(dir, name)) {
    EXPECT_EQ(r.size(), 1u) << name;
    v.push_back(r.at(0));
  }
  std::sort(v.begin(), v.end());
  return v;
}

TEST(BoundExample, QuantumDotLevelsAgreeByBothSolvers) {
  test::ScratchDir dir("example-dot");
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "quantum-dot";
  for (const auto& e : fs::directory_iterator(src))
    fs::copy_file(e.path(), dir.path() / e.path().filename());
  std::string console;
  ASSERT_EQ(test::run_binary("quantum-dot.inp", console), 0) << console;
  EXPECT_TRUE(test::has(console, " eletron eigen value found  6\n")) << console;
  ASSERT_EQ(test::run_binary("quantum-dot-arnoldi.inp", console), 0) << console;
  EXPECT_TRUE(test::has(console, "  The total bound states is 6\n")) << console;

  const std::string tag = ".vd0.000vg0.000vs0.000";
  const auto fet = table(dir, "quantum-dot" + tag + ".fet");
  double vmin = 1e300, vmax = -1e300;
  for (const auto& r : fet) {
    vmin = std::min(vmin, r.at(2));
    vmax = std::max(vmax, r.at(2));
  }
  // A conduction-band well of 65 % of the 0.38 eV gap step.
  EXPECT_NEAR(vmax - vmin, 0.65 * 0.38, 0.01);

  const auto el = sorted_levels(dir, "quantum-dot" + tag + ".Eigen");
  const auto ho = sorted_levels(dir, "quantum-dot" + tag + ".EigenP");
  const auto el2 = sorted_levels(dir, "quantum-dot-arnoldi" + tag + ".Eigen");
  const auto ho2 = sorted_levels(dir, "quantum-dot-arnoldi" + tag + ".EigenP");
  ASSERT_EQ(el.size(), 6u);
  ASSERT_EQ(el2.size(), el.size());
  ASSERT_EQ(ho2.size(), ho.size());
  ASSERT_GT(ho.size(), el.size());  // the heavier holes hold more states
  for (size_t k = 0; k < el.size(); ++k) {
    EXPECT_NEAR(el2[k], el[k], 2e-5 * std::abs(el[k])) << k;
    EXPECT_GT(el[k], vmin);
    EXPECT_LT(el[k], vmax);
  }
  // Hole energies on the band scale lie inside the valence-band well,
  // between the valence edges potential - gap of the matrix and of the dot.
  for (size_t k = 0; k < ho.size(); ++k) {
    EXPECT_NEAR(ho2[k], ho[k], 2e-5 * std::abs(ho[k])) << k;
    EXPECT_GT(ho[k], vmax - 1.80);
    EXPECT_LT(ho[k], vmin - 1.42);
  }
  // The ground state is the dot's: within a finite square well of 12 nm and
  // 0.25 eV it lies below the infinite well's 2 hbar^2 pi^2 / (2 m L^2).
  const double infinite = 2 * 3.80998 / 0.067 * std::pow(M_PI / 120.0, 2);
  EXPECT_GT(el[0] - vmin, 0.5 * infinite);
  EXPECT_LT(el[0] - vmin, infinite);

  for (const char* base : {"quantum-dot", "quantum-dot-arnoldi"}) {
    const auto wv = table(dir, std::string(base) + tag + ".wv");
    const auto wvp = table(dir, std::string(base) + tag + ".wvP");
    ASSERT_EQ(wv.size(), fet.size()) << base;
    ASSERT_EQ(wvp.size(), fet.size()) << base;
    EXPECT_EQ(wv[0].size(), el.size());
    EXPECT_EQ(wvp[0].size(), ho.size());
    const auto ov = table(dir, std::string(base) + tag + ".Eigen-overlap");
    ASSERT_EQ(ov.size(), el.size() * ho.size()) << base;
    double largest = 0.0;
    for (const auto& r : ov) {
      ASSERT_EQ(r.size(), 7u);
      EXPECT_LE(r[6], 1.0);
      largest = std::max(largest, r[6]);
    }
    EXPECT_GT(largest, 0.9);  // the two ground states of the dot
  }
}

}  // namespace
}  // namespace semitri
