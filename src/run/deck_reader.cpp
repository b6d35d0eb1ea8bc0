/*
 * Turns the input deck into lines, free-format values, names and table rows for the cards. Each
 * line comes in through next_line, which keeps the line numbers that the reports use. A table row
 * goes through read_row, row_check and row_values in that order, sharing the row buffer and the
 * deck status. A failure is left in the status, handed back to the caller or ends the run,
 * depending on the kind of read.
 */
#include "run/deck_reader.hpp"

#include "common/console.hpp"
#include "common/file_lines.hpp"
#include "common/stop.hpp"

namespace semitri {

RowError row_error_for(const std::string& word, int form) {
  return RowError{"Error! The program has not finished reading " + word +
                      ". Usually you may missed some layer data",
                  form};
}

DeckReader::DeckReader(std::istream& in, std::ostream& o) : out(o), in_(in) {
  line.assign(kLineWidth, ' ');
  // Measures the deck by seeking to its end and back. The clear() must come before the second
  // seek, because a stream in a failed state would not move back. If either position is unknown,
  // end_ stays -1.
  const std::istream::pos_type here = in.tellg();
  if (here != std::istream::pos_type(-1)) {
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    in.clear();
    in.seekg(here);
    if (end != std::istream::pos_type(-1)) end_ = static_cast<long long>(end);
  }
}

void DeckReader::require_count_in_deck(long long count, const std::string& what) {
  // Zero and negative counts pass here, so a card that cannot accept them must refuse them itself,
  // as $multitraps does.
  if (end_ < 0 || count <= 0) return;
  const std::istream::pos_type here = in_.tellg();
  if (here == std::istream::pos_type(-1)) return;
  const long long left = end_ - static_cast<long long>(here);
  // Two characters per entry, plus one because the last entry needs no separator: with 9
  // characters left, up to 9 / 2 + 1 = 5 entries pass and 6 stop the run.
  if (count <= left / 2 + 1) return;
  stop_run(out, {"Error in " + card + " (deck line " + std::to_string(line_no) + "): " + what +
                 " " + std::to_string(count) + " is more than the rest of the deck can hold (" +
                 std::to_string(left) + " characters), Program stop"},
           1);
}

bool DeckReader::next_line(std::string& out_line) {
  if (!read_text_line(in_, out_line, out, "the input deck", line_no + 1)) {
    // line_no counts only lines actually read, so the report of a failed read must name the line
    // after it.
    failed_line_ = line_no + 1;
    return false;
  }
  ++line_no;
  failed_line_ = line_no;
  return true;
}

bool DeckReader::read_card_line() {
  line.replace(0, 4, "xxxx");
  std::string raw;
  if (!next_line(raw)) {
    status = kListEnd;
    return false;
  }
  line = pad(raw, kLineWidth);
  status = 0;
  return true;
}

int DeckReader::read(ReadKind kind, std::span<const ListTarget> targets) {
  const int st = list_read(*this, targets);
  if (kind == ReadKind::status) status = st;
  if (st != 0 && kind == ReadKind::nostatus) read_error();
  return st;
}

int DeckReader::name_line(ReadKind kind, std::string& name) {
  std::string raw;
  int st = 0;
  if (next_line(raw)) {
    name = trim_right(raw.substr(0, kNameWidth));
  } else {
    st = kListEnd;
  }
  if (kind == ReadKind::status) status = st;
  if (st != 0 && kind == ReadKind::nostatus) read_error();
  return st;
}

const std::string& DeckReader::read_row(int width, ReadKind kind) {
  std::string raw;
  row_.clear();
  if (next_line(raw)) {
    row_ = raw.substr(0, static_cast<size_t>(width));
    // Only a status read resets the status. After a nostatus read, a positive status left by an
    // earlier row_values is still there and trips the next row_check.
    if (kind == ReadKind::status) status = 0;
  } else {
    if (kind == ReadKind::nostatus) read_error();
    if (kind == ReadKind::status) status = kListEnd;
  }
  return row_;
}

void DeckReader::row_check(const RowError& err, int number) {
  if ((!row_.empty() && row_[0] == '$') || status != 0) row_error(err, number);
}

int DeckReader::row_values(const RowError& err, int number,
                           std::span<const ListTarget> targets) {
  const int st = list_read_row(row_, targets);
  status = st;
  if (st < 0) row_error(err, number);
  return st;
}

int DeckReader::row(const RowError& err, int number, std::span<const ListTarget> targets,
                    int width, ReadKind kind) {
  read_row(width, kind);
  row_check(err, number);
  return row_values(err, number, targets);
}

void DeckReader::row_error(const RowError& err, int number) {
  if (err.form == 1) {
    say(out, err.message);
  } else {
    say(out, err.message, number);
    if (err.form == 3) say(out, "The missed layer is ", number);
  }
  stop_run(1);
}

void DeckReader::read_error() {
  say(out, "Error reading the input deck at line " + std::to_string(failed_line_) +
               " (card " + card + ")");
  stop_run(1);
}

void DeckReader::require_totalregion(const std::string& message) {
  if (!markers.totalregion) {
    say(out, message);
    stop_run(1);
  }
}

}  // namespace semitri
