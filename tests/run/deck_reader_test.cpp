// The three kinds of deck read and their failures.
#include <gtest/gtest.h>

#include <sstream>

#include "common/stop.hpp"
#include "run/deck_reader.hpp"

namespace semitri {
namespace {

struct Reader {
  std::istringstream in;
  std::ostringstream out;
  DeckReader rd;
  explicit Reader(const std::string& text) : in(text), rd(in, out) { rd.card = "$demo"; }
  // Runs f; returns the stop status, or -1 when it did not stop.
  template <class F>
  int stops(F f) {
    try {
      f();
    } catch (const RunStop& s) {
      return s.status();
    }
    return -1;
  }
};

TEST(DeckReads, FreeFormatReadsGoOnOverLinesAndSkipTheRest) {
  Reader r("1 2\n\n3 4 ignored\n5\n");
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(r.rd.read(ReadKind::status, {&a, &b, &c}), 0);
  EXPECT_EQ(r.rd.read(ReadKind::status, {&d}), 0);
  EXPECT_EQ(d, 5.0);
  EXPECT_EQ(r.rd.line_no, 4);
  EXPECT_EQ(r.rd.read(ReadKind::status, {&d}), kListEnd);
  EXPECT_LT(r.rd.status, 0);
}

TEST(DeckReads, StatusKindsOfAFailedRead) {
  {
    Reader r("many\n");
    int n = 7;
    r.rd.read(ReadKind::unkept, {&n});
    EXPECT_EQ(r.rd.status, 0) << "an unkept status changes nothing";
    EXPECT_EQ(n, 7);
  }
  {
    Reader r("1\nmany\n");
    int n = 0, m = 0;
    EXPECT_EQ(r.stops([&] { r.rd.read(ReadKind::nostatus, {&n, &m}); }), 1);
    EXPECT_EQ(r.out.str(), " Error reading the input deck at line 2 (card $demo)\n");
  }
}

TEST(DeckReads, NameLineKeepsLeadingBlanksAndDropsTrailingOnes) {
  Reader r("  my file.msh   \n");
  std::string name = "old";
  EXPECT_EQ(r.rd.name_line(ReadKind::status, name), 0);
  EXPECT_EQ(name, "  my file.msh");
  EXPECT_EQ(r.rd.name_line(ReadKind::status, name), kListEnd);
  EXPECT_EQ(name, "  my file.msh") << "unchanged at the end of the file";
}

TEST(DeckReads, RowErrorsInTheirThreeForms) {
  const RowError e1{"Error! form one", 1};
  const RowError e3 = row_error_for("$parameters", 3);
  struct Case {
    std::string text;
    RowError err;
    std::string out;
  } cases[] = {
      {"$nextcard\n", e1, " Error! form one\n"},  // a card where a row was expected
      {"1.0\n", e3,                                 // a short row
       " Error! The program has not finished reading $parameters. Usually you may missed "
       "some layer data 2\n The missed layer is  2\n"},
  };
  for (const auto& c : cases) {
    Reader r(c.text);
    double a = 0, b = 0;
    EXPECT_EQ(r.stops([&] { r.rd.row(c.err, 2, {&a, &b}); }), 1);
    EXPECT_EQ(r.out.str(), c.out);
  }
  // The end of the file where a row is read without a status.
  Reader r("");
  double a = 0;
  EXPECT_EQ(r.stops([&] { r.rd.row(e1, 1, {&a}); }), 1);
  EXPECT_EQ(r.out.str(), " Error reading the input deck at line 1 (card $demo)\n");
}

TEST(DeckReads, RowIsConfinedToItsFieldWidth) {
  Reader r(std::string(199, ' ') + "1 2\n" + "3 4 5\n");
  double a = 0, b = 0;
  const RowError err{"row error", 2};
  // Only "1" lies inside the first 200 characters, so the row is short.
  EXPECT_EQ(r.stops([&] { r.rd.row(err, 1, {&a, &b}); }), 1);
  Reader r2("3 4 5\n");
  EXPECT_EQ(r2.rd.row(err, 1, {&a, &b}), 0);
  EXPECT_EQ(b, 4.0);
}

}  // namespace
}  // namespace semitri
