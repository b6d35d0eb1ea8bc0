// The linear-solve service on both back ends: routing of the numbered
// systems, agreement with a dense solve, kept factors and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <algorithm>
#include <map>

#include "mesh_fixture.hpp"
#include "numerics/fortran_libs.hpp"
#include "numerics/linear_solve.hpp"

namespace semitri {
namespace {

using test::run_catching;

// Dense solution of the sprsmatrix values times x = b, by LAPACK dgesv.
std::vector<double> dense_solve(const sprsmatrix& a, const Array1<double>& values,
                                const Array1<double>& b) {
  const int n = a.n, nrhs = 1;
  std::vector<double> m(static_cast<size_t>(n) * n, 0.0), x(b.vec());
  for (int k = 1; k <= a.len; ++k)
    m[static_cast<size_t>(a.irow(k) - 1) + static_cast<size_t>(a.jcol(k) - 1) * n] = values(k);
  std::vector<int> ipiv(n);
  int info = 0;
  dgesv_(&n, &nrhs, m.data(), &n, ipiv.data(), x.data(), &n, &info);
  EXPECT_EQ(info, 0);
  return x;
}

double max_rel_diff(const Array1<double>& x, const std::vector<double>& y) {
  double scale = 0.0, diff = 0.0;
  for (size_t i = 0; i < y.size(); ++i) {
    scale = std::max(scale, std::abs(y[i]));
    diff = std::max(diff, std::abs(x.vec()[i] - y[i]));
  }
  return diff / scale;
}

// Systems on a structured rectangle with different nonsymmetric FE
// matrices in the three matrices and in val2, and distinct right-hand sides.
struct SolveFixture {
  explicit SolveFixture(test::Rectangle r = {7, 5, 1e-4, 6e-5, 0.0, 0.0, false, true}) {
    test::make_rectangle(m, r);
    test::set_up_systems(m, s);
    test::assemble_fe(m, s, s.sprspoisson.val, 1e8, 3e4, -1e4);
    test::assemble_fe(m, s, s.sprselectron.val, 5e8, -2e4, 4e4);
    test::assemble_fe(m, s, s.sprselectron.val2, 2e9, 1e4, 1e4);
    test::assemble_fe(m, s, s.sprshole.val, 3e8, 0.0, -6e4);
    test::assemble_fe(m, s, s.sprspoisson.val2, 1e9, 0.0, 0.0);
    test::assemble_fe(m, s, s.sprshole.val2, 1e9, 0.0, 0.0);
    for (int i = 1; i <= m.nnode; ++i) {
      s.rhsvec(i) = std::sin(0.7 * i) + 0.2;
      s.poisresid(i) = std::cos(1.3 * i) - 0.1;
    }
  }
  // Every node vector that a solve may write, by name.
  std::map<std::string, Array1<double>*> vectors() {
    return {{"potential", &s.potential}, {"poisupdate", &s.poisupdate}, {"slotn", &s.slotn},
            {"slotp", &s.slotp},         {"tlattice", &s.tlattice},     {"pulsesol", &s.pulsesol},
            {"rhsvec", &s.rhsvec},       {"poisresid", &s.poisresid}};
  }
  Mesh m;
  Systems s;
};

// Each system number solves its own matrix and right-hand side into its own
// solution vector and leaves every other vector as it was; both back ends
// agree with a dense solve to rounding.
TEST(LinearSolve, EverySystemNumberOnBothBackEnds) {
  struct Row {
    int id;
    const char* matrix;  // p, e, h
    bool use_val2;
    const char* rhs;
    const char* sparse_out;  // solution vectors written by the sparse back end
    const char* band_out;    // ... and by the banded back end
  } rows[] = {
      {0, "p", false, "rhsvec", "potential", "potential"},
      {1, "p", false, "poisresid", "poisupdate", "poisupdate"},
      {2, "e", false, "rhsvec", "slotn", "slotn"},
      {3, "h", false, "rhsvec", "slotp", "slotp"},
      {4, "e", false, "rhsvec", "tlattice", "tlattice"},
      {5, "p", false, "rhsvec", "pulsesol", "pulsesol"},
      {6, "e", false, "rhsvec", "slotn", "slotn"},
      {7, "e", true, "rhsvec", "slotn rhsvec", "rhsvec"},
  };
  for (bool usepardiso : {true, false})
    for (const Row& r : rows) {
      SolveFixture f;
      auto vec = f.vectors();
      for (auto& [name, v] : vec)
        if (name != "rhsvec" && name != "poisresid") v->fill(-12345.0);
      const sprsmatrix& a = r.matrix[0] == 'p'   ? f.s.sprspoisson
                            : r.matrix[0] == 'e' ? f.s.sprselectron
                                                 : f.s.sprshole;
      const std::vector<double> expect =
          dense_solve(a, r.use_val2 ? a.val2 : a.val, *vec[r.rhs]);
      std::map<std::string, std::vector<double>> before;
      for (auto& [name, v] : vec) before[name] = v->vec();
      int status = 77;
      const auto out = run_catching([&](std::ostream& os) {
        solvelinearsystem(os, usepardiso, f.s, r.id, status);
      });
      ASSERT_FALSE(out.stopped) << out.console;
      EXPECT_TRUE(out.console.empty()) << out.console;
      EXPECT_EQ(status, usepardiso ? 77 : 0);
      const std::string written = usepardiso ? r.sparse_out : r.band_out;
      for (auto& [name, v] : vec) {
        if (written.find(name) != std::string::npos)
          EXPECT_LT(max_rel_diff(*v, expect), 1e-12) << r.id << " " << name << " " << usepardiso;
        else
          EXPECT_EQ(v->vec(), before[name]) << r.id << " " << name << " " << usepardiso;
      }
    }
}

// Differential test on FE matrices of several shapes, orientations and
// orderings: sparse direct, banded and dense solutions agree to rounding.
TEST(LinearSolve, BackEndsAgreeWithADenseSolve) {
  const test::Rectangle shapes[] = {
      {1, 1, 1e-4, 1e-4, 0.0, 0.0, false, false},
      {12, 3, 2e-4, 1e-5, 1e-4, 0.0, true, false},
      {4, 15, 1e-5, 3e-4, 0.0, -2e-4, false, true},
      {20, 20, 1e-4, 1e-4, 0.0, 0.0, true, true},
  };
  for (const auto& shape : shapes) {
    SolveFixture f(shape);
    const std::vector<double> expect = dense_solve(f.s.sprspoisson, f.s.sprspoisson.val, f.s.rhsvec);
    for (bool usepardiso : {true, false}) {
      f.s.potential.fill(0.0);
      int status = 0;
      std::ostringstream os;
      solvelinearsystem(os, usepardiso, f.s, 0, status);
      EXPECT_LT(max_rel_diff(f.s.potential, expect), 1e-12) << shape.nx << " " << usepardiso;
    }
  }
}

// Kept factors: 81 factorises once, every 82 solves with the matrix of that
// moment for the present poisresid, 83 releases; 11-13 use their own handle.
TEST(LinearSolve, KeptFactorsFactoriseOnceAndSolveMany) {
  for (bool usepardiso : {true, false}) {
    SolveFixture f;
    const Array1<double> first = f.s.sprspoisson.val;
    const Array1<double> resid1 = f.s.poisresid;
    const std::vector<double> x1 = dense_solve(f.s.sprspoisson, first, resid1);
    std::ostringstream os;
    int status = 0;
    solvelinearsystem(os, usepardiso, f.s, 81, status);
    EXPECT_TRUE(f.s.keptfactors2.factorised());
    EXPECT_FALSE(f.s.keptfactors1.factorised());
    // The matrix is reassembled: 82 still solves with the factors of 81.
    test::assemble_fe(f.m, f.s, f.s.sprspoisson.val, 1e9, 0.0, 0.0);
    solvelinearsystem(os, usepardiso, f.s, 82, status);
    EXPECT_LT(max_rel_diff(f.s.poisupdate, x1), 1e-12);
    // 11 factorises the new matrix in the other handle; both stay valid.
    solvelinearsystem(os, usepardiso, f.s, 11, status);
    const std::vector<double> x2 = dense_solve(f.s.sprspoisson, f.s.sprspoisson.val, resid1);
    solvelinearsystem(os, usepardiso, f.s, 12, status);
    EXPECT_LT(max_rel_diff(f.s.poisupdate, x2), 1e-12);
    for (int step = 0; step < 3; ++step) {
      for (int i = 1; i <= f.m.nnode; ++i) f.s.poisresid(i) = std::cos(0.3 * i * (step + 2));
      solvelinearsystem(os, usepardiso, f.s, 82, status);
      EXPECT_LT(max_rel_diff(f.s.poisupdate, dense_solve(f.s.sprspoisson, first, f.s.poisresid)),
                1e-12);
    }
    const std::string console = os.str();
    if (usepardiso) {
      EXPECT_EQ(console,
                " Factorization completed ... \n Solve completed ... \n"
                " Factorization completed ... \n Solve completed ... \n"
                " Solve completed ... \n Solve completed ... \n Solve completed ... \n");
    } else {
      EXPECT_TRUE(console.empty()) << console;
    }
    solvelinearsystem(os, usepardiso, f.s, 83, status);
    solvelinearsystem(os, usepardiso, f.s, 83, status);  // nothing left: no fault
    solvelinearsystem(os, usepardiso, f.s, 13, status);
    EXPECT_FALSE(f.s.keptfactors1.factorised());
    EXPECT_FALSE(f.s.keptfactors2.factorised());
    // A solve with released factors stops and names the system.
    const auto out = run_catching([&](std::ostream& o) {
      solvelinearsystem(o, usepardiso, f.s, 82, status);
    });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.console.find("There are no kept factors for linear system 82"), std::string::npos);
    EXPECT_NE(out.console.find("Linear system 82 is not solved; the run stops"), std::string::npos);
  }
}

TEST(LinearSolve, NumbersOutsideTheTableSolveNothing) {
  for (bool usepardiso : {true, false})
    for (int id : {-1, 8, 10, 14, 80, 84}) {
      SolveFixture f;
      auto vec = f.vectors();
      std::map<std::string, std::vector<double>> before;
      for (auto& [name, v] : vec) before[name] = v->vec();
      int status = 0;
      const auto out = run_catching([&](std::ostream& os) {
        solvelinearsystem(os, usepardiso, f.s, id, status);
      });
      EXPECT_FALSE(out.stopped);
      EXPECT_TRUE(out.console.empty());
      EXPECT_EQ(status, -1) << id;
      for (auto& [name, v] : vec) EXPECT_EQ(v->vec(), before[name]) << id << name;
    }
}

// A diagonal system (band half-width 0) built by hand.
TEST(LinearSolve, DiagonalMatrixOfHalfWidthZero) {
  for (bool usepardiso : {true, false}) {
    Systems s;
    for (sprsmatrix* a : {&s.sprspoisson, &s.sprselectron, &s.sprshole}) {
      a->n = a->len = 3;
      a->val.allocate(3);
      a->val2.allocate(3);
      a->irow.allocate(3);
      a->jcol.allocate(3);
      a->rowptr.allocate(4);
      for (int i = 1; i <= 3; ++i) {
        a->irow(i) = a->jcol(i) = a->rowptr(i) = i;
        a->val(i) = 2.0 * i;
      }
      a->rowptr(4) = 4;
    }
    for (auto* v : {&s.rhsvec, &s.potential, &s.poisresid, &s.poisupdate}) v->allocate(3);
    for (int i = 1; i <= 3; ++i) s.rhsvec(i) = 3.0 * i;
    int status = 5;
    std::ostringstream os;
    solvelinearsystem(os, usepardiso, s, 0, status);
    for (int i = 1; i <= 3; ++i) EXPECT_DOUBLE_EQ(s.potential(i), 1.5);
  }
}

// Failures stop the run, for every caller, with the back end's lines and a
// line naming the system.
TEST(LinearSolve, FailedSolvesStopNamingTheSystem) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    bool usepardiso;
    int id;
    std::function<void(SolveFixture&)> spoil;
    std::vector<std::string> lines;
  } cases[] = {
      {"singular band", false, 1,
       [](SolveFixture& f) {
         for (int k = 1; k <= f.s.nnz; ++k)
           if (f.s.sprspoisson.jcol(k) == 5) f.s.sprspoisson.val(k) = 0.0;
       },
       {" error 5\n", " The program found a singular point at  5 point\n",
        " The inverse is not solved.\n",
        " Linear system 1 is not solved; the run stops\n It is the Poisson equation: check the "
        "dielectric constants of $parameters"}},
      {"singular sparse", true, 4,
       [](SolveFixture& f) {
         for (int k = 1; k <= f.s.nnz; ++k)
           if (f.s.sprselectron.irow(k) == 5) f.s.sprselectron.val(k) = 0.0;
       },
       {" The following ERROR was detected:  1\n",
        " Linear system 4 is not solved; the run stops\n It is the heat equation: check the "
        "thermal conductivities of $thermaldiff"}},
      {"NaN sparse", true, 2, [nan](SolveFixture& f) { f.s.sprselectron.val(9) = nan; },
       {" Error, the matrix A has NAN value. If you are solving time depedent, try to reduce dt \n",
        " Linear system 2 is not solved"}},
      {"NaN band", false, 3, [nan](SolveFixture& f) { f.s.sprshole.val(9) = nan; },
       {" Error, the matrix A has NAN value.", " Linear system 3 is not solved"}},
      {"NaN in val2 of system 7", true, 7, [nan](SolveFixture& f) { f.s.sprselectron.val2(1) = nan; },
       {" Error, the matrix A has NAN value.", " Linear system 7 is not solved"}},
      {"NaN kept sparse", true, 81, [nan](SolveFixture& f) { f.s.sprspoisson.val(3) = nan; },
       {" Error, the matrix A has NAN value.", " Linear system 81 is not solved"}},
      {"NaN kept band", false, 81, [nan](SolveFixture& f) { f.s.sprspoisson.val(3) = nan; },
       {" Error, the matrix A has NAN value.", " Linear system 81 is not solved"}},
      {"singular kept band", false, 11,
       [](SolveFixture& f) {
         for (int k = 1; k <= f.s.nnz; ++k)
           if (f.s.sprspoisson.jcol(k) == 1) f.s.sprspoisson.val(k) = 0.0;
       },
       {" error 1\n", " The inverse is not solved.\n", " Linear system 11 is not solved"}},
      {"singular kept sparse", true, 81,
       [](SolveFixture& f) {
         for (int k = 1; k <= f.s.nnz; ++k)
           if (f.s.sprspoisson.irow(k) == 1) f.s.sprspoisson.val(k) = 0.0;
       },
       {" Factorization completed ... \n The following ERROR was detected:  1\n",
        " Linear system 81 is not solved"}},
      {"NaN right-hand side", true, 0, [nan](SolveFixture& f) { f.s.rhsvec(4) = nan; },
       {"is not a finite number", " Linear system 0 is not solved"}},
      {"NaN right-hand side band", false, 5, [nan](SolveFixture& f) { f.s.rhsvec(4) = nan; },
       {"is not a finite number", " Linear system 5 is not solved"}},
  };
  for (const auto& c : cases) {
    SolveFixture f;
    c.spoil(f);
    const std::vector<double> before = f.s.potential.vec();
    int status = 0;
    const auto out = run_catching([&](std::ostream& os) {
      solvelinearsystem(os, c.usepardiso, f.s, c.id, status);
    });
    EXPECT_TRUE(out.stopped) << c.what;
    EXPECT_EQ(out.status, 1) << c.what;
    for (const auto& l : c.lines) EXPECT_NE(out.console.find(l), std::string::npos) << c.what << "\n" << out.console;
  }
  // A NaN in val2 does not concern the systems that solve with val.
  for (bool usepardiso : {true, false}) {
    SolveFixture f;
    f.s.sprspoisson.val2(2) = nan;
    f.s.sprselectron.val2(2) = nan;
    int status = 0;
    const auto out = run_catching([&](std::ostream& os) {
      for (int id = 0; id <= 6; ++id) solvelinearsystem(os, usepardiso, f.s, id, status);
    });
    EXPECT_FALSE(out.stopped) << out.console;
  }
}

