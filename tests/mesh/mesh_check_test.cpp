// Mesh check: each kind of damage to a sound mesh is reported.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mesh/mesh_check.hpp"
#include "mesh/setmesh.hpp"
#include "mesh_test_support.hpp"

namespace semitri {
namespace {

using test::capture;
using test::TempFile;

// Unit square of two triangles of surface 1 and one triangle of surface 2
// beside it, clockwise (a surface of its own orientation); one object along
// the left side.
Mesh sound_mesh() {
  TempFile f("check.set",
             "#totalnodes elements\n6 3 1\n#meshnodexy\n0 0 0\n1 1 0\n2 1 1\n3 0 1\n4 2 0\n"
             "5 2 1\n#meshelementind\n0 1 2\n0 2 3\n1 5 4\n#objectnumber\n2\n1\n1\n3 0\n"
             "#objectnode\n3\n0\n");
  Mesh m;
  std::ostringstream os;
  readsetmesh(os, m, f.path(), 1, 0);
  m.elemsurface(1) = m.elemsurface(2) = 1;
  m.elemsurface(3) = 2;
  return m;
}

TEST(MeshCheck, SoundMeshPasses) { EXPECT_TRUE(check_mesh(sound_mesh()).empty()); }

TEST(MeshCheck, EachDamageIsReported) {
  struct Case {
    std::string what;
    std::function<void(Mesh&)> damage;
    std::string report;
  } cases[] = {
      {"node out of range", [](Mesh& m) { m.elemnode(2, 1) = 7; }, "outside 1..6"},
      {"unnumbered node", [](Mesh& m) { m.elemnode(3, 3) = -1; }, "outside 1..6"},
      {"node on no triangle", [](Mesh& m) { m.elemnode(3, 3) = 3; }, "node 5 is a vertex of no"},
      {"zero area", [](Mesh& m) { m.xnode(3) = 0.5e-4, m.ynode(3) = 0; }, "zero area"},
      {"flipped triangle",
       [](Mesh& m) { std::swap(m.elemnode(2, 2), m.elemnode(3, 2)); },
       "triangle 2 of surface 1 is oriented against"},
      {"edge not on the mesh", [](Mesh& m) { m.objectedge(2, 1, 1) = 2; },
       "edge 1 (4, 2) is not an edge of the mesh"},
      {"list longer than its entries", [](Mesh& m) { m.objectnode(2, 1) = -1; },
       "node 2 of 2 is -1"},
      {"entry past the list",
       [](Mesh& m) {
         m.objectinfo(1, 1) = 1;
       },
       "holds node 1 at entry 2, past the end"},
      {"length beyond the array", [](Mesh& m) { m.objectinfo(2, 1) = 2; },
       "claims 2 edges, its array holds 1"},
      {"counts differ", [](Mesh& m) { m.totalnode = 5; }, "differ from totalnode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Mesh m = sound_mesh();
    c.damage(m);
    const std::vector<std::string> p = check_mesh(m);
    std::string all;
    for (const std::string& l : p) all += l + "\n";
    EXPECT_NE(all.find(c.report), std::string::npos) << all;
  }
}

TEST(MeshCheck, OptionsAndTheStop) {
  Mesh m = sound_mesh();
  m.elemnode(3, 3) = 3;  // node 5 unused
  std::swap(m.elemnode(2, 2), m.elemnode(3, 2));
  MeshCheckOptions lax;
  lax.every_node_used = false;
  lax.consistent_orientation = false;
  EXPECT_TRUE(check_mesh(m, lax).empty());
  EXPECT_EQ(check_mesh(m).size(), 2u);
  EXPECT_EQ(check_mesh(m, {}, 1).size(), 1u);

  const test::Outcome o =
      capture([&](std::ostream& os) { require_sound_mesh(os, m, {}, "the test"); });
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console.rfind(" Error! The mesh from the test is not consistent:\n", 0), 0u);
  EXPECT_EQ(test::lines_of(o.console).size(), 3u);
}

}  // namespace
}  // namespace semitri
