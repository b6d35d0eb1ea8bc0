// Interpreter of Fortran edit-descriptor layouts for formatted output.
//
// A layout is parsed into a tree of items (data descriptors, nX, literals,
// '/', ':' and repeated groups) and then run against the values the way a
// Fortran run-time runs format control:
//   - a data descriptor with no value left ends the output;
//   - the closing parenthesis of the layout ends it too when no value is
//     left, and otherwise starts a new record and reverts to the last
//     top-level group (or to the start);
//   - nX only moves the position: its blanks appear when something (a value
//     or a literal, even an empty one) is written after it in the same
//     record, and are dropped at the end of a record.
// Numbers are rounded from the exact binary value to nearest, ties to even,
// as the Fortran run-time does (std::to_chars, or printf for what the fast
// path does not take).
#include "common/fortran_format.hpp"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace semitri {

namespace {

enum class Kind { I, F, E, ES, D, L, A, X, Literal, Slash, Colon, Group };

struct Item {
  Kind kind = Kind::X;
  int repeat = 1;  // repeat count; the n of nX
  int w = -1;      // field width, -1 when absent
  int d = -1;      // digits after the point (the m of Iw.m), -1 when absent
  int e = -1;      // exponent digits of Ee, -1 when absent
  std::string text;           // literal text
  std::vector<Item> items;    // group contents
};

bool is_data(Kind k) {
  return k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::ES || k == Kind::D ||
         k == Kind::L || k == Kind::A;
}

// ---------------------------------------------------------------- parsing

class Parser {
 public:
  explicit Parser(std::string_view layout) : s_(layout) {}

  std::vector<Item> parse() {
    if (peek() != '(') fail("a layout must begin with '('");
    ++pos_;
    std::vector<Item> top = parse_list();
    if (peek() != ')') fail("missing ')'");
    ++pos_;
    if (peek() != '\0') fail("text after the closing ')'");
    return top;
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    throw std::logic_error("fortran format: " + why + " at column " +
                           std::to_string(pos_ + 1) + " of layout \"" +
                           std::string(s_) + "\"");
  }

  // Next significant character (blanks outside literals are ignored), or
  // '\0' at the end of the layout.
  char peek() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    return pos_ < s_.size() ? s_[pos_] : '\0';
  }

  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  // An unsigned number, or -1 when none follows.
  int number() {
    if (!is_digit(peek())) return -1;
    long long v = 0;
    while (is_digit(peek())) {
      v = v * 10 + (s_[pos_++] - '0');
      if (v > 1000000) fail("number too large");
    }
    return static_cast<int>(v);
  }