TEST(LinearSolve, StoredZerosDoNotChangeTheSolution) {
  // Values that are exactly zero (or -0.0) stay in the pattern; the solution
  // is that of the matrix without them.
  SolveFixture f({6, 6, 1e-4, 1e-4, 0.0, 0.0, false, false});
  sprsmatrix& a = f.s.sprspoisson;
  int zeroed = 0;
  for (int k = 1; k <= a.len; ++k)
    if (a.irow(k) != a.jcol(k) && (a.irow(k) + a.jcol(k)) % 3 == 0) {
      a.val(k) = (zeroed++ % 2) ? 0.0 : -0.0;
    }
  ASSERT_GT(zeroed, 10);
  const std::vector<double> expect = dense_solve(a, a.val, f.s.rhsvec);
  for (bool usepardiso : {true, false}) {
    int status = 0;
    std::ostringstream os;
    solvelinearsystem(os, usepardiso, f.s, 0, status);
    EXPECT_LT(max_rel_diff(f.s.potential, expect), 1e-12);
  }
}

TEST(LinearSolve, AMatrixOfAnotherPatternGetsItsOwnAnalysis) {
  // Same order and entry count as the common pattern, other columns: a
  // diagonal-shifted permutation of the Poisson matrix's rows.
  SolveFixture f;
  std::ostringstream os;
  const sprsmatrix& p = f.s.sprspoisson;
  system_pattern(os, f.s, 0);  // the run's analysis, of the common pattern
  sprsmatrix a = p;
  const int n = p.n;
  for (int k = 1; k <= a.len; ++k) a.jcol(k) = (p.jcol(k) % n) + 1;  // columns shifted by one
  // Keep the columns of each row sorted.
  for (int i = 1; i <= n; ++i) {
    std::vector<std::pair<int, double>> row;
    for (int k = a.rowptr(i); k < a.rowptr(i + 1); ++k) row.emplace_back(a.jcol(k), a.val(k));
    std::sort(row.begin(), row.end());
    for (int k = a.rowptr(i), j = 0; k < a.rowptr(i + 1); ++k, ++j) {
      a.jcol(k) = row[j].first;
      a.val(k) = row[j].second;
    }
  }
  Array1<double> x(n);
  pardisosolve(os, f.s, 0, a, x, f.s.rhsvec, 1);
  EXPECT_LT(max_rel_diff(x, dense_solve(a, a.val, f.s.rhsvec)), 1e-10);
}

}  // namespace
}  // namespace semitri
