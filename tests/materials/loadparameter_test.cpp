// The material set-up: region constants, the region rules of nodes and
// triangle centres, the parameters they carry, the stops for uncovered
// points, gmsh surfaces, the generation sources, the distance-velocity
// mobility, the triangles of boundary edges, the object check and the
// deformation.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "materials/generation_profiles.hpp"
#include "materials/loadparameter.hpp"
#include "materials/material_setup.hpp"
#include "mesh/gmsh_loader.hpp"
#include "mesh/structured/deform.hpp"
#include "run/genfile.hpp"

namespace semitri {
namespace {

using test::material_deck;
using test::parameter_row;
using test::SetupFixture;

constexpr double kUm = 1e-4;  // cm per micrometre

TEST(RegionConstants, DensitiesOfStatesAndIntrinsicDensity) {
  RegionSettings r;
  create_region_tables(r, 2);
  r.ntotalregion = 2;
  for (int c = 1; c <= 4; ++c) r.effmass(c, 1) = 1.0;
  r.bandgap(1) = 1.12;
  const double m[5] = {0, 0.98, 0.19, 0.49, 0.16};
  for (int c = 1; c <= 4; ++c) r.effmass(c, 2) = m[c];
  r.bandgap(2) = 0.0;
  regionconstants(r, 300.0);

  // 2 (2 pi m0 k T / h^2)^(3/2) of the free electron, from the SI constants.
  const double m0 = 9.1093837015e-31, kb = 1.380649e-23, h = 6.62607015e-34;
  const double nc0 = 2.0 * std::pow(2.0 * M_PI * m0 * kb * 300.0 / (h * h), 1.5) * 1e-6;
  EXPECT_NEAR(r.ncregion(1) / nc0, 1.0, 1e-3);
  const double w = 2.50941114316795e19;
  EXPECT_NEAR(r.ncregion(1), w, 1e-13 * w);
  EXPECT_EQ(r.nvhregion(1), r.ncregion(1));
  EXPECT_EQ(r.nvlregion(1), r.ncregion(1));
  EXPECT_NEAR(r.niregion(1), 1.3871934708e10, 1e-9 * 1.3871934708e10);
  EXPECT_NEAR(r.ni2region(1), r.niregion(1) * r.niregion(1), 1e-15 * r.ni2region(1));

  EXPECT_NEAR(r.ncregion(2), w * std::sqrt(0.98 * 0.98 * 0.19), 1e-13 * w);
  EXPECT_NEAR(r.nvhregion(2), w * std::pow(0.49, 1.5), 1e-13 * w);
  EXPECT_NEAR(r.nvlregion(2), w * std::pow(0.16, 1.5), 1e-13 * w);
  // Without a gap the intrinsic density is the geometric mean of Nc and Nv.
  EXPECT_NEAR(r.niregion(2), std::sqrt(r.ncregion(2) * (r.nvhregion(2) + r.nvlregion(2))),
              1e-13 * w);
  // The effective densities grow as T^(3/2).
  EXPECT_NEAR(dosweight(600.0) / dosweight(300.0), std::pow(2.0, 1.5), 1e-14);
}

// Region 1 gmsh surface 7; regions 2 (0..2 um) and 3 (1..3 um) rectangles
// 1 um high that overlap; region 4 a triangle inside region 3.
const std::string kFourRegions =
    "$gmshsurfparameter\n1\n7\n"
    "$triregionnumber\n1\n$triregiontype\n1 1 0\n$triranges\n2.2 0.1 2.8 0.1 2.5 0.9\n"
    "$ranges\n0 2 1 0\n1 3 1 0\n"
    "$parameters\n" +
    parameter_row(1, 0, 1) + parameter_row(2, 0, 1) + parameter_row(3, 0, 1) +
    parameter_row(4, 0, 1);

TEST(RegionRules, NodesWithToleranceAndCentresExact) {
  SetupFixture f;
  f.read(material_deck(4, kFourRegions));
  const Settings& s = f.sim.settings;
  const double left2 = s.regionranges(1, 2), top2 = s.regionranges(3, 2);
  const double bottom2 = s.regionranges(4, 2), right3 = s.regionranges(2, 3);
  const double edge_y = s.trirangepts(2, 1, 1);
  const double edge_x = 0.5 * (s.trirangepts(1, 1, 1) + s.trirangepts(1, 2, 1));
  struct Case {
    double x, y;
    int tag, node, centre;
    const char* what;
  };
  const Case cases[] = {
      {0.5 * kUm, 0.5 * kUm, 7, 2, 2, "a rectangle wins over a gmsh surface"},
      {5 * kUm, 5 * kUm, 7, 1, 1, "the gmsh surface alone"},
      {5 * kUm, 5 * kUm, 0, 0, 0, "no region"},
      {1.5 * kUm, 0.5 * kUm, 0, 3, 3, "two rectangles: the higher number"},
      {2.5 * kUm, 0.3 * kUm, 0, 4, 4, "a shape wins over a rectangle"},
      {edge_x, edge_y, 0, 4, 4, "a point on the shape's outline"},
      {left2, 0.5 * kUm, 0, 2, 2, "left edge"},
      {left2 - 1e-9, 0.5 * kUm, 0, 2, 0, "1e-9 cm left of the left edge"},
      {right3, 0.5 * kUm, 0, 3, 0, "right edge"},
      {right3 + 1e-9, 0.5 * kUm, 0, 0, 0, "1e-9 cm right of the right edge"},
      {0.5 * kUm, top2, 0, 2, 2, "upper edge"},
      {0.5 * kUm, top2 + 1e-9, 0, 2, 0, "1e-9 cm above the upper edge"},
      {0.5 * kUm, bottom2, 0, 2, 0, "lower edge"},
      {0.5 * kUm, bottom2 - 1e-9, 0, 0, 0, "1e-9 cm below the lower edge"},
  };
  const int n = static_cast<int>(std::size(cases));
  Mesh& m = f.sim.mesh;
  allocatemesh(m, n, n, 0, 1, 0);
  for (int i = 1; i <= n; ++i) {
    const Case& c = cases[i - 1];
    m.xnode(i) = m.xelem(i) = c.x;
    m.ynode(i) = m.yelem(i) = c.y;
    m.nodesurface(i) = m.elemsurface(i) = c.tag;
  }
  for (int i = 1; i <= n; ++i) {
    EXPECT_EQ(pointregion(s, m, i, true), cases[i - 1].node) << "node: " << cases[i - 1].what;
    EXPECT_EQ(pointregion(s, m, i, false), cases[i - 1].centre)
        << "centre: " << cases[i - 1].what;
  }
}

// A pn device of two rectangles, every parameter column different between
// the regions, on a 4 x 2 cell mesh of 1 x 0.2 um.
std::string pn_deck(const std::string& extra = "") {
  return material_deck(
      2,
      "$ranges\n0 0.5 0.2 0\n0.5 1.0 0.2 0\n$parameters\n"
      "-1e17 0.045 1.12 11.7 11.8 0.5 1.08 1.09 0.49 0.16 1e15 1000 400 1e-7 2e-7\n"
      "2e17 0.055 1.42 12.9 13.0 0.6 0.067 0.068 0.45 0.08 -1e15 8000 300 3e-9 4e-9\n"
      "$polcharge\n1e12 2e12\n3e12 4e12\n$affinity\n4.05\n4.07\n$generation\n1e21\n2e21\n" +
          extra);
}

void pn_mesh(Mesh& m) { test::make_rectangle(m, {4, 2, 1 * kUm, 0.2 * kUm}); }

TEST(LoadParameter, NodesAndTrianglesCarryTheirRegionsParameters) {
  SetupFixture f;
  f.read(pn_deck());
  pn_mesh(f.sim.mesh);
  const auto r = f.load();
  ASSERT_EQ(r.status, -1) << r.console;
  // The affinities (4.05, 4.07) and the band-offset ratio (0.6 of the gap
  // step 0.3) give different offsets: the deck is told which one counts.
  EXPECT_EQ(r.console,
            " loading parameters to nodes\n assign nodes' parameter\n"
            " assign element's parameter\n assign index of boundary elements \n"
            " Warning: $affinity sets the band offsets between regions, and the band-offset "
            "ratio of $parameters (column 6) is not used for them: the conduction-band step "
            "from region 1 to region 2 is -0.020 eV by the affinities and would be 0.180 eV by "
            "the band-offset ratio\n"
            " Finish  loading material parameters\n Checking the boundary condition!\n");
  const Settings& s = f.sim.settings;
  const Mesh& m = f.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    // The interface nodes lie in both rectangles: the higher number wins.
    const int k = m.xnode(i) < 0.5 * kUm - 1e-12 ? 1 : 2;
    ASSERT_EQ(m.noderegion(i), k) << "node " << i;
    EXPECT_EQ(m.gapnode(i), s.bandgap(k));
    EXPECT_EQ(m.dopnode(i), s.doping(k));
    EXPECT_EQ(m.dopenergy(i), s.dopantenergy(k));
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(m.massnode(c, i), s.effmass(c, k));
    EXPECT_EQ(m.par6node(i), s.offsetratio(k));
    EXPECT_EQ(m.polnode(1, i), s.polcharge(1, k));
    EXPECT_EQ(m.polnode(2, i), s.polcharge(2, k));
    EXPECT_EQ(m.dopextra(i), s.fixedcharge(k));
    EXPECT_EQ(m.dopextrasave(i), s.fixedcharge(k));
    EXPECT_EQ(m.ncnode(i), s.ncregion(k));
    EXPECT_EQ(m.nvnode(i), s.nvhregion(k));
    EXPECT_EQ(m.nvlhnode(i), s.nvlregion(k));
    EXPECT_EQ(m.ninode(i), s.niregion(k));
    EXPECT_EQ(m.taunnode(i), s.taun(k));
    EXPECT_EQ(m.taupnode(i), s.taup(k));
    EXPECT_EQ(m.ratenode(i, 4), s.genrate(k));
    EXPECT_EQ(m.affinitynode(i), s.affinityreg(k));
    // Without traps: one level of no density.
    EXPECT_EQ(m.trapnode1(1, i), 0.0);
    EXPECT_EQ(m.trapnode2(1, i), 0.0);
    EXPECT_EQ(m.trapnode3(1, i), 1.0);
    EXPECT_EQ(m.trapnode4(1, i), 1e10);
    EXPECT_EQ(m.trapnode5(1, i), 1e10);
  }
  EXPECT_GT(s.niregion(1), 1e9);  // the constants were computed
  for (int e = 1; e <= m.nelem; ++e) {
    double cx = 0, cy = 0;
    for (int v = 1; v <= 3; ++v) {
      cx += m.xnode(m.elemnode(v, e));
      cy += m.ynode(m.elemnode(v, e));
    }
    EXPECT_NEAR(m.xelem(e), cx / 3, 1e-18);
    EXPECT_NEAR(m.yelem(e), cy / 3, 1e-18);
    const int k = m.xelem(e) < 0.5 * kUm ? 1 : 2;
    ASSERT_EQ(m.elemregion(e), k) << "triangle " << e;
    EXPECT_EQ(m.epselem(1, e), s.dielectric(1, k));
    EXPECT_EQ(m.epselem(2, e), s.dielectric(2, k));
    EXPECT_NEAR(m.epselem(2, e), (k == 1 ? 11.8 : 13.0) * 8.85e-14, 1e-25);
    EXPECT_EQ(m.gapelem(e), s.bandgap(k));
    EXPECT_EQ(m.polelem(1, e), s.polcharge(1, k));
    EXPECT_EQ(m.polelem(2, e), s.polcharge(2, k));
    EXPECT_EQ(m.telement(e), 300.0);
    EXPECT_EQ(m.ncelem(e), s.ncregion(k));
    EXPECT_EQ(m.nvelem(e), s.nvhregion(k));
    EXPECT_EQ(m.nvlhelem(e), s.nvlregion(k));
    EXPECT_EQ(m.munelem(e), s.mun(k));
    EXPECT_EQ(m.mupelem(e), s.mup(k));
    EXPECT_EQ(m.affinityelem(e), s.affinityreg(k));
    EXPECT_EQ(m.munaux(e), 0.0);
    EXPECT_EQ(m.mupaux(e), 0.0);
  }
}

// With $affinity the offsets between regions come from the affinities; where
// the band-offset ratio of $parameters would give a step more than 10 meV
// away at some region border, one warning names the worst border and both
// steps. Three regions side by side (gaps 1.12, 1.42, 1.12; ratio 0.5: a
// step of +0.15 eV into region 2 and -0.15 eV into region 3).
TEST(LoadParameter, AffinityAndOffsetRatioThatDisagreeAreReportedOnce) {
  const std::string warning = "Warning: $affinity sets the band offsets between regions";
  struct Case {
    const char* affinity;  // the $affinity card, or none
    const char* step;      // the border and steps named, or nullptr: no warning
  } cases[] = {
      {"", nullptr},
      // Within 4 meV of the ratio's steps at both borders.
      {"$affinity\n4.05\n3.904\n4.05\n", nullptr},
      // 146 meV off at the second border.
      {"$affinity\n4.05\n3.904\n4.20\n",
       "step from region 2 to region 3 is -0.296 eV by the affinities and would be -0.150 eV"},
      // Off at both borders (100 and 250 meV): the worse one is named, once.
      {"$affinity\n4.05\n4.00\n4.40\n",
       "step from region 2 to region 3 is -0.400 eV by the affinities and would be -0.150 eV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.affinity);
    SetupFixture f;
    f.read(material_deck(3, "$ranges\n0 0.25 0.2 0\n0.25 0.75 0.2 0\n0.75 1.0 0.2 0\n"
                            "$parameters\n" +
                                parameter_row(1e16, 0, 1.12) + parameter_row(1e16, 0, 1.42) +
                                parameter_row(1e16, 0, 1.12) + c.affinity));
    pn_mesh(f.sim.mesh);
    const auto r = f.load();
    ASSERT_EQ(r.status, -1) << r.console;
    size_t count = 0;
    for (size_t p = r.console.find(warning); p != std::string::npos;
         p = r.console.find(warning, p + 1))
      ++count;
    EXPECT_EQ(count, c.step ? 1u : 0u) << r.console;
    if (c.step) {
      EXPECT_NE(r.console.find(c.step), std::string::npos) << r.console;
    }
  }
}

TEST(LoadParameter, TrapLevelsOfTheRegion) {
  SetupFixture f;
  f.read(pn_deck("$traps\n1 0.1 1 1 1\n2 0.2 1 1 1\n$usemultitraps\n2\n"
                 "11 0.11 1 1e-9 2e-9  12 0.12 2 3e-9 4e-9\n"
                 "-21 0.21 3 5e-9 6e-9  -22 0.22 4 7e-9 8e-9\n"));
  pn_mesh(f.sim.mesh);
  // The mesh sources allocate one trap entry per level of the deck.
  Mesh& g = f.sim.mesh;
  for (auto* a : {&g.trapnode1, &g.trapnode2, &g.trapnode3, &g.trapnode4, &g.trapnode5})
    a->allocate(2, g.nnode);
  ASSERT_EQ(f.load().status, -1);
  const Settings& s = f.sim.settings;
  const Mesh& m = f.sim.mesh;
  ASSERT_EQ(m.trapnode1.extent(1), 2);
  for (int i = 1; i <= m.nnode; ++i) {
    const int k = m.noderegion(i);
    for (int l = 1; l <= 2; ++l) {
      EXPECT_EQ(m.trapnode1(l, i), k == 1 ? 10 + l : -(20 + l));
      EXPECT_EQ(m.trapnode2(l, i), s.trapenergy(k, l));
      EXPECT_EQ(m.trapnode3(l, i), s.trapdegen(k, l));
      EXPECT_EQ(m.trapnode4(l, i), s.traptaun(k, l));
      EXPECT_EQ(m.trapnode5(l, i), s.traptaup(k, l));
    }
  }
}

TEST(LoadParameter, UncoveredNodeStopsNamingTheFirstOne) {
  SetupFixture f;
  // The rectangles end at 0.6 um: the nodes at 0.75 and 1 um are outside;
  // node 4 (0.75 um, 0) is the first of them.
  f.read(material_deck(2, "$ranges\n0 0.5 0.2 0\n0.5 0.6 0.2 0\n$parameters\n" +
                              parameter_row(-1e17, 0.045, 1.12) +
                              parameter_row(1e17, 0.045, 1.12)));
  pn_mesh(f.sim.mesh);
  const auto r = f.load();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.console,
            " loading parameters to nodes\n assign nodes' parameter\n"
            " Error in setup the parameters, input file does not cover whole region!\n"
            "The point at (  7.50000E-005 ,   0.00000E+000) (unit cm) is not covered by the "
            "range setting\n"
            " Please go back to the range setting to make sure you covered the whole mesh "
            "area\n"
            " The regions of $ranges, $triranges and $gmshsurfparameter in the deck leave this "
            "point of the mesh (none.msh) in no region\n");
}

TEST(LoadParameter, UncoveredTriangleCentreStopsNamingTheTriangle) {
  SetupFixture f;
  // Two strips at the left and right sides hold every node of the unit
  // square, but neither triangle centre.
  f.read(material_deck(2, "$ranges\n0 0.1 1 0\n0.9 1 1 0\n$parameters\n" +
                              parameter_row(1, 0, 1) + parameter_row(2, 0, 1)));
  test::make_rectangle(f.sim.mesh, {1, 1, 1 * kUm, 1 * kUm});
  const auto r = f.load();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(" assign element's parameter\n"
                           " Error in setup the parameters, input file does not cover whole "
                           "region!\nThe centre of triangle 1 at (  6.66667E-005 ,   "
                           "3.33333E-005) (unit cm) is not covered by the range setting\n"),
            std::string::npos)
      << r.console;
}

