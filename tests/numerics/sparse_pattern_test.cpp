// The common sparsity pattern, the entry operations and the products.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "mesh_fixture.hpp"
#include "numerics/size_check.hpp"
#include "numerics/sprs_product.hpp"

namespace semitri {
namespace {

using test::make_mesh;
using test::make_rectangle;
using test::Rectangle;
using test::run_catching;

// Walks each row from its own pointer to the next row's, so the last row needs the closing entry
// rowptr(n + 1). The result is 0-based outside: row 1 of the matrix is rows[0], while the column
// numbers stay 1-based.
std::vector<std::vector<int>> rows_of(const sprsmatrix& a) {
  std::vector<std::vector<int>> rows;
  for (int i = 1; i <= a.n; ++i) {
    std::vector<int> r;
    for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k) r.push_back(a.jcol(k));
    rows.push_back(r);
  }
  return rows;
}

// Copies the whole pointer array, closing entry included, so a comparison also catches a wrong
// length.
std::vector<int> rowptr_of(const sprsmatrix& a) {
  return {a.rowptr.vec().begin(), a.rowptr.vec().end()};
}

// The second case reverses the orientation of the first, and the fourth permutes the vertices of
// the third. Both expect an unchanged pattern, so the order of the vertices must not leak into the
// rows.
TEST(SparsityPattern, HandCasesOfOneAndTwoTriangles) {
  struct Case {
    std::vector<test::Tri> tris;
    std::vector<std::vector<int>> rows;
    // Each pointer is 1 plus the lengths of the rows before it: rows of 3, 4, 4 and 3 entries give
    // 1, 4, 8, 12, 15. The last one less 1 is the number of entries, here 14.
    std::vector<int> rowptr;
  } cases[] = {
      {{{1, 2, 3}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {1, 4, 7, 10}},
      {{{1, 3, 2}}, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {1, 4, 7, 10}},
      {{{1, 2, 3}, {2, 4, 3}},
       {{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 4}},
       {1, 4, 8, 12, 15}},
      {{{3, 2, 1}, {4, 3, 2}},
       {{1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4}, {2, 3, 4}},
       {1, 4, 8, 12, 15}},
  };
  for (const auto& c : cases) {
    Mesh m;
    std::vector<test::Node> nodes{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // The one-triangle cases keep only nodes 1 to 3. A fourth node without a triangle would stop
    // the initialisation, as the faulty-mesh test below checks.
    nodes.resize(c.rows.size());
    make_mesh(m, nodes, c.tris);
    Systems s;
    const auto out = run_catching([&](std::ostream& os) { initialtotalmatrix(os, m, s); });
    ASSERT_FALSE(out.stopped) << out.console;
    EXPECT_EQ(out.console,
              " Start to initialize the total matrix number\n max band width 2\n"
              " total nonzero matrix elements numbers are " +
                  std::to_string(c.rowptr.back() - 1) + "\n");
    // The largest difference of node numbers within a triangle: 3 - 1 in the first and 4 - 2 in
    // the second, so 2 in all four cases.
    EXPECT_EQ(s.maxbandwidth, 2);
    EXPECT_EQ(s.nnz, c.rowptr.back() - 1);
    // Each matrix has its own index arrays, so all three are compared in full and not just the
    // first.
    for (const sprsmatrix* a : {&s.sprspoisson, &s.sprselectron, &s.sprshole}) {
      EXPECT_EQ(a->n, static_cast<int>(c.rows.size()));
      EXPECT_EQ(a->len, s.nnz);
      EXPECT_EQ(rows_of(*a), c.rows);
      EXPECT_EQ(rowptr_of(*a), c.rowptr);
      EXPECT_EQ(a->val.size(), s.nnz);
      EXPECT_EQ(a->val2.size(), s.nnz);
    }
  }
}

// (i, j) is stored exactly when i and j share a triangle; the three
// matrices agree, rows are sorted and hold their diagonal, irow matches the
// row ranges; either orientation and diagonal direction.
TEST(SparsityPattern, HoldsExactlyTheNodePairsOfTriangles) {
  for (bool clockwise : {false, true})
    for (bool alternate : {false, true}) {
      Mesh m;
      make_rectangle(m, {5, 4, 1.0, 1.0, 0.0, 0.0, clockwise, alternate});
      Systems s;
      test::set_up_systems(m, s);
      // Neighbouring triangles both offer the pairs of their common edge, and the set counts them
      // once. The loops also run over a == b, which adds the diagonal pairs.
      std::set<std::pair<int, int>> shared;
      int bw = 0;
      for (int e = 1; e <= m.nelem; ++e)
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 3; ++b) {
            shared.insert({m.elemnode(a, e), m.elemnode(b, e)});
            bw = std::max(bw, std::abs(m.elemnode(a, e) - m.elemnode(b, e)));
          }
      const sprsmatrix& a = s.sprspoisson;
      std::set<std::pair<int, int>> stored;
      for (int i = 1; i <= a.n; ++i) {
        bool diag = false;
        for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k) {
          EXPECT_EQ(a.irow(k), i);
          // The first entry has no predecessor in its row: k - 1 would belong to the row before.
          // The strict comparison rules out a repeated column too, which the set of stored pairs
          // would hide.
          if (k > a.rowptr(i)) {
            EXPECT_LT(a.jcol(k - 1), a.jcol(k));
          }
          diag = diag || a.jcol(k) == i;
          stored.insert({i, a.jcol(k)});
        }
        EXPECT_TRUE(diag) << i;
      }
      EXPECT_EQ(stored, shared);
      // The closing pointer is one past the last entry, so the row ranges cover exactly the nnz
      // positions.
      EXPECT_EQ(a.rowptr(a.n + 1), s.nnz + 1);
      EXPECT_EQ(s.maxbandwidth, bw);
      EXPECT_EQ(s.sprselectron.jcol.vec(), a.jcol.vec());
      EXPECT_EQ(s.sprshole.rowptr.vec(), a.rowptr.vec());
      EXPECT_EQ(s.sprshole.irow.vec(), a.irow.vec());
      for (auto* v : {&s.potential, &s.rhsvec, &s.slotn, &s.tlattice, &s.landpotlh})
        EXPECT_EQ(v->size(), m.nnode);
      EXPECT_EQ(s.impactgen.extent(2), m.nelem);
    }
}

// Node 1 is the hub of the fan. With k = 23 its row holds 23 neighbours and itself, 24 entries,
// and is accepted; one more neighbour stops the run.
TEST(SparsityPattern, RowLimitCountsTheDiagonal) {
  for (int k : {23, 24}) {
    Mesh m;
    test::make_fan(m, k);
    Systems s;
    const auto out = run_catching([&](std::ostream& os) { initialtotalmatrix(os, m, s); });
    EXPECT_EQ(out.stopped, k == 24) << k;
    if (k == 24) {
      EXPECT_EQ(out.status, 1);
      EXPECT_NE(out.console.find(" Initialize Error, some node has too many neighbors,aborting\n"),
                std::string::npos);
    } else {
      EXPECT_EQ(s.sprspoisson.rowptr(2) - s.sprspoisson.rowptr(1), 24);
    }
  }
}

TEST(SparsityPattern, FaultyMeshesStopWithTheirNode) {
  struct Case {
    std::vector<test::Tri> tris;
    int nnode;
    // A fragment looked up in the console output, not the full message, so a case may leave out
    // the tail.
    const char* text;
  } cases[] = {
      {{{1, 2, 3}}, 4, "node 4 belongs to no triangle"},
      {{{1, 2, 5}}, 4, "Triangle 1 has the vertex node 5 outside the mesh nodes 1 to 4"},
      {{{1, 0, 2}}, 4, "Triangle 1 has the vertex node 0"},
  };
  for (const auto& c : cases) {
    Mesh m;
    std::vector<test::Node> nodes{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    make_mesh(m, nodes, c.tris);
    Systems s;
    const auto out = run_catching([&](std::ostream& os) { initialtotalmatrix(os, m, s); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.console.find(c.text), std::string::npos) << out.console;
  }
}

TEST(SortByKey, SortsColumnsByTheKeyRowKeepingEveryColumn) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    // Runs through 1 to 30 columns over the trials. With only 8 different keys, each size above 8
    // is sure to have ties.
    const int ncol = 1 + trial % 30;
    std::vector<int> a(2 * ncol);
    for (int c = 0; c < ncol; ++c) {
      a[2 * c] = c;                              // row 1: an identity
      a[2 * c + 1] = static_cast<int>(rng() % 8);  // row 2: keys with repeats
    }
    std::vector<std::pair<int, int>> before;
    for (int c = 0; c < ncol; ++c) before.push_back({a[2 * c + 1], a[2 * c]});
    // Sorts columns 1 to ncol of a two-row array stored column by column, with row 2 as the key.
    // Column c of the 0-based loops lies at a[2 * c] and a[2 * c + 1].
    sortbykey(2, a.data(), 1, ncol, 2);
    std::vector<std::pair<int, int>> after;
    for (int c = 0; c < ncol; ++c) {
      if (c > 0) {
        // a[2 * c - 1] is the key of the column before, 2 * (c - 1) + 1.
        EXPECT_LE(a[2 * c - 1], a[2 * c + 1]);
      }
      after.push_back({a[2 * c + 1], a[2 * c]});
    }
    // Columns with equal keys may come out in either order, so both lists are sorted before they
    // are compared. An identity separated from its key, lost or doubled would still show.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
  }
  std::vector<double> d{3.0, 1.0, 2.0};
  sortbykeyreal(1, d.data(), 2, 1, 1);  // lo > hi: unchanged
  sortbykeyreal(1, d.data(), 2, 2, 1);  // one column: unchanged
  EXPECT_EQ(d, (std::vector<double>{3.0, 1.0, 2.0}));
  sortbykeyreal(1, d.data(), 1, 3, 1);
  EXPECT_EQ(d, (std::vector<double>{1.0, 2.0, 3.0}));
}

// Two triangles sharing the edge 2-3 give 14 entries on 4 nodes, with (1, 4) and (4, 1) absent.
// The set-up runs anew for each test, so one test's changes never reach the next.
class EntryOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    make_mesh(m, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{1, 2, 3}, {2, 4, 3}});
    test::set_up_systems(m, s);
    // Every position gets its own value, and the two arrays differ in sign, so a read or write at
    // the wrong position or in the wrong array changes a result.
    for (int k = 1; k <= s.nnz; ++k) {
      s.sprspoisson.val(k) = 10.0 * k;
      s.sprspoisson.val2(k) = -10.0 * k;
    }
  }
  Mesh m;
  Systems s;
};

