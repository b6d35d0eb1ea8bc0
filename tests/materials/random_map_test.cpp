// Random alloy maps: the smoothed map's grid, bins and parameter stops, the
// uncorrelated draw, and the maps inside the material set-up with the seed
// of the deck.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "materials/material_setup.hpp"
#include "materials/random_map.hpp"

namespace semitri {
namespace {

using test::material_deck;
using test::parameter_row;
using test::SetupFixture;

// Checks the random-map code in two ways: directly, with settings built by one_map and a generator
// of fixed seed, and through whole decks that SetupFixture reads and loads. In the direct tests
// the settings, the RandomMapGrid and the generator form one shared state: the first
// getrandomregion call of a smoothed map draws the grid and sets its flag, and later calls only
// read it. In the deck tests the deck is read and the mesh made before load, which then gives
// nodes and triangles their regions. Lengths are in cm, so kUm is one micrometre.
constexpr double kUm = 1e-4;

// One map of the given mode and p1..p5 over the candidates, as the deck
// reader leaves them.
MaterialSettings one_map(int mode, std::vector<double> p, std::vector<int> candidates) {
  MaterialSettings s;
  s.randomizedr = true;
  s.nrandomregion = 1;
  s.randompar = static_cast<int>(candidates.size());
  s.randomregionlist.allocate(s.randompar);
  // The settings arrays count from 1, the vectors from 0, hence the shift here and in the
  // parameter loop below.
  for (int j = 1; j <= s.randompar; ++j) s.randomregionlist(j) = candidates[j - 1];
  s.randommapint.allocate(5, 1);
  s.randommapint(1, 1) = 1;
  // Mode 1 is the smoothed map, which needs p1..p5; mode 2 draws each node on its own and is used
  // with an empty p.
  s.randommapint(2, 1) = mode;
  s.randommappar.allocate(20, 1);
  for (size_t k = 0; k < p.size(); ++k) s.randommappar(static_cast<int>(k) + 1, 1) = p[k];
  s.randommapflag.allocate(1);
  return s;
}

// A 2 x 1 um mesh of 8 x 4 cells.
Mesh small_mesh() {
  Mesh m;
  test::make_rectangle(m, {8, 4, 2 * kUm, 1 * kUm});
  return m;
}

TEST(RandomMap, SmoothingIsTheNormalisedGaussianSumOfTheIndicators) {
  const Mesh m = small_mesh();
  // Grid step 0.1 um, smoothing length 0.25 um: a window of 3 steps times 5.
  const MaterialSettings s = one_map(1, {0.1, 0.4, 0.25, 0.0, 0.5}, {1, 2});
  RandomMapGrid g;
  std::mt19937_64 rng(3);
  std::ostringstream out;
  mapgeneration(g, s, m, 1, rng, out);
  // The mesh's box with a margin of ten steps, covered by whole steps.
  EXPECT_NEAR(g.x0, -10 * 0.1 * kUm, 1e-15);
  EXPECT_NEAR(g.y0, -10 * 0.1 * kUm, 1e-15);
  EXPECT_GE(g.x1, 2 * kUm + 10 * g.dx - 1e-15);
  EXPECT_GE(g.y1, 1 * kUm + 10 * g.dy - 1e-15);
  // Together with the lower bounds this allows less than one step of excess, so the box is rounded
  // up to whole steps and no further.
  EXPECT_LT(g.x1, 2 * kUm + 11 * g.dx);
  EXPECT_NEAR(g.x1 - g.x0, (g.nx - 1) * g.dx, 1e-15);
  // The factor is 1e-4 rounded to single precision. Using kUm would change the smoothing length by
  // about 2.5e-8 of itself, which is large against the 1e-13 tolerance below.
  const double p3 = 0.25 * 9.999999747378752e-05;
  // 0.25 / 0.1 = 2.5 steps, rounded up to 3, so the sums below reach 15 points to each side.
  const int w = static_cast<int>(std::ceil(p3 / g.dx));
  ASSERT_EQ(w, 3);
  int set = 0;
  for (int i = 1; i <= g.nx; ++i)
    for (int j = 1; j <= g.ny; ++j) {
      // Layer 1 holds the drawn indicators, 0 or 1, and layer 2 their smoothed values.
      set += g.randomgrid(1, i, j) == 1.0;
      double sw = 0.0, swv = 0.0;
      // The window is cut off at the grid's edge. Dividing by the sum of the weights actually used
      // keeps the value within 0..1 there too.
      for (int k = std::max(1, i - 5 * w); k <= std::min(g.nx, i + 5 * w); ++k)
        for (int l = std::max(1, j - 5 * w); l <= std::min(g.ny, j + 5 * w); ++l) {
          const double d2 = (k - i) * (k - i) * g.dx * g.dx + (l - j) * (l - j) * g.dy * g.dy;
          const double wt = std::exp(-d2 / (2 * p3 * p3));
          sw += wt;
          swv += wt * g.randomgrid(1, k, l);
        }
      ASSERT_NEAR(g.randomgrid(2, i, j), swv / sw, 1e-13) << i << " " << j;
    }
  // About p2 of the points are set.
  const double n = g.nx * g.ny, frac = set / n;
  // Four standard deviations of a binomial fraction: with about 41 x 31 points this is roughly
  // 0.055.
  EXPECT_NEAR(frac, 0.4, 4 * std::sqrt(0.4 * 0.6 / n));
}

TEST(RandomMap, BinsOfTheSmoothedValue) {
  const Mesh m = small_mesh();
  struct Case {
    double p2, p4, p5;
    int region;
    const char* what;
  };
  // A p2 of -0.5 or 1.0 leaves nothing to chance, so v is exactly 0 or 1 for any seed. The
  // expected regions fit thresholds at p4 + p5, p4 + 2 p5: the third case has 0.5 and 1.5, so v =
  // 1 falls between them and gives region 12, while the last has 0.3 and 0.6, both below v, and
  // gives 13.
  const Case cases[] = {
      {-0.5, 0.0, 1.0, 11, "no point set: v = 0, the first bin"},
      {1.0, 0.0, 1.0, 12, "every point set: v = 1 on the first threshold, the next bin"},
      {1.0, -0.5, 1.0, 12, "v = 1 inside the second bin"},
      {1.0, 0.0, 0.3, 13, "v above every threshold: the last candidate"},
  };
  for (const Case& c : cases) {
    MaterialSettings s = one_map(1, {0.1, c.p2, 0.2, c.p4, c.p5}, {11, 12, 13});
    RandomMapGrid g;
    std::mt19937_64 rng(5);
    std::ostringstream out;
    for (int v = 1; v <= m.nnode; v += 7)
      ASSERT_EQ(getrandomregion(g, s, m, 1, v, rng, out), c.region) << c.what << ", node " << v;
    // The flag is -1 once the map's grid has been built.
    EXPECT_EQ(s.randommapflag(1), -1) << c.what;
  }
}

TEST(RandomMap, GridIsBuiltOnceAtTheFirstNode) {
  const Mesh m = small_mesh();
  MaterialSettings s = one_map(1, {0.1, 0.5, 0.2, 0.0, 0.5}, {1, 2});
  RandomMapGrid g;
  std::mt19937_64 rng(9);
  std::ostringstream out;
  getrandomregion(g, s, m, 1, 1, rng, out);
  // A copy of the generator keeps its full state, so comparing it later reveals even a single
  // extra draw.
  const std::mt19937_64 after_build = rng;
  const std::vector<double> grid = g.randomgrid.vec();
  for (int v = 2; v <= m.nnode; ++v) getrandomregion(g, s, m, 1, v, rng, out);
  EXPECT_TRUE(rng == after_build);  // no further draws
  EXPECT_EQ(g.randomgrid.vec(), grid);
}

TEST(RandomMap, ParameterStops) {
  const Mesh m = small_mesh();
  const std::string p3 =
      " random map generation parameter error in p3, it should be > 0 \n program stop\n"
      " Error in $RandomizedR: value 3 (p3) of map 1 is ";
  const std::string p1 =
      " random map generation parameter error in p1, it should be > 0 \n program stop\n"
      " Error in $RandomizedR: value 1 (p1) of map 1 is ";
  const std::string tail = ", it must be larger than 0\n";
  struct Case {
    int mode;
    double p1, p3;
    std::string console;  // empty: no stop
  };
  // The second case has both values wrong and expects the p3 message, which fixes the order of the
  // checks: p3 before p1. Modes 2 and 3 accept the same values because they do not check them.
  const Case cases[] = {
      {1, 0.1, 0.0, p3 + "0" + tail}, {1, -1.0, -1.0, p3 + "-1" + tail},
      {1, 0.0, 0.2, p1 + "0" + tail},
      {2, 0.0, 0.0, ""}, {3, -1.0, -1.0, ""},
  };
  for (const Case& c : cases) {
    MaterialSettings s = one_map(c.mode, {c.p1, 0.5, c.p3, 0.0, 0.5}, {1, 2});
    RandomMapGrid g;
    std::mt19937_64 rng(1);
    std::ostringstream out;
    int status = -1;
    try {
      getrandomregion(g, s, m, 1, 1, rng, out);
    } catch (const RunStop& stop) {
      status = stop.status();
    }
    EXPECT_EQ(status, c.console.empty() ? -1 : 1) << c.mode << " " << c.p1 << " " << c.p3;
    EXPECT_EQ(out.str(), c.console);
    // Holds for both kinds of case: a stop comes before the grid is allocated, and the other modes
    // do not allocate one.
    EXPECT_FALSE(g.randomgrid.allocated());
  }
}

TEST(RandomMap, UncorrelatedDrawIsUniformOverTheCandidates) {
  Mesh m;
  test::make_rectangle(m, {60, 50, 1, 1});
  MaterialSettings s = one_map(2, {}, {4, 5, 6});
  RandomMapGrid g;
  std::mt19937_64 rng(11);
  std::ostringstream out;
  // Indexed by region number, so 4..6 are the candidates; the sum at the end shows that no node
  // got another region.
  int count[7] = {};
  for (int v = 1; v <= m.nnode; ++v) ++count[getrandomregion(g, s, m, 1, v, rng, out)];
  const double n = m.nnode, p = 1.0 / 3.0;
  // With 61 x 51 nodes the four standard deviations come to about 0.034.
  for (int r = 4; r <= 6; ++r) EXPECT_NEAR(count[r] / n, p, 4 * std::sqrt(p * (1 - p) / n)) << r;
  EXPECT_EQ(count[4] + count[5] + count[6], m.nnode);
}

// Region 1 the device (1 x 0.5 um), randomized by one map into regions 2
// and 3, which lie off the mesh.
std::string random_deck(int mode, int seed) {
  // The $RandomizedR rows: the number of maps, a 0, the number of candidates and the seed; then
  // the candidates; then for the map its region, its mode and p1..p5.
  return material_deck(
      3, "$ranges\n0 1 0.5 0\n5 6 1 0\n7 8 1 0\n$parameters\n" + parameter_row(1, 0, 1.1) +
             parameter_row(2, 0, 1.2) + parameter_row(3, 0, 1.3) + "$RandomizedR\n1 0 2 " +
             std::to_string(seed) + "\n2 3\n1 " + std::to_string(mode) +
             " 0.05 0.5 0.02 0.0 0.5\n");
}

std::vector<int> node_regions_of_a_run(int mode, int deck_seed, uint64_t clock_seed) {
  SetupFixture f(clock_seed);
  f.read(random_deck(mode, deck_seed));
  test::make_rectangle(f.sim.mesh, {20, 10, 1 * kUm, 0.5 * kUm});
  // EXPECT is used for the check because googletest's ASSERT macros need a function returning
  // void.
  const auto r = f.load();
  EXPECT_EQ(r.status, -1) << r.console;
  return f.sim.mesh.noderegion.vec();
}

TEST(RandomMap, DeckSeedMakesTheRunReproducible) {
  for (int mode : {1, 2}) {
    // Two runs whose generators started from different clock seeds.
    const std::vector<int> a = node_regions_of_a_run(mode, 77, 1);
    const std::vector<int> b = node_regions_of_a_run(mode, 77, 987654321);
    EXPECT_EQ(a, b) << "mode " << mode;
    // Same clock seed as the first run but another deck seed, so a difference can only come from
    // the deck.
    const std::vector<int> c = node_regions_of_a_run(mode, 78, 1);
    EXPECT_NE(a, c) << "mode " << mode;
    int in2 = 0;
    for (int r : a) {
      EXPECT_TRUE(r == 2 || r == 3);
      in2 += r == 2;
    }
    // Both candidates must occur; a map of one region would make the comparison of the first two
    // runs meaningless.
    EXPECT_GT(in2, 0);
    EXPECT_LT(in2, static_cast<int>(a.size()));
  }
}

TEST(RandomMap, NodesTakeTheCandidatesParametersAndTrianglesFollow) {
  SetupFixture f;
  f.read(random_deck(2, 5));
  test::make_rectangle(f.sim.mesh, {20, 10, 1 * kUm, 0.5 * kUm});
  ASSERT_EQ(f.load().status, -1);
  const Settings& s = f.sim.settings;
  const Mesh& m = f.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    const int k = m.noderegion(i);
    EXPECT_EQ(m.gapnode(i), s.bandgap(k));
    EXPECT_EQ(m.dopnode(i), s.doping(k));
    EXPECT_EQ(m.ninode(i), s.niregion(k));
  }
  for (int e = 1; e <= m.nelem; ++e) {
    const int r1 = m.noderegion(m.elemnode(1, e)), r2 = m.noderegion(m.elemnode(2, e)),
              r3 = m.noderegion(m.elemnode(3, e));
    // The region shared by at least two vertices, or the first vertex's if all differ: (3, 2, 2)
    // gives 2, (2, 3, 2) gives 2.
    const int k = r1 != r2 && r2 == r3 ? r2 : r1;
    ASSERT_EQ(m.elemregion(e), k) << "triangle " << e;
    EXPECT_EQ(m.gapelem(e), s.bandgap(k));
    EXPECT_EQ(m.telement(e), 300.0);
  }
  EXPECT_EQ(s.randommapflag(1), 0);  // an uncorrelated map builds no grid
}

TEST(RandomMap, EveryTriangleTakesItsRegionFromItsVertices) {
  // Rectangles 1 (0..0.5 um), 2 (0.5..1 um) and 3 (1..1.5 um); map 1 turns
  // region 3 into region 2. The triangles of the cell 0..0.5 um have two
  // vertices on the interface, which belongs to region 2: although their
  // centres lie in region 1 and no vertex of theirs is random, the vertices
  // decide, as for every triangle once random maps are applied.
  SetupFixture f;
  // The map row "3 4" names region 3 and mode 4 and carries no parameters. With region 2 as the
  // only candidate the result does not depend on the draw.
  f.read(material_deck(
      3, "$ranges\n0 0.5 1 0\n0.5 1 1 0\n1 1.5 1 0\n$parameters\n" + parameter_row(1, 0, 1.1) +
             parameter_row(2, 0, 1.2) + parameter_row(3, 0, 1.3) +
             "$RandomizedR\n1 0 1 3\n2\n3 4\n"));
  // Three cells of 0.5 um put mesh columns exactly on both interfaces.
  test::make_rectangle(f.sim.mesh, {3, 1, 1.5 * kUm, 1 * kUm});
  ASSERT_EQ(f.load().status, -1);
  const Mesh& m = f.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i)
    EXPECT_EQ(m.noderegion(i), m.xnode(i) < 0.25 * kUm ? 1 : 2) << "node " << i;
  int moved = 0;
  for (int e = 1; e <= m.nelem; ++e) {
    const int r1 = m.noderegion(m.elemnode(1, e)), r2 = m.noderegion(m.elemnode(2, e)),
              r3 = m.noderegion(m.elemnode(3, e));
    const int k = r1 != r2 && r2 == r3 ? r2 : r1;
    EXPECT_EQ(m.elemregion(e), k) << "triangle " << e;
    EXPECT_EQ(m.gapelem(e), f.sim.settings.bandgap(k)) << "triangle " << e;
    // Counts triangles whose centre lies in region 1 but which became region 2, such as one with
    // vertices at x = 0, 0.5 and 0.5 um: its centre is at 0.33 um, its regions are 1, 2, 2.
    moved += m.xelem(e) < 0.5 * kUm && k == 2;
  }
  // Makes sure the mesh really contains such triangles, without which the loop would not tell the
  // vertex rule from a choice by centre.
  EXPECT_GT(moved, 0);
}

