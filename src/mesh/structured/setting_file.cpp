// The structured-mesh setting file: header lines that begin with a section
// keyword, each followed by its value lines; other lines are skipped. Every
// value read is echoed. A value that cannot be read, a file that ends inside
// a section, a section out of order or a missing section stops the run with
// a message naming the section.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/file_lines.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {

namespace {

// A header is brought to this width before it is matched, so an empty line still has a first
// character for dispatch to test.
constexpr int kHeaderWidth = 70;  // characters of a header line that count
constexpr int kRowWidth = 200;    // characters of a table row

// The lines of the file, with a position that can be set back (a shape's
// value count depends on its code, which comes first in the same read).
class SettingLines : public LineSource {
 public:
  // The whole stream is read here, before any parsing. That makes it possible to go back to an
  // earlier line and to know the line count before tables are sized. The number passed along is
  // that of the line about to be read: with three lines stored it is 4.
  SettingLines(std::istream& in, std::ostream& out, const std::string& name) {
    std::string l;
    while (read_text_line(in, l, out, name, static_cast<long long>(lines_.size()) + 1))
      lines_.push_back(l);
  }
  // The end mark is set by a failed request, not by taking the last line. After the last line has
  // been handed out at_end() is still false, and it turns true on the next call. On failure the
  // caller's string is left as it was.
  bool next_line(std::string& line) override {
    if (pos_ >= lines_.size()) {
      at_end_ = true;
      return false;
    }
    line = lines_[pos_++];
    at_end_ = false;
    return true;
  }
  size_t position() const { return pos_; }
  size_t line_count() const { return lines_.size(); }
  // Takes a value that position() returned earlier. The end mark is not touched here; the next
  // successful next_line clears it.
  void set_position(size_t p) { pos_ = p; }
  // Number (from 1) of the last line taken.
  int line_number() const { return static_cast<int>(pos_); }
  bool at_end() const { return at_end_; }

 private:
  std::vector<std::string> lines_;
  size_t pos_ = 0;
  bool at_end_ = false;
};

// Nothing is put between the values here, so the spacing of the result is whatever free_line gives
// each number.
std::string join_free(const std::vector<double>& v) {
  std::string s;
  for (double x : v) s += free_line(x);
  return s;
}

// Drives the read from header to header. Each reader method takes its own value lines from the
// shared src_, so when it returns the main loop goes on at the line after the section. Results go
// straight into sm_, and errors leave through fail or row_error, which do not return.
class SettingReader {
 public:
  // src_ is declared before name_ and out_ and is therefore initialized before them. It has to be
  // built from the constructor's parameters, not from those two members.
  SettingReader(StructuredMesh& sm, std::istream& in, const std::string& name,
                std::ostream& out)
      : sm_(sm), src_(in, out, name), name_(name), out_(out) {}

  // Lines left over after a section has taken its values come through this loop too, and are
  // skipped unless they begin with "$". The checks for missing sections wait until the end because
  // the file may give most sections in any order.
  void run() {
    std::string raw;
    while (src_.next_line(raw)) {
      const std::string line = pad(raw, kHeaderWidth);
      dispatch(line);
    }
    final_checks();
  }

 private:
  StructuredMesh& sm_;
  SettingLines src_;
  std::string name_;
  std::ostream& out_;
  // Set by dispatch before a reader runs, and by final_checks for a section that was not read, so
  // that fail can name the right one.
  std::string section_;  // keyword of the section being read

  // A case-sensitive prefix test with no check of what follows the keyword: "$xnode values"
  // matches "$xnode", and so does "$xnodes".
  static bool starts(const std::string& line, std::string_view kw) {
    return line.compare(0, kw.size(), kw) == 0;
  }

