// Element geometry, element integrals and gradients, the boundary-node index.
#include <gtest/gtest.h>

#include <random>

#include "mesh_fixture.hpp"
#include "numerics/boundary_index.hpp"
#include "numerics/element_integrals.hpp"
#include "numerics/initial_field.hpp"
#include "numerics/linear_solve.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {
namespace {

using test::make_mesh;
using test::run_catching;

// elemdet keeps the sign of the vertex order, -1 for counterclockwise and +1 for clockwise, while
// elemarea is 0.5 for both. Code that uses the determinant must allow for either sign.
TEST(ElementGeometry, UnitTriangleInBothOrientations) {
  struct Case {
    test::Tri tri;
    double det;
  } cases[] = {{{1, 2, 3}, -1.0}, {{1, 3, 2}, 1.0}};
  for (const auto& c : cases) {
    Mesh m;
    make_mesh(m, {{0, 0}, {1, 0}, {0, 1}}, {c.tri});
    const auto out = run_catching([&](std::ostream& os) { calculatearea(os, m); });
    EXPECT_EQ(out.console,
              " calculating the area size of the element!\n End Calculating the area size\n");
    EXPECT_EQ(m.elemarea(1), 0.5);
    EXPECT_EQ(m.elemdet(1), c.det);
    // N_v(P_w) = delta_vw for the vertices in elemnode order.
    for (int v = 1; v <= 3; ++v)
      for (int w = 1; w <= 3; ++w) {
        // elemcoef(1..3, v, e) holds the constant, the x slope and the y slope of the shape
        // function of local vertex v. It belongs to the node at place v of elemnode, so the two
        // must be read in the same order.
        const int node = m.elemnode(w, 1);
        const double n = m.elemcoef(1, v, 1) + m.elemcoef(2, v, 1) * m.xnode(node) +
                         m.elemcoef(3, v, 1) * m.ynode(node);
        EXPECT_DOUBLE_EQ(n, v == w ? 1.0 : 0.0);
      }
  }
  Mesh m;
  make_mesh(m, {{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}});
  std::ostringstream os;
  calculatearea(os, m);
  // N1 = 1 - x - y, N2 = x, N3 = y
  const double expect[3][3] = {{1, -1, -1}, {0, 1, 0}, {0, 0, 1}};
  for (int v = 1; v <= 3; ++v)
    for (int k = 1; k <= 3; ++k) EXPECT_DOUBLE_EQ(m.elemcoef(k, v, 1), expect[v - 1][k - 1]);
  // The arguments are two edge vectors, and exchanging them flips the sign of their cross product
  // but must not change the area.
  EXPECT_EQ(trianglearea2(1, 0, 0, 1), 0.5);
  EXPECT_EQ(trianglearea2(0, 1, 1, 0), 0.5);
}

TEST(ElementGeometry, ShapeFunctionsOfRandomTriangles) {
  // The fixed seed gives the same triangles on each run with a given library, so a failure can be
  // repeated.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1e-4, 1e-4);
  std::vector<test::Node> nodes;
  std::vector<test::Tri> tris;
  for (int e = 0; e < 200; ++e) {
    // The shift puts x between 2e-4 and 4e-4, away from the origin. The constant terms then have
    // to cancel against slope times coordinate, which a triangle at the origin would hardly test.
    for (int v = 0; v < 3; ++v) nodes.emplace_back(u(rng) + 3e-4, u(rng));
    tris.push_back({3 * e + 1, 3 * e + 2, 3 * e + 3});
  }
  Mesh m;
  make_mesh(m, nodes, tris);
  std::ostringstream os;
  calculatearea(os, m);
  for (int e = 1; e <= m.nelem; ++e) {
    // Slopes have the unit of one over length, so their tolerance grows as the triangle shrinks.
    // For an area of 1e-8 the scale is 1e4.
    const double scale = 1.0 / std::sqrt(m.elemarea(e));
    EXPECT_NEAR(std::abs(m.elemdet(e)), 2.0 * m.elemarea(e), 1e-12 * m.elemarea(e));
    // The three shape functions add up to 1 everywhere, which means their constants sum to 1 and
    // their slopes to 0.
    EXPECT_NEAR(m.elemcoef(1, 1, e) + m.elemcoef(1, 2, e) + m.elemcoef(1, 3, e), 1.0, 1e-9);
    for (int k = 2; k <= 3; ++k)
      EXPECT_NEAR(m.elemcoef(k, 1, e) + m.elemcoef(k, 2, e) + m.elemcoef(k, 3, e), 0.0,
                  1e-9 * scale);
    for (int v = 1; v <= 3; ++v)
      for (int w = 1; w <= 3; ++w) {
        const int node = m.elemnode(w, e);
        const double n = m.elemcoef(1, v, e) + m.elemcoef(2, v, e) * m.xnode(node) +
                         m.elemcoef(3, v, e) * m.ynode(node);
        EXPECT_NEAR(n, v == w ? 1.0 : 0.0, 1e-8);
      }
  }
}

TEST(ElementGeometry, CollinearVerticesStopTheRun) {
  Mesh m;
  // Nodes 1, 2 and 4 all lie on y = 0. Elements 2 and 3 are both flat, and the message must name
  // the first of them, after element 1 has passed.
  make_mesh(m, {{0, 0}, {1, 0}, {0, 1}, {2, 0}}, {{1, 2, 3}, {1, 2, 4}, {4, 2, 1}});
  const auto out = run_catching([&](std::ostream& os) { calculatearea(os, m); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.console.find("Triangle 2 with the nodes 1 2 4 has collinear vertices"),
            std::string::npos)
      << out.console;
}

// A small mesh with set-up systems: a scaled, shifted rectangle of both
// orientations.
struct ElementFixture {
  // The mesh has 3 x 2 cells of two triangles each. It must be built before set_up_systems, which
  // takes it as input.
  explicit ElementFixture(bool clockwise) {
    test::make_rectangle(m, {3, 2, 2e-5, 1e-5, 1e-4, -3e-5, clockwise, true});
    test::set_up_systems(m, s);
  }
  Mesh m;
  Systems s;
};

// For a source that is linear on the element, the integral of shape function v times the source is
// area * (2 g_v + the other two) / 12. All ones give 4/12, a third of the area at each vertex.
TEST(ElementIntegrals, LoadIntegralMatchesTheExactLinearForm) {
  for (bool clockwise : {false, true}) {
    ElementFixture f(clockwise);
    for (int e = 1; e <= f.m.nelem; ++e) {
      const double area = f.m.elemarea(e);
      VertexValues one, r;
      one(1) = one(2) = one(3) = 1.0;
      integrateelement(f.m, f.s, e, one, r);
      for (int v = 1; v <= 3; ++v) EXPECT_NEAR(r(v), area / 3.0, 1e-14 * area);
      VertexValues unit;
      unit(1) = 1.0;
      // r still holds the thirds from the call before, so these values come out only if
      // integrateelement overwrites it rather than adding to it.
      integrateelement(f.m, f.s, e, unit, r);
      EXPECT_NEAR(r(1), area / 6.0, 1e-14 * area);
      EXPECT_NEAR(r(2), area / 12.0, 1e-14 * area);
      EXPECT_NEAR(r(3), area / 12.0, 1e-14 * area);
      VertexValues g;
      // These sum to 1.5, so vertex 1 gets area * (0.6 + 1.2) / 12 = 0.15 area. Unequal values
      // with a change of sign would show a mix-up of vertices.
      g(1) = 0.3;
      g(2) = -1.7;
      g(3) = 2.9;
      integrateelement(f.m, f.s, e, g, r);
      for (int v = 1; v <= 3; ++v) {
        const double others = g(1) + g(2) + g(3) - g(v);
        EXPECT_NEAR(r(v), area * (2.0 * g(v) + others) / 12.0, 1e-13 * area);
      }
    }
  }
}

TEST(ElementIntegrals, GradientsOfLinearFieldsInEitherOrientation) {
  for (bool clockwise : {false, true}) {
    ElementFixture f(clockwise);
    const int n = f.m.nnode;
    for (int i = 1; i <= n; ++i) {
      const double x = f.m.xnode(i), y = f.m.ynode(i);
      // The fields are linear, so linear elements reproduce their gradients up to rounding in each
      // triangle, whatever its orientation. Each field has its own slopes, so reading the wrong
      // one would show.
      f.s.potential(i) = 3.0 + 2e4 * x - 5e3 * y;
      f.s.efn(i) = -1.0 + 1e3 * y;
      f.s.efp(i) = 7e2 * x;
      f.s.pulsesol(i) = 4e4 * x + 4e4 * y;
      f.m.gapnode(i) = 1.1 + 0.1 * (i % 3);
      f.m.par6node(i) = 0.4;
      f.m.affinitynode(i) = 4.0 + 0.2 * (i % 2);
    }
    for (int e = 1; e <= f.m.nelem; ++e) {
      // The element values differ from many of the nodal ones, which leaves the band corrections
      // nonzero. With all of them equal the band checks below would pass without any correction.
      f.m.gapelem(e) = 1.2;
      f.m.affinityelem(e) = 4.1;
    }
    for (int e = 1; e <= f.m.nelem; ++e) {
      const ElementGradients g = calculategradients(f.m, f.s, false, e);
      EXPECT_NEAR(g.potx, 2e4, 1e-6);
      EXPECT_NEAR(g.poty, -5e3, 1e-6);
      EXPECT_NEAR(g.efnx, 0.0, 1e-6);
      EXPECT_NEAR(g.efny, 1e3, 1e-6);
      EXPECT_NEAR(g.efpx, 7e2, 1e-6);
      EXPECT_NEAR(g.efpy, 0.0, 1e-6);
      // The band quantity: potential corrected by the vertex offsets.
      VertexValues w;
      for (int k = 1; k <= 3; ++k) {
        const int node = f.m.elemnode(k, e);
        // A node with gap 1.1 in an element with gap 1.2 gets 0.1 * 0.4 = 0.04 added to its
        // potential. The flag false in the call above selects this form.
        w(k) = f.s.potential(node) - (f.m.gapnode(node) - f.m.gapelem(e)) * f.m.par6node(node);
      }
      double wx, wy;
      element_gradient(f.m, e, w, wx, wy);
      EXPECT_DOUBLE_EQ(g.bandx, wx);
      EXPECT_DOUBLE_EQ(g.bandy, wy);
      const ElementGradients ga = calculategradients(f.m, f.s, true, e);
      for (int k = 1; k <= 3; ++k) {
        const int node = f.m.elemnode(k, e);
        // With the flag true the affinities are used, with no par6node factor: a node at 4.2 in an
        // element at 4.1 gets 0.1 added, one at 4.0 loses 0.1.
        w(k) = f.s.potential(node) - (f.m.affinityelem(e) - f.m.affinitynode(node));
      }
      element_gradient(f.m, e, w, wx, wy);
      EXPECT_DOUBLE_EQ(ga.bandx, wx);
      EXPECT_DOUBLE_EQ(ga.bandy, wy);
      double px, py;
      pulsegradient(f.m, f.s, e, px, py);
      EXPECT_NEAR(px, 4e4, 1e-6);
      EXPECT_NEAR(py, 4e4, 1e-6);
    }
    // Uniform offsets: the band gradient is the potential gradient.
    for (int i = 1; i <= n; ++i) {
      // These equal the element values set earlier, 1.2 and 4.1, so both corrections vanish and
      // the two band forms must agree with the potential.
      f.m.gapnode(i) = 1.2;
      f.m.affinitynode(i) = 4.1;
    }
    for (int e = 1; e <= f.m.nelem; ++e)
      for (bool affinity : {false, true}) {
        const ElementGradients g = calculategradients(f.m, f.s, affinity, e);
        EXPECT_NEAR(g.bandx, g.potx, 1e-6);
        EXPECT_NEAR(g.bandy, g.poty, 1e-6);
      }
  }
  Mesh m;
  make_mesh(m, {{0, 0}, {3e-4, 4e-4}, {1, 1}}, {{1, 2, 3}});
  // The arguments are two node numbers. Nodes 1 and 2 are 5e-4 apart, a 3-4-5 triangle, so half of
  // it is 2.5e-4. Only the coordinates are needed, and no area calculation comes first.
  EXPECT_EQ(halfedgelength3(m, 2, 2), 0.0);
  EXPECT_DOUBLE_EQ(halfedgelength3(m, 1, 2), 2.5e-4);
  EXPECT_EQ(halfedgelength3(m, 1, 2), halfedgelength3(m, 2, 1));
}

// The slots of a listed node by their definition: every position k of the
// pattern in increasing order that touches the node.
std::vector<std::pair<int, int>> slots_by_definition(const sprsmatrix& a, int J) {
  std::vector<std::pair<int, int>> s;
  for (int k = 1; k <= a.len; ++k) {
    // The kind is 2 for the diagonal, 3 for the rest of row J and 1 for the rest of column J. The
    // diagonal is tested first because it meets the other two conditions as well.
    if (a.irow(k) == J && a.jcol(k) == J)
      s.emplace_back(2, k);
    else if (a.irow(k) == J)
      s.emplace_back(3, k);
    else if (a.jcol(k) == J)
      s.emplace_back(1, k);
  }
  return s;
}

// Index i is the place in the list of object d, not a node number. A kind of 0 marks an unused
// slot and is skipped; the order of the others is kept, since the callers compare it.
std::vector<std::pair<int, int>> slots_of(const Mesh& m, int i, int d) {
  std::vector<std::pair<int, int>> s;
  for (int j = 1; j <= m.flbp.extent(2); ++j)
    if (m.flbp(1, j, i, d) != 0) s.emplace_back(m.flbp(1, j, i, d), m.flbp(2, j, i, d));
  return s;
}

TEST(BoundaryIndex, OneTriangleByHand) {
  Mesh m;
  make_mesh(m, {{0, 0}, {1, 0}, {0, 1}}, {{1, 2, 3}}, {{1, 2}, {3, -1}});
  Systems s;
  test::set_up_systems(m, s);
  const auto out = run_catching([&](std::ostream& os) { setflbp(os, m, s); });
  EXPECT_EQ(out.console,
            " Start to set the boundary node index\n End setting the boundary node index\n");
  using P = std::vector<std::pair<int, int>>;
  // All three nodes are neighbours, so the matrix is full and positions 1 to 9 run row by row.
  // Node 1 meets row positions 1, 2, 3 and column positions 1, 4, 7; the shared diagonal gives one
  // slot, five in all.
  EXPECT_EQ(slots_of(m, 1, 1), (P{{2, 1}, {3, 2}, {3, 3}, {1, 4}, {1, 7}}));
  EXPECT_EQ(slots_of(m, 2, 1), (P{{1, 2}, {3, 4}, {2, 5}, {3, 6}, {1, 8}}));
  EXPECT_EQ(slots_of(m, 1, 2), (P{{1, 3}, {1, 6}, {3, 7}, {3, 8}, {2, 9}}));
  EXPECT_TRUE(slots_of(m, 2, 2).empty());  // an unassigned position gets no slots
  EXPECT_EQ(m.flbp(1, 6, 1, 1), 0);
  EXPECT_EQ(m.flbp(2, 6, 1, 1), 0);
}

TEST(BoundaryIndex, EveryListedNodeGetsTheEntriesThatTouchIt) {
  for (bool clockwise : {false, true}) {
    Mesh m;
    test::make_rectangle(m, {6, 5, 1.0, 1.0, 0.0, 0.0, clockwise, !clockwise});
    Systems s;
    test::set_up_systems(m, s);
    std::ostringstream os;
    setflbp(os, m, s);
    for (int d = 1; d <= m.nobject; ++d)
      for (int i = 1; i <= m.objectinfo(1, d); ++i) {
        const int J = m.objectnode(i, d);
        const auto slots = slots_of(m, i, d);
        EXPECT_EQ(slots, slots_by_definition(s.sprshole, J)) << "node " << J;
        const int row = s.sprshole.rowptr(J + 1) - s.sprshole.rowptr(J);
        // The pattern is symmetric, so column J has as many entries as row J, and the diagonal is
        // counted once. A row of 7 entries takes 13 slots.
        EXPECT_EQ(static_cast<int>(slots.size()), 2 * row - 1);
      }
  }
}

// 14 other nodes take 29 slots and 15 take 31: the 30 slots of flbp hold
// the first case.
TEST(BoundaryIndex, NodesThatNeedMoreSlotsThanFlbpHoldsStop) {
  // The centre of the fan, node 1, has k neighbours and needs 2k + 1 slots. As this number is odd,
  // 30 slots cannot be filled exactly: 14 neighbours leave one free and 15 are one too many.
  for (int k : {13, 14, 15}) {
    Mesh m;
    test::make_fan(m, k);
    Systems s;
    test::set_up_systems(m, s);
    const auto out = run_catching([&](std::ostream& os) { setflbp(os, m, s); });
    EXPECT_EQ(out.stopped, k == 15) << k;
    if (out.stopped) {
      EXPECT_EQ(out.status, 1);
      EXPECT_NE(out.console.find(" Warning, SetFlbp exceeds matrix size\n"), std::string::npos);
      EXPECT_NE(out.console.find("node 1 of object 1"), std::string::npos);
    } else {
      EXPECT_EQ(static_cast<int>(slots_of(m, 1, 1).size()), 2 * k + 1);
      EXPECT_EQ(slots_of(m, 1, 1), slots_by_definition(s.sprshole, 1));
    }
  }
}

}  // namespace
}  // namespace semitri