TEST_F(EntryOperations, AddsIntoTheEntryOfRowAndColumn) {
  sprsmatrix& a = s.sprspoisson;
  // Copies taken before the additions. They are 0-based, so val[k - 1] belongs to a.val(k).
  const auto val = a.val.vec(), val2 = a.val2.vec();
  std::ostringstream os;
  const int k24 = sprsfind(a, 2, 4);
  ASSERT_EQ(k24, 7);  // row 2 holds columns 1, 2, 3, 4 at positions 4 to 7
  EXPECT_EQ(sprsadd(os, 2, 4, a, 1.5), 0);
  EXPECT_EQ(sprsadd(os, 2, 4, a, 2.0), 0);  // accumulates
  EXPECT_EQ(sprsadd2(os, 3, 3, a, 0.25), 0);
  Array1<double> target(s.nnz);
  EXPECT_EQ(sprsaddvec(os, 4, 2, a, 3.0, target), 0);
  // Goes over all positions, not just the three targets, so a stray write is caught. At position 7
  // the value 70 becomes 73.5; the added numbers are exact in binary, which allows the exact
  // comparison.
  for (int k = 1; k <= s.nnz; ++k) {
    EXPECT_EQ(a.val(k), val[k - 1] + (k == k24 ? 3.5 : 0.0)) << k;
    EXPECT_EQ(a.val2(k), val2[k - 1] + (k == sprsfind(a, 3, 3) ? 0.25 : 0.0)) << k;
    EXPECT_EQ(target(k), k == sprsfind(a, 4, 2) ? 3.0 : 0.0) << k;
  }
  EXPECT_TRUE(os.str().empty());
  EXPECT_EQ(sprsget(a, 2, 4), val[k24 - 1] + 3.5);
  // Outside the pattern, reading gives 0 and setting returns -1 without a stop, whereas sprsadd
  // ends the run there, as the next test shows.
  EXPECT_EQ(sprsget(a, 1, 4), 0.0);
  EXPECT_EQ(sprsset(a, 1, 4, 9.0), -1);
  EXPECT_EQ(sprsset(a, 4, 4, 9.0), 0);
  EXPECT_EQ(sprsget(a, 4, 4), 9.0);
  sprsadd2nocheck(1, 4, a, 5.0);  // not in the pattern: passed over
  sprsadd2nocheck(1, 1, a, 5.0);
  EXPECT_EQ(a.val2(1), val2[0] + 5.0);
}