  // The section words and their readers, in the order the lines are
  // matched against them.
  struct Entry {
    std::string_view kw;
    void (SettingReader::*read)();
  };
  // The first match wins, so a keyword that is the beginning of another must stand after it. "$xd"
  // is the beginning of "$xdiv": if it stood first, a "$xdiv" header would be read as object
  // ranges.
  static std::span<const Entry> sections() {
    static const Entry table[] = {
        {"$xsecysecmaxob", &SettingReader::xsecysecmaxob},
        {"$xnode", &SettingReader::xnode},
        {"$ynode", &SettingReader::ynode},
        {"$xdiv", &SettingReader::xdiv},
        {"$ydiv", &SettingReader::ydiv},
        {"$ygradualdiv", &SettingReader::ygradual},
        {"$xgradualdiv", &SettingReader::xgradual},
        {"$xd", &SettingReader::xdrange},
        {"$contact", &SettingReader::contact},
        {"$bottomcontactnum", &SettingReader::bottomcontact},
        {"$areacontact", &SettingReader::areacontacts},
        {"$emptysection", &SettingReader::emptysections},
        {"$emptytriangle", &SettingReader::emptyshapes},
        {"$emptyshape", &SettingReader::emptyshapes},
        {"$emptyperiodtriangle", &SettingReader::periodshapes},
        {"$emptyperiodshape", &SettingReader::periodshapes},
        {"$emptysineregion", &SettingReader::sineregion},
        {"$emptysinesum", &SettingReader::sinesum},
        {"$deformboundary", &SettingReader::deformboundary},
        {"$deformafter", &SettingReader::deformafter},
        {"$deformbeforemod", &SettingReader::deformbeforemod},
    };
    return table;
  }

  // Lines without a leading "$" that match no keyword are dropped silently; this is how remarks
  // and surplus lines pass.
  void dispatch(const std::string& line) {
    for (const Entry& e : sections()) {
      if (starts(line, e.kw)) {
        section_ = std::string(e.kw);
        (this->*e.read)();
        return;
      }
    }
    if (line[0] == '$') unknown_section_word(line);
  }

  // A line that begins with "$" and no section word. The start of a section
  // word cut off (a truncated file, "$b" for "$bottomcontactnum") would
  // drop that section without a word: it stops the run. Any other word is
  // skipped like a remark, with a warning, as the deck reader does; so is a
  // "$" that stands alone or before a blank, the mark of a remark line.
  void unknown_section_word(const std::string& line) {
    // The word ends at the first blank, tab or comma. If there is none, find_first_of gives npos
    // and the whole line is taken.
    const std::string word = trim_right(line.substr(0, line.find_first_of(" \t,")));
    const std::string where = "line " + std::to_string(src_.line_number()) +
                              " of the mesh setting file " + name_;
    // A lone "$" has size 1 and must be kept out of this test, since it is the beginning of every
    // keyword in the table. For "$emptys" the message names "$emptysection", the first entry that
    // fits, although the sine sections fit as well.
    if (word.size() > 1)
      for (const Entry& e : sections())
        if (e.kw.compare(0, word.size(), word) == 0)
          stop_run(out_, {"Error! L" + where.substr(1) + " begins with \"" + word +
                          "\", the start of the section word " + std::string(e.kw) +
                          " and no section word: is the file cut off there?"},
                   1);
    say(out_, "Warning: " + where + " begins with \"" + word +
                  "\", which is no section word; the line is skipped");
  }

  // ------------------------------------------------------------ helpers

  [[noreturn]] void fail(const std::string& why) {
    // The readers rely on this call not returning: they use the checked value right after it
    // without another test.
    stop_run(out_, {"Error in the mesh setting file " + name_ + ", section " + section_ + ": " + why},
             1);
  }

