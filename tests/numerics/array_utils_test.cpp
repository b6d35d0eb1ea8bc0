// Bounded copies, exchanges, reallocation and locations against hand values.
#include <gtest/gtest.h>

#include <complex>
#include <limits>
#include <vector>

#include "mesh_fixture.hpp"
#include "numerics/array_utils.hpp"

namespace semitri {
namespace {

TEST(ArrayUtils, BoundedCopy) {
  // Both counts start at -1, a value no copy gives, so a count left unset would show.
  int copied = -1, left = -1;
  std::vector<double> five{1, 2, 3, 4, 5}, three(3, 0.0);
  copyvector<double>(five, three, copied, left);
  EXPECT_EQ(three, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(copied, 3);
  EXPECT_EQ(left, 2);
  // The destination is longer than the source here. Its tail keeps the -1 entries, and left counts
  // source elements not copied, so it is 0 and not 2.
  std::vector<int> src{7, 8, 9}, dst{0, 0, 0, -1, -1};
  copyvector<int>(src, dst, copied, left);
  EXPECT_EQ(dst, (std::vector<int>{7, 8, 9, -1, -1}));
  EXPECT_EQ(copied, 3);
  EXPECT_EQ(left, 0);
  // A strided destination: every other element.
  std::vector<float> wide(6, 0.0f), two{1.0f, 2.0f};
  // The view has three elements at stride 2, so it reaches indices 0, 2 and 4 of wide. Two are
  // written; index 4 and the gaps between stay zero.
  copyvector<float>(two, VecView<float>(wide.data(), 3, 2), copied, left);
  EXPECT_EQ(wide, (std::vector<float>{1.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(ArrayUtils, Exchanges) {
  std::ostringstream os;
  int i = 1, j = 2;
  exchange(i, j);
  EXPECT_EQ(i, 2);
  std::complex<double> p{1, 2}, q{3, 4};
  exchange(p, q);
  EXPECT_EQ(p, std::complex<double>(3, 4));
  float f = 1.0f, g = 2.0f;
  exchange(f, g, kFalse);
  EXPECT_EQ(f, 1.0f);
  exchange(f, g, kTrue);
  EXPECT_EQ(f, 2.0f);
  std::vector<double> a{1, 2}, b{3, 4};
  exchange<double>(os, a, b);
  EXPECT_EQ(a, (std::vector<double>{3, 4}));
  std::vector<int> u{1, 2, 3}, v{4, 5, 6};
  // The mask works element by element, and a plain 1 swaps just as kTrue does: positions 1 and 3
  // change places and position 2 stays.
  exchange<int>(os, u, v, std::vector<logical4>{kTrue, kFalse, 1});
  EXPECT_EQ(u, (std::vector<int>{4, 2, 6}));
  EXPECT_EQ(v, (std::vector<int>{1, 5, 3}));
  Array2<float> ma(2, 2), mb(2, 2);
  Array2<logical4> mm(2, 2);
  ma.fill(1.0f);
  mb.fill(2.0f);
  // Only this entry is set. The check on ma(1, 1) relies on the rest of a new mask being false.
  mm(2, 1) = kTrue;
  exchange<float>(os, ma, mb, mm);
  EXPECT_EQ(ma(2, 1), 2.0f);
  EXPECT_EQ(ma(1, 1), 1.0f);
  // The masked call left mb(2, 1) at 1 and ma(2, 1) at 2. Exchanging everything brings the 2 back
  // to mb, which the last check sees.
  exchange<float>(os, MatView<float>(ma), MatView<float>(mb));
  EXPECT_EQ(ma(1, 1), 2.0f);
  EXPECT_EQ(mb(2, 1), 2.0f);
  // Shapes that do not match would write past an end: refused.
  std::vector<double> shorter{1.0};
  for (auto call : std::vector<std::function<void(std::ostream&)>>{
           [&](std::ostream& o) { exchange<double>(o, a, shorter); },
           [&](std::ostream& o) { exchange<int>(o, u, v, std::vector<logical4>(4, kTrue)); },
       }) {
    // run_catching turns the stop into a result, so the test can go on and look at the message.
    // Both calls report assert_eq2, even the one whose mask has the wrong length.
    auto r = test::run_catching(call);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.console, " nrerror: an assert_eq failed with this tag: exchange\n"
                         " program terminated by assert_eq2\n");
  }
}

TEST(ArrayUtils, Reallocation) {
  std::ostringstream os;
  std::unique_ptr<Array1<float>> none;
  auto fresh = reallocate_rv(os, none, 3);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->extent(), 3);
  (*fresh)(1) = 1.5f;
  (*fresh)(3) = 3.5f;
  // The old block is handed over: its values are copied, new places are zero, and the pointer
  // passed in is empty afterwards. A caller must go on with the returned one.
  auto grown = reallocate_rv(os, fresh, 5);
  EXPECT_FALSE(fresh);
  EXPECT_EQ(grown->vec(), (std::vector<float>{1.5f, 0.0f, 3.5f, 0.0f, 0.0f}));
  // A negative size is treated as zero and gives an empty array, not an error.
  auto cut = reallocate_rv(os, grown, -2);
  EXPECT_EQ(cut->extent(), 0);
  std::unique_ptr<Array1<int>> iv = std::make_unique<Array1<int>>(2);
  (*iv)(2) = 9;
  // Shrinking to one element drops the 9 at position 2 and leaves the untouched zero at position
  // 1.
  EXPECT_EQ(reallocate_iv(os, iv, 1)->vec(), std::vector<int>{0});
  std::unique_ptr<Array1<char>> hv = std::make_unique<Array1<char>>(2);
  (*hv)(1) = 'x';
  EXPECT_EQ(reallocate_hv(os, hv, 3)->vec(), (std::vector<char>{'x', 0, 0}));
  // 2 x 3 to 3 x 2 keeps the leading 2 x 2 block.
  auto rm = std::make_unique<Array2<float>>(2, 3);
  // Each value spells its row and column, 22 being row 2, column 2, so an element that moved
  // during the copy would show at once.
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) (*rm)(r, c) = 10.0f * r + c;
  auto rm2 = reallocate_rm(os, rm, 3, 2);
  EXPECT_EQ((*rm2)(1, 1), 11.0f);
  EXPECT_EQ((*rm2)(2, 2), 22.0f);
  EXPECT_EQ((*rm2)(3, 2), 0.0f);
  EXPECT_FALSE(rm);
  std::unique_ptr<Array2<int>> im;
  EXPECT_EQ(reallocate_im(os, im, 2, 2)->size(), 4);
  // An allocation that cannot succeed stops the run.
  auto r = test::run_catching([&](std::ostream& o) {
    // This asks for 2^30 times 2^30, or 2^60, elements, a product that does not fit in a 32-bit
    // int. The source is empty, so the failure comes from the new block alone.
    std::unique_ptr<Array2<float>> huge;
    reallocate_rm(o, huge, 1 << 30, 1 << 30);
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.console, " nrerror: reallocate_rm: problem in attempt to allocate memory\n"
                       " program terminated by nrerror\n");
}

// Positions count from 1 and ties go to the first. NaNs are passed over. An empty list gives 1,
// and a mask with no true entry gives its length plus 1. In the mask, 2 counts as false and 3 as
// true.
TEST(ArrayUtils, Locations) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    int got, expected;
  } cases[] = {
      {"max of 1 3 3 2", maxvalloc(std::vector<float>{1, 3, 3, 2}), 2},
      {"max with a NaN", maxvalloc(std::vector<float>{nan, 1, 5, nan}), 3},
      {"max of nothing", maxvalloc(std::vector<float>{}), 1},
      {"integer max", maxvalloc(std::vector<int>{-5, -2, -2, -7}), 2},
      {"min of 2 1 1", minvalloc(std::vector<float>{2, 1, 1}), 2},
      {"min with a NaN", minvalloc(std::vector<float>{nan, 4, nan, 3}), 4},
      {"first true", firsttrueloc(std::vector<logical4>{kFalse, 2, 3, kTrue}), 3},
      {"none true", firsttrueloc(std::vector<logical4>{kFalse, kFalse}), 3},
      {"empty mask", firsttrueloc(std::vector<logical4>{}), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

}  // namespace
}  // namespace semitri