// An entry outside the pattern is an assembly fault: the run stops with the
// message, and no value anywhere has changed.
TEST_F(EntryOperations, EntryOutsideThePatternStopsTheRun) {
  sprsmatrix& a = s.sprspoisson;
  Array1<double> target(s.nnz);
  const auto val = a.val.vec(), val2 = a.val2.vec();
  // Nodes 1 and 4 share no triangle, so their pair is missing in both directions. Rows 5 and 0 lie
  // outside the order 4 and must be refused in the same way, before a row pointer is misread.
  struct Case {
    std::function<void(std::ostream&)> op;
    const char* message;
  } cases[] = {
      {[&](std::ostream& os) { sprsadd(os, 1, 4, a, 1.0); }, " Error! filling the sprsmatrix\n"},
      {[&](std::ostream& os) { sprsadd2(os, 4, 1, a, 1.0); },
       " Error! filling the sprsmatrix save\n"},
      {[&](std::ostream& os) { sprsaddvec(os, 1, 4, a, 1.0, target); },
       " Error! filling the sprsmatrix\n"},
      {[&](std::ostream& os) { sprsadd(os, 5, 1, a, 1.0); }, " Error! filling the sprsmatrix\n"},
      {[&](std::ostream& os) { sprsadd(os, 0, 1, a, 1.0); }, " Error! filling the sprsmatrix\n"},
  };
  for (const auto& c : cases) {
    const auto out = run_catching(c.op);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    // rfind with start 0 can match only at the beginning, so the message must open the output. The
    // text checked next may stand anywhere.
    EXPECT_EQ(out.console.rfind(c.message, 0), 0u) << out.console;
    EXPECT_NE(out.console.find("is not in the sparsity pattern"), std::string::npos);
  }
  EXPECT_EQ(a.val.vec(), val);
  EXPECT_EQ(a.val2.vec(), val2);
  for (int k = 1; k <= s.nnz; ++k) EXPECT_EQ(target(k), 0.0);
}