  // One free-format read; a failure stops the run naming the section. A
  // null value or a slash would leave its entry without a value (the tables
  // of the file have no defaults), so every target must be given.
  void values(std::span<const ListTarget> t) {
    // Each target first gets a mark that ordinary input does not produce, the smallest int or a
    // NaN. A target that still holds its mark after the read was given no value. A file that
    // really gives -2147483648 therefore cannot be told from one that leaves the value out.
    constexpr int kUnsetInt = std::numeric_limits<int>::min();
    for (const ListTarget& x : t) {
      if (int* const* i = std::get_if<int*>(&x)) **i = kUnsetInt;
      if (double* const* d = std::get_if<double*>(&x)) **d = std::numeric_limits<double>::quiet_NaN();
    }
    // A negative status means the lines ran out, a positive one that a value could not be read.
    // Both must be handled before the marks are examined, because a read that stopped early leaves
    // later targets marked too.
    const int st = list_read(src_, t);
    if (st < 0) fail("the file ends before all of its values are read");
    if (st > 0) fail("a value cannot be read at line " + std::to_string(src_.line_number()));
    for (size_t k = 0; k < t.size(); ++k) {
      // NaN compares unequal to itself, so the real targets need isnan where the integers can use
      // ==.
      const bool unset =
          (std::holds_alternative<int*>(t[k]) && *std::get<int*>(t[k]) == kUnsetInt) ||
          (std::holds_alternative<double*>(t[k]) && std::isnan(*std::get<double*>(t[k])));
      if (unset)
        fail("value " + std::to_string(k + 1) + " of the read that ends at line " +
             std::to_string(src_.line_number()) +
             " is missing (a null value or a slash leaves it without a value)");
    }
  }
  // Lets callers write the targets in braces. The span points into the temporary list, which lives
  // until the call ends, so it must not be stored.
  void values(std::initializer_list<ListTarget> t) {
    values(std::span<const ListTarget>(t.begin(), t.size()));
  }

  // The tables are allocated by xsecysecmaxob and the loops run to its counts. A section that
  // fills them must not run earlier.
  void need_counts() {
    if (!sm_.seen_xsecysecmaxob) fail("it must follow $xsecysecmaxob");
  }

  // Zero is accepted and gives empty tables and loops that do not run. Callers test the count
  // before allocating with it.
  void need_count(int n, const char* what) {
    if (n < 0) fail(std::string("the ") + what + " is negative: " + std::to_string(n));
  }

  void echo(std::string_view layout, const std::vector<FmtValue>& v) {
    write_record(out_, layout, v);
  }

  // The row-error message of a table section, then the stop.
  [[noreturn]] void row_error(int number) {
    say(out_, "Error! The program has not finished reading " + section_ +
                  ". Usually you may missed some layer data",
        number);
    stop_run(out_, {"The row " + std::to_string(number) + " of " + section_ +
                    " in the mesh setting file " + name_ + " is missing or cannot be read (line " +
                    std::to_string(src_.line_number()) + ")"},
             1);
  }

  // The next line as a table row (its first 200 characters); a row that
  // begins with '$', or the end of the file, is a row error.
  std::string row(int number) {
    // An empty row is not refused here; it goes on to decode, where the list read decides. A row
    // that begins with "$" is taken for the next header, meaning that the table has fewer rows
    // than its count promised.
    std::string raw;
    if (!src_.next_line(raw)) row_error(number);
    std::string r = raw.substr(0, kRowWidth);
    if (!r.empty() && r[0] == '$') row_error(number);
    return r;
  }

  // Works on a string, not on src_, so the same row can be decoded twice: first for its codes,
  // then in full once the codes tell how many values belong to it.
  void decode(const std::string& r, std::span<const ListTarget> t, int number) {
    if (list_read_row(r, t) != 0) row_error(number);
  }

  // The divisions of an axis and twice its section count make an array
  // extent: the sum is kept in 64 bits and checked as it grows, so that no
  // integer overflows on the way.
  void division_sum_fits(int64_t sum, int nsec, int i) {
    // Two sections of 2000000000 divisions add up to 4000000000, above the int limit of
    // 2147483647, so the read stops at section 2. The lower limit is tested as well because the
    // division counts are not checked for sign here.
    const int64_t extent = sum + 2 * int64_t{nsec};
    if (extent > std::numeric_limits<int>::max() || extent < std::numeric_limits<int>::min())
      fail("the divisions up to section " + std::to_string(i) + " add up to " +
           std::to_string(sum) + ", beyond the integer range of the grid");
  }

  // ------------------------------------------------------------ grid sections