TEST(LoadParameter, GmshSurfacesGiveTheRegions) {
  const std::string msh = std::string(SEMITRI_SOURCE_DIR) + "/tests/mesh/files/two_rect.msh";
  SetupFixture f;
  f.read(material_deck(2,
                       "$gmshsurfparameter\n2\n1\n2\n$gmshlineboundary\n2\n6 3\n3 4\n"
                       "$parameters\n" +
                           parameter_row(1e17, 0.05, 1.12) + parameter_row(-1e17, 0.05, 1.42),
                       msh));
  try {
    loadgmshmesh(f.sim);
  } catch (const RunStop&) {
    FAIL() << f.console.str();
  }
  const auto r = f.load();
  ASSERT_EQ(r.status, -1) << r.console;
  const Mesh& m = f.sim.mesh;
  for (int e = 1; e <= m.nelem; ++e) {
    ASSERT_EQ(m.elemregion(e), m.elemsurface(e));
    EXPECT_EQ(m.elemregion(e) == 1, m.xelem(e) < 1 * kUm) << "triangle " << e;
    EXPECT_EQ(m.gapelem(e), m.elemregion(e) == 1 ? 1.12 : 1.42);
  }
  for (int i = 1; i <= m.nnode; ++i) {
    ASSERT_EQ(m.noderegion(i), m.nodesurface(i));
    EXPECT_EQ(m.dopnode(i), m.noderegion(i) == 1 ? 1e17 : -1e17);
  }
  // Every contact edge of the loader lies on a triangle, which holds it.
  for (int k = 1; k <= m.nobject; ++k)
    for (int j = 1; j <= m.objectinfo(2, k); ++j) {
      const int t = m.objectedge(3, j, k);
      ASSERT_GE(t, 1);
      int shared = 0;
      for (int v = 1; v <= 3; ++v)
        shared += m.elemnode(v, t) == m.objectedge(1, j, k) ||
                  m.elemnode(v, t) == m.objectedge(2, j, k);
      EXPECT_EQ(shared, 2) << "object " << k << " edge " << j;
    }
}

