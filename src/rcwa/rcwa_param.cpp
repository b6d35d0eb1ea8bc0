// The reader of the RCWA parameter file (layout in rcwa_param.hpp).
//
// Each card has a kind (how many value lines, how many values per line, of
// which type), the counts that size it, the number of characters of a value
// line that count, its echo line and its failure message. The reader goes
// through the file once, front to back.
#include "rcwa/rcwa_param.hpp"

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "common/console.hpp"
#include "common/file_lines.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"

namespace semitri {
namespace {

enum class Kind {
  integer,      // one integer on one line
  real,         // one real on one line
  text,         // the first 200 characters of one line
  int_list,     // `count` integers on one line
  real_list,    // `count` reals on one line
  real_column,  // one real on each of totallayer lines
  real_table,   // lamdalength reals on each of totallayer lines
};

// The counts that size a card.
enum class Size { none, angles, sources, wavelengths, layers, layers_wavelengths };

struct CardDef {
  RcwaCard id;
  const char* word;
  Kind kind;
  Size size;
  std::size_t limit;  // characters of a value line that count
  const char* echo;   // nullptr: no echo line
  const char* failure;
};

constexpr std::size_t kShort = 300, kColumn = 200, kLong = 20000;

// In the order of RcwaCard.
const CardDef kCards[kRcwaCardCount] = {
    {RcwaCard::totallayer, "RCWAtotallayer", Kind::integer, Size::none, kShort,
     "read RCWAtotallayer", "read layerlength failed!"},
    {RcwaCard::lamdalength, "RCWAlamdalength", Kind::integer, Size::none, kShort,
     "read RCWAlamdalength", "read lambdalength failed!"},
    {RcwaCard::fourier, "RCWAfourier", Kind::integer, Size::none, kShort, "read RCWAfourier",
     "read lambdafourier failed!"},
    {RcwaCard::anglelength, "RCWAanglelength", Kind::integer, Size::none, kShort,
     "read RCWAanglelength", "read anglelength failed!"},
    {RcwaCard::angle2, "RCWAangle2", Kind::real_list, Size::angles, kLong, "read RCWAangle2",
     "read angle failed!"},
    {RcwaCard::thickness, "RCWAthickness", Kind::real_column, Size::layers, kColumn,
     "read RCWAthickness", "read thickness failed!"},
    {RcwaCard::width, "RCWAwidth", Kind::real, Size::none, kShort, "read RCWAwidth",
     "read width failed!"},
    {RcwaCard::oxide2, "RCWAoxide2", Kind::real, Size::none, kShort, "read RCWAoxide2",
     "read oxide2 failed!"},
    {RcwaCard::period, "RCWAperiod", Kind::real, Size::none, kShort, "read RCWAperiod",
     "read period failed!"},
    {RcwaCard::sourcelength, "RCWAsourcelength", Kind::integer, Size::none, kShort,
     "read RCWAsourcelength", "read sourcelength failed!"},
    {RcwaCard::sourceposition, "RCWAsourceposition", Kind::int_list, Size::sources, kShort,
     "read RCWAsourceposition", "read sourceposition failed!"},
    {RcwaCard::sourceintensereal, "RCWAsourceintensereal", Kind::real_list, Size::angles, kLong,
     "read RCWAsourceintensereal", "read sourcepintensereal failed!"},
    {RcwaCard::sourceintenseimage, "RCWAsourceintenseimage", Kind::real_list, Size::angles,
     kLong, "read RCWAsourceintenseimage", "read sourcepintenseimage failed!"},
    {RcwaCard::lamda2, "RCWAlamda2", Kind::real_list, Size::wavelengths, kLong,
     "read RCWAlamda2", "read lambda failed!"},
    {RcwaCard::refractiveindexreal, "RCWArefractiveindexreal", Kind::real_table,
     Size::layers_wavelengths, kLong, "read RCWArefractiveindexreal",
     "read RCWArefractiveindexreal failed!"},
    {RcwaCard::dielectric, "RCWAdielectric", Kind::real_table, Size::layers_wavelengths, kLong,
     "read RCWAdielectric", "read RCWAdielectric failed!"},
    {RcwaCard::refractiveindeximage, "RCWArefractiveindeximage", Kind::real_table,
     Size::layers_wavelengths, kLong, nullptr, "read RCWArefractiveindeximage failed!"},
    {RcwaCard::absorption2, "RCWAabsorption2", Kind::real_table, Size::layers_wavelengths,
     kLong, "read RCWAabsorption2", "read RCWAabsorption2 failed!"},
    {RcwaCard::dielecabsorption, "RCWAdielecabsorption", Kind::real_table,
     Size::layers_wavelengths, kLong, "read RCWAdielecabsorption",
     "read RCWAdielecabsorption failed!"},
    {RcwaCard::cavitystart, "RCWAcavitystart", Kind::integer, Size::none, kShort,
     "read RCWAcavitystart", "read cavity start failed!"},
    {RcwaCard::cavityend, "RCWAcavityend", Kind::integer, Size::none, kShort,
     "read RCWAcavityend", "read cavity end failed!"},
    {RcwaCard::rcaa, "RCWArcaa", Kind::text, Size::none, kShort, "read RCWArcaa",
     "read RCWArcaa failed!"},
    {RcwaCard::oxidedielectric, "RCWAoxidedielectric", Kind::real_table,
     Size::layers_wavelengths, kLong, "read RCWAoxidedielectric",
     "read RCWAoxidedielectric failed!"},
    {RcwaCard::oxideabsorption, "RCWAoxideabsorption", Kind::real_table,
     Size::layers_wavelengths, kLong, "read RCWAoxideabsorption",
     "read RCWAoxideabsorption failed!"},
};

const CardDef& def(RcwaCard c) { return kCards[static_cast<int>(c)]; }

// The card a line starts, or nullptr. Only the first 200 characters of the
// line count; the word starts in column 2 and is compared exactly. The two
// source-intensity words must be followed by a blank or the end of the line.
const CardDef* match_card(const std::string& line) {
  if (line.empty() || line[0] != '$') return nullptr;
  const std::string_view text = std::string_view(line).substr(1, 199);
  for (const CardDef& c : kCards) {
    const std::string_view w(c.word);
    if (!text.starts_with(w)) continue;
    if (c.id == RcwaCard::sourceintensereal || c.id == RcwaCard::sourceintenseimage) {
      if (text.size() > w.size() && text[w.size()] != ' ') continue;
    }
    return &c;
  }
  return nullptr;
}

// An integer as Fortran reads one: an optional sign and digits only (no
// decimal point, no exponent), within the int range.
bool strict_int(const std::string& t, int& v) {
  std::string_view s(t);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] == '+') return false;
  long long x = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), x);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (x < INT_MIN || x > INT_MAX) return false;
  v = static_cast<int>(x);
  return true;
}