  void xsecysecmaxob() {
    // A second pass would allocate again the tables that other sections may already have filled.
    if (sm_.seen_xsecysecmaxob) fail("the section is given twice");
    values({&sm_.xsec, &sm_.ysec, &sm_.maxob});
    echo("('xsec=',I5,' ysec=',I5,' maxob=',I5)", {sm_.xsec, sm_.ysec, sm_.maxob});
    if (sm_.xsec < 1) fail("xsec must be 1 or more, it is " + std::to_string(sm_.xsec));
    if (sm_.ysec < 1) fail("ysec must be 1 or more, it is " + std::to_string(sm_.ysec));
    need_count(sm_.maxob, "object number maxob");
    // Each section boundary of $xnode and $ynode, and each object entry of
    // $contact, takes a line of its own: counts beyond the lines of the file
    // cannot be filled and are refused before the tables are made.
    const long long lines = static_cast<long long>(src_.line_count());
    if (sm_.xsec > lines || sm_.ysec > lines || sm_.maxob > lines)
      fail("xsec = " + std::to_string(sm_.xsec) + ", ysec = " + std::to_string(sm_.ysec) +
           " and maxob = " + std::to_string(sm_.maxob) +
           " need as many value lines of $xnode, $ynode and $contact, the file has " +
           std::to_string(lines) + " lines");
    sm_.seen_xsecysecmaxob = true;
    // xsec and ysec count boundaries, so there is one division entry fewer: xsec = 4 gives 4 nodes
    // and 3 sections. With xsec = 1 the per-section tables are empty.
    const int nx = sm_.xsec - 1, ny = sm_.ysec - 1, nob = sm_.maxob;
    sm_.xsecnode.allocate(sm_.xsec);
    sm_.ysecnode.allocate(sm_.ysec);
    sm_.xdiv.allocate(nx);
    sm_.ydiv.allocate(ny);
    sm_.xdivtype.allocate(nx);
    sm_.ydivtype.allocate(ny);
    sm_.xdivratio.allocate(nx);
    sm_.ydivratio.allocate(ny);
    // The gradual sections are optional, and final_checks does not ask for them; without them the
    // ratios stay at 1.
    sm_.xdivratio.fill(1.0);
    sm_.ydivratio.fill(1.0);
    sm_.xsecstep.allocate(nx);
    sm_.ysecstep.allocate(ny);
    sm_.xd.allocate(2, nob);
    // Two entries more than there are objects; contact() fills them.
    sm_.contact.allocate(nob + 2);
    sm_.genobjinfo.allocate(3, nob + 2);
  }

  void xnode() {
    need_counts();
    for (int i = 1; i <= sm_.xsec; ++i) {
      values({&sm_.xsecnode(i)});
      echo("('xnode(',I5,')= ',E12.5)", {i, sm_.xsecnode(i)});
      // The comparison starts at the second node because the tables count from 1. Equal neighbours
      // are refused too: 0, 5, 5 stops at i = 3. The echo comes first, so the offending value is
      // already in the output.
      if (i > 1 && sm_.xsecnode(i - 1) >= sm_.xsecnode(i)) {
        say(out_, "in $xnode setting, the ", i, " th x node should be larger than ", i - 1,
            " th x node");
        fail("the section boundaries must increase (line " + std::to_string(src_.line_number()) +
             ")");
      }
    }
    sm_.seen_xnode = true;
  }

  void ynode() {
    need_counts();
    for (int i = 1; i <= sm_.ysec; ++i) {
      values({&sm_.ysecnode(i)});
      echo("('ynode(',I5,')= ',E12.5)", {i, sm_.ysecnode(i)});
      // The same strict order as for x; a section of zero height stops the run.
      if (i > 1 && sm_.ysecnode(i - 1) >= sm_.ysecnode(i)) {
        say(out_, "In $ynode setting, the ", i, " th node should be larger than ", i - 1,
            " th node");
        fail("the section boundaries must increase (line " + std::to_string(src_.line_number()) +
             ")");
      }
    }
    sm_.seen_ynode = true;
  }

  void xdiv() {
    need_counts();
    int64_t sum = 0;
    for (int i = 1; i <= sm_.xsec - 1; ++i) {
      values({&sm_.xdiv(i)});
      echo("('xdiv(',I5,')= ',I5)", {i, sm_.xdiv(i)});
      sum += sm_.xdiv(i);
      // Testing after each addition names the section where the limit is passed, and guarantees
      // that the cast after the loop fits.
      division_sum_fits(sum, sm_.xsec, i);
    }
    // For xsec = 3 with divisions 10 and 20 this is 30 + 6 = 36. With xsec = 1 the loop does not
    // run and the result is 2.
    sm_.meshgenint1 = static_cast<int>(sum + 2 * int64_t{sm_.xsec});
    sm_.seen_xdiv = true;
  }