TEST_F(EntryOperations, DiagonalPositionsAndTheirSizeCheck) {
  Array1<int> idiag(4);
  std::ostringstream os;
  sprsgetdiag(os, s.sprspoisson, idiag);
  // Row and column must both equal i at the position found. With rows starting at 1, 4, 8 and 12
  // the diagonal lies at 1, 5, 10 and 14, which rises with i because the rows are stored in order.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.sprspoisson.irow(idiag(i)), i);
    EXPECT_EQ(s.sprspoisson.jcol(idiag(i)), i);
    if (i > 1) {
      EXPECT_GT(idiag(i), idiag(i - 1));
    }
    // The set-up of the systems has already filled s.idiag, which must agree with a fresh search.
    EXPECT_EQ(s.idiag(i), idiag(i));
  }
  Array1<int> wrong(5);
  const auto out = run_catching([&](std::ostream& o) { sprsgetdiag(o, s.sprspoisson, wrong); });
  EXPECT_TRUE(out.stopped);
  EXPECT_EQ(out.console,
            " nrerror: an assert_eq failed with this tag: sprsgetdiag\n"
            " program terminated by assert_eq2\n");
}

TEST_F(EntryOperations, ProductsUseTheirOwnValueArray) {
  const sprsmatrix& a = s.sprspoisson;
  Array1<double> x(4), b(4), b2(4);
  for (int i = 1; i <= 4; ++i) x(i) = 1.0 + 0.5 * i;
  std::ostringstream os;
  sprsax_dp(os, a, x, b);
  sprsax2_dp(os, a, x, b2);
  // The reference sums run over all four columns, with absent entries counting as zero. For row 1
  // and x = 1.5, 2, 2.5, 3 this gives 10 * 1.5 + 20 * 2 + 30 * 2.5 = 130, and -130 from the second
  // array.
  for (int i = 1; i <= 4; ++i) {
    double d = 0.0, d2 = 0.0;
    for (int j = 1; j <= 4; ++j) {
      d += sprsget(a, i, j) * x(j);
      const int k = sprsfind(a, i, j);
      // Positions start at 1, so 0 from sprsfind means that the entry is absent; val2 must not be
      // read there.
      if (k) d2 += a.val2(k) * x(j);
    }
    EXPECT_DOUBLE_EQ(b(i), d);
    EXPECT_DOUBLE_EQ(b2(i), d2);
  }
  // One case has x too long and the other b too short, so each product is tested on a different
  // argument.
  for (auto [nx, nb, tag] : {std::tuple{5, 4, "sprsax_dp"}, std::tuple{4, 3, "sprsax2_dp"}}) {
    Array1<double> xx(nx), bb(nb);
    // A marker value: if it survives, the sizes were checked before the result was written.
    bb.fill(7.0);
    // The tag is a character pointer here; the captured std::string makes == compare the text and
    // not the address.
    const auto out = run_catching([&, tag = std::string(tag)](std::ostream& o) {
      if (tag == "sprsax_dp")
        sprsax_dp(o, a, xx, bb);
      else
        sprsax2_dp(o, a, xx, bb);
    });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.console, " nrerror: an assert_eq failed with this tag: " + std::string(tag) +
                               "\n program terminated by assert_eq3\n");
    for (int i = 1; i <= nb; ++i) EXPECT_EQ(bb(i), 7.0);  // untouched
  }
}