  std::vector<Item> parse_list() {
    std::vector<Item> list;
    for (;;) {
      const char c = peek();
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == ')' || c == '\0') break;
      list.push_back(parse_item());
    }
    if (list.empty()) fail("empty group");
    return list;
  }

  Item parse_item() {
    Item it;
    const int r = number();
    if (r == 0) fail("a repeat count must be positive");
    it.repeat = r > 0 ? r : 1;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(peek())));
    if (c == '\0') fail("unexpected end");
    ++pos_;
    switch (c) {
      case '(':
        it.kind = Kind::Group;
        it.items = parse_list();
        if (peek() != ')') fail("missing ')'");
        ++pos_;
        return it;
      case 'X':
        it.kind = Kind::X;
        return it;
      case '/':
        it.kind = Kind::Slash;
        return it;
      case ':':
        if (r > 0) fail("a repeat count before ':'");
        it.kind = Kind::Colon;
        return it;
      case '\'':
      case '"':
        if (r > 0) fail("a repeat count before a literal");
        it.kind = Kind::Literal;
        it.text = literal(c);
        return it;
      case 'I':
        it.kind = Kind::I;
        it.w = number();
        if (it.w < 0) fail("I needs a width");
        if (peek() == '.') {
          ++pos_;
          it.d = number();
          if (it.d < 0) fail("I needs digits after '.'");
          if (it.w > 0 && it.d > it.w) fail("Iw.m with m > w");
        }
        return it;
      case 'F':
        it.kind = Kind::F;
        width_and_digits(it);
        return it;
      case 'E':
        it.kind = Kind::E;
        if (std::toupper(static_cast<unsigned char>(peek())) == 'S') {
          ++pos_;
          it.kind = Kind::ES;
        }
        width_and_digits(it);
        if (it.w == 0) fail("E and ES need a positive width");
        if (it.kind == Kind::E && it.d == 0) fail("Ew.d needs d > 0");
        if (std::toupper(static_cast<unsigned char>(peek())) == 'E') {
          ++pos_;
          it.e = number();
          if (it.e <= 0) fail("Ee needs a positive digit count");
        }
        return it;
      case 'D':
        it.kind = Kind::D;
        width_and_digits(it);
        if (it.w == 0 || it.d == 0) fail("Dw.d needs w > 0 and d > 0");
        return it;
      case 'L':
        it.kind = Kind::L;
        it.w = number();
        if (it.w < 0) fail("L needs a width");
        if (it.w == 0) it.w = 1;
        return it;
      case 'A':
        it.kind = Kind::A;
        it.w = number();
        if (it.w == 0) fail("A needs a positive width");
        return it;
      default:
        --pos_;
        fail(std::string("unsupported descriptor '") + s_[pos_] + "'");
    }
  }

  void width_and_digits(Item& it) {
    it.w = number();
    if (it.w < 0) fail("a width is needed");
    if (peek() != '.') fail("'.d' is needed");
    ++pos_;
    it.d = number();
    if (it.d < 0) fail("digits are needed after '.'");
  }

  // The text of a literal opened by quote q; a doubled quote stands for one.
  std::string literal(char q) {
    std::string t;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated literal");
      const char c = s_[pos_++];
      if (c == q) {
        if (pos_ < s_.size() && s_[pos_] == q) {
          t += q;
          ++pos_;
          continue;
        }
        return t;
      }
      t += c;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

bool has_data(const std::vector<Item>& list, std::size_t from) {
  for (std::size_t k = from; k < list.size(); ++k) {
    if (is_data(list[k].kind)) return true;
    if (list[k].kind == Kind::Group && has_data(list[k].items, 0)) return true;
  }
  return false;
}

// ------------------------------------------------------------ edit fields
//
// Each edit appends its field to the record. Real fields take a fast path
// through std::to_chars with a precision, which rounds the exact binary value
// to nearest, ties to even, as printf does in the C locale; what the fast path
// does not take (Infinity, NaN, subnormals, long fields, values too long for
// its buffers) goes through snprintf. Subnormals must: std::to_chars tests
// the value against zero with a floating comparison, which counts a
// subnormal as zero when denormals-are-zero is on (as the program runs),
// while printf reads the bits.

void append_stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// Appends body right-justified in a field of w (w == 0: the body as it is);
// when it does not fit, drops the optional zero before the point (at zero_at)
// if that helps, and else gives asterisks.
void append_fit(std::string& out, std::string_view body, int w, std::size_t zero_at,
                bool optional_zero) {
  const int n = static_cast<int>(body.size());
  if (w > 0 && n > w && !(optional_zero && n - 1 <= w)) {
    append_stars(out, w);
    return;
  }
  const bool drop = optional_zero && (w == 0 || n > w);
  if (w > 0) out.append(static_cast<std::size_t>(w - n + (drop ? 1 : 0)), ' ');
  if (drop) {
    out.append(body.substr(0, zero_at));
    out.append(body.substr(zero_at + 1));
  } else {
    out.append(body);
  }
}

std::string printf_double(const char* fmt, int prec, double a) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, fmt, prec, a);
  if (n < static_cast<int>(sizeof small)) return std::string(small, static_cast<std::size_t>(n));
  std::string buf(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), fmt, prec, a);
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// Infinity and NaN as the run-time writes them in any real field.
void special(std::string& out, double x, int w) {
  const char* t;
  if (std::isnan(x)) {
    t = "NaN";
  } else if (x > 0) {
    t = w >= 8 ? "Infinity" : "Inf";
  } else {
    t = w >= 9 ? "-Infinity" : "-Inf";
  }
  append_fit(out, t, w, 0, false);
}

