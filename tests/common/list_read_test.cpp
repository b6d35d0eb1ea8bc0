// Free-format reader: separators, nulls, repeats, slash, number forms,
// texts, logicals and statuses, in row mode and over lines.
#include "common/list_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace semitri {
namespace {

// Targets of mixed types held by value; each case starts from `before` and
// must end as `after`.
using Value = std::variant<int, double, std::string, bool>;
using Values = std::vector<Value>;

std::vector<ListTarget> targets_of(Values& v) {
  std::vector<ListTarget> t;
  for (Value& x : v) std::visit([&](auto& y) { t.emplace_back(&y); }, x);
  return t;
}

// Equal values, with NaN equal to NaN and the sign of a zero compared.
bool same(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    if (std::isnan(*x) || std::isnan(y)) return std::isnan(*x) && std::isnan(y);
    return *x == y && std::signbit(*x) == std::signbit(y);
  }
  return a == b;
}

std::string show(const Values& v) {
  std::string s;
  for (const Value& x : v) {
    std::visit(
        [&](const auto& y) {
          using T = std::decay_t<decltype(y)>;
          if constexpr (std::is_same_v<T, std::string>) s += "'" + y + "'";
          else if constexpr (std::is_same_v<T, bool>) s += y ? "T" : "F";
          else s += std::to_string(y);
        },
        x);
    s += ' ';
  }
  return s;
}

void expect_values(const Values& got, const Values& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  bool ok = true;
  for (std::size_t i = 0; i < got.size(); ++i) ok = ok && same(got[i], want[i]);
  EXPECT_TRUE(ok) << what << "\n  got:  " << show(got) << "\n  want: " << show(want);
}

struct RowCase {
  const char* row;
  Values before;
  int status;
  Values after;
};

void run_rows(const std::vector<RowCase>& cases) {
  for (const RowCase& c : cases) {
    Values v = c.before;
    const auto t = targets_of(v);
    EXPECT_EQ(list_read_row(c.row, t), c.status) << "row [" << c.row << "]";
    expect_values(v, c.after, std::string("row [") + c.row + "]");
  }
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ListReadRow, SeparatorsAndNullValues) {
  run_rows({
      {"1 2,3 , 4\t5\r", {0, 0, 0, 0, 0}, 0, {1, 2, 3, 4, 5}},
      {"   1     2   ", {0, 0}, 0, {1, 2}},
      {"1,,3", {9, 9, 9}, 0, {1, 9, 3}},
      {"1, ,3", {9, 9, 9}, 0, {1, 9, 3}},
      {"1 , , 3", {9, 9, 9}, 0, {1, 9, 3}},
      {",2,3", {9, 9, 9}, 0, {9, 2, 3}},
      {"  , 2", {9, 9}, 0, {9, 2}},
      {"1,,,4", {9, 9, 9, 9}, 0, {1, 9, 9, 4}},
      {"1 2 3 4", {9, 9}, 0, {1, 2}},  // values beyond the targets are ignored
  });
}

TEST(ListReadRow, RepeatsAndSlash) {
  run_rows({
      {"3*1.5", {0.0, 0.0, 0.0}, 0, {1.5, 1.5, 1.5}},
      {"2*7 8", {0, 0, 0}, 0, {7, 7, 8}},
      {"5*2", {0, 0}, 0, {2, 2}},
      {"2* 4", {9, 9, 9}, 0, {9, 9, 4}},
      {"2*,4", {9, 9, 9}, 0, {9, 9, 4}},
      {"1 2*", {9, 9, 9}, 0, {1, 9, 9}},
      {"2*'a b' c", {"", "", ""}, 0, {"a b", "a b", "c"}},
      {"2*T", {false, false}, 0, {true, true}},
      {"0*5", {9}, kListBadValue, {9}},
      {"1 / 2", {9, 9}, 0, {1, 9}},
      {"1/2", {9, 9}, 0, {1, 9}},
      {"1,/", {9, 9}, 0, {1, 9}},
      {"/ 1 2", {9, 9}, 0, {9, 9}},
      {"2*/", {9, 9, 9}, 0, {9, 9, 9}},
      {"1 2*/", {9, 9, 9, 9}, 0, {1, 9, 9, 9}},
  });
}