TEST(SizeChecks, PassReturnTheSizeAndFailWithTheirTag) {
  std::ostringstream os;
  EXPECT_EQ(assert_eq2(os, 5, 5, "t"), 5);
  EXPECT_EQ(assert_eq3(os, 4, 4, 4, "t"), 4);
  EXPECT_EQ(assert_eq4(os, 2, 2, 2, 2, "t"), 2);
  // A single size has nothing to disagree with and passes, as does the empty list of conditions
  // below.
  EXPECT_EQ(assert_eqn(os, {3}, "t"), 3);
  assert_v(os, {}, "t");
  assert2(os, true, true, "t");
  EXPECT_TRUE(os.str().empty());
  // Each failing call breaks just one size or condition, often not the first, so a check that
  // looked only at the leading arguments would be noticed. The last line of the output names the
  // helper that stopped.
  struct Case {
    std::function<void(std::ostream&)> f;
    std::string console;
  } cases[] = {
      {[](std::ostream& o) { assert_eq3(o, 4, 4, 5, "x"); },
       " nrerror: an assert_eq failed with this tag: x\n program terminated by assert_eq3\n"},
      {[](std::ostream& o) { assert_eqn(o, {1, 1, 2}, "y"); },
       " nrerror: an assert_eq failed with this tag: y\n program terminated by assert_eqn\n"},
      {[](std::ostream& o) { assert3(o, true, false, true, "z"); },
       " nrerror: an assertion failed with this tag: z\n program terminated by assert3\n"},
      {[](std::ostream& o) { assert_v(o, {1, 0}, "v"); },
       " nrerror: an assertion failed with this tag: v\n program terminated by assert_v\n"},
      {[](std::ostream& o) { nrerror(o, "bad"); },
       " nrerror: bad\n program terminated by nrerror\n"},
  };
  for (const auto& c : cases) {
    const auto out = run_catching(c.f);
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.console, c.console);
  }
}

}  // namespace
}  // namespace semitri