// True for zero and normal numbers, told from the bits (see above).
bool zero_or_normal(double x) {
  const auto b = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t biased = (b >> 52) & 0x7ff;
  if (biased == 0x7ff) return false;                      // Infinity, NaN
  return biased != 0 || (b & 0xfffffffffffffULL) == 0;  // not subnormal
}

// Longest d and e taken by the fast path; its buffers are sized for them.
constexpr int kFastDigits = 40;
constexpr int kFastExponentDigits = 9;

void edit_f_printf(std::string& out, double x, int w, int d) {
  if (!std::isfinite(x)) return special(out, x, w);
  const bool neg = std::signbit(x);
  std::string body = printf_double("%#.*f", d, std::fabs(x));  // "0.500", "5."
  // The zero before the point may go when there are digits after it.
  const bool optional_zero = d > 0 && body[0] == '0';
  if (neg) body.insert(0, "-");
  append_fit(out, body, w, neg ? 1 : 0, optional_zero);
}

void edit_f(std::string& out, double x, int w, int d) {
  // A long integer part goes to printf before std::to_chars spends the time
  // to find it too long for the buffer.
  if (d > kFastDigits || !zero_or_normal(x) || !(std::fabs(x) < 1e16))
    return edit_f_printf(out, x, w, d);
  const bool neg = std::signbit(x);
  char body[96];
  char* const first = body + (neg ? 1 : 0);
  body[0] = '-';
  // One place is kept for the point that d == 0 adds.
  const auto r = std::to_chars(first, body + sizeof body - 1, std::fabs(x),
                               std::chars_format::fixed, d);
  if (r.ec != std::errc()) return edit_f_printf(out, x, w, d);
  char* end = r.ptr;
  if (d == 0) *end++ = '.';  // "5."
  const bool optional_zero = d > 0 && *first == '0';
  append_fit(out, std::string_view(body, static_cast<std::size_t>(end - body)), w,
             neg ? 1 : 0, optional_zero);
}

// The exponent part of an E or ES field, appended at p; false when the
// exponent does not fit its digits.
bool put_exponent(char*& p, int expo, int e, char letter) {
  const int mag = std::abs(expo);
  const char sign = expo < 0 ? '-' : '+';
  const int ndig = mag >= 100 ? 3 : mag >= 10 ? 2 : 1;  // |expo| <= 324 here
  if (e > 0) {
    if (ndig > e) return false;
    *p++ = letter;
    *p++ = sign;
    for (int k = ndig; k < e; ++k) *p++ = '0';
  } else if (mag <= 99) {
    *p++ = letter;
    *p++ = sign;
    if (ndig < 2) *p++ = '0';
  } else if (mag <= 999) {
    *p++ = sign;
  } else {
    return false;
  }
  if (mag >= 100) *p++ = static_cast<char>('0' + mag / 100);
  if (mag >= 10) *p++ = static_cast<char>('0' + mag / 10 % 10);
  *p++ = static_cast<char>('0' + mag % 10);
  return true;
}