TEST(ListReadRow, RealForms) {
  run_rows({
      {"1.0D-5 2d3 1E2 1.e+3 3e-2", {0.0, 0.0, 0.0, 0.0, 0.0}, 0, {1e-5, 2000.0, 100.0, 1000.0, 0.03}},
      {"+5 -.5 5. 1e5 300 .5", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}, 0, {5.0, -0.5, 5.0, 1e5, 300.0, 0.5}},
      {"-0 1e-400 -1e-400", {1.0, 1.0, 1.0}, 0, {-0.0, 0.0, -0.0}},
      {"1 Inf 3", {0.0, 0.0, 0.0}, kListBadValue, {1.0, 0.0, 0.0}},
      {"-infinity", {0.0, 0.0, 0.0}, kListBadValue, {0.0, 0.0, 0.0}},
      {"NaN", {0.0, 0.0, 0.0}, kListBadValue, {0.0, 0.0, 0.0}},
  });
  // A bad value leaves its target unchanged and ends the read.
  for (const char* bad : {"1.5.2", "1e", "1e+", "e5", ".", "+", "-", "--1", "1..", "0x10",
                          "many", "1.5x", "1+5", "'1.5'", "1e400", "0.001e312", "$gatebias"}) {
    run_rows({{bad, {7.0, 7.0}, kListBadValue, {7.0, 7.0}}});
  }
}

TEST(ListReadRow, RealToIntegerTruncatesTowardZero) {
  run_rows({
      {"100.0 2.7 -2.7 1e2 -0.5 2.5D1 +5", {0, 0, 0, 0, 0, 0, 0}, 0, {100, 2, -2, 100, 0, 25, 5}},
      {"2147483647 -2147483648 2147483647.9", {0, 0, 0}, 0, {2147483647, -2147483647 - 1, 2147483647}},
  });
  for (const char* bad : {"2147483648", "-2147483649", "3e9", "nan", "inf", "1.5.2", "many"}) {
    run_rows({{bad, {7}, kListBadValue, {7}}});
  }
}

TEST(ListReadRow, TextsAndLogicals) {
  run_rows({
      {"abc 'x y' \"it's\" 'it''s' \"a\"\"b\" ''",
       {"", "", "", "", "", "-"},
       0,
       {"abc", "x y", "it's", "it's", "a\"b", ""}},
      {"a,b/c", {"", "", ""}, 0, {"a", "b", ""}},
      {"'a,b/c' x*y ab'c", {"", "", ""}, 0, {"a,b/c", "x*y", "ab'c"}},
      {"file.msh 3", {std::string(), 0}, 0, {"file.msh", 3}},
      {"T F .T. .TRUE. .false. t f True", {false, true, false, false, true, false, true, false},
       0, {true, false, true, true, false, true, false, true}},
      {"'ab'c", {"z"}, kListBadValue, {"z"}},   // junk after a closing quote
      {"'abc", {"z"}, kListEnd, {"z"}},         // quote not closed in the row
  });
  for (const char* bad : {"x", "1", ".", "'T'", ".x."}) {
    run_rows({{bad, {true}, kListBadValue, {true}}});
  }
}

TEST(ListReadRow, StatusKeepsValuesTakenBeforeTheFailure) {
  run_rows({
      {"1 2", {9, 9, 9}, kListEnd, {1, 2, 9}},
      {"", {9}, kListEnd, {9}},
      {"    ", {9}, kListEnd, {9}},
      {"1,2,", {9, 9, 9}, kListEnd, {1, 2, 9}},
      {"1 many 3", {9, 9, 9}, kListBadValue, {1, 9, 9}},
      {"0.5 $gatebias", {0.0, 0.0}, kListBadValue, {0.5, 0.0}},
      {"2*4 x", {0, 0, 0}, kListBadValue, {4, 4, 0}},
  });
}

// Lines handed out one at a time; `taken` tells how far the reads went.
class Lines : public LineSource {
 public:
  explicit Lines(std::vector<std::string> l) : lines_(std::move(l)) {}
  bool next_line(std::string& line) override {
    if (taken >= lines_.size()) return false;
    line = lines_[taken++];
    return true;
  }
  std::size_t taken = 0;

 private:
  std::vector<std::string> lines_;
};