// Reads n integers from the start of a row; false when they are not all there.
bool read_ints(const std::string& row, int* first, int n) {
  if (n <= 0) return true;
  std::vector<std::string> words(static_cast<std::size_t>(n));
  std::vector<ListTarget> t;
  t.reserve(words.size());
  for (auto& w : words) t.emplace_back(&w);
  if (list_read_row(row, t) != 0) return false;
  for (int i = 0; i < n; ++i)
    if (!strict_int(words[static_cast<std::size_t>(i)], first[i])) return false;
  return true;
}

// Reads n reals from the start of a row; false when they are not all there
// (a slash or a null value in their place leaves a value untaken).
bool read_reals(const std::string& row, double* first, int n) {
  if (n <= 0) return true;
  for (int i = 0; i < n; ++i) first[i] = std::numeric_limits<double>::quiet_NaN();
  if (list_read_row(row, list_targets(first, n)) != 0) return false;
  for (int i = 0; i < n; ++i)
    if (std::isnan(first[i])) return false;
  return true;
}

class Reader {
 public:
  Reader(std::ostream& out, const std::string& name, FileLines& src)
      : out_(out), name_(name), src_(src) {}

  void card(const CardDef& c, RcwaParams& p) {
    card_line_ = src_.line_no;
    check_order(c, p);
    try {
      values(c, p);
    } catch (const std::bad_alloc&) {
      refuse("Error! Not enough memory for the values of " + name_of(c) + " at line " +
             std::to_string(card_line_) + " of the RCWA parameter file " + name_);
    }
    p.seen[static_cast<int>(c.id)] = true;
    if (c.echo) say(out_, c.echo);
    if (c.id == RcwaCard::rcaa) say(out_, "Read RCWA input successfully");
  }

 private:
  static std::string name_of(const CardDef& c) { return std::string("$") + c.word; }

  [[noreturn]] void refuse(const std::string& line) { stop_run(out_, {line}, 1); }

  // The card's failure message, then where the faulty value line stands.
  [[noreturn]] void fail(const CardDef& c) {
    stop_run(out_,
             {c.failure, "Error in the value lines of " + name_of(c) + " (card at line " +
                             std::to_string(card_line_) + " of the RCWA parameter file " +
                             name_ + ")"},
             1);
  }

