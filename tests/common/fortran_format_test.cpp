// Formatted output with edit-descriptor layouts. The expected texts are what
// the Fortran run-time (gfortran) writes for the same layout and values.
#include "common/fortran_format.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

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

// Parsed layouts are kept for reuse: more layouts in turn than are kept, on
// several threads at once, each still give their own record.
TEST(FortranFormat, ReusedLayoutsKeepTheirMeaning) {
  constexpr int kLayouts = 40, kThreads = 4, kRounds = 3;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &wrong] {
      for (int n = 0; n < kRounds * kLayouts; ++n) {
        const int w = 1 + (n * 7 + t) % kLayouts;
        const std::string layout = "(I" + std::to_string(w) + ",'|')";
        std::ostringstream os;
        write_record(os, layout, {7});
        if (os.str() != std::string(static_cast<std::size_t>(w - 1), ' ') + "7|\n") ++wrong[t];
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// ------------------------------------------- numbers against printf's digits

struct RealDescriptor {
  const char* layout;
  char kind;  // 'S' for ES, 'E', 'F'
  int w, d, e;
};

std::string right_justified(std::string body, int w, bool optional_zero, bool neg) {
  const int n = static_cast<int>(body.size());
  if (n > w && optional_zero && n - 1 <= w) body.erase(neg ? 1 : 0, 1);
  if (static_cast<int>(body.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - body.size(), ' ') + body;
}

// The field of a finite x, from the digits printf gives for the exact binary
// value, arranged the way the Fortran run-time writes them.
std::string printf_field(const RealDescriptor& f, double x) {
  const bool neg = std::signbit(x);
  const double a = std::fabs(x);
  const std::string minus = neg ? "-" : "";
  char buf[512];
  if (f.kind == 'F') {
    std::snprintf(buf, sizeof buf, "%#.*f", f.d, a);
    return right_justified(minus + buf, f.w, f.d > 0 && buf[0] == '0', neg);
  }
  std::string mantissa;
  int expo = 0;
  if (f.kind == 'S') {
    std::snprintf(buf, sizeof buf, "%#.*e", f.d, a);
    const char* pe = std::strchr(buf, 'e');
    mantissa.assign(buf, static_cast<std::size_t>(pe - buf));
    expo = std::atoi(pe + 1);
  } else {
    std::snprintf(buf, sizeof buf, "%.*e", f.d - 1, a);
    const char* pe = std::strchr(buf, 'e');
    mantissa = "0.";
    for (const char* q = buf; q < pe; ++q)
      if (*q != '.') mantissa += *q;
    expo = buf[0] == '0' ? 0 : std::atoi(pe + 1) + 1;
  }
  const std::string digits = std::to_string(std::abs(expo));
  const std::string sign = expo < 0 ? "-" : "+";
  std::string ex;
  if (f.e > 0) {
    if (static_cast<int>(digits.size()) > f.e) return std::string(static_cast<std::size_t>(f.w), '*');
    ex = "E" + sign + std::string(static_cast<std::size_t>(f.e) - digits.size(), '0') + digits;
  } else if (digits.size() <= 2) {
    ex = "E" + sign + (digits.size() < 2 ? "0" : "") + digits;
  } else {
    ex = sign + digits;
  }
  return right_justified(minus + mantissa + ex, f.w, f.kind == 'E', neg);
}

// Finite doubles where rounding is hard: exact decimal ties (integers ending
// in 5, small dyadic fractions), the doubles nearest to decimal ties and
// their neighbours at every decimal exponent, values next to powers of ten
// that round up into the next exponent, subnormals, the extremes, signed
// zeros, and random bit patterns.
std::vector<double> hard_doubles() {
  std::mt19937_64 gen(20240613);
  std::vector<double> v = {0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN,
                           -DBL_TRUE_MIN, std::nextafter(DBL_MIN, 0.0), 0.15, 0.25, 2.5, 1e23,
                           9.999995, 0.99995, 9.9999995e99, 9.99999995e-100, 1e-5, 1e16};
  auto add_with_neighbours = [&v](double x) {
    if (!std::isfinite(x)) return;  // a decimal beyond the largest double
    v.push_back(x);
    v.push_back(std::nextafter(x, -DBL_MAX));
    v.push_back(std::nextafter(x, DBL_MAX));
    v.push_back(-x);
  };
  std::uniform_int_distribution<int> digit(0, 9), sig(1, 17), expo(-330, 308);
  std::uniform_int_distribution<int> small_odd(0, 2047), shift(1, 24);
  for (int k = 0; k < 3000; ++k) {
    // A decimal of 1 to 17 significant digits, the last a 5, at any exponent.
    std::string t = std::to_string(1 + digit(gen) % 9) + ".";
    for (int n = sig(gen) - 1; n > 1; --n) t += std::to_string(digit(gen));
    t += "5e" + std::to_string(expo(gen));
    add_with_neighbours(std::strtod(t.c_str(), nullptr));
    // Ties one digit past the fields of the result files (5, 6 and 9
    // significant digits), where a short-cut rounding would go wrong first.
    for (const int kept : {5, 6, 9}) {
      std::string u = std::to_string(1 + digit(gen) % 9) + ".";
      for (int n = 1; n < kept; ++n) u += std::to_string(digit(gen));
      u += "5e" + std::to_string(expo(gen));
      add_with_neighbours(std::strtod(u.c_str(), nullptr));
    }
    // The same digits with no 5 at the end: just below a power of ten.
    add_with_neighbours(std::strtod(("9.99999999999999999e" + std::to_string(expo(gen))).c_str(), nullptr) *
                        (1.0 - 1e-6 * digit(gen)));
    // Exact ties: integers ending in 5 and odd multiples of a power of two.
    std::uniform_int_distribution<long long> integer(1, 999999999999999LL);
    add_with_neighbours(static_cast<double>(integer(gen) / 10 * 10 + 5));
    add_with_neighbours(std::ldexp(2 * small_odd(gen) + 1, -shift(gen)));
    // Any bit pattern that is a finite number.
    for (;;) {
      const std::uint64_t bits = gen();
      double x;
      std::memcpy(&x, &bits, sizeof x);
      if (std::isfinite(x)) {
        v.push_back(x);
        break;
      }
    }
    // Subnormals.
    const std::uint64_t sub = gen() & 0x800fffffffffffffULL;
    double x;
    std::memcpy(&x, &sub, sizeof x);
    v.push_back(x);
  }
  return v;
}

std::string hex(double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", x);
  return buf;
}

// Turns flush-to-zero and denormals-are-zero on for its lifetime, as the
// program runs.
class FlushDenormals {
 public:
  FlushDenormals() {
#if defined(__SSE2__)
    saved_ = _mm_getcsr();
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
  }
  ~FlushDenormals() {
#if defined(__SSE2__)
    _mm_setcsr(saved_);
#endif
  }
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

 private:
  unsigned saved_ = 0;
};

void expect_printf_digits(const std::vector<double>& values, const char* mode) {
  const RealDescriptor descriptors[] = {
      {"(ES14.5E3)", 'S', 14, 5, 3}, {"(ES16.8)", 'S', 16, 8, 0},  {"(ES13.4E3)", 'S', 13, 4, 3},
      {"(ES25.17)", 'S', 25, 17, 0}, {"(ES10.0)", 'S', 10, 0, 0},  {"(ES12.4E1)", 'S', 12, 4, 1},
      {"(E12.5)", 'E', 12, 5, 0},    {"(E10.1)", 'E', 10, 1, 0},   {"(E14.5E3)", 'E', 14, 5, 3},
      {"(F10.4)", 'F', 10, 4, 0},    {"(F8.0)", 'F', 8, 0, 0},     {"(F40.12)", 'F', 40, 12, 0},
      // 10 to 15 significant digits (the extended-precision short path
      // alone), and widths that leave no blank (a minus sign overflows).
      {"(ES17.9)", 'S', 17, 9, 0},   {"(ES20.13)", 'S', 20, 13, 0}, {"(E21.15)", 'E', 21, 15, 0},
      {"(ES12.5E3)", 'S', 12, 5, 3}, {"(E11.5)", 'E', 11, 5, 0},
  };
  for (const RealDescriptor& f : descriptors) {
    int wrong = 0, huge = 0;
    for (const double x : values) {
      // Of the values with hundreds of integer digits in F, a sample does.
      if (f.kind == 'F' && !(std::fabs(x) < 1e20) && ++huge % 16 != 0) continue;
      const std::string want = printf_field(f, x) + "\n";
      const std::string got = format_record(f.layout, {x});
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << mode << " " << f.layout << " of " << hex(x) << ": \"" << got
                      << "\" instead of \"" << want << "\"";
    }
    EXPECT_EQ(wrong, 0) << mode << " " << f.layout << " over " << values.size() << " values";
  }
}

// Real fields agree with printf's correctly rounded digits on hard and random
// values, also when denormals count as zero: a subnormal is then still
// written with its own digits.
TEST(FortranFormat, RealFieldsAgreeWithPrintfDigits) {
  const std::vector<double> values = hard_doubles();
  expect_printf_digits(values, "default");
  const FlushDenormals flush;
  expect_printf_digits(values, "denormals-are-zero");
}

TEST(FortranFormat, IntegerFieldAgreesWithPrintf) {
  std::mt19937_64 gen(77);
  std::vector<long long> values = {0, 1, -1, 999999999, -999999999, 9999999999LL,
                                   -9999999999LL, 10000000000LL, INT_MIN, INT_MAX,
                                   LLONG_MIN, LLONG_MAX};
  std::uniform_int_distribution<int> digits(1, 19);
  for (int k = 0; k < 5000; ++k) {
    std::uniform_int_distribution<long long> v(-(LLONG_MAX / 10), LLONG_MAX / 10);
    const long long x = v(gen);
    long long scale = 1;
    for (int n = digits(gen); n < 18; ++n) scale *= 10;
    values.push_back(x / scale);
  }
  int wrong = 0;
  for (const long long x : values) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, "%10lld", x);
    const std::string want = (n > 10 ? std::string(10, '*') : std::string(buf)) + "\n";
    const std::string got = x >= INT_MIN && x <= INT_MAX
                                ? format_record("(I10)", {static_cast<int>(x)})
                                : format_record("(I10)", {x});
    if (got != want && ++wrong <= 5) ADD_FAILURE() << x << ": \"" << got << "\"";
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace semitri
