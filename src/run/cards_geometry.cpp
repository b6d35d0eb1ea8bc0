// Cards of the region geometry: rectangles ($ranges), gmsh surfaces and
// boundary lines, shape regions ($triregionnumber, $triregiontype,
// $triranges) and the windows of the region sums ($assignsumrange).
// Lengths stay in micrometres here; the deck reader converts them to cm
// after the last line (the sum windows are given in cm).
#include <algorithm>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

[[noreturn]] void stop_with(DeckReader& rd, const std::string& line) {
  stop_run(rd.out, {line}, 1);
}

// A count card's count below 0 would leave its tables empty and the region
// numbering of the other cards off by it, without a word.
void refuse_negative_count(DeckReader& rd, int count) {
  if (count < 0)
    stop_with(rd, "Error in " + rd.card + " (deck line " + std::to_string(rd.line_no) +
                      "): the count " + std::to_string(count) + " is negative, Program stop");
}

// A row of one of the gmsh cards: the line is read with its own status, and
// a failed read, a "$" row or values that cannot be taken are all the card's
// row error (the message and the row number).
void gmsh_row(DeckReader& rd, const RowError& err, int number,
              std::initializer_list<ListTarget> targets) {
  rd.read_row(kRowWidth, ReadKind::status);
  rd.row_check(err, number);
  if (rd.row_values(err, number, targets) != 0) rd.row_error(err, number);
}

}  // namespace

void card_ranges(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("ranges");
  rd.markers.ranges = true;
  const int last = s.ntotalregion - s.ntriregion;
  write_record(rd.out, "('Read in total ',I4,' numbers')", {last});
  // The rectangles are the regions between the gmsh surfaces and the shape
  // regions; counts that leave no such place would put rows outside the
  // region tables.
  if (s.ngmshsurf < 0 || s.ntriregion < 0 || s.ngmshsurf > last) {
    say(rd.out, "In $ranges setting, the gmsh regions", s.ngmshsurf, "and the triangular regions",
        s.ntriregion, "do not fit in the total region number", s.ntotalregion,
        ", Program stop!");
    stop_run(1);
  }
  const RowError e2 = row_error_for("$ranges", 2);
  const RowError e3 = row_error_for("$ranges", 3);
  Array2<double>& r = s.regionranges;
  for (int i = s.ngmshsurf + 1; i <= last; ++i) {
    rd.read_row();
    rd.row_check(e2, i);
    if (rd.row_values(e3, i, {&r(1, i), &r(2, i), &r(3, i), &r(4, i)}) != 0)
      rd.row_error(e3, i);
    write_record(rd.out, "(4(F10.2,1X))", {r(1, i), r(2, i), r(3, i), r(4, i)});
    if (r(1, i) >= r(2, i)) {
      say(rd.out, "In $ranges setting, ", i,
          "th region, the xleft is larger than x right, Program stop! ");
      stop_run(1);
    }
    if (r(4, i) >= r(3, i)) {
      say(rd.out, "In $ranges setting, ", i,
          "th region, the ytop is smaller than y bottom, Program stop! ");
      stop_run(1);
    }
  }
}