// Row 3 of objectedge by testing every triangle, as a reference.
int edge_triangle_by_search(const Mesh& m, int a, int b, int keep) {
  int t = keep;
  for (int e = 1; e <= m.nelem; ++e) {
    bool ha = false, hb = false;
    for (int v = 1; v <= 3; ++v) {
      ha = ha || m.elemnode(v, e) == a;
      hb = hb || m.elemnode(v, e) == b;
    }
    if (ha && hb) t = e;
  }
  return t;
}

TEST(BoundaryElements, HighestTriangleHoldingTheEdge) {
  Mesh m;
  // Two triangles sharing the edge 2-3; the edge 1-4 lies on none.
  test::make_mesh(m, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{1, 2, 3}, {2, 4, 3}}, {{1, 2, 3, 4}});
  m.objectedge.allocate(3, 3, 1);
  m.objectinfo(2, 1) = 3;
  const int edges[3][2] = {{2, 3}, {1, 2}, {1, 4}};
  for (int j = 1; j <= 3; ++j) {
    m.objectedge(1, j, 1) = edges[j - 1][0];
    m.objectedge(2, j, 1) = edges[j - 1][1];
    m.objectedge(3, j, 1) = 99;
  }
  boundaryelements(m);
  EXPECT_EQ(m.objectedge(3, 1, 1), 2);
  EXPECT_EQ(m.objectedge(3, 2, 1), 1);
  EXPECT_EQ(m.objectedge(3, 3, 1), 99);

  // On a larger mesh with both diagonals, against the search of every
  // triangle: all triangle sides of two objects, and pairs on no triangle.
  Mesh g;
  test::Rectangle rect{6, 5, 1, 1};
  rect.alternate = true;
  test::make_rectangle(g, rect);
  const int sides = 3 * g.nelem;
  g.objectedge.allocate(3, sides + 5, 2);
  for (int k = 1; k <= 2; ++k) {
    int j = 0;
    for (int e = 1; e <= g.nelem; ++e)
      for (int v = 1; v <= 3; ++v) {
        ++j;
        g.objectedge(1, j, k) = g.elemnode(v, e);
        g.objectedge(2, j, k) = g.elemnode(v % 3 + 1, e);
        if (k == 2) std::swap(g.objectedge(1, j, k), g.objectedge(2, j, k));
      }
    for (int q = 1; q <= 5; ++q) {
      ++j;
      g.objectedge(1, j, k) = q;
      g.objectedge(2, j, k) = g.nnode - q;
      g.objectedge(3, j, k) = -5;
    }
    g.objectinfo(2, k) = j;
  }
  Mesh want = g;
  boundaryelements(g);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= g.objectinfo(2, k); ++j)
      ASSERT_EQ(g.objectedge(3, j, k),
                edge_triangle_by_search(want, want.objectedge(1, j, k),
                                        want.objectedge(2, j, k), want.objectedge(3, j, k)))
          << "object " << k << " edge " << j;
}