void edit_e_printf(std::string& out, double x, int w, int d, int e, bool scientific,
                   char letter) {
  if (!std::isfinite(x)) return special(out, x, w);
  const bool neg = std::signbit(x);
  const double a = std::fabs(x);
  std::string mantissa;
  int expo = 0;
  if (scientific) {
    const std::string s = printf_double("%#.*e", d, a);  // "1.23450e+03"
    const std::size_t p = s.find('e');
    mantissa = s.substr(0, p);
    expo = std::atoi(s.c_str() + p + 1);
  } else {
    const std::string s = printf_double("%.*e", d - 1, a);  // "1.2345e+03"
    const std::size_t p = s.find('e');
    std::string digits;
    for (std::size_t k = 0; k < p; ++k)
      if (s[k] != '.') digits += s[k];
    mantissa = "0." + digits;
    // Zero is told from the digits, not by comparing a, which would count a
    // subnormal as zero when denormals-are-zero is on.
    expo = s[0] == '0' ? 0 : std::atoi(s.c_str() + p + 1) + 1;
  }
  const int mag = std::abs(expo);
  const char sign = expo < 0 ? '-' : '+';
  std::string ex;
  if (e > 0) {
    std::string digs = std::to_string(mag);
    if (static_cast<int>(digs.size()) > e) return append_stars(out, w);
    ex = std::string(1, letter) + sign +
         std::string(static_cast<std::size_t>(e) - digs.size(), '0') + digs;
  } else if (mag <= 99) {
    ex = std::string(1, letter) + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
  } else if (mag <= 999) {
    ex = std::string(1, sign) + std::to_string(mag);
  } else {
    return append_stars(out, w);
  }
  const std::string body = (neg ? "-" : "") + mantissa + ex;
  append_fit(out, body, w, neg ? 1 : 0, !scientific);
}

// ---- exact decimal digits of the short scientific fields
//
// The fields of the result files (ES14.5E3, ES16.8, ES13.4E3, ...) hold at
// most a handful of significant digits. Their digits are found here without
// a general conversion: the value times a power of ten in extended
// precision (64-bit significand; both factors and the product are each
// within half an ulp, so the scaled value is within 2^-62 of its exact
// value relative), rounded to an integer of p digits. Where the scaled
// value lies so close to a rounding tie that the error could decide it,
// the caller takes the general path, so the digits are always those of the
// exact binary value rounded to nearest, ties to even.

constexpr int kExactMaxDigits = 15;  // significant digits the short path takes
// The error bound above needs a significand of at least 64 bits.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "the short path of the E fields needs an extended-precision long double");
constexpr int kTenMin = -360, kTenMax = 360;

// 10^k in extended precision for kTenMin <= k <= kTenMax, each correctly
// rounded (strtold rounds correctly).
const long double* powers_of_ten() {
  static const std::unique_ptr<long double[]> table = [] {
    std::unique_ptr<long double[]> t(new long double[kTenMax - kTenMin + 1]);
    char text[16];
    for (int k = kTenMin; k <= kTenMax; ++k) {
      std::snprintf(text, sizeof text, "1e%d", k);
      t[k - kTenMin] = std::strtold(text, nullptr);
    }
    return t;
  }();
  return table.get();
}

const std::uint64_t kTenInt[20] = {1ULL,
                                   10ULL,
                                   100ULL,
                                   1000ULL,
                                   10000ULL,
                                   100000ULL,
                                   1000000ULL,
                                   10000000ULL,
                                   100000000ULL,
                                   1000000000ULL,
                                   10000000000ULL,
                                   100000000000ULL,
                                   1000000000000ULL,
                                   10000000000000ULL,
                                   100000000000000ULL,
                                   1000000000000000ULL,
                                   10000000000000000ULL,
                                   100000000000000000ULL,
                                   1000000000000000000ULL,
                                   10000000000000000000ULL};

