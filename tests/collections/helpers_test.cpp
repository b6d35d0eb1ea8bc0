// Dense LU and determinant, enumerators and the small helpers of the rule
// collection, against hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "collections/dense_lu.hpp"
#include "collections/rule_helpers.hpp"
#include "monomials.hpp"
#include "numerics/mesh_fixture.hpp"
#include "numerics/quadrature.hpp"

namespace semitri {
namespace {

using test::run_catching;
using test::vec;

// Builds an n x n matrix from values listed row by row, as written on paper. The list may hold at
// most n * n values.
Array2<double> matrix(int n, std::initializer_list<double> rows) {
  Array2<double> a(n, n);
  int k = 0;
  for (double v : rows) {
    // k counts from 0 and the array from 1: for n = 3 the sixth value, k = 5, goes to row 5 / 3 +
    // 1 = 2, column 5 % 3 + 1 = 3.
    a(k / n + 1, k % n + 1) = v;
    ++k;
  }
  return a;
}

// Factors and then multiplies out the pivots. The matrix is taken by value because dge_fa
// overwrites it with the factors, and a nonzero info gives 0 without calling dge_det.
double determinant(Array2<double> a, int n, std::string* console = nullptr) {
  std::ostringstream os;
  Array1<int> ipvt(n);
  // Neither start value can pass for a result: info is not 0 until dge_fa sets it, and a det left
  // as NaN fails EXPECT_NEAR.
  int info = -5;
  dge_fa(os, a, n, n, ipvt, info);
  double det = std::nan("");
  if (info == 0) dge_det(os, a, n, n, ipvt, det);
  if (console) *console = os.str();
  return info == 0 ? det : 0.0;
}

// The permutation cases check the sign: one interchange gives -1, the cyclic one needs two and
// gives +1. The tridiagonal value is 2 * (3 * 4 - 1) - 1 * 4 = 18.
TEST(DenseLu, DeterminantsOfHandMatrices) {
  struct Case {
    const char* name;
    int n;
    Array2<double> a;
    double det;
  } cases[] = {
      {"tridiagonal", 3, matrix(3, {2, 1, 0, 1, 3, 1, 0, 1, 4}), 18.0},
      {"one interchange", 3, matrix(3, {0, 1, 0, 1, 0, 0, 0, 0, 1}), -1.0},
      {"cyclic permutation", 3, matrix(3, {0, 1, 0, 0, 0, 1, 1, 0, 0}), 1.0},
      {"order one", 1, matrix(1, {-2.5}), -2.5},
      {"needs pivoting", 2, matrix(2, {1e-20, 1, 1, 1}), -1.0},
  };
  for (auto& c : cases) {
    std::string console;
    EXPECT_NEAR(determinant(c.a, c.n, &console), c.det, 1e-13) << c.name;
    // A factorisation that succeeds prints nothing.
    EXPECT_TRUE(console.empty()) << c.name;
  }
}

TEST(DenseLu, FactorLayoutAndPivotTies) {
  std::ostringstream os;
  // Equal magnitudes in the pivot column: the upper row is kept, no swap.
  Array2<double> a = matrix(2, {2, 1, -2, 3});
  Array1<int> ipvt(2);
  int info;
  dge_fa(os, a, 2, 2, ipvt, info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(ipvt(1), 1);
  // The last step has no rows left to compare, so its pivot index is n itself.
  EXPECT_EQ(ipvt(2), 2);
  EXPECT_EQ(a(2, 1), 1.0);  // the negated multiplier -(-2/2)
  // Row 2 plus the stored multiplier times row 1: 3 + 1 * 1 = 4.
  EXPECT_EQ(a(2, 2), 4.0);
  // A swap at step 1 is recorded in ipvt(1).
  a = matrix(2, {1, 2, 3, 4});
  dge_fa(os, a, 2, 2, ipvt, info);
  EXPECT_EQ(ipvt(1), 2);
  EXPECT_EQ(a(1, 1), 3.0);
  // After the swap the row that began with 1 lies below the pivot 3, so the stored negated
  // multiplier is -(1 / 3).
  EXPECT_NEAR(a(2, 1), -1.0 / 3.0, 1e-16);
  EXPECT_TRUE(os.str().empty());
}

// Zero pivots and illegal dimensions are reported through info, ierror and the console, and
// control returns to the caller.
TEST(DenseLu, ZeroPivotsAndIllegalDimensions) {
  // A zero first column: info 1, ipvt(1) = 1, the step-1 message.
  auto r = run_catching([](std::ostream& os) {
    Array2<double> a = matrix(2, {0, 1, 0, 2});
    Array1<int> ipvt(2);
    int info;
    dge_fa(os, a, 2, 2, ipvt, info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt(1), 1);
  });
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.console, " \n DGE_FA - Fatal error!\n   Zero pivot on step 1\n");
  // n = 1 with a zero entry: info 1 at the last step.
  r = run_catching([](std::ostream& os) {
    // The entry is never assigned: the test relies on a new Array2 starting at zero.
    Array2<double> a(1, 1);
    Array1<int> ipvt(1);
    int info;
    dge_fa(os, a, 1, 1, ipvt, info);
    EXPECT_EQ(info, 1);
    EXPECT_EQ(ipvt(1), 1);
  });
  EXPECT_EQ(r.console, " \n DGE_FA - Fatal error!\n   Zero pivot on step 1\n");
  struct Case {
    int lda, n, ierror;
    std::string lines;
  } cases[] = {
      {4, 4, 0, ""},
      {2, 3, 1, " \n DGE_CHECK - Illegal LDA  < N.\n   LDA = 2\n   N =   3\n"},
      {1, 0, 2, " \n DGE_CHECK - Illegal N = 0\n"},
      {-1, 0, 3,
       " \n DGE_CHECK - Illegal LDA  < N.\n   LDA = -1\n   N =   0\n \n DGE_CHECK - Illegal N = 0\n"},
  };
  // The two faults add up in ierror: 1 for LDA < N and 2 for an illegal N. LDA = -1 with N = 0 has
  // both, giving 3 and both messages in that order.
  for (const auto& c : cases) {
    std::ostringstream os;
    int ierror = -7;
    dge_check(os, c.lda, c.n, ierror);
    EXPECT_EQ(ierror, c.ierror) << c.lda << " " << c.n;
    EXPECT_EQ(os.str(), c.lines);
  }
  // The factorisation and the determinant add their own lines and return;
  // the factorisation reports it in info, the determinant leaves det alone.
  r = run_catching([](std::ostream& os) {
    Array2<double> a(3, 3);
    Array1<int> ipvt(3);
    int info = 0;
    double det = 7.0;
    // The array really is 3 x 3; only the leading dimension passed, 2, is illegal.
    dge_fa(os, a, 2, 3, ipvt, info);
    EXPECT_EQ(info, -1);
    dge_det(os, a, 2, 3, ipvt, det);
    // The start value 7 survives, so a caller cannot tell from det alone that the call failed.
    EXPECT_EQ(det, 7.0);
  });
  const std::string check = " \n DGE_CHECK - Illegal LDA  < N.\n   LDA = 2\n   N =   3\n";
  EXPECT_EQ(r.console, check + " \n DGE_FA - Fatal error!\n   Illegal dimensions.\n" + check +
                           " \n DGE_DET - Fatal error!\n   Illegal dimensions.\n");
}

// Joins the first n entries into a key for comparisons and sets. There is no separator, so keys
// are unambiguous only for one-digit entries, which the tests here keep to.
std::string digits(const Array1<int>& a, int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += std::to_string(a(i));
  return s;
}

TEST(Enumerators, GrayCodeSubsets) {
  Array1<int> a(3);
  // more = false on entry starts a new enumeration, and the first call returns the empty set with
  // iadd = 0.
  bool more = false;
  int ncard = -1, iadd = -1;
  std::vector<std::string> seen;
  std::vector<int> added;
  do {
    gray_code_subset_step(3, a, more, ncard, iadd);
    seen.push_back(digits(a, 3));
    added.push_back(iadd);
    int count = a(1) + a(2) + a(3);
    // The last subset arrives together with more = false, so the body must run before the flag is
    // tested; a plain while loop would never start.
    EXPECT_EQ(ncard, count);
  } while (more);
  EXPECT_EQ(seen, (std::vector<std::string>{"000", "100", "110", "010", "011", "111", "101",
                                            "001"}));
  // iadd names the element that changed, whether it entered or left: 100 to 110 adds element 2,
  // and 110 to 010 removes element 1.
  EXPECT_EQ(added, (std::vector<int>{0, 1, 2, 1, 3, 1, 2, 1}));
  // Eight elements: 256 distinct subsets, one change per step.
  Array1<int> b(8);
  std::set<std::string> distinct;
  more = false;
  do {
    gray_code_subset_step(8, b, more, ncard, iadd);
    distinct.insert(digits(b, 8));
  } while (more);
  // 2^8 = 256; a repeated subset would collapse in the set and leave fewer.
  EXPECT_EQ(distinct.size(), 256u);
  // No elements: the empty set alone.
  Array1<int> none;
  more = false;
  gray_code_subset_step(0, none, more, ncard, iadd);
  EXPECT_FALSE(more);
  EXPECT_EQ(ncard, 0);
}

// ksub_next2 has no start or end flag: it steps from the subset in a to its successor, and the
// sequence is a cycle, so the caller supplies the first subset and recognises its return.
TEST(Enumerators, RevolvingDoorSubsets) {
  std::ostringstream os;
  Array1<int> a(3);
  for (int i = 1; i <= 3; ++i) a(i) = i;
  std::vector<std::string> seen;
  int in, iout;
  // There are 10 subsets of 3 out of 5, so the tenth step comes back to the starting 123.
  for (int step = 0; step < 10; ++step) {
    ksub_next2(os, 5, 3, a, in, iout);
    seen.push_back(digits(a, 3));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"134", "234", "124", "145", "245", "345", "135",
                                            "235", "125", "123"}));
  // Every step removes one element and adds another: from 123 to 134.
  for (int i = 1; i <= 3; ++i) a(i) = i;
  ksub_next2(os, 5, 3, a, in, iout);
  EXPECT_EQ(in, 4);
  EXPECT_EQ(iout, 2);
  // n = 6, k = 3: all 20 subsets before the cycle closes; k = 2 likewise.
  for (int k : {2, 3}) {
    Array1<int> b(k);
    for (int i = 1; i <= k; ++i) b(i) = i;
    std::set<std::string> distinct;
    do {
      // Inserting before stepping counts the starting subset as well; the loop ends when that
      // subset comes round again.
      distinct.insert(digits(b, k));
      ksub_next2(os, 6, k, b, in, iout);
      // The elements stay in increasing order, so each subset has just one key.
      for (int i = 2; i <= k; ++i) EXPECT_LT(b(i - 1), b(i));
    } while (digits(b, k) != (k == 2 ? "12" : "123"));
    EXPECT_EQ(distinct.size(), k == 2 ? 15u : 20u);
  }
  // k = n: the subset stays, in = iout = n; k = 0: nothing to change.
  for (int i = 1; i <= 3; ++i) a(i) = i;
  ksub_next2(os, 3, 3, a, in, iout);
  EXPECT_EQ(digits(a, 3), "123");
  EXPECT_EQ(in, 3);
  EXPECT_EQ(iout, 3);
  Array1<int> empty;
  ksub_next2(os, 4, 0, empty, in, iout);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(iout, 0);
  EXPECT_TRUE(os.str().empty());
  // K > N stops the run, unlike the bad dimensions of the dense routines above, which only return.
  auto r = run_catching([&](std::ostream& o) { ksub_next2(o, 3, 4, a, in, iout); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " \n KSUB_NEXT2 - Fatal error!\n   N = 3 and K = 4\n"
                       "   but 0 <= K <= N is required!\n");
}

TEST(Enumerators, DigitTuples) {
  Array1<int> a(2);
  bool more = false;
  TupleState state;
  std::vector<std::string> seen;
  do {
    // The last digit runs fastest, as in counting: 02 is followed by 10. The final tuple comes
    // with more = false.
    tuple_next_base(2, a, more, 3, state);
    seen.push_back(digits(a, 2));
  } while (more);
  EXPECT_EQ(seen, (std::vector<std::string>{"00", "01", "02", "10", "11", "12", "20", "21",
                                            "22"}));
  // A single tuple (base 1, or no digits) ends at once.
  for (auto [n, m] : {std::pair{3, 1}, std::pair{0, 4}}) {
    Array1<int> b(n);
    more = false;
    // state still holds the finished enumeration from above; entering with more = false starts
    // afresh.
    tuple_next_base(n, b, more, m, state);
    EXPECT_FALSE(more) << n << " " << m;
  }
  // Two enumerations with their own states interleave freely.
  Array1<int> p(1), q(2);
  // Each enumeration needs its own state and its own more flag, since both carry its position
  // between calls.
  TupleState sp, sq;
  bool mp = false, mq = false;
  int count_p = 0, count_q = 0;
  do {
    tuple_next_base(1, p, mp, 4, sp);
    ++count_p;
    // mq is false both before the first tuple and after the last; count_q tells the two apart, so
    // the second enumeration starts once and is not restarted. It has 2^2 = 4 tuples, as many as
    // the first with one digit in base 4.
    if (mq || count_q == 0) {
      tuple_next_base(2, q, mq, 2, sq);
      ++count_q;
    }
  } while (mp);
  EXPECT_EQ(count_p, 4);
  EXPECT_EQ(count_q, 4);
  EXPECT_FALSE(mq);
}

// Each generator fills the first n entries of x. A single even point is placed at the centre of
// the interval, not at an end: 1.5 for [1, 2].
TEST(RuleHelpers, ValueGenerators) {
  const double pi = pi_value();
  struct Case {
    const char* name;
    std::function<void(Array1<double>&)> make;
    std::vector<double> expected;
  } cases[] = {
      {"midpoints", [](Array1<double>& x) { interval_midpoints(0.0, 1.0, 4, x); },
       {0.125, 0.375, 0.625, 0.875}},
      {"even points", [](Array1<double>& x) { interval_even_points(1.0, 2.0, 3, x); },
       {1.0, 1.5, 2.0}},
      {"even points, one", [](Array1<double>& x) { interval_even_points(1.0, 2.0, 1, x); },
       {1.5}},
      {"inner points", [](Array1<double>& x) { interval_inner_points(0.0, 4.0, 3, x); },
       {1.0, 2.0, 3.0}},
      {"angles from zero", [](Array1<double>& x) { angles_from_zero(4, x); },
       {0.0, pi / 2, pi, 3 * pi / 2}},
      {"angles half step", [](Array1<double>& x) { angles_half_step(4, x); },
       {pi / 4, 3 * pi / 4, 5 * pi / 4, 7 * pi / 4}},
      {"angles both ends", [](Array1<double>& x) { angles_both_ends(3, x); }, {0.0, pi, 2 * pi}},
      {"angles both ends, one", [](Array1<double>& x) { angles_both_ends(1, x); }, {pi}},
      {"angles both ends, two", [](Array1<double>& x) { angles_both_ends(2, x); },
       {0.0, 2 * pi}},
  };
  for (const auto& c : cases) {
    Array1<double> x(5);
    // The marker -9 fills all five entries, so a write beyond the expected count shows up in the
    // comparison below.
    x.fill(-9.0);
    c.make(x);
    for (int i = 1; i <= 5; ++i)
      EXPECT_NEAR(x(i), i <= static_cast<int>(c.expected.size()) ? c.expected[i - 1] : -9.0,
                  1e-15)
          << c.name << " " << i;
  }
  double v;
  // Five even points on [1, 3] lie 0.5 apart, so the second is 1.5; one point alone falls on the
  // middle, 2.
  interval_even_select(1.0, 3.0, 5, 2, v);
  EXPECT_DOUBLE_EQ(v, 1.5);
  interval_even_select(1.0, 3.0, 1, 1, v);
  EXPECT_DOUBLE_EQ(v, 2.0);
  Array1<double> untouched = vec({-9.0});
  // A count of zero or less writes nothing.
  interval_midpoints(0.0, 1.0, 0, untouched);
  angles_from_zero(-1, untouched);
  EXPECT_EQ(untouched(1), -9.0);
}

TEST(RuleHelpers, TransferFactorialAndSwaps) {
  std::ostringstream os;
  // Gauss-Legendre of order 4 moved to [0, 1] halves the weights and keeps
  // the degree: x^7 integrates to 1/8.
  Array1<double> x(4), w(4);
  legendre_set(os, 4, x, w);
  // The transfer works in place, so the original abscissa must be saved first.
  const double x1 = x(1);
  rule_transfer_1d(os, -1.0, 1.0, 0.0, 1.0, 4, x, w);
  EXPECT_DOUBLE_EQ(x(1), (x1 + 1.0) / 2.0);
  double s = 0.0, sw = 0.0;
  for (int i = 1; i <= 4; ++i) {
    // A 4-point Gauss rule is exact up to degree 2 * 4 - 1 = 7, so x^7 is the highest power that
    // can test it.
    s += w(i) * std::pow(x(i), 7);
    sw += w(i);
  }
  EXPECT_NEAR(s, 0.125, 1e-15);
  // The weights summed to 2, the length of [-1, 1], and now sum to the new length, 1.
  EXPECT_NEAR(sw, 1.0, 1e-15);
  // A source interval of zero length has no scale factor to the target, so the run stops.
  auto r = run_catching([&](std::ostream& o) { rule_transfer_1d(o, 2.0, 2.0, 0.0, 1.0, 4, x, w); });
  EXPECT_TRUE(r.stopped);
  EXPECT_NE(r.console.find("RULE_TRANSFER_1D - Fatal error!"), std::string::npos);

  // Arguments below 1 give 1, negative ones included.
  EXPECT_EQ(factorial_int(os, -3), 1);
  EXPECT_EQ(factorial_int(os, 0), 1);
  EXPECT_EQ(factorial_int(os, 5), 120);
  EXPECT_EQ(factorial_int(os, 12), 479001600);
  // 13! = 6227020800 exceeds the largest 4-byte integer, 2147483647, while 12! still fits.
  r = run_catching([&](std::ostream& o) { factorial_int(o, 13); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " \n FACTORIAL_INT - Fatal error!\n"
                       "   N! does not fit a 4-byte integer for N = 13\n");
  EXPECT_EQ(pi_value(), 3.141592653589793);
  double p = 1.0, q = 2.0, t = 3.0;
  swap_values(p, q);
  EXPECT_EQ(p, 2.0);
  EXPECT_EQ(q, 1.0);
  rotate_three_values(p, q, t);  // p gets old t, q old p, t old q
  // The swap left p = 2, q = 1, t = 3, so the rotation yields 3, 2, 1.
  EXPECT_EQ(p, 3.0);
  EXPECT_EQ(q, 2.0);
  EXPECT_EQ(t, 1.0);
}

}  // namespace
}  // namespace semitri