  // A list or table card is read once, after the counts that size it; a
  // count does not change once a card it sized has been read.
  void check_order(const CardDef& c, const RcwaParams& p) {
    if (c.size != Size::none && p.has(c.id))
      refuse("Error! " + name_of(c) + " is given twice (line " + std::to_string(card_line_) +
             " of the RCWA parameter file " + name_ + ")");
    for (RcwaCard count : counts_of(c.size))
      if (!p.has(count))
        refuse("Error! " + name_of(c) + " at line " + std::to_string(card_line_) +
               " comes before " + rcwa_card_name(count) + ", which gives its size");
  }

  static std::vector<RcwaCard> counts_of(Size s) {
    switch (s) {
      case Size::angles: return {RcwaCard::anglelength};
      case Size::sources: return {RcwaCard::sourcelength};
      case Size::wavelengths: return {RcwaCard::lamdalength};
      case Size::layers: return {RcwaCard::totallayer};
      case Size::layers_wavelengths: return {RcwaCard::totallayer, RcwaCard::lamdalength};
      case Size::none: break;
    }
    return {};
  }

  // A count card read again after a card it sized must keep its value.
  void check_count_change(const CardDef& c, const RcwaParams& p, int old_value, int value) {
    if (!p.has(c.id) || old_value == value) return;
    for (const CardDef& d : kCards) {
      bool sized = false;
      for (RcwaCard count : counts_of(d.size)) sized = sized || count == c.id;
      if (sized && p.has(d.id))
        refuse("Error! " + name_of(c) + " at line " + std::to_string(card_line_) +
               " changes the count from " + std::to_string(old_value) + " to " +
               std::to_string(value) + " after " + name_of(d) + " was read with it");
    }
  }

  // The next value line, cut to the card's limit; false when there is none
  // or it is a card line.
  bool value_line(const CardDef& c, std::string& line) {
    if (!src_.next_line(line)) return false;
    if (!line.empty() && line[0] == '$') return false;
    if (line.size() > c.limit) line.resize(c.limit);
    return true;
  }

  int* int_target(RcwaCard id, RcwaParams& p) {
    switch (id) {
      case RcwaCard::totallayer: return &p.totallayer;
      case RcwaCard::lamdalength: return &p.lamdalength;
      case RcwaCard::fourier: return &p.fourier;
      case RcwaCard::anglelength: return &p.anglelength;
      case RcwaCard::sourcelength: return &p.sourcelength;
      case RcwaCard::cavitystart: return &p.cavitystart;
      case RcwaCard::cavityend: return &p.cavityend;
      default: return nullptr;
    }
  }

  double* real_target(RcwaCard id, RcwaParams& p) {
    switch (id) {
      case RcwaCard::width: return &p.width;
      case RcwaCard::oxide2: return &p.oxide2;
      case RcwaCard::period: return &p.period;
      default: return nullptr;
    }
  }

  Array<double, 1>* list_target(RcwaCard id, RcwaParams& p) {
    switch (id) {
      case RcwaCard::angle2: return &p.angle2;
      case RcwaCard::sourceintensereal: return &p.sourceintensereal;
      case RcwaCard::sourceintenseimage: return &p.sourceintenseimage;
      case RcwaCard::lamda2: return &p.lamda2;
      case RcwaCard::thickness: return &p.thickness;
      default: return nullptr;
    }
  }

  Array<double, 2>* table_target(RcwaCard id, RcwaParams& p) {
    switch (id) {
      case RcwaCard::refractiveindexreal: return &p.refractiveindexreal;
      case RcwaCard::dielectric: return &p.dielecreal;
      case RcwaCard::refractiveindeximage: return &p.refractiveindeximage;
      case RcwaCard::absorption2: return &p.absorption2;
      case RcwaCard::dielecabsorption: return &p.dielecabsorption;
      case RcwaCard::oxidedielectric: return &p.oxidedielectric;
      case RcwaCard::oxideabsorption: return &p.oxideabsorption;
      default: return nullptr;
    }
  }

  static int count(Size s, const RcwaParams& p) {
    switch (s) {
      case Size::angles: return p.anglelength;
      case Size::sources: return p.sourcelength;
      case Size::wavelengths: return p.lamdalength;
      default: return p.totallayer;
    }
  }