// Powers of ten that are doubles exactly.
constexpr double kTenDouble[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// floor(log10(a)) of a normal a > 0, or one less (rarely one more).
int decimal_exponent_estimate(double a) {
  const auto bits = std::bit_cast<std::uint64_t>(a);
  const int b2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // a = 1.f 2^b2
  // floor(b2 log10 2) in integers (the shift floors negative values too).
  return static_cast<int>((static_cast<std::int64_t>(b2) * 1292913986) >> 32);
}

// The digits in double arithmetic, for p <= 9 and a decimal scale of at most
// 22: one product or quotient by an exact power of ten, within half an ulp
// (1.1e-16 relative, 1.1e-7 absolute below 10^9).
bool short_digits(double a, int p, std::uint64_t& digits, int& expo) {
  if (p > 9) return false;
  int e10 = decimal_exponent_estimate(a);
  const double lo = static_cast<double>(kTenInt[p - 1]), hi = static_cast<double>(kTenInt[p]);
  double y = 0.0;
  for (int tries = 0; tries < 2; ++tries) {
    const int k = p - 1 - e10;
    if (k > 22 || k < -22) return false;
    y = k >= 0 ? a * kTenDouble[k] : a / kTenDouble[-k];
    if (y >= hi) {
      ++e10;
    } else if (y < lo) {
      --e10;
    } else {
      break;
    }
  }
  if (!(y >= lo && y < hi)) return false;
  const auto whole = static_cast<std::uint64_t>(y);  // y < 10^9: truncation is exact
  const double frac = y - static_cast<double>(whole);
  if (std::fabs(frac - 0.5) <= 1e-6) return false;
  std::uint64_t n = whole + (frac > 0.5 ? 1 : 0);
  if (n == kTenInt[p]) {
    n = kTenInt[p - 1];
    ++e10;
  }
  digits = n;
  expo = e10;
  return true;
}

// The p significant digits (1 <= p <= kExactMaxDigits) of a > 0 (a normal
// double) rounded to nearest, as the integer digits in [10^(p-1), 10^p),
// and the decimal exponent of the first digit. False where the short path
// cannot be sure of the rounding.
bool exact_digits(double a, int p, std::uint64_t& digits, int& expo) {
  if (short_digits(a, p, digits, expo)) return true;
  int e10 = decimal_exponent_estimate(a);
  const long double* ten = powers_of_ten();
  const long double lo = static_cast<long double>(kTenInt[p - 1]);
  const long double hi = static_cast<long double>(kTenInt[p]);
  long double y = 0.0L;
  for (int tries = 0; tries < 3; ++tries) {
    const int k = p - 1 - e10;
    if (k < kTenMin || k > kTenMax) return false;
    y = static_cast<long double>(a) * ten[k - kTenMin];
    if (y < lo) {
      --e10;
    } else if (y >= hi) {
      ++e10;
    } else {
      break;
    }
  }
  if (!(y >= lo && y < hi)) return false;
  const long double whole = std::floor(y);
  const long double frac = y - whole;
  // The relative error of y is below 2^-62 (2.2e-19); keep well clear.
  const long double margin = y * 1e-17L;
  if (std::fabs(frac - 0.5L) <= margin) return false;
  // Next to an integer the error may move y across it, but both sides
  // round to that integer.
  std::uint64_t n = static_cast<std::uint64_t>(whole);
  if (frac > 0.5L) ++n;
  if (n == kTenInt[p]) {  // 9.99995 rounds up into the next decade
    n = kTenInt[p - 1];
    ++e10;
  }
  digits = n;
  expo = e10;
  return true;
}

// Writes the p digits of n (n < 10^p) at q, most significant first, with a
// point after the first when point is set.
char* put_digits(char* q, std::uint64_t n, int p, bool point) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char tmp[24];
  int k = p;
  while (k >= 2 && n > 0xffffffffULL) {
    const auto r = static_cast<unsigned>(n % 100);
    n /= 100;
    tmp[--k] = kPairs[2 * r + 1];
    tmp[--k] = kPairs[2 * r];
  }
  auto m = static_cast<std::uint32_t>(n);  // the rest in 32-bit arithmetic
  while (k >= 2) {
    const std::uint32_t r = m % 100;
    m /= 100;
    tmp[--k] = kPairs[2 * r + 1];
    tmp[--k] = kPairs[2 * r];
  }
  if (k == 1) tmp[0] = static_cast<char>('0' + m);
  *q++ = tmp[0];
  if (point) *q++ = '.';
  for (int k = 1; k < p; ++k) *q++ = tmp[k];
  return q;
}

