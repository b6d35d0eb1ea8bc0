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
// Numbers are rounded by the C library, which rounds the exact binary value
// to nearest, ties to even, as the Fortran run-time does.
#include "common/fortran_format.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace semitri {

namespace {

enum class Kind { I, F, E, ES, L, A, X, Literal, Slash, Colon, Group };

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
  return k == Kind::I || k == Kind::F || k == Kind::E || k == Kind::ES ||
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

std::string stars(int w) { return std::string(static_cast<std::size_t>(w), '*'); }

// Right-justifies body in a field of w (w == 0: the body as it is); when it
// does not fit, drops the optional zero before the point (at zero_at) if that
// helps, and else gives asterisks.
std::string fit(std::string body, int w, std::size_t zero_at, bool optional_zero) {
  const int n = static_cast<int>(body.size());
  if (w == 0) {
    if (optional_zero) body.erase(zero_at, 1);
    return body;
  }
  if (n <= w) return std::string(static_cast<std::size_t>(w - n), ' ') + body;
  if (optional_zero && n - 1 <= w) {
    body.erase(zero_at, 1);
    return std::string(static_cast<std::size_t>(w - n + 1), ' ') + body;
  }
  return stars(w);
}

std::string printf_double(const char* fmt, int prec, double a) {
  const int n = std::snprintf(nullptr, 0, fmt, prec, a);
  std::string buf(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(buf.data(), buf.size(), fmt, prec, a);
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// Infinity and NaN as the run-time writes them in any real field.
std::string special(double x, int w) {
  std::string t;
  if (std::isnan(x)) {
    t = "NaN";
  } else if (x > 0) {
    t = w >= 8 ? "Infinity" : "Inf";
  } else {
    t = w >= 9 ? "-Infinity" : "-Inf";
  }
  return fit(t, w, 0, false);
}

std::string edit_i(long long v, int w, int m) {
  const bool neg = v < 0;
  const unsigned long long mag =
      neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = (m == 0 && mag == 0) ? std::string() : std::to_string(mag);
  if (m > 0 && static_cast<int>(digits.size()) < m)
    digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  std::string body = (neg ? "-" : "") + digits;
  if (w == 0 && body.empty()) body = " ";
  return fit(body, w, 0, false);
}

std::string edit_f(double x, int w, int d) {
  if (!std::isfinite(x)) return special(x, w);
  const bool neg = std::signbit(x);
  std::string body = printf_double("%#.*f", d, std::fabs(x));  // "0.500", "5."
  // The zero before the point may go when there are digits after it.
  const bool optional_zero = d > 0 && body[0] == '0';
  if (neg) body.insert(0, "-");
  return fit(body, w, neg ? 1 : 0, optional_zero);
}

std::string edit_e(double x, int w, int d, int e, bool scientific) {
  if (!std::isfinite(x)) return special(x, w);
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
    if (static_cast<int>(digs.size()) > e) return stars(w);
    ex = std::string("E") + sign +
         std::string(static_cast<std::size_t>(e) - digs.size(), '0') + digs;
  } else if (mag <= 99) {
    ex = std::string("E") + sign + (mag < 10 ? "0" : "") + std::to_string(mag);
  } else if (mag <= 999) {
    ex = std::string(1, sign) + std::to_string(mag);
  } else {
    return stars(w);
  }
  std::string body = (neg ? "-" : "") + mantissa + ex;
  return fit(body, w, neg ? 1 : 0, !scientific);
}

std::string edit_a(const std::string& t, int w) {
  if (w < 0) return t;
  const auto n = static_cast<std::size_t>(w);
  if (t.size() >= n) return t.substr(0, n);
  return std::string(n - t.size(), ' ') + t;
}

// ------------------------------------------------------------ format control

class Runner {
 public:
  Runner(std::string_view layout, const std::vector<FmtValue>& values)
      : layout_(layout), values_(values) {}

  std::string run(const std::vector<Item>& top) {
    // Reversion goes back to the last top-level group, or to the start.
    std::size_t revert = 0;
    for (std::size_t k = 0; k < top.size(); ++k)
      if (top[k].kind == Kind::Group) revert = k;
    bool stopped = run_list(top, 0);
    while (!stopped && next_ < values_.size()) {
      if (!has_data(top, revert))
        throw std::logic_error("fortran format: no data descriptor to take the values left, layout \"" +
                               std::string(layout_) + "\"");
      end_record();
      stopped = run_list(top, revert);
    }
    end_record();
    return out_;
  }

 private:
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
          put(it.text);
          break;
        case Kind::Slash:
          for (int r = 0; r < it.repeat; ++r) end_record();
          break;
        case Kind::Colon:
          if (next_ >= values_.size()) return true;
          break;
        default:
          for (int r = 0; r < it.repeat; ++r) {
            if (next_ >= values_.size()) return true;
            put(edit(it, values_[next_++]));
          }
          break;
      }
    }
    return false;
  }

  std::string edit(const Item& it, const FmtValue& v) {
    switch (it.kind) {
      case Kind::I:
        if (const int* p = std::get_if<int>(&v)) return edit_i(*p, it.w, it.d);
        if (const long long* p = std::get_if<long long>(&v)) return edit_i(*p, it.w, it.d);
        break;
      case Kind::F:
        if (const double* p = std::get_if<double>(&v)) return edit_f(*p, it.w, it.d);
        break;
      case Kind::E:
      case Kind::ES:
        if (const double* p = std::get_if<double>(&v))
          return edit_e(*p, it.w, it.d, it.e, it.kind == Kind::ES);
        break;
      case Kind::L:
        if (const bool* p = std::get_if<bool>(&v))
          return std::string(static_cast<std::size_t>(it.w - 1), ' ') + (*p ? 'T' : 'F');
        break;
      case Kind::A:
        if (const std::string* p = std::get_if<std::string>(&v)) return edit_a(*p, it.w);
        break;
      default:
        break;
    }
    throw std::logic_error("fortran format: value " + std::to_string(next_) +
                           " does not suit its descriptor in layout \"" +
                           std::string(layout_) + "\"");
  }

  void put(const std::string& t) {
    out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
    out_ += t;
  }

  void end_record() {
    pending_ = 0;
    out_ += '\n';
  }

  std::string_view layout_;
  const std::vector<FmtValue>& values_;
  std::size_t next_ = 0;
  int pending_ = 0;  // blanks of nX not yet written
  std::string out_;
};

}  // namespace

std::string format_record(std::string_view layout, const std::vector<FmtValue>& values) {
  const std::vector<Item> top = Parser(layout).parse();
  return Runner(layout, values).run(top);
}

void write_record(std::ostream& os, std::string_view layout,
                  const std::vector<FmtValue>& values) {
  os << format_record(layout, values);
}

}  // namespace semitri