  void values(const CardDef& c, RcwaParams& p) {
    std::string line;
    switch (c.kind) {
      case Kind::integer: {
        int v = 0;
        if (!value_line(c, line) || !read_ints(line, &v, 1)) fail(c);
        int* t = int_target(c.id, p);
        check_count_change(c, p, *t, v);
        *t = v;
        break;
      }
      case Kind::real: {
        double v = 0.0;
        if (!value_line(c, line) || !read_reals(line, &v, 1)) fail(c);
        *real_target(c.id, p) = v;
        break;
      }
      case Kind::text:
        if (!value_line(c, line)) fail(c);
        p.rcwaoutname = line.substr(0, 200);
        // Every result file is named from this base: a blank one would give
        // files named "_x.dat" and the like.
        if (trim_right(p.rcwaoutname).find_first_not_of(" \t") == std::string::npos)
          stop_run(out_,
                   {c.failure, "Error! The value line of " + name_of(c) + " (card at line " +
                                   std::to_string(card_line_) + " of the RCWA parameter file " +
                                   name_ + ") is blank: the result files need a base name"},
                   1);
        break;
      case Kind::int_list: {
        const int n = count(c.size, p);
        p.sourceposition.allocate(n);
        if (!value_line(c, line) || !read_ints(line, p.sourceposition.data(), n)) fail(c);
        break;
      }
      case Kind::real_list: {
        const int n = count(c.size, p);
        Array<double, 1>& a = *list_target(c.id, p);
        a.allocate(n);
        if (!value_line(c, line) || !read_reals(line, a.data(), n)) fail(c);
        break;
      }
      case Kind::real_column: {
        Array<double, 1>& a = *list_target(c.id, p);
        a.allocate(p.totallayer);
        for (int l = 1; l <= p.totallayer; ++l)
          if (!value_line(c, line) || !read_reals(line, &a(l), 1)) fail(c);
        break;
      }
      case Kind::real_table: {
        Array<double, 2>& a = *table_target(c.id, p);
        a.allocate(p.totallayer, p.lamdalength);
        // One row per line: the row of layer l is strided in the table.
        std::vector<double> row(static_cast<std::size_t>(std::max(p.lamdalength, 0)));
        for (int l = 1; l <= p.totallayer; ++l) {
          if (!value_line(c, line) || !read_reals(line, row.data(), p.lamdalength)) fail(c);
          for (int k = 1; k <= p.lamdalength; ++k) a(l, k) = row[static_cast<std::size_t>(k - 1)];
        }
        if (c.id == RcwaCard::absorption2) p.absorptionflag = true;
        if (c.id == RcwaCard::oxidedielectric) p.oxideflag = true;
        break;
      }
    }
  }

  std::ostream& out_;
  const std::string& name_;
  FileLines& src_;
  int card_line_ = 0;
};

// The cards every run needs, and those that need each other.
void check_presence(std::ostream& out, const std::string& name, const RcwaParams& p) {
  auto missing = [&](const std::string& what) {
    stop_run(out, {"Error! The RCWA parameter file " + name + " has no " + what}, 1);
  };
  for (RcwaCard c : {RcwaCard::totallayer, RcwaCard::lamdalength, RcwaCard::fourier,
                     RcwaCard::anglelength, RcwaCard::angle2, RcwaCard::thickness,
                     RcwaCard::width, RcwaCard::period, RcwaCard::sourcelength,
                     RcwaCard::sourceposition, RcwaCard::sourceintensereal,
                     RcwaCard::sourceintenseimage, RcwaCard::lamda2,
                     RcwaCard::refractiveindexreal, RcwaCard::dielectric,
                     RcwaCard::dielecabsorption, RcwaCard::cavitystart, RcwaCard::cavityend,
                     RcwaCard::rcaa})
    if (!p.has(c)) missing(rcwa_card_name(c) + " card");
  if (!p.has(RcwaCard::refractiveindeximage) && !p.has(RcwaCard::absorption2))
    missing(rcwa_card_name(RcwaCard::refractiveindeximage) + " or " +
            rcwa_card_name(RcwaCard::absorption2) + " card for the extinction of the layers");
  if (p.oxideflag)
    for (RcwaCard c : {RcwaCard::oxide2, RcwaCard::oxideabsorption})
      if (!p.has(c))
        missing(rcwa_card_name(c) + " card, which " +
                rcwa_card_name(RcwaCard::oxidedielectric) + " needs");
}

}  // namespace

std::string rcwa_card_name(RcwaCard c) { return std::string("$") + def(c).word; }

RcwaParams read_rcwa_params(std::ostream& out, const std::string& name_in) {
  const std::string name = trim_right(name_in);
  say(out, "Here");
  std::ifstream in;
  if (is_regular_file(name)) in.open(name);
  if (!in.is_open())
    stop_run(out, {"Open Input File Fails",
                   name.empty() ? "The name of the RCWA parameter file (the line after "
                                  "$call2DRCWA) is blank"
                                : "Error! Cannot open the RCWA parameter file " + name},
             1);

  RcwaParams p;
  FileLines src(in, out, name);
  Reader reader(out, name, src);
  for (std::string line; src.next_line(line);)
    if (const CardDef* c = match_card(line)) reader.card(*c, p);
  if (in.bad())
    stop_run(out, {"Error! Cannot read the RCWA parameter file " + name + " to its end"}, 1);
  in.close();
  say(out, p.fourier);
  say(out, p.lamdalength);
  check_presence(out, name, p);
  return p;
}