TEST(LoadParameter, UnassignedObjectNodesAreListedAndStop) {
  SetupFixture f;
  f.read(pn_deck());
  pn_mesh(f.sim.mesh);
  f.sim.mesh.objectnode(2, 3) = -1;
  f.sim.mesh.objectnode(4, 3) = -1;
  const auto r = f.load();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find(
                " Checking the boundary condition!\n"
                "In the   3th boundary objects, and    2th boundary node, the node number is "
                "not assigned, Error\n"
                "In the   3th boundary objects, and    4th boundary node, the node number is "
                "not assigned, Error\n"),
            std::string::npos)
      << r.console;
}

// $generation rates 1e21 and 2e21 with one analytic profile of each type.
TEST(LoadParameter, AnalyticProfilesAddToTheRegionRates) {
  SetupFixture f;
  f.read(pn_deck("$usespecgen\n3\n"
                 "1 2e20 3 0.2e-4 0.1e-4 0.25e-4 0.0\n"
                 "2 1e28 1 0.3e-4 0.05e-4 0.75e-4 0.0\n"
                 "3 1e28 1 0.1e-4 0.4e-4 0.25e-4 0.1e-4\n"));
  pn_mesh(f.sim.mesh);
  ASSERT_EQ(f.load().status, -1);
  const Settings& s = f.sim.settings;
  const Mesh& m = f.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    double add = 0.0;
    for (int j = 1; j <= 3; ++j) add += specgenterm(s, j, m.xnode(i), m.ynode(i));
    EXPECT_EQ(m.ratenode(i, 4), add + s.genrate(m.noderegion(i))) << "node " << i;
  }
  // Node 2 (0.25 um, 0) is the centre of the Gaussian profile and lies on
  // the centre lines of the other two: its rate is the region's plus 6e20.
  ASSERT_EQ(m.xnode(2), 0.25e-4);
  ASSERT_EQ(m.ynode(2), 0.0);
  EXPECT_EQ(m.ratenode(2, 4), 6e20 + 1e21);
  // Elsewhere the profiles of types 2 and 3 add a positive amount.
  EXPECT_GT(m.ratenode(8, 4), 2e21);
}

