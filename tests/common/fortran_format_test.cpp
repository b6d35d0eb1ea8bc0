// Formatted output with edit-descriptor layouts. The expected texts are what
// the Fortran run-time (gfortran) writes for the same layout and values.
#include "common/fortran_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace semitri {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

struct FieldCase {
  const char* layout;
  FmtValue value;
  const char* field;
};

// One value through one descriptor: widths, rounding of the exact binary
// value (ties to even), the optional zero before the point, negative zero,
// exponent forms, Infinity/NaN, and asterisks for a value that does not fit.
TEST(FortranFormat, EachDescriptorWritesItsField) {
  const FieldCase cases[] = {
      {"(I5)", 42, "   42"},
      {"(I5)", -42, "  -42"},
      {"(I5.3)", 7, "  007"},
      {"(I5.3)", -7, " -007"},
      {"(I5.0)", 0, "     "},
      {"(I0)", -42, "-42"},
      {"(I3)", -999, "***"},
      {"(I10)", 12345678901LL, "**********"},
      {"(I11)", -12345678901LL, "***********"},
      {"(I20)", std::numeric_limits<long long>::min(), "-9223372036854775808"},
      {"(F10.4)", 0.5, "    0.5000"},
      {"(F10.4)", -0.0, "   -0.0000"},
      {"(F6.2)", -0.001, " -0.00"},
      {"(F5.0)", 5.0, "   5."},
      {"(F3.0)", -0.4, "-0."},
      {"(F2.0)", -0.4, "**"},
      {"(F4.2)", -0.5, "-.50"},
      {"(F3.2)", 0.5, ".50"},
      {"(F3.2)", -0.5, "***"},
      {"(F5.2)", 0.125, " 0.12"},
      {"(F5.2)", 0.375, " 0.38"},
      {"(F3.0)", 2.5, " 2."},
      {"(F4.1)", 0.15, " 0.1"},
      {"(F0.3)", -0.5, "-.500"},
      {"(F8.3)", 12345.6789, "********"},
      {"(F30.2)", 1e+23, "    99999999999999991611392.00"},
      {"(E12.5)", 1234.5, " 0.12345E+04"},
      {"(E11.5)", -1234.5, "-.12345E+04"},
      {"(E11.5)", 1234.5, "0.12345E+04"},
      {"(E10.5)", -1234.5, "**********"},
      {"(E12.4)", 9.99996, "  0.1000E+02"},
      {"(E10.1)", 0.25, "   0.2E+00"},
      {"(E14.5E3)", -0.0, " -0.00000E+000"},
      {"(E12.4)", 1e-99, "  0.1000E-98"},
      {"(E12.4)", 1e-100, "  0.1000E-99"},
      {"(E16.8)", 1e+99, "  0.10000000+100"},
      {"(ES14.5E3)", 1234.5, "  1.23450E+003"},
      {"(ES14.5)", 0.0, "   0.00000E+00"},
      {"(ES14.5)", -0.0, "  -0.00000E+00"},
      {"(ES10.0)", 1234.5, "    1.E+03"},
      {"(ES12.4)", 9.99996e+99, "  1.0000+100"},
      {"(ES16.8)", -1e-300, " -1.00000000-300"},
      {"(ES16.8)", 1e-310, "  1.00000000-310"},
      {"(ES16.8E3)", 1e-310, " 1.00000000E-310"},
      {"(ES12.4E2)", 1e+100, "************"},
      {"(ES12.4E4)", 1e-308, "1.0000E-0308"},
      {"(ES10.4)", -1e-100, "**********"},
      {"(ES14.5E1)", 1234.5, "    1.23450E+3"},
      {"(ES25.17)", 0.15, "  1.49999999999999994E-01"},
      {"(ES16.8)", kInf, "        Infinity"},
      {"(F12.3)", kInf, "    Infinity"},
      {"(F7.3)", kInf, "    Inf"},
      {"(F2.1)", kInf, "**"},
      {"(F9.3)", -kInf, "-Infinity"},
      {"(F8.3)", -kInf, "    -Inf"},
      {"(F3.1)", -kInf, "***"},
      {"(ES16.8)", kNaN, "             NaN"},
      {"(F2.1)", kNaN, "**"},
      {"(L1)", true, "T"},
      {"(L3)", false, "  F"},
      {"(A5)", std::string("ab"), "   ab"},
      {"(A2)", std::string("abcd"), "ab"},
      {"(A)", std::string("abc"), "abc"},
      {"(A)", std::string(""), ""},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(format_record(c.layout, {c.value}), std::string(c.field) + "\n")
        << "layout " << c.layout;
  }
}

struct LayoutCase {
  const char* layout;
  std::vector<FmtValue> values;
  const char* text;
};