// The short path of an E, ES or D field of a normal or zero x; false when
// the general path must write it.
bool edit_e_short(std::string& out, double x, int w, int d, int e, bool scientific,
                  char letter) {
  const int p = scientific ? d + 1 : d;  // significant digits
  if (p < 1 || p > kExactMaxDigits) return false;
  const bool neg = std::signbit(x);
  const double a = std::fabs(x);
  std::uint64_t n = 0;
  int expo = 0;
  if (a != 0.0 && !exact_digits(a, p, n, expo)) return false;
  char body[64];
  char* q = body;
  if (neg) *q++ = '-';
  if (scientific) {
    q = put_digits(q, n, p, true);  // zero: "0.00000"; d == 0: "1."
  } else {
    *q++ = '0';
    *q++ = '.';
    q = put_digits(q, n, p, false);
    expo = a == 0.0 ? 0 : expo + 1;
  }
  if (!put_exponent(q, expo, e, letter)) {
    append_stars(out, w);
    return true;
  }
  const auto len = static_cast<std::size_t>(q - body);
  if (w > 0 && len <= static_cast<std::size_t>(w)) {  // the usual case: blanks, then the body
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(w), ' ');
    std::memcpy(&out[at + static_cast<std::size_t>(w) - len], body, len);
    return true;
  }
  append_fit(out, std::string_view(body, len), w, neg ? 1 : 0, !scientific);
  return true;
}

// letter: the exponent letter, E (or D for the Dw.d field).
void edit_e(std::string& out, double x, int w, int d, int e, bool scientific, char letter) {
  if (d > kFastDigits || e > kFastExponentDigits || !zero_or_normal(x))
    return edit_e_printf(out, x, w, d, e, scientific, letter);
  if (edit_e_short(out, x, w, d, e, scientific, letter)) return;
  // num: "1.23450e+03" (ES), "1.2345e+03" (E, one digit fewer), "1e+03" (ES0.0)
  char num[64];
  const auto r = std::to_chars(num, num + sizeof num, std::fabs(x),
                               std::chars_format::scientific, scientific ? d : d - 1);
  if (r.ec != std::errc()) return edit_e_printf(out, x, w, d, e, scientific, letter);
  const char* pe = num;
  while (*pe != 'e') ++pe;
  int expo = 0;
  for (const char* q = pe + 2; q < r.ptr; ++q) expo = expo * 10 + (*q - '0');
  if (pe[1] == '-') expo = -expo;

  const bool neg = std::signbit(x);
  char body[128];
  char* p = body;
  if (neg) *p++ = '-';
  if (scientific) {
    for (const char* q = num; q < pe; ++q) *p++ = *q;
    if (d == 0) *p++ = '.';  // "1.E+03"
  } else {
    *p++ = '0';
    *p++ = '.';
    for (const char* q = num; q < pe; ++q)
      if (*q != '.') *p++ = *q;
    expo = num[0] == '0' ? 0 : expo + 1;  // zero, told from its digits
  }
  if (!put_exponent(p, expo, e, letter)) return append_stars(out, w);
  append_fit(out, std::string_view(body, static_cast<std::size_t>(p - body)), w, neg ? 1 : 0,
             !scientific);
}

void edit_i(std::string& out, long long v, int w, int m) {
  const bool neg = v < 0;
  const unsigned long long mag =
      neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  char digits[24];
  int nd = 0;  // Iw.0 writes no digit for zero
  if (m != 0 || mag != 0)
    nd = static_cast<int>(std::to_chars(digits, digits + sizeof digits, mag).ptr - digits);
  const int zeros = m > nd ? m - nd : 0;
  const int n = (neg ? 1 : 0) + zeros + nd;
  if (w == 0 && n == 0) {
    out += ' ';
    return;
  }
  if (w > 0 && n > w) return append_stars(out, w);
  if (w > n) out.append(static_cast<std::size_t>(w - n), ' ');
  if (neg) out += '-';
  out.append(static_cast<std::size_t>(zeros), '0');
  out.append(digits, static_cast<std::size_t>(nd));
}