void card_gmshsurfparameter(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  // The rows of $ranges start after the gmsh regions: a later count would
  // make the gmsh regions overlap the rectangles already read.
  if (rd.markers.ranges)
    stop_with(rd, " You must set the gmsh surface number before setting $ranges, Program Stop");
  const int st = rd.read(ReadKind::status, {&s.ngmshsurf});
  if (st == 0) refuse_negative_count(rd, s.ngmshsurf);
  // The gmsh surfaces are regions 1 to ngmshsurf of the region tables.
  if (st == 0 && rd.markers.totalregion && s.ngmshsurf > s.ntotalregion)
    stop_with(rd, "Error in " + rd.card + " (deck line " + std::to_string(rd.line_no) +
                      "): the gmsh surface number " + std::to_string(s.ngmshsurf) +
                      " is larger than the total region number " +
                      std::to_string(s.ntotalregion) + ", Program stop");
  if (st != 0) {
    s.gmshsurfid.allocate(std::max(0, s.ngmshsurf));
    return;
  }
  // The table grows with the rows read: every row is a deck line, so a
  // count that the deck cannot hold never sizes a table.
  const RowError err = row_error_for("$gmshsurfparameter", 2);
  std::vector<int> id;
  for (int j = 1; j <= s.ngmshsurf; ++j) {
    int v = 0;
    gmsh_row(rd, err, j, {&v});
    id.push_back(v);
  }
  s.gmshsurfid.allocate(s.ngmshsurf);
  for (int j = 1; j <= s.ngmshsurf; ++j) s.gmshsurfid(j) = id[static_cast<size_t>(j - 1)];
}

void card_gmshlineboundary(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const int st = rd.read(ReadKind::status, {&s.ngmshlinebnd});
  if (st == 0) refuse_negative_count(rd, s.ngmshlinebnd);
  const int n = std::max(0, s.ngmshlinebnd);
  if (st != 0) {
    s.gmshlinebnd.allocate(n);
    s.gmshlinecode.allocate(n);
    s.gmshlinework.allocate(n);
    return;
  }
  // The tables are sized once their rows are read (see $gmshsurfparameter).
  const RowError err = row_error_for("$gmshlineboundary", 2);
  std::vector<std::pair<int, int>> rows;
  for (int b = 1; b <= n; ++b) {
    int curve = 0, code = 0;
    gmsh_row(rd, err, b, {&curve, &code});
    rows.emplace_back(curve, code);
  }
  s.gmshlinebnd.allocate(n);
  s.gmshlinecode.allocate(n);
  s.gmshlinework.allocate(n);
  for (int b = 1; b <= n; ++b) {
    s.gmshlinebnd(b) = rows[static_cast<size_t>(b - 1)].first;
    s.gmshlinecode(b) = rows[static_cast<size_t>(b - 1)].second;
  }
}

void card_triregionnumber(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  if (rd.markers.ranges)
    stop_with(rd,
              " You must set the triagular regions number before setting $ranges, Program Stop");
  const int st = rd.read(ReadKind::status, {&s.ntriregion});
  write_record(rd.out, "('Triangular parameter region numbers are ',I4)", {s.ntriregion});
  if (st == 0) refuse_negative_count(rd, s.ntriregion);
  // Shape i is region ntotalregion - ntriregion + i: more shapes than
  // regions would give region numbers below 1.
  if (rd.markers.totalregion && s.ntriregion > s.ntotalregion) {
    say(rd.out, "The triangular region numbers", s.ntriregion,
        "are more than the total region numbers", s.ntotalregion, ", Program Stop");
    stop_run(1);
  }
  if (st == 0) rd.require_count_in_deck(s.ntriregion, "the triangular region number");
  const int n = std::max(0, s.ntriregion);
  s.trirangepts.allocate(2, 5, n);
  s.trispacing.allocate(n);
  s.triperiod.allocate(n);
  s.triperiod.fill(1);
  s.triregiontype.allocate(n);
  s.triregiontype.fill(1);
  rd.markers.triregionnumber = true;
}

void card_triregiontype(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  if (!rd.markers.triregionnumber)
    stop_with(rd, " You must set the triangular regions number before setting $triregiontype , "
                  "Program Stop");
  if (rd.markers.triranges)
    stop_with(rd, " You must set the triangular type before setting $triranges , Program Stop");
  const RowError err = row_error_for("$triregiontype", 2);
  for (int i = 1; i <= s.ntriregion; ++i) {
    gmsh_row(rd, err, i, {&s.triregiontype(i), &s.triperiod(i), &s.trispacing(i)});
    write_record(rd.out,
                 "('Triangular parameter type ',I4,' period number= ',I4,' spacing= ',ES14.5E3)",
                 {s.triregiontype(i), s.triperiod(i), s.trispacing(i)});
  }
  rd.markers.triregiontype = true;
}