  void ydiv() {
    need_counts();
    int64_t sum = 0;
    for (int i = 1; i <= sm_.ysec - 1; ++i) {
      values({&sm_.ydiv(i)});
      echo("('ydiv(',I5,')= ',I5)", {i, sm_.ydiv(i)});
      sum += sm_.ydiv(i);
      division_sum_fits(sum, sm_.ysec, i);
    }
    sm_.meshgenint2 = static_cast<int>(sum + 2 * int64_t{sm_.ysec});
    sm_.seen_ydiv = true;
  }

  void xgradual() {
    need_counts();
    for (int i = 1; i <= sm_.xsec - 1; ++i) {
      values({&sm_.xdivtype(i), &sm_.xdivratio(i)});
      echo("('xdiv ratio type =',I5,', ratio= ',E12.5)", {sm_.xdivtype(i), sm_.xdivratio(i)});
    }
    // Raised after the last row, so the flag implies that type and ratio were read for each
    // section of the axis.
    sm_.xgradualdiv = true;
  }

  void ygradual() {
    need_counts();
    for (int i = 1; i <= sm_.ysec - 1; ++i) {
      values({&sm_.ydivtype(i), &sm_.ydivratio(i)});
      echo("('ydiv ratio type= ',I5,', ratio= ',E12.5)", {sm_.ydivtype(i), sm_.ydivratio(i)});
    }
    sm_.ygradualdiv = true;
  }

  // ------------------------------------------------------------ objects

  void xdrange() {
    need_counts();
    for (int i = 1; i <= sm_.maxob; ++i) {
      values({&sm_.xd(1, i), &sm_.xd(2, i)});
      // Index 1 is the left end and index 2 the right end of object i. An object of zero width is
      // refused like a reversed one.
      if (sm_.xd(1, i) >= sm_.xd(2, i)) {
        say(out_, "Error in setting $xd in the", i,
            "th object: its left end must be smaller than its right end");
        fail("object " + std::to_string(i) + " (line " + std::to_string(src_.line_number()) +
             ")");
      }
      echo("('xd( 1,',I5,')= ',E12.5,'  xd( 2,',I5,')= ',E12.5)",
           {i, sm_.xd(1, i), i, sm_.xd(2, i)});
    }
    sm_.seen_xd = true;
  }

  void contact() {
    need_counts();
    for (int i = 1; i <= sm_.maxob; ++i) {
      values({&sm_.contact(i)});
      echo("('contact(',I5,')= ',I5)", {i, sm_.contact(i)});
    }
    // The two extra entries get the value 1 whatever the file says. They are written even when
    // maxob is 0, and final_checks asks for $contact in that case too.
    sm_.contact(sm_.maxob + 1) = 1;
    sm_.contact(sm_.maxob + 2) = 1;
    sm_.seen_contact = true;
  }

  // Touches no table, so it may come before $xsecysecmaxob. For the same reason its range cannot
  // be checked against maxob here; final_checks does that.
  void bottomcontact() {
    values({&sm_.bottomcontactnum});
    echo("('The bottom contact number is ',I5)", {sm_.bottomcontactnum});
  }

  void areacontacts() {
    int n = 0;
    values({&n});
    echo("('area contact num= ',I5)", {n});
    need_count(n, "area contact number");
    sm_.nareacontact = n;
    sm_.areacontact = true;
    sm_.areacontactpar.allocate(10, n);
    sm_.areacontacttype.allocate(n);
    sm_.areacontactshape.allocate(n);
    for (int i = 1; i <= n; ++i) {
      const std::string r = row(i);
      int type = 0, shape = 0;
      // The first decoding takes just the two codes, because the shape code decides whether four
      // parameters follow on the same row.
      const ListTarget codes[] = {&type, &shape};
      decode(r, codes, i);
      sm_.areacontacttype(i) = type;
      sm_.areacontactshape(i) = shape;
      // The second decoding starts at the beginning of the row again, so the two codes must head
      // the target list before the parameters.
      if (shape == 1) {
        const ListTarget t[] = {&type, &shape, &sm_.areacontactpar(1, i),
                                &sm_.areacontactpar(2, i), &sm_.areacontactpar(3, i),
                                &sm_.areacontactpar(4, i)};
        decode(r, t, i);
        echo("(I5,'contact type =',I5,' contact shape ',I5,4(E12.5,1X))",
             {i, type, shape, sm_.areacontactpar(1, i), sm_.areacontactpar(2, i),
              sm_.areacontactpar(3, i), sm_.areacontactpar(4, i)});
      }
    }
  }

