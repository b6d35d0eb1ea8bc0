// The reading machinery of the input deck: the line buffer of the card loop,
// the deck status, the card-seen markers and the three kinds of read that a
// card makes (free-format read, name line, table row).
#pragma once

#include <initializer_list>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/list_read.hpp"

namespace semitri {

// Markers of the cards seen in this reading of the deck.
struct DeckMarkers {
  bool totalregion = false;
  bool opertemp = false;
  bool maxtlimit = false;     // $maxTlimit
  bool gatebarrier = false;   // $Schottky
  bool gatebias = false;
  bool drainbias = false;
  bool sourcebias = false;
  bool meshfile = false;      // $infile, $makemesh, $checkmesh
  bool outfile = false;
  bool ranges = false;
  bool parameters = false;
  bool triregionnumber = false;
  bool triregiontype = false;
  bool triranges = false;
};

// How a read reports its failure.
enum class ReadKind {
  status,     // sets the deck status
  unkept,     // its status is not kept: a failure changes nothing else
  nostatus,   // a failure ends the run with a read-error report
};

// The row-error message of a card: "Error! The program has not finished
// reading <word>. Usually you may missed some layer data", printed alone
// (form 1), with the row number (form 2), or with the number and a second
// line "The missed layer is " and the number (form 3).
struct RowError {
  std::string message;
  int form = 2;
};
RowError row_error_for(const std::string& word, int form);

inline constexpr int kLineWidth = 70;   // characters of a deck line that count
inline constexpr int kNameWidth = 200;  // characters of a name line
inline constexpr int kRowWidth = 200;   // usual field width of a table row
inline constexpr int kRowBuffer = 2000; // longest table row
// The most rows a table card may announce (each row is a deck line).
inline constexpr int kMaxDeckRows = 10000000;

class DeckReader : public LineSource {
 public:
  DeckReader(std::istream& in, std::ostream& out);

  std::ostream& out;
  int status = 0;          // the deck status
  DeckMarkers markers;
  std::string card;        // word of the card being read, for reports
  std::string line;        // the line buffer: kLineWidth characters
  int line_no = 0;         // number of the last deck line read

  // The line loop's read: the next line into the line buffer ("xxxx" in its
  // first four columns first, so that the end of the file matches no card).
  // Sets the deck status; false at the end of the file.
  bool read_card_line();

  // Free-format read of the targets, over as many lines as needed.
  int read(ReadKind kind, std::span<const ListTarget> targets);
  int read(ReadKind kind, std::initializer_list<ListTarget> targets) {
    return read(kind, std::span<const ListTarget>(targets.begin(), targets.size()));
  }

  // Name line: the whole next line as a name of up to 200 characters, its
  // trailing blanks dropped. At the end of the file the name is unchanged.
  int name_line(ReadKind kind, std::string& name);

  // Row, step 1: the next line through a field of `width` characters into
  // the row buffer. With ReadKind::nostatus the end of the file ends the run
  // with a read-error report; with ReadKind::status it sets the deck status
  // (a failed row read is then a row error at the row check).
  const std::string& read_row(int width = kRowWidth, ReadKind kind = ReadKind::nostatus);
  // Row, step 2: a "$" in column 1 or a non-zero deck status is a row error.
  void row_check(const RowError& err, int number);
  // Row, step 3: the values of the row buffer (a status read). A row that
  // comes up short is a row error at once; a value that cannot be converted
  // sets a positive deck status and is returned for the card to handle.
  int row_values(const RowError& err, int number, std::span<const ListTarget> targets);
  int row_values(const RowError& err, int number, std::initializer_list<ListTarget> targets) {
    return row_values(err, number,
                      std::span<const ListTarget>(targets.begin(), targets.size()));
  }
  // Steps 1 to 3 together.
  int row(const RowError& err, int number, std::span<const ListTarget> targets,
          int width = kRowWidth, ReadKind kind = ReadKind::nostatus);
  int row(const RowError& err, int number, std::initializer_list<ListTarget> targets,
          int width = kRowWidth, ReadKind kind = ReadKind::nostatus) {
    return row(err, number, std::span<const ListTarget>(targets.begin(), targets.size()),
               width, kind);
  }
  const std::string& row_buffer() const { return row_; }

  // Prints the card's row-error message and stops the run (status 1).
  [[noreturn]] void row_error(const RowError& err, int number);
  // The report of a read without a status that failed, then a stop:
  // " Error reading the input deck at line N (card W)".
  [[noreturn]] void read_error();
  // The order check of a per-region card: when $totalregion has not been
  // read yet, prints `message` and stops.
  void require_totalregion(const std::string& message);
  // The same with the usual message, "You must set the total region numbers
  // before setting the <what>, Program stop".
  void require_totalregion_before(const std::string& what) {
    require_totalregion("You must set the total region numbers before setting the " + what +
                        ", Program stop");
  }

  // A count of rows or values that the card reads after its line: one that
  // the rest of the deck cannot hold (each takes a character and a line end
  // or separator at least) stops the run naming the card and its line,
  // before any table is sized from it. A deck of unknown length takes any.
  void require_count_in_deck(long long count, const std::string& what);

  // LineSource: the next raw deck line (line end and carriage return removed).
  bool next_line(std::string& out_line) override;

 private:
  std::istream& in_;
  long long end_ = -1;  // length of the deck, -1 when the stream cannot tell
  std::string row_;
  int failed_line_ = 0;
};

}  // namespace semitri
