// Free-format ("list-directed") reader; the rules are in list_read.hpp.
//
// A read walks a cursor over the text: one row in row mode, the lines of a
// LineSource in stream mode (a new line is fetched only when a further value
// is needed, so a finished read leaves the rest of its last line unread and
// the next read starts on the following line).
//
// Separators are handled lazily, at the start of the next item: a run of
// blanks and line ends with at most one comma in it is one separator, and a
// comma met when the previous separator already had its comma is a null
// value. The state starts as "comma already seen", so a leading comma is a
// null value for the first target. Nothing is looked at after the last target
// has been taken.
#include "common/list_read.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <variant>

namespace semitri {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Characters that end an unquoted value (a line end ends it too).
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The text a read walks over: one row, or the lines of a source fetched one
// at a time.
class Cursor {
 public:
  explicit Cursor(std::string_view row) : text_(row) {}
  explicit Cursor(LineSource& src) : src_(&src) {}

  bool at_line_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void advance() { ++pos_; }

  // Moves to the next line; false at the end of the input (always in row
  // mode, where the row is the whole input).
  bool next_line() {
    if (src_ == nullptr || !src_->next_line(line_)) return false;
    text_ = line_;
    pos_ = 0;
    return true;
  }

  // Skips blanks and line ends (blank lines included); false at the end of
  // the input.
  bool skip_space() {
    for (;;) {
      while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
      if (pos_ < text_.size()) return true;
      if (!next_line()) return false;
    }
  }

 private:
  LineSource* src_ = nullptr;
  std::string line_;
  std::string_view text_;
  std::size_t pos_ = 0;
};

// One value as written: its text, and whether it was quoted.
struct Token {
  std::string text;
  bool quoted = false;
};

// Checks the form of a real, [sign] (digits [. [digits]] | . digits)
// [(E|D) [sign] digits] in any case, and converts it. Underflow gives a
// signed zero; overflow, Inf, Infinity and NaN cannot be converted: no deck
// or input file value may be non-finite.
std::optional<double> parse_real(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string_view body = s.substr(i);
  if (iequals(body, "inf") || iequals(body, "infinity") || iequals(body, "nan"))
    return std::nullopt;

  std::string norm;  // what from_chars gets: no '+', exponent letter 'e'
  if (negative) norm += '-';
  const std::size_t int_begin = i;
  while (i < s.size() && is_digit(s[i])) norm += s[i++];
  const std::size_t int_digits = i - int_begin;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    norm += s[i++];
    const std::size_t frac_begin = i;
    while (i < s.size() && is_digit(s[i])) norm += s[i++];
    frac_digits = i - frac_begin;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  long exp_value = 0;  // saturated: only its size against the range counts
  if (i < s.size()) {
    const char e = lower(s[i]);
    if (e != 'e' && e != 'd') return std::nullopt;
    norm += 'e';
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      norm += s[i++];
    }
    const std::size_t exp_begin = i;
    while (i < s.size() && is_digit(s[i])) {
      if (exp_value < 100000) exp_value = 10 * exp_value + (s[i] - '0');
      norm += s[i++];
    }
    if (i == exp_begin || i != s.size()) return std::nullopt;
    if (exp_negative) exp_value = -exp_value;
  }

  double v = 0.0;
  const auto [end, ec] = std::from_chars(norm.data(), norm.data() + norm.size(), v);
  if (ec == std::errc::result_out_of_range) {
    // Tell underflow (a signed zero) from overflow (no value) by the decimal
    // magnitude: the place of the first nonzero digit plus the exponent.
    long place = 0;
    std::size_t k = int_begin;
    while (k < int_begin + int_digits && s[k] == '0') ++k;
    if (k < int_begin + int_digits) {
      place = long(int_begin + int_digits - k) - 1;
    } else {
      k = int_begin + int_digits + 1;  // first fraction digit
      while (k < s.size() && s[k] == '0') ++k;
      place = -long(k - (int_begin + int_digits));
    }
    if (place + exp_value < 0) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != norm.data() + norm.size()) return std::nullopt;
  return v;
}