  // ------------------------------------------------------------ deformation

  void deformboundary() {
    // The flag depends on the order of the sections: a later $deformafter or $deformbeforemod
    // clears it, while the rows read here stay stored.
    sm_.deformmesh = true;
    int n = 0;
    values({&n});
    need_count(n, "deformation row number");
    sm_.ndeformboundary = n;
    sm_.deformcode.allocate(2, n);
    sm_.deformpar.allocate(12, n);
    for (int j = 1; j <= n; ++j) {
      const std::string r = row(j);
      int kind = 0, code = 0;
      const ListTarget codes[] = {&kind, &code};
      decode(r, codes, j);
      // The number of reals depends on both codes, so the row is decoded for the codes first and
      // then again with exactly that many targets.
      const int nreal = deform_row_reals(kind, code);
      std::vector<ListTarget> t{&kind, &code};
      for (int k = 1; k <= nreal; ++k) t.emplace_back(&sm_.deformpar(k, j));
      decode(r, t, j);
      sm_.deformcode(1, j) = kind;
      sm_.deformcode(2, j) = code;
      std::vector<double> par;
      for (int k = 1; k <= 10; ++k) par.push_back(sm_.deformpar(k, j));
      out_ << free_line(kind, code) << join_free(par) << '\n';
      // An empty text means that the row is usable. The row is tested after its echo, so a refused
      // one can be seen in the output.
      const std::string fault = deform_box_fault(kind, code, sm_.deformpar.ptr(1, j));
      if (!fault.empty())
        fail("row " + std::to_string(j) + " has " + fault +
             ", which makes the deformation divide by zero");
    }
  }

  void deformafter() {
    // $deformboundary followed by $deformafter leaves deformmesh false and deformafter true. In
    // the opposite order both end up true.
    sm_.deformmesh = false;
    sm_.deformafter = true;
  }

  void deformbeforemod() {
    // Clears both other flags, so when this section comes last, deformbeforemod alone is set.
    sm_.deformbeforemod = true;
    sm_.deformmesh = false;
    sm_.deformafter = false;
  }

  // ------------------------------------------------------------ empty regions

  void emptysections() {
    int n = 0;
    values({&n});
    echo("('empty section= ',I5)", {n});
    need_count(n, "empty section number");
    sm_.nemptysection = n;
    sm_.emptysection.allocate(4, n);
    for (int i = 1; i <= n; ++i) {
      Array2<double>& s = sm_.emptysection;
      // The four values form one list read, which may continue over several lines of the file.
      values({&s(1, i), &s(2, i), &s(3, i), &s(4, i)});
      echo("('empty section(',I5,')= ',4(E12.5,1X))", {i, s(1, i), s(2, i), s(3, i), s(4, i)});
    }
  }

  // Reads a shape code and its values as one read; returns the value count.
  // The code comes first in the read and decides how many values follow.
  int shape_read(int i, int& code, Array3<double>& pts, std::vector<ListTarget> tail) {
    const size_t start = src_.position();
    values({&code});
    const int n = shapeparnum(code);
    // A count of 0 marks a code that shapeparnum does not know; it is refused before any point is
    // stored.
    if (n == 0)
      fail("shape " + std::to_string(i) + " has the code " + std::to_string(code) +
           "; shape codes run from 1 to " + std::to_string(kMaxShapeCode));
    // The first read has used up the line with the code, and the points may stand on that same
    // line. Without going back they would be lost.
    src_.set_position(start);
    std::vector<ListTarget> t{&code};
    // Odd k goes to index 1 and even k to index 2 of point (k + 1) / 2. So k = 1, 2, 3 fill (1,1),
    // (2,1), (1,2), and k = 8 fills (2,4).
    for (int k = 1; k <= n; ++k) t.emplace_back(&pts(2 - k % 2, (k + 1) / 2, i));
    for (const ListTarget& x : tail) t.push_back(x);
    values(std::span<const ListTarget>(t));
    return n;
  }

