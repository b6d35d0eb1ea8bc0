// Mesh storage: extents of every array for the counts and the trap
// settings, starting contents, and the object-list helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>

#include "mesh/mesh.hpp"
#include "mesh_test_support.hpp"

namespace semitri {
namespace {

template <class A>
bool all_equal(const A& a, typename std::decay_t<decltype(a.vec())>::value_type v) {
  for (const auto& x : a.vec())
    if (x != v) return false;
  return true;
}

TEST(MeshStorage, ExtentsAndStartingContentsFollowTheCounts) {
  // (nodes, triangles, objects, ntraplevel, ntrapmemsweep)
  const std::tuple<int, int, int, int, int> cases[] = {
      {0, 0, 0, 1, 0}, {4, 2, 3, 1, 0}, {4, 2, 3, 3, 2}, {-2, -1, -5, 1, 0}, {5, 7, 0, 3, 0}};
  for (const auto& [nn, ne, no, ntl, ntms] : cases) {
    SCOPED_TRACE(testing::Message() << nn << " " << ne << " " << no << " " << ntl << " " << ntms);
    Mesh m;
    allocatemesh(m, nn, ne, no, ntl, ntms);
    const int n = std::max(0, nn), e = std::max(0, ne), k = std::max(0, no);
    EXPECT_EQ(m.nnode, nn);
    EXPECT_EQ(m.totalnode, nn);
    EXPECT_EQ(m.nelem, ne);
    EXPECT_EQ(m.totalelem, ne);
    EXPECT_EQ(m.nobject, no);
    EXPECT_EQ(m.totalobject, no);

    EXPECT_EQ(m.xnode.size(), n);
    EXPECT_EQ(m.nodesurface.size(), n);
    EXPECT_EQ(m.elemnode.extent(1), 3);
    EXPECT_EQ(m.elemnode.extent(2), e);
    EXPECT_EQ(m.objectinfo.extent(2), k);
    EXPECT_EQ(m.elemcoef.size(), 9LL * e);
    EXPECT_EQ(m.massnode.size(), 4LL * n);
    EXPECT_EQ(m.trapnode5.extent(1), ntl);
    EXPECT_EQ(m.trapnode5.extent(2), n);
    EXPECT_EQ(m.trapmemlevel.extent(1), ntl);
    // One column per node even without a trap-memory table; node first.
    EXPECT_EQ(m.trapmemsave.extent(1), n);
    EXPECT_EQ(m.trapmemsave.extent(2), std::max(1, ntms));
    EXPECT_EQ(m.densderiv.size(), 3LL * n);
    EXPECT_EQ(m.ratenode.size(), 4LL * n);
    EXPECT_EQ(m.elemfield.size(), 8LL * e);
    EXPECT_TRUE(m.badnode.allocated());
    EXPECT_TRUE(m.xelem.allocated());

    EXPECT_TRUE(all_equal(m.badnode, -1));
    EXPECT_TRUE(all_equal(m.xnode, 0.0));
    EXPECT_TRUE(all_equal(m.elemnode, 0));
    EXPECT_TRUE(all_equal(m.trapmemsave, 0.0));
    EXPECT_TRUE(all_equal(m.elemfield, 0.0));
    EXPECT_TRUE(all_equal(m.qdens, 0.0));
  }
}

TEST(MeshStorage, ObjectListsAndTheirPrintedEntries) {
  std::ostringstream os;
  Mesh m;
  allocatemesh(os, m, 5, 1, 2, 1, 0);
  m.objectinfo(1, 1) = 2;
  m.objectinfo(1, 2) = 0;
  allocate_object_edges(os, m, 1);
  allocate_object_nodes(os, m, 2);
  EXPECT_EQ(m.objectedge.extent(2), 1);
  EXPECT_EQ(m.objectedge.extent(3), 2);
  EXPECT_TRUE(all_equal(m.objectedge, 0));
  EXPECT_EQ(m.objectnode.extent(1), 2);
  EXPECT_TRUE(all_equal(m.objectnode, -1));
  EXPECT_EQ(m.flbp.size(), 2LL * 30 * 2 * 2);
  m.objectnode(1, 1) = 4;
  m.objectnode(2, 1) = 5;
  // The third entry lies past the array: printed as -1, never indexed.
  EXPECT_EQ(object_node_or_none(m, 1, 1), 4);
  EXPECT_EQ(object_node_or_none(m, 2, 1), 5);
  EXPECT_EQ(object_node_or_none(m, 3, 1), -1);
  EXPECT_EQ(object_node_or_none(m, 1, 2), -1);
  EXPECT_TRUE(os.str().empty());
}

}  // namespace
}  // namespace semitri

namespace semitri {
namespace {

// Counts for which every single array fits in the machine but all of them
// together do not are refused before anything is made.
TEST(MeshStorage, TablesAreCheckedInTotal) {
  const double phys = physical_memory_bytes();
  const double nodes = std::min<double>(kMaxNode, phys / (12 * sizeof(double)));
  const int nn = static_cast<int>(nodes);
  if (mesh_table_bytes(nn, 0, 0, 1, 0) < 1.5 * phys) GTEST_SKIP() << "too much memory here";
  Mesh m;
  const test::Outcome o =
      test::capture([&](std::ostream& os) { allocatemesh(os, m, nn, 0, 0, 1, 0); });
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find("Error! Not enough memory for the mesh arrays of " +
                           std::to_string(nn) + " nodes"),
            std::string::npos)
      << o.console;
  EXPECT_FALSE(m.xnode.allocated());
}

}  // namespace
}  // namespace semitri