TEST(LoadParameter, GenerationFileReplacesTheRegionRates) {
  const std::string file = std::string(SEMITRI_SOURCE_DIR) + "/tests/run/files/gen_2x2.txt";
  SetupFixture f;
  // The 1 x 1 um grid moved to start at (0.5 um, 0).
  f.read(pn_deck("$usegenfile\n" + file + "\n2 1.98644568e-25 1 0.5 0\n"));
  pn_mesh(f.sim.mesh);
  ASSERT_EQ(f.load().status, -1);
  const Mesh& m = f.sim.mesh;
  std::vector<double> want(static_cast<size_t>(m.nnode), -1.0);
  std::ostringstream os;
  readgenfile(os, file, 2, f.sim.settings.genvalues, m.nnode,
              std::span<const double>(m.xnode.data(), want.size()),
              std::span<const double>(m.ynode.data(), want.size()), want);
  int outside = 0;
  for (int i = 1; i <= m.nnode; ++i) {
    EXPECT_EQ(m.ratenode(i, 4), want[static_cast<size_t>(i - 1)]) << "node " << i;
    outside += want[static_cast<size_t>(i - 1)] == 0.0;
  }
  EXPECT_GT(outside, 0);  // nodes off the file's grid lose their region rate
}

TEST(LoadParameter, GenerationFunctionEntryStops) {
  SetupFixture f;
  f.read(pn_deck("$usegenfunc\n"));
  pn_mesh(f.sim.mesh);
  const auto r = f.load();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("You should not call 2D-zorv.exe to run callgeneration."),
            std::string::npos)
      << r.console;
}