void edit_a(std::string& out, const std::string& t, int w) {
  if (w < 0) {
    out += t;
    return;
  }
  const auto n = static_cast<std::size_t>(w);
  if (t.size() >= n) {
    out.append(t, 0, n);
    return;
  }
  out.append(n - t.size(), ' ');
  out += t;
}

// ------------------------------------------------------------ format control

struct ParsedLayout {
  std::string text;
  std::vector<Item> top;
  std::size_t revert = 0;  // reversion goes back to the last top-level group, or to the start
  // The layout once through with its groups unrolled (data descriptors, nX
  // and literals in order), for a record whose values it holds without
  // reversion; empty when the layout has '/' or ':' or unrolls too long.
  std::vector<const Item*> flat;
  std::size_t flat_data = 0;  // data descriptors in flat
};

// Unrolls list into flat; false when an item is not flat or the plan grows
// past its limit.
bool unroll(const std::vector<Item>& list, std::vector<const Item*>& flat, std::size_t& data) {
  constexpr std::size_t kMaxFlat = 8192;
  for (const Item& it : list) {
    switch (it.kind) {
      case Kind::Group:
        for (int r = 0; r < it.repeat; ++r)
          if (!unroll(it.items, flat, data)) return false;
        break;
      case Kind::Slash:
      case Kind::Colon:
        return false;
      case Kind::X:
      case Kind::Literal:
        flat.push_back(&it);
        break;
      default:
        for (int r = 0; r < it.repeat; ++r) flat.push_back(&it);
        data += static_cast<std::size_t>(it.repeat);
        break;
    }
    if (flat.size() > kMaxFlat) return false;
  }
  return true;
}

// The parsed form of a layout. The result writers use a few layouts over and
// over, one record per node or element, so each thread keeps the layouts it
// parsed last (a handful, the oldest giving way) and parses a layout once.
// The reference stays valid until this thread parses more new layouts than it
// keeps.
const ParsedLayout& parsed_layout(std::string_view layout) {
  constexpr std::size_t kKept = 16;
  thread_local std::vector<std::unique_ptr<const ParsedLayout>> kept;
  thread_local std::size_t oldest = 0;
  for (const auto& p : kept)
    if (p->text == layout) return *p;
  auto p = std::make_unique<ParsedLayout>();
  p->top = Parser(layout).parse();
  p->text = layout;
  for (std::size_t k = 0; k < p->top.size(); ++k)
    if (p->top[k].kind == Kind::Group) p->revert = k;
  if (!unroll(p->top, p->flat, p->flat_data)) {
    p->flat.clear();
    p->flat_data = 0;
  }
  if (kept.size() < kKept) {
    kept.push_back(std::move(p));
    return *kept.back();
  }
  const std::size_t slot = oldest;
  oldest = (oldest + 1) % kKept;
  kept[slot] = std::move(p);
  return *kept[slot];
}

class Runner {
 public:
  Runner(std::string_view layout, const FmtValue* values, std::size_t count, std::string& out)
      : layout_(layout), values_(values), count_(count), out_(out) {}

  void run(const ParsedLayout& p) {
    if (!p.flat.empty() && count_ <= p.flat_data) return run_flat(p);
    const std::vector<Item>& top = p.top;
    bool stopped = run_list(top, 0);
    while (!stopped && next_ < count_) {
      if (!has_data(top, p.revert))
        throw std::logic_error("fortran format: no data descriptor to take the values left, layout \"" +
                               std::string(layout_) + "\"");
      end_record();
      stopped = run_list(top, p.revert);
    }
    end_record();
  }

 private:
  // One record through the unrolled layout: the same steps as run_list,
  // without the walk of the groups.
  void run_flat(const ParsedLayout& p) {
    for (const Item* it : p.flat) {
      if (it->kind == Kind::X) {
        pending_ += it->repeat;
      } else if (it->kind == Kind::Literal) {
        flush_pending();
        out_ += it->text;
      } else {
        if (next_ >= count_) break;
        edit(*it, values_[next_++]);
      }
    }
    end_record();
  }