  // Walks the points with the same index rule as shape_read, so the echo shows the values in file
  // order.
  static std::vector<FmtValue> shape_values(const Array3<double>& pts, int i, int n) {
    std::vector<FmtValue> v;
    for (int k = 1; k <= n; ++k) v.emplace_back(pts(2 - k % 2, (k + 1) / 2, i));
    return v;
  }

  // Serves both $emptytriangle and $emptyshape. Each use sets the count anew instead of adding to
  // it, so the shapes of the two sections do not accumulate.
  void emptyshapes() {
    int n = 0;
    values({&n});
    echo("('empty section= ',I5)", {n});
    need_count(n, "empty shape number");
    sm_.nemptyshape = n;
    sm_.emptyshape.allocate(2, 5, n);
    sm_.emptyshapetype.allocate(n);
    for (int i = 1; i <= n; ++i) {
      const int nv = shape_read(i, sm_.emptyshapetype(i), sm_.emptyshape, {});
      std::vector<FmtValue> v{i, shapename(sm_.emptyshapetype(i))};
      for (FmtValue& x : shape_values(sm_.emptyshape, i, nv)) v.push_back(x);
      // The layout must offer as many reals as the shape has: eight for four points, otherwise six
      // for three.
      echo(nv == 8 ? "('empty tri section(',I5,') type = ',A30,' ',8(E12.5,1X))"
                   : "('empty tri section(',I5,') type = ',A30,' ',6(E12.5,1X))",
           v);
    }
  }

  void periodshapes() {
    int n = 0;
    values({&n});
    echo("('empty section= ',I5)", {n});
    need_count(n, "periodic shape number");
    sm_.nemptyperiod = n;
    sm_.periodshape.allocate(2, 5, n);
    sm_.periodshapetype.allocate(n);
    sm_.periodcount.allocate(n);
    sm_.periodspacing.allocate(n);
    for (int i = 1; i <= n; ++i) {
      // The repeat count and the spacing stand after the points of each shape and belong to the
      // same list read.
      const int nv = shape_read(i, sm_.periodshapetype(i), sm_.periodshape,
                                {&sm_.periodcount(i), &sm_.periodspacing(i)});
      std::vector<FmtValue> v{i, shapename(sm_.periodshapetype(i))};
      for (FmtValue& x : shape_values(sm_.periodshape, i, nv)) v.push_back(x);
      echo(nv == 8 ? "('empty period tri section(',I5,') type = ',A15,' ',8(E12.5,1X))"
                   : "('empty period  tri section(',I5,') type = ',A15,' ',6(E12.5,1X))",
           v);
      say(out_, "period number =", sm_.periodcount(i), "period spacing =", sm_.periodspacing(i));
    }
  }

  void sineregion() {
    // sinesum sizes its tables with nsineregion, so changing the number afterwards would leave the
    // count and the tables in disagreement.
    if (sm_.emptysinesum) fail("it must come before $emptysinesum");
    values({&sm_.nsineregion});
    say(out_, "The Sine summation regions number = ", sm_.nsineregion);
    need_count(sm_.nsineregion, "sine summation region number");
  }