// Small triangles centred on the given points, in one rectangle region
// reaching far around them.
void centred_triangles(SetupFixture& f, const std::vector<test::Node>& centres,
                       const std::string& cards) {
  f.read(material_deck(1, "$ranges\n-10 10 10 -10\n$parameters\n" +
                              parameter_row(0, 0, 1.12, 1234.0) + cards));
  std::vector<test::Node> nodes;
  std::vector<test::Tri> tris;
  const double h = std::ldexp(1.0, -24);
  for (const auto& [x, y] : centres) {
    const int n = static_cast<int>(nodes.size());
    nodes.insert(nodes.end(), {{x - h, y - h}, {x + h, y - h}, {x, y + 2 * h}});
    tris.push_back({n + 1, n + 2, n + 3});
  }
  test::make_mesh(f.sim.mesh, nodes, tris);
}

TEST(LoadParameter, DistanceVelocityProfileInItsWindow) {
  // Distances and centres on multiples of u = 2^-20 cm, so that the centres
  // of the test triangles and the distances are exact.
  const double u = std::ldexp(1.0, -20);
  test::TempProfile file("dv.txt",
                         {{0.0, 1e3, 1e6}, {8 * u, 2e3, 1.8e6}, {16 * u, 4e3, 3e6},
                          {32 * u, 8e3, 4e6}});
  struct Case {
    double x, y;
    double mun, munaux;
    const char* what;
  };
  const double yc = 64 * u, ytop = 128 * u;
  const Case cases[] = {
      {-4 * u, yc, 1e3, 1e6, "below the first distance: the first row"},
      {8 * u, yc, 900.0, 1.8e6, "on a table distance: that row"},
      {24 * u, yc, 3.5e6 / 6e3, 3.5e6, "between two rows: interpolated"},
      {40 * u, yc, 500.0, 4e6, "beyond the last distance: the last row"},
      {48 * u, yc, 1234.0, 0.0, "on the right end of the window: unchanged"},
      {24 * u, ytop, 1234.0, 0.0, "on the upper end of the window: unchanged"},
      {24 * u, 0.0, 1234.0, 0.0, "on the lower end of the window: unchanged"},
  };
  std::vector<test::Node> centres;
  for (const Case& c : cases) centres.emplace_back(c.x, c.y);
  SetupFixture f;
  std::ostringstream window;
  window.precision(17);
  window << -1e-4 << ' ' << 48 * u << " 0\n";
  centred_triangles(f, centres, "$usedvprofile\n" + file.path() + "\n" + window.str());
  f.sim.settings.yend[1] = ytop;
  f.sim.settings.yend[2] = 0.0;
  const auto r = f.load();
  ASSERT_EQ(r.status, -1) << r.console;
  const Mesh& m = f.sim.mesh;
  for (int e = 1; e <= m.nelem; ++e) {
    const Case& c = cases[e - 1];
    ASSERT_EQ(m.xelem(e), c.x) << c.what;
    ASSERT_EQ(m.yelem(e), c.y) << c.what;
    EXPECT_NEAR(m.munelem(e), c.mun, 1e-12 * c.mun) << c.what;
    EXPECT_EQ(m.munaux(e), c.munaux) << c.what;
  }
}