void check_rcwa_stack(std::ostream& out, const RcwaParams& p, const std::string& name_in) {
  const std::string name = trim_right(name_in);
  auto refuse = [&](const std::string& what) {
    stop_run(out, {"Error! " + what + " (RCWA parameter file " + name + ")"}, 1);
  };
  const int L = p.totallayer;
  const std::string layers = rcwa_card_name(RcwaCard::totallayer);
  if (L < 4)
    refuse(layers + " is " + std::to_string(L) +
           ", but the stack needs at least 4 layers: the top layer, the source layer, a layer "
           "below it and the bottom layer");
  for (RcwaCard c : {RcwaCard::lamdalength, RcwaCard::anglelength, RcwaCard::fourier}) {
    const int v = c == RcwaCard::lamdalength ? p.lamdalength
                  : c == RcwaCard::anglelength ? p.anglelength
                                               : p.fourier;
    if (v < 0) refuse(rcwa_card_name(c) + " is " + std::to_string(v) + ", a negative count");
  }
  if (p.sourcelength < 1)
    refuse(rcwa_card_name(RcwaCard::sourcelength) + " is " + std::to_string(p.sourcelength) +
           ", but the run needs a source");

  for (int l = 1; l <= L; ++l)
    if (!(p.thickness(l) > 0.0) || !std::isfinite(p.thickness(l)))
      refuse(rcwa_card_name(RcwaCard::thickness) + " gives layer " + std::to_string(l) +
             " the thickness " + free_item(p.thickness(l)) +
             ", but every layer needs a positive thickness");
  for (int k = 1; k <= p.lamdalength; ++k)
    if (!(p.lamda2(k) > 0.0) || !std::isfinite(p.lamda2(k)))
      refuse(rcwa_card_name(RcwaCard::lamda2) + " gives wavelength " + std::to_string(k) +
             " as " + free_item(p.lamda2(k)) + " nm, but every wavelength must be positive");

  // Zone 1 inside zone 2 inside the period; without the oxide card zone 2
  // has no width.
  const double outer = p.oxideflag ? p.oxide2 : p.width;
  if (!(p.period > 0.0) || !std::isfinite(p.period) || !(p.width >= 0.0) ||
      !(p.width <= outer) || !(outer <= p.period))
    refuse(std::string("the zone widths must satisfy 0 <= ") +
           rcwa_card_name(RcwaCard::width) +
           (p.oxideflag ? " <= " + rcwa_card_name(RcwaCard::oxide2) : std::string()) +
           " <= " + rcwa_card_name(RcwaCard::period) + " with a positive period; they are " +
           free_item(p.width) + (p.oxideflag ? ", " + free_item(p.oxide2) : std::string()) +
           " and " + free_item(p.period));

  // The source of the emission kernels and the incident light of the side
  // kernels are spread over zone 1: without width there is neither, and the
  // side kernels' tables would be 0/0.
  if (p.width == 0.0)
    refuse(rcwa_card_name(RcwaCard::width) + " is 0, but the source spreads over zone 1 " +
           "and needs a positive width");

  // The kernels describe layers 1 .. cavityend by their modes and need a
  // uniform layer between the last of them and the bottom layer; the
  // source lies in a described layer below the top one.
  if (p.cavityend < 2 || p.cavityend > L - 2)
    refuse(rcwa_card_name(RcwaCard::cavityend) + " is " + std::to_string(p.cavityend) +
           ", but the last cavity layer must lie between layer 2 and layer " +
           std::to_string(L - 2) + " (two above the bottom layer)");
  if (p.cavitystart < 1 || p.cavitystart > L - 1)
    refuse(rcwa_card_name(RcwaCard::cavitystart) + " is " + std::to_string(p.cavitystart) +
           ", but the first cavity layer must lie between layer 1 and layer " +
           std::to_string(L - 1));
  const int s = p.sourceposition(1);
  if (s < 2 || s > p.cavityend)
    refuse(rcwa_card_name(RcwaCard::sourceposition) + " puts the source in layer " +
           std::to_string(s) + ", but it must lie between layer 2 and the last cavity layer " +
           std::to_string(p.cavityend) + " of " + rcwa_card_name(RcwaCard::cavityend));
}

}  // namespace semitri