  void sinesum() {
    const int n = sm_.nsineregion;
    // Raised before the values are read; from here on a $emptysineregion header stops the run.
    sm_.emptysinesum = true;
    sm_.sinetermnum.allocate(n);
    sm_.sineside.allocate(n);
    sm_.sinestart.allocate(n);
    sm_.sineend.allocate(n);
    sm_.sinebound.allocate(n);
    for (int i = 1; i <= n; ++i) {
      values({&sm_.sinetermnum(i), &sm_.sineside(i), &sm_.sinestart(i), &sm_.sineend(i),
              &sm_.sinebound(i)});
      // The term tables have kMaxSineTerms rows, so a larger count would index past them in the
      // second loop. It is refused while the region lines are read, before those tables are made.
      if (sm_.sinetermnum(i) > kMaxSineTerms) {
        say(out_, "error, the maximum sine summation number is 30");
        fail("sine region " + std::to_string(i) + " asks for " +
             std::to_string(sm_.sinetermnum(i)) + " terms (line " +
             std::to_string(src_.line_number()) + ")");
      }
      echo("('empty sin sum section= ',I5,1X,I5,3(ES14.5E3,1X))",
           {sm_.sinetermnum(i), sm_.sineside(i), sm_.sinestart(i), sm_.sineend(i),
            sm_.sinebound(i)});
    }
    sm_.sineamp.allocate(kMaxSineTerms, n);
    sm_.sinewave.allocate(kMaxSineTerms, n);
    sm_.sineoffset.allocate(kMaxSineTerms, n);
    sm_.sineorigin.allocate(kMaxSineTerms, n);
    // The terms follow after the lines of all regions, not after each one. Two regions with 2 and
    // 3 terms take two reads of five values, then five reads of four. A region with no terms takes
    // none.
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= sm_.sinetermnum(i); ++j) {
        values({&sm_.sineamp(j, i), &sm_.sinewave(j, i), &sm_.sineoffset(j, i),
                &sm_.sineorigin(j, i)});
        echo("('empty period sine A(',I5,') =',ES14.5E3,', k = ',ES14.5E3,', b= ',ES14.5E3,"
             "', x0= ',ES14.5E3)",
             {j, sm_.sineamp(j, i), sm_.sinewave(j, i), sm_.sineoffset(j, i),
              sm_.sineorigin(j, i)});
      }
    }
  }

  // ------------------------------------------------------------ after the file

  void final_checks() {
    // fail reports section_, which still names the last section read, so it is set to the absent
    // one first. The first gap found ends the run; later ones are not listed.
    auto missing = [&](const char* sec) {
      section_ = sec;
      fail("the section is missing");
    };
    if (!sm_.seen_xsecysecmaxob) missing("$xsecysecmaxob");
    if (!sm_.seen_xnode) missing("$xnode");
    if (!sm_.seen_ynode) missing("$ynode");
    if (!sm_.seen_xdiv) missing("$xdiv");
    if (!sm_.seen_ydiv) missing("$ydiv");
    // Without objects there are no ranges to give, so $xd may be left out when maxob is 0.
    if (sm_.maxob > 0 && !sm_.seen_xd) missing("$xd");
    if (!sm_.seen_contact) missing("$contact");
    // Checked here because both numbers are final only at the end of the file. With maxob = 3 the
    // values 0 to 3 pass.
    if (sm_.bottomcontactnum < 0 || sm_.bottomcontactnum > sm_.maxob) {
      section_ = "$bottomcontactnum";
      fail("bottomcontactnum = " + std::to_string(sm_.bottomcontactnum) +
           " must lie between 0 and maxob = " + std::to_string(sm_.maxob));
    }
  }
};

}  // namespace

// Expects a mesh whose seen flags are still clear: a second call on the same object stops at
// $xsecysecmaxob as given twice. meshgeneration assigns a new StructuredMesh before it reads.
void readmeshsetting(StructuredMesh& sm, std::istream& in, const std::string& name,
                     std::ostream& out) {
  SettingReader(sm, in, name, out).run();
}

void readmeshsetting(StructuredMesh& sm, std::ostream& out) {
  const std::string name = trim_right(sm.meshsettingname);
  std::ifstream in;
  // On some systems a directory can be opened as a stream and fails only when it is read. Leaving
  // the stream closed for anything but a regular file sends such names, and a blank one, to the
  // same message below.
  if (is_regular_file(name)) in.open(name);
  if (!in.is_open())
    stop_run(out, {"Open " + name + " File Fails",
                   name.empty() ? "The name line of the mesh setting file (after $infile, "
                                  "$makemesh or $checkmesh) is blank"
                                : "It is the mesh setting file named after $infile, $makemesh "
                                  "or $checkmesh"},
             1);
  readmeshsetting(sm, in, name, out);
}

}  // namespace semitri