TEST(LoadParameter, DeformationAfterTheAssignmentWorksInMicrometres) {
  SetupFixture f;
  f.read(pn_deck());
  pn_mesh(f.sim.mesh);
  DeformationTables& d = f.sim.structured;
  // Box 0.2..0.8 x 0..0.2 um: the upper line y = 0.2 bends to a tent of
  // apex 0.25 um at x = 0.5 um, the lower line stays.
  d.ndeformboundary = 1;
  d.deformcode.allocate(2, 1);
  d.deformpar.allocate(12, 1);
  d.deformcode(1, 1) = 1;
  d.deformcode(2, 1) = 1;
  const double b[10] = {0.2, 0.8, 0.0, 0.2, 0.5, 0.25, 0.2, 0.2, 0.8, 0.2};
  for (int k = 0; k < 10; ++k) d.deformpar(k + 1, 1) = b[k];
  d.deformafter = true;
  Array1<double> x = f.sim.mesh.xnode, y = f.sim.mesh.ynode;
  const auto r = f.load();
  ASSERT_EQ(r.status, -1) << r.console;
  for (int i = 1; i <= x.extent(); ++i) {
    x(i) *= 1e4;
    y(i) *= 1e4;
  }
  deformnodes(d, x.extent(), x, y);
  int moved = 0;
  const Mesh& m = f.sim.mesh;
  for (int i = 1; i <= m.nnode; ++i) {
    EXPECT_EQ(m.xnode(i), x(i) * 1e-4);
    EXPECT_EQ(m.ynode(i), y(i) * 1e-4);
    moved += std::abs(m.ynode(i) - 0.2 * kUm) > 1e-9 && m.ynode(i) > 0.2 * kUm;
  }
  EXPECT_EQ(moved, 3);  // the top nodes inside the box rise, to 0.25 um at x = 0.5 um
  EXPECT_NEAR(m.ynode(test::rect_node({4, 2}, 2, 2)), 0.25 * kUm, 1e-15);
  // The regions were assigned on the mesh before the deformation.
  EXPECT_EQ(m.noderegion(test::rect_node({4, 2}, 2, 2)), 2);
}

}  // namespace
}  // namespace semitri