// Successive reads from one source.
struct StreamRead {
  Values before;
  int status;
  Values after;
};

void run_stream(const std::vector<std::string>& lines, const std::vector<StreamRead>& reads) {
  Lines src(lines);
  int n = 0;
  for (const StreamRead& r : reads) {
    ++n;
    Values v = r.before;
    const auto t = targets_of(v);
    EXPECT_EQ(list_read(src, t), r.status) << "read " << n;
    expect_values(v, r.after, "read " + std::to_string(n));
  }
}

TEST(ListReadStream, ContinuesOverLinesAndSkipsRestOfLastLine) {
  // Blank lines pass; "4 5" is the rest of the line that finished read 1.
  run_stream({"1 2", "", "  \t ", "3 4 5", "6", "7 8"},
             {{{0, 0, 0}, 0, {1, 2, 3}}, {{0}, 0, {6}}, {{0, 0}, 0, {7, 8}}, {{0}, kListEnd, {0}}});
  // A comma before a line end ends the value; a comma after a line end is
  // the separator; a second comma is a null value.
  run_stream({"1,", "2", "3", ", 4", "5,", ",6"},
             {{{0, 0}, 0, {1, 2}}, {{0, 0}, 0, {3, 4}}, {{0, 9, 0}, 0, {5, 9, 6}}});
  run_stream({"2*7", "8 9", "10"}, {{{0, 0, 0}, 0, {7, 7, 8}}, {{0}, 0, {10}}});
  // A repeat not used up does not carry over to the next read.
  run_stream({"5*1", "2"}, {{{0, 0}, 0, {1, 1}}, {{0}, 0, {2}}});
  // A leading comma in a read is a null for its first target.
  run_stream({"1", ",2"}, {{{0}, 0, {1}}, {{9, 9}, 0, {9, 2}}});
  // Texts and quotes over lines, CR line ends.
  run_stream({"'first part", "second' name.dat\r", "T\r"},
             {{{"", ""}, 0, {"first partsecond", "name.dat"}}, {{false}, 0, {true}}});
}

TEST(ListReadStream, SlashEndsReadAndRestOfItsLine) {
  run_stream({"1 / 2", "3 4"}, {{{9, 9}, 0, {1, 9}}, {{0, 0}, 0, {3, 4}}});
  run_stream({"", "/", "5"}, {{{9, 9}, 0, {9, 9}}, {{0}, 0, {5}}});
}

TEST(ListReadStream, Statuses) {
  // End of file: the values taken stay stored.
  run_stream({"1 2", ""}, {{{9, 9, 9}, kListEnd, {1, 2, 9}}});
  run_stream({}, {{{9}, kListEnd, {9}}});
  // A missing value line: the read runs into the next card and fails there.
  run_stream({"0.5", "$gatebias", "0 1 0.1"}, {{{0.0, 0.0}, kListBadValue, {0.5, 0.0}}});
  // After a bad value the next read starts on the following line.
  run_stream({"1 x 3", "4"}, {{{0, 0, 0}, kListBadValue, {1, 0, 0}}, {{0}, 0, {4}}});
  // A quote left open at the end of file.
  run_stream({"'abc"}, {{{"z"}, kListEnd, {"z"}}});
}

TEST(ListReadStream, ReadsNoFurtherThanNeeded) {
  Lines src({"1 2", "3", "4"});
  int a = 0, b = 0;
  const std::vector<ListTarget> t{&a, &b};
  ASSERT_EQ(list_read(src, t), 0);
  EXPECT_EQ(src.taken, 1u);  // the second value was on the first line
  // A read with no targets uses up one line.
  EXPECT_EQ(list_read(src, {}), 0);
  EXPECT_EQ(src.taken, 2u);
  ASSERT_EQ(list_read(src, std::span<const ListTarget>(t).first(1)), 0);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(list_read(src, {}), kListEnd);
}

TEST(ListReadTargets, ArraySliceTargets) {
  double x[4] = {0, 0, 0, 0};
  EXPECT_EQ(list_read_row("1 2 3 4", list_targets(x + 1, 2)), 0);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_EQ(x[2], 2.0);
  EXPECT_EQ(x[3], 0.0);
  EXPECT_TRUE(list_targets(x, 0).empty());
}

}  // namespace
}  // namespace semitri