// Format control: repeat counts, nested groups, nX written only before later
// output in the record, literals, '/', ':', a record ending at the last item
// (through literals and nX up to the next data descriptor), and reversion to
// the last top-level group with its repeat count (or to the start).
TEST(FortranFormat, LayoutControlMatchesFortranRuntime) {
  const LayoutCase cases[] = {
      {"(3I3,'|')", {1, 2, 3, 4, 5}, "  1  2  3|\n  4  5\n"},
      {"(I5,3X)", {1}, "    1\n"},
      {"(I5,1X)", {4, 5}, "    4\n    5\n"},
      {"(I5,1X,'lit',2X,I3)", {3}, "    3 lit\n"},
      {"(I2,'',3X,'')", {5}, " 5   \n"},
      {"(I2,3X,A)", {1, std::string("")}, " 1   \n"},
      {"(1X,I3)", {5}, "   5\n"},
      {"('abc',I5)", {}, "abc\n"},
      {"(I5,'x',I5,'y')", {1}, "    1x\n"},
      {"(I5,:,'x')", {1}, "    1\n"},
      {"(I2,2/,I2)", {1, 2}, " 1\n\n 2\n"},
      {"(I2,3X,/,'a')", {5}, " 5\na\n"},
      {"(2(I1,1X),/,'z')", {1, 2, 3}, "1 2\nz\n3\n"},
      {"('it''s',\"say \"\"hi\"\"\")", {}, "it'ssay \"hi\"\n"},
      {"( 2 ( i 5 ) )", {1, 2, 3}, "    1    2\n    3\n"},
      {"(I2,2(I1,3(I1)),I2)", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, " 12345678910\n******\n"},
      {"(A,(I3))", {std::string("a"), 1, 2, 3}, "a  1\n  2\n  3\n"},
      {"(I3,2(I2,1X),I4)", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "  1 2  3    4\n 5  6    7\n 8  9\n"},
      {"(I8,1X,I8,1X,I8)", {1, 2}, "       1        2\n"},
      {"(I8,1X,I8,1X,I8)", {0, 1000, 2000, 3000, 4000, 5000, 6000}, "       0     1000     2000\n    3000     4000     5000\n    6000\n"},
      {"('parameter region No. is ',I4)", {1, 2}, "parameter region No. is    1\nparameter region No. is    2\n"},
      {"('Input file is ',A20)", {std::string("dev.inp")}, "Input file is              dev.inp\n"},
      {"(ES16.8E3,1X,ES16.8E3,1X)", {1e-300, -2.5e+200, 0.0}, " 1.00000000E-300 -2.50000000E+200\n 0.00000000E+000\n"},
      {"(4(E12.5,1X))", {1.5, -2.25e-07, 3e+120, -4.0, 5.5}, " 0.15000E+01 -0.22500E-06  0.30000+121 -0.40000E+01\n 0.55000E+01\n"},
      {"(12(ES12.4,1X))", {1.25, 2.5, 3.75, 5.0, 6.25, 7.5, 8.75, 10.0, 11.25, 12.5, 13.75, 15.0, 16.25, 17.5}, "  1.2500E+00   2.5000E+00   3.7500E+00   5.0000E+00   6.2500E+00   7.5000E+00   8.7500E+00   1.0000E+01   1.1250E+01   1.2500E+01   1.3750E+01   1.5000E+01\n  1.6250E+01   1.7500E+01\n"},
      {"(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))", {-3.0, -2.5, -2.0, -1.5, -1.0, -0.5, 0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 6.5, 7.0, 42, 7, -8}, " -3.00000000E+00  -2.50000000E+00  -2.00000E+000  -1.50000E+000  -1.00000E+000  -5.00000E-001   0.00000E+000   5.00000E-001   1.00000E+000   1.50000E+000   2.00000E+000   2.50000E+000   3.00000E+000   3.50000E+000   4.00000E+000   4.50000E+000   5.00000E+000   5.50000E+000   6.00000E+000   6.50000E+000   7.00000E+000         42\n         7\n        -8\n"},
      {"(L1,L3,1X,L2)", {true, false, true, false}, "T  F  T\nF\n"},
      {"(A5,'|',A2,'|',A)", {std::string("ab"), std::string("abcd"), std::string("xyz")}, "   ab|ab|xyz\n"},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(format_record(c.layout, c.values), c.text) << "layout " << c.layout;
  }
}

TEST(FortranFormat, WriteRecordWritesToTheStream) {
  std::ostringstream os;
  write_record(os, "(I3,1X,F6.2)", {7, 1.5});
  write_record(os, "('end')", {});
  EXPECT_EQ(os.str(), "  7   1.50\nend\n");
}

TEST(FortranFormat, ValueOfWrongTypeIsAProgrammingError) {
  const LayoutCase cases[] = {
      {"(I5)", {1.0}, ""},
      {"(F8.3)", {1}, ""},
      {"(ES12.4)", {1LL}, ""},
      {"(A)", {1}, ""},
      {"(L1)", {1}, ""},
      {"(I5)", {true}, ""},
      {"(I3,F5.1)", {1, 2}, ""},
  };
  for (const LayoutCase& c : cases)
    EXPECT_THROW(format_record(c.layout, c.values), std::logic_error) << c.layout;
}

TEST(FortranFormat, MalformedLayoutIsAProgrammingError) {
  const char* layouts[] = {"I5",     "(I5",     "(I5))",   "()",       "(Q5)",
                           "(F5)",   "(I)",     "(E10.0)", "(I3.5)",   "(0I3)",
                           "('abc)", "(1P,E12.5)", "(ES12.4E0)", "(A0)", "(3'ab')"};
  for (const char* layout : layouts)
    EXPECT_THROW(format_record(layout, {1}), std::logic_error) << layout;
}

// Values left over with no data descriptor to take them would loop forever.
TEST(FortranFormat, ValuesBeyondTheDataDescriptorsAreAProgrammingError) {
  EXPECT_THROW(format_record("('abc')", {1}), std::logic_error);
  EXPECT_THROW(format_record("(I3,('a'))", {1, 2}), std::logic_error);
  EXPECT_EQ(format_record("(I3,('a'))", {1}), "  1a\n");
}

}  // namespace
}  // namespace semitri