void card_triranges(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion(
      "You must set the total region numbers and  triangular region numbers before setting the "
      "triangular ranges, Program stop");
  if (!rd.markers.triregionnumber)
    stop_with(rd,
              "You must set the triangular region numbers before setting the ranges, Program stop");
  rd.markers.triranges = true;
  const RowError err = row_error_for("$triranges", 2);
  Array3<double>& p = s.trirangepts;
  for (int i = 1; i <= s.ntriregion; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    const int code = s.triregiontype(i);
    const int npts = code == 44 ? 4 : 3;
    std::vector<ListTarget> targets;
    for (int k = 1; k <= npts; ++k) {
      targets.emplace_back(&p(1, k, i));
      targets.emplace_back(&p(2, k, i));
    }
    if (rd.row_values(err, i, targets) != 0) rd.row_error(err, i);
    std::vector<FmtValue> echo{code};
    for (int k = 1; k <= npts; ++k) {
      echo.emplace_back(p(1, k, i));
      echo.emplace_back(p(2, k, i));
    }
    write_record(rd.out,
                 npts == 4 ? "('The region type is ',I4,1X,8(F10.2,1X))"
                           : "('The region type is ',I4,1X,6(F10.2,1X))",
                 echo);
    if (code == 1 || code == 11) {
      auto same = [&](int a, int b) { return p(1, a, i) == p(1, b, i) && p(2, a, i) == p(2, b, i); };
      if (same(1, 2) || same(2, 3) || same(1, 3)) {
        say(rd.out, "In $triranges setting, ", i,
            "th region, the two points are indentical, Program stop!");
        stop_run(1);
      }
    }
  }
}

void card_assignsumrange(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  // The windowed sums are sized by the region count: without it the region
  // sums would run past their tables.
  rd.require_totalregion_before("$assignsumrange");
  s.assignsumrange = true;
  const int st = rd.read(ReadKind::status, {&s.nsumrange});
  write_record(rd.out, "('Assign summation range=',I3)", {s.nsumrange});
  // Each window is a read of its own lines: the windows are sized once the
  // count is known to fit in the deck.
  if (st == 0) rd.require_count_in_deck(s.nsumrange, "the window number");
  const int n = std::max(0, s.ntotalregion);
  for (auto* a : {&s.winsumn, &s.winsump, &s.winsumrad, &s.winsumgen, &s.winsumsrh,
                  &s.winsumauger, &s.winsumdop, &s.winsumposq, &s.winsumnegq, &s.winsumtrap})
    a->allocate(n);
  const int nw = std::max(0, s.nsumrange);
  for (auto* a : {&s.sumxleft, &s.sumxright, &s.sumytop, &s.sumybottom}) a->allocate(nw);
  if (st != 0) return;
  const RowError err = row_error_for("$assignsumrange", 2);
  for (int w = 1; w <= s.nsumrange; ++w) {
    // A window that cannot be read is an error of its own; it is not left to
    // a later window's read to hide it.
    if (rd.read(ReadKind::status,
                {&s.sumxleft(w), &s.sumxright(w), &s.sumytop(w), &s.sumybottom(w)}) != 0)
      rd.row_error(err, w);
    write_record(rd.out, "('The sum region range (',I3,')=',4(ES14.5E3,1X))",
                 {w, s.sumxleft(w), s.sumxright(w), s.sumytop(w), s.sumybottom(w)});
    if (s.sumybottom(w) >= s.sumytop(w)) {
      say(rd.out, "Setting $assignsumrange region", w, "error, ytop is smaller than ybottom");
      stop_run(1);
    }
    if (s.sumxleft(w) >= s.sumxright(w)) {
      say(rd.out, "Setting $assignsumrange region", w, "error, xleft is smaller than xright");
      stop_run(1);
    }
  }
}

}  // namespace semitri