namespace semitri {
namespace {

// The set-up stages of the main sequence on a run context, in their order,
// and a first solve on what they built.
TEST(NumericsStages, SetUpStagesOnARunContext) {
  // The context prints to this stream, so the text of all stages can be compared as a whole, which
  // also fixes their order.
  std::ostringstream console;
  Simulation sim(console);
  test::make_rectangle(sim.mesh, {3, 3, 1e-4, 1e-4, 0.0, 0.0, true, false});
  setquadrature(sim, 1);
  // The order matters: setflbp records positions in the matrix pattern, so initialtotalmatrix has
  // to come before it. The 3 x 3 cells have 16 nodes and 33 edges, and 16 + 2 * 33 gives the 82
  // nonzeros in the text.
  calculatearea(sim);
  initialtotalmatrix(sim);
  setflbp(sim);
  EXPECT_EQ(console.str(),
            " calculating the area size of the element!\n End Calculating the area size\n"
            " Start to initialize the total matrix number\n max band width 5\n"
            " total nonzero matrix elements numbers are 82\n"
            " Start to set the boundary node index\n End setting the boundary node index\n");
  EXPECT_EQ(sim.systems.quadnpt, 16);
  sim.settings.initialfile = "NO";
  sim.settings.vshift = 0.1;
  loadinitialfield(sim);
  // With the file name NO, the start potential is minus vshift.
  EXPECT_EQ(sim.systems.potential(7), -0.1);
  test::assemble_fe(sim.mesh, sim.systems, sim.systems.sprspoisson.val, 1e8, 0.0, 0.0);
  // A source that the reaction term alone balances: the solution is uniform.
  sim.systems.rhsvec.fill(0.0);
  // A uniform field has no gradient, so just the reaction term is left. Each vertex gets a third
  // of coefficient times value times area, which makes 2.5 the solution at every node.
  for (int e = 1; e <= sim.mesh.nelem; ++e)
    for (int v = 1; v <= 3; ++v)
      sim.systems.rhsvec(sim.mesh.elemnode(v, e)) += 2.5 * 1e8 * sim.mesh.elemarea(e) / 3.0;
  for (bool pardiso : {false, true}) {
    sim.settings.usepardiso = pardiso;
    int status = 0;
    // Clearing the potential keeps the second solver from passing on the result of the first.
    // Matrix and right-hand side are not rebuilt, so a solve must leave them usable for the next
    // pass.
    sim.systems.potential.fill(0.0);
    solvelinearsystem(sim, 0, status);
    EXPECT_EQ(status, 0);
    for (int i = 1; i <= sim.mesh.nnode; ++i) EXPECT_NEAR(sim.systems.potential(i), 2.5, 1e-12);
  }
}

}  // namespace
}  // namespace semitri