// Stores one value into a target; false when it cannot be converted.
bool store(const ListTarget& target, const Token& tok) {
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          if (p != nullptr) *p = tok.text;
          return true;
        } else if constexpr (std::is_same_v<T, bool>) {
          if (tok.quoted) return false;
          std::size_t k = (!tok.text.empty() && tok.text[0] == '.') ? 1 : 0;
          if (k >= tok.text.size()) return false;
          const char c = lower(tok.text[k]);
          if (c != 't' && c != 'f') return false;
          if (p != nullptr) *p = c == 't';
          return true;
        } else {
          if (tok.quoted) return false;
          const std::optional<double> v = parse_real(tok.text);
          if (!v) return false;
          if constexpr (std::is_same_v<T, double>) {
            if (p != nullptr) *p = *v;
          } else {
            const double t = std::trunc(*v);
            // The negated test also refuses NaN.
            if (!(t >= double(INT_MIN) && t <= double(INT_MAX))) return false;
            if (p != nullptr) *p = int(t);
          }
          return true;
        }
      },
      target);
}

// What reading one item gave.
enum class Got { Value, Nulls, End, Bad };

// Reads a value (or r*v, r*) starting at a non-blank character that is
// neither a comma nor a slash. `repeat` gets the repeat count (1 without
// one).
Got read_value(Cursor& cur, Token& tok, int& repeat) {
  tok = Token{};
  repeat = 1;
  std::string digits;
  while (!cur.at_line_end() && is_digit(cur.peek())) {
    digits += cur.peek();
    cur.advance();
  }
  if (!digits.empty() && !cur.at_line_end() && cur.peek() == '*') {
    cur.advance();
    if (digits.size() > 9) return Got::Bad;
    repeat = std::stoi(digits);
    if (repeat == 0) return Got::Bad;
    digits.clear();
    if (cur.at_line_end() || ends_value(cur.peek())) return Got::Nulls;
  }
  tok.text = digits;

  if (digits.empty() && (cur.peek() == '\'' || cur.peek() == '"')) {
    // A quoted text; a doubled quote stands for one. It may go on over a
    // line end, which is not part of the text.
    const char q = cur.peek();
    cur.advance();
    tok.quoted = true;
    for (;;) {
      if (cur.at_line_end()) {
        if (!cur.next_line()) return Got::End;
        continue;
      }
      const char c = cur.peek();
      cur.advance();
      if (c == q) {
        if (!cur.at_line_end() && cur.peek() == q) {
          tok.text += q;
          cur.advance();
          continue;
        }
        break;
      }
      tok.text += c;
    }
    // The closing quote must be followed by a separator.
    if (!cur.at_line_end() && !ends_value(cur.peek())) return Got::Bad;
    return Got::Value;
  }

  while (!cur.at_line_end() && !ends_value(cur.peek())) {
    tok.text += cur.peek();
    cur.advance();
  }
  return Got::Value;
}

int read_targets(Cursor& cur, std::span<const ListTarget> targets) {
  bool comma_seen = true;  // a leading comma is a null value
  int repeat_left = 0;     // further copies of `tok` (or nulls) to hand out
  bool repeat_nulls = false;
  Token tok;
  for (const ListTarget& target : targets) {
    if (repeat_left > 0) {
      --repeat_left;
      if (!repeat_nulls && !store(target, tok)) return kListBadValue;
      continue;
    }
    if (!cur.skip_space()) return kListEnd;
    if (cur.peek() == ',' && !comma_seen) {
      // The comma of the separator after the previous value.
      cur.advance();
      comma_seen = true;
      if (!cur.skip_space()) return kListEnd;
    }
    if (cur.peek() == ',') {  // a null value, ended by this comma
      cur.advance();
      continue;
    }
    if (cur.peek() == '/') return 0;

    int repeat = 1;
    const Got got = read_value(cur, tok, repeat);
    if (got == Got::End) return kListEnd;
    if (got == Got::Bad) return kListBadValue;
    comma_seen = false;
    if (!cur.at_line_end() && cur.peek() == ',') {
      cur.advance();
      comma_seen = true;
    }
    repeat_nulls = got == Got::Nulls;
    repeat_left = repeat - 1;
    if (!repeat_nulls && !store(target, tok)) return kListBadValue;
  }
  return 0;
}

}  // namespace

int list_read(LineSource& src, std::span<const ListTarget> targets) {
  Cursor cur(src);
  // A read with no targets still uses up one line.
  if (targets.empty()) return cur.next_line() ? 0 : kListEnd;
  return read_targets(cur, targets);
}

int list_read_row(std::string_view row, std::span<const ListTarget> targets) {
  Cursor cur(row);
  return read_targets(cur, targets);
}

}  // namespace semitri