  // Runs the items of list from index from; true when the output ended.
  bool run_list(const std::vector<Item>& list, std::size_t from) {
    for (std::size_t k = from; k < list.size(); ++k) {
      const Item& it = list[k];
      switch (it.kind) {
        case Kind::Group:
          for (int r = 0; r < it.repeat; ++r)
            if (run_list(it.items, 0)) return true;
          break;
        case Kind::X:
          pending_ += it.repeat;
          break;
        case Kind::Literal:
          flush_pending();
          out_ += it.text;
          break;
        case Kind::Slash:
          for (int r = 0; r < it.repeat; ++r) end_record();
          break;
        case Kind::Colon:
          if (next_ >= count_) return true;
          break;
        default:
          for (int r = 0; r < it.repeat; ++r) {
            if (next_ >= count_) return true;
            edit(it, values_[next_++]);
          }
          break;
      }
    }
    return false;
  }

  // Writes one value through its descriptor, after the blanks of nX before it.
  void edit(const Item& it, const FmtValue& v) {
    const double* x = std::get_if<double>(&v);
    switch (it.kind) {
      case Kind::I: {
        const int* i = std::get_if<int>(&v);
        const long long* ll = std::get_if<long long>(&v);
        if (!i && !ll) break;
        flush_pending();
        edit_i(out_, i ? *i : *ll, it.w, it.d);
        return;
      }
      case Kind::F:
        if (!x) break;
        flush_pending();
        edit_f(out_, *x, it.w, it.d);
        return;
      case Kind::E:
      case Kind::ES:
        if (!x) break;
        flush_pending();
        edit_e(out_, *x, it.w, it.d, it.e, it.kind == Kind::ES, 'E');
        return;
      case Kind::D:
        if (!x) break;
        flush_pending();
        edit_e(out_, *x, it.w, it.d, -1, false, 'D');
        return;
      case Kind::L:
        if (const bool* b = std::get_if<bool>(&v)) {
          flush_pending();
          out_.append(static_cast<std::size_t>(it.w - 1), ' ');
          out_ += *b ? 'T' : 'F';
          return;
        }
        break;
      case Kind::A:
        if (const std::string* t = std::get_if<std::string>(&v)) {
          flush_pending();
          edit_a(out_, *t, it.w);
          return;
        }
        break;
      default:
        break;
    }
    throw std::logic_error("fortran format: value " + std::to_string(next_) +
                           " does not suit its descriptor in layout \"" +
                           std::string(layout_) + "\"");
  }

  void flush_pending() {
    out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
  }

  void end_record() {
    pending_ = 0;
    out_ += '\n';
  }

  std::string_view layout_;
  const FmtValue* values_;
  std::size_t count_;
  std::string& out_;
  std::size_t next_ = 0;
  int pending_ = 0;  // blanks of nX not yet written
};

}  // namespace

std::string format_record(std::string_view layout, const std::vector<FmtValue>& values) {
  std::string out;
  Runner(layout, values.data(), values.size(), out).run(parsed_layout(layout));
  return out;
}

void append_record(std::string& out, std::string_view layout,
                   const std::vector<FmtValue>& values) {
  Runner(layout, values.data(), values.size(), out).run(parsed_layout(layout));
}

void append_record(std::string& out, std::string_view layout, const FmtValue* values,
                   std::size_t count) {
  Runner(layout, values, count, out).run(parsed_layout(layout));
}

void write_record(std::ostream& os, std::string_view layout,
                  const std::vector<FmtValue>& values) {
  // The record is built in a buffer kept by the thread, written, and the
  // buffer let go only when a long record made it large.
  thread_local std::string buf;
  buf.clear();
  Runner(layout, values.data(), values.size(), buf).run(parsed_layout(layout));
  os << std::string_view(buf);
  if (buf.capacity() > (std::size_t{1} << 16)) std::string().swap(buf);
}

std::string count_field(int width, long long count) {
  const int digits = static_cast<int>(std::to_string(count).size());
  return "I" + std::to_string(std::max(width, digits));
}

}  // namespace semitri