TEST(RandomMap, TwoSmoothedMapsEachBuildTheirGrid) {
  // Regions 1 and 2 are randomized by maps 1 and 2 into region 3 alone.
  SetupFixture f;
  // The last two rows are one map each, with grid steps of 0.05 and 0.1 um, so the two grids
  // differ.
  f.read(material_deck(
      3, "$ranges\n0 0.5 0.5 0\n0.5 1 0.5 0\n7 8 1 0\n$parameters\n" +
             parameter_row(1, 0, 1.1) + parameter_row(2, 0, 1.2) + parameter_row(3, 0, 1.3) +
             "$RandomizedR\n2 0 1 9\n3\n1 1 0.05 0.5 0.02 0.0 0.5\n2 1 0.1 0.5 0.03 0.0 0.5\n"));
  test::make_rectangle(f.sim.mesh, {10, 5, 1 * kUm, 0.5 * kUm});
  ASSERT_EQ(f.load().status, -1);
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.randommapflag(1), -1);
  EXPECT_EQ(s.randommapflag(2), -1);
  // Region 3 lies off the mesh, so a node can get it only through its map; a node left out by
  // either map would show as 1 or 2.
  for (int i = 1; i <= f.sim.mesh.nnode; ++i) EXPECT_EQ(f.sim.mesh.noderegion(i), 3);
  for (int e = 1; e <= f.sim.mesh.nelem; ++e) EXPECT_EQ(f.sim.mesh.elemregion(e), 3);
}

}  // namespace
}  // namespace semitri
