// Cards of the mobility models and the profile files they name.
//
// Of useevprofile, useevversust and useemufunc at most one is on: the last
// of their cards wins and $useconstantmu clears all three. The d-v profile,
// the field functions, the temperature factor, the doping functions and the
// outside electron and hole functions stack with them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/genfile.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Relative tolerance of the spacing of a uniformly spaced field column.
constexpr double kUniformTolerance = 1e-2;

// Being noreturn, this lets a caller run straight on after its check: past the call, the tested
// condition holds. It serves faults in the card's own values, while file_fault serves faults in
// the contents of a named file.
[[noreturn]] void card_fault(std::ostream& out, const std::string& card,
                             const std::string& what) {
  say(out, "Error in " + card + ": " + what);
  stop_run(1);
}

[[noreturn]] void file_fault(std::ostream& out, const std::string& card,
                             const std::string& file, const std::string& what) {
  say(out, "Error in " + card + ": " + what + " in the file " + file);
  stop_run(1);
}

// A status read of a card: the end of the deck inside the card ends the run
// with the read-error report (the card's model would be on without its
// data); a value that cannot be converted ends the card, and the deck status
// ends the reading of the deck. True when the read succeeded.
bool status_read_ok(DeckReader& rd, int st) {
  if (st < 0) rd.read_error();
  return st == 0;
}

// The error_code form of is_regular_file returns false instead of throwing when the path cannot be
// examined, so a missing file, a directory and an unreadable path all end in the caller's message.
// An empty name is refused before the file system is asked.
void require_file(std::ostream& out, const std::string& name, const char* message) {
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(name, ec)) {
    say(out, message, pad(name, 200));
    stop_run(1);
  }
}

// Existence was tested by require_file before; this catches a file that exists but cannot be
// opened, for example for lack of read permission.
std::ifstream open_profile(std::ostream& out, const std::string& card,
                           const std::string& name) {
  std::ifstream in(name);
  if (!in) {
    say(out, "Error in " + card + ": cannot open the file", name);
    stop_run(1);
  }
  return in;
}

// ------------------------------------------------------------- e-v tables

// Checks the row count, file type and split row of an e-v card before any
// file is opened.
void check_ev_layout(std::ostream& out, const std::string& card, int npoint, int type,
                     int split) {
  // The type 3 test comes first because it has its own two-line stop. With 10 rows and split row
  // 12 it stops here; a split row of 0 passes this test and is caught by the last one.
  if (type == 3 && (npoint < split || npoint < 2))
    stop_run(out, {"readpar error in readin evprofile, filetype=3",
                   "Error in " + card + ": file type 3 needs at least 2 rows and the split row " +
                       std::to_string(split) + " within the " + std::to_string(npoint) +
                       " rows"},
             1);
  if (type < 1 || type > 3)
    card_fault(out, card, "the e-v file type " + std::to_string(type) + " is not 1, 2 or 3");
  if (npoint < 1)
    card_fault(out, card, "the e-v table needs at least 1 row, evnpoint = " +
                              std::to_string(npoint));
  // ev_steps takes the first step from rows 1 and 2, so a single row would make it index past the
  // table.
  if (type == 2 && npoint < 2)
    card_fault(out, card, "file type 2 needs at least 2 rows, evnpoint = " +
                              std::to_string(npoint));
  // The second uniformity check of ev_steps starts at the split row, so a value below 1 would read
  // before the first row.
  if (type == 3 && split < 1)
    card_fault(out, card, "the split row must be at least 1, evsplitrow = " +
                              std::to_string(split));
}

// Reads `npoint` rows of field and velocity; the third column is velocity /
// field. The fields must be positive and increasing.
Array2<double> read_ev_file(std::ostream& out, const std::string& card,
                            const std::string& name, int npoint) {
  std::ifstream in = open_profile(out, card, name);
  FileLines src(in, out, name);
  Array2<double> t(3, npoint);
  for (int r = 1; r <= npoint; ++r) {
    const ListTarget row[] = {&t(1, r), &t(2, r)};
    // Any nonzero status is fatal here, both the end of the file and a value that cannot be
    // converted, so the table is never returned partly filled. Rows beyond npoint are not read.
    if (list_read(src, row) != 0)
      file_fault(out, card, name,
                 "cannot read row " + std::to_string(r) + " of " + std::to_string(npoint) +
                     " (field, velocity), last line read " + std::to_string(src.line_no));
  }
  // The negated comparison also refuses NaN, which a plain test for <= 0 would let through. The
  // same form is used for the increasing order below.
  if (!(t(1, 1) > 0.0))
    file_fault(out, card, name,
               "the first field " + free_item(t(1, 1)) + " V/cm must be positive");
  for (int r = 2; r <= npoint; ++r)
    if (!(t(1, r) > t(1, r - 1)))
      file_fault(out, card, name,
                 "the fields must increase, row " + std::to_string(r) + " has " +
                     free_item(t(1, r)) + " after " + free_item(t(1, r - 1)));
  // A positive first field and increasing rows make every field positive, so this division cannot
  // meet a zero. A field of 1000 with a velocity of 2e6 gives 2000. The ratio is formed only after
  // both checks for that reason.
  for (int r = 1; r <= npoint; ++r) t(3, r) = t(2, r) / t(1, r);
  return t;
}

// Compares each step between neighbouring rows from first to last with the given step, not with
// the step before it. For a step of 100 a difference of 99.5 passes and 102 stops the run. When
// first equals last there is no step to compare and the check passes. The step must be positive,
// which the increasing fields of read_ev_file ensure.
void check_uniform(std::ostream& out, const std::string& card, const std::string& name,
                   const Array2<double>& t, int first, int last, double step) {
  for (int r = first; r < last; ++r) {
    const double d = t(1, r + 1) - t(1, r);
    if (std::abs(d - step) > kUniformTolerance * step)
      file_fault(out, card, name,
                 "the field step " + free_item(d) + " between rows " + std::to_string(r) +
                     " and " + std::to_string(r + 1) + " differs from the step " +
                     free_item(step) + " of a uniformly spaced file");
  }
}

// The field steps of file types 2 and 3, with their spacing checked.
void ev_steps(std::ostream& out, const std::string& card, const std::string& name,
              const Array2<double>& t, int type, int split, double& step1, double& step2) {
  // Type 1 takes neither branch, so its fields may be spaced freely and step1 and step2 keep the
  // values they had. Type 2 sets only step1.
  const int n = t.extent(2);
  if (type == 2) {
    step1 = t(1, 2) - t(1, 1);
    check_uniform(out, card, name, t, 1, n, step1);
  } else if (type == 3) {
    step1 = t(1, 2) - t(1, 1);
    // The second step is taken from the last two rows, the first from the first two. With 10 rows
    // and split row 4, rows 1 to 4 must follow step1 and rows 4 to 10 step2; the split row belongs
    // to both ranges. A split row at either end leaves one of the ranges empty.
    step2 = t(1, n) - t(1, n - 1);
    check_uniform(out, card, name, t, 1, split, step1);
    check_uniform(out, card, name, t, split, n, step2);
  }
}

// Reads the two integers and, for file type 3, the split row of an e-v
// card; false when a value could not be converted.
bool read_ev_header(DeckReader& rd, MobilitySettings& s) {
  if (!status_read_ok(rd, rd.read(ReadKind::status, {&s.evnpoint, &s.evfiletype})))
    return false;
  // The split row is on the deck only for file type 3, so the type must be known before this read.
  // For the other types evsplitrow keeps its earlier value, which the layout check then ignores.
  if (s.evfiletype == 3 && !status_read_ok(rd, rd.read(ReadKind::status, {&s.evsplitrow})))
    return false;
  return true;
}

// Coefficients of a $usemubydopeT code, and those that divide.
int mubydopet_count(int code) {
  switch (code) {
    case 1: return 6;
    case 2: return 8;
    case 3: return 12;
    case 21: return 8;
    case 31: return 12;
    default: return 0;
  }
}

// Indices of the coefficients that must be positive. Each lies within the count mubydopet_count
// gives for the same code, so the check in card_usemubydopet looks only at values the row
// supplied. A new code needs an entry in both functions.
std::vector<int> mubydopet_divisors(int code) {
  switch (code) {
    case 1: return {3, 6};
    case 2: case 21: return {3, 7};
    case 3: case 31: return {3, 5, 9, 11};
    default: return {};
  }
}

}  // namespace

// ------------------------------------------------------------ flag cards

void card_useconstantmu(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  // Only these three flags are cleared; useemunfunc and useemupfunc stay on if an earlier card set
  // them.
  s.useevprofile = s.useevversust = s.useemufunc = false;
  say(rd.out, "$useconstantmu");
}

void card_useemufunc(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  s.useemufunc = true;
  s.useevprofile = s.useevversust = false;
  say(rd.out, "$useemufunc");
}

// Sets the same flags as card_useemufunc; within these two cards only the echoed name differs.
void card_useemutfunc(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  s.useemufunc = true;
  s.useevprofile = s.useevversust = false;
  say(rd.out, "$useemuTfunc");
}

// Clears the three exclusive models but not useemupfunc, so the electron and hole functions can be
// on together. Card order matters: a $useevprofile before this card is switched off, one after it
// stays on beside useemunfunc.
void card_useemunfunc(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  s.useemunfunc = true;
  s.useevprofile = s.useevversust = s.useemufunc = false;
  say(rd.out, "$useemunfunc");
}

void card_useemupfunc(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  s.useemupfunc = true;
  s.useevprofile = s.useevversust = s.useemufunc = false;
  say(rd.out, "$useemupfunc");
}

// ------------------------------------------------------- profile files

void card_usedvprofile(DeckReader& rd, Simulation& sim) {
  const std::string card = "$usedvprofile";
  MobilitySettings& s = sim.settings;
  s.usedvprofile = true;
  rd.name_line(ReadKind::unkept, s.dvfile);
  // The deck gives the file name first, then these three values on a separate read; the profile
  // file is opened only after both.
  if (!status_read_ok(rd, rd.read(ReadKind::status, {&s.dvstart, &s.dvend, &s.dvorigin})))
    return;
  say(rd.out, "using d-v profile :", pad(s.dvfile, 200), s.dvstart, " ", s.dvend, " ",
      s.dvorigin);
  require_file(rd.out, s.dvfile, "Error! Cannot find the file assigned by $usedvprofile");

  std::ifstream in = open_profile(rd.out, card, s.dvfile);
  FileLines src(in, rd.out, s.dvfile);
  int n = 0;
  if (list_read(src, std::vector<ListTarget>{&n}) != 0)
    file_fault(rd.out, card, s.dvfile, "cannot read the point count");
  if (n < 1) file_fault(rd.out, card, s.dvfile, "the point count " + std::to_string(n) + " is below 1");
  // Indexed point first, then column (distance, field, velocity), the reverse of the e-v tables,
  // which put the column first. The table is filled locally and handed to the settings only once
  // all points have passed.
  Array2<double> prof(n, 3);
  for (int k = 1; k <= n; ++k) {
    const ListTarget point[] = {&prof(k, 1), &prof(k, 2), &prof(k, 3)};
    if (list_read(src, point) != 0)
      file_fault(rd.out, card, s.dvfile,
                 "cannot read point " + std::to_string(k) + " of " + std::to_string(n) +
                     " (distance, field, velocity), last line read " +
                     std::to_string(src.line_no));
  }
  // Unlike the e-v tables, a negative field is accepted here: only zero and NaN are refused, since
  // the field is a divisor.
  for (int k = 1; k <= n; ++k) {
    // The mobility is velocity / field, interpolated in distance.
    if (prof(k, 2) == 0.0 || std::isnan(prof(k, 2)))
      file_fault(rd.out, card, s.dvfile, "the field of point " + std::to_string(k) + " is zero");
    if (k > 1 && !(prof(k, 1) > prof(k - 1, 1)))
      file_fault(rd.out, card, s.dvfile,
                 "the distances must increase, point " + std::to_string(k) + " has " +
                     free_item(prof(k, 1)) + " after " + free_item(prof(k - 1, 1)));
  }
  s.ndvprofile = n;
  s.dvprofile = std::move(prof);
}

void card_useevprofile(DeckReader& rd, Simulation& sim) {
  const std::string card = "$useevprofile";
  MobilitySettings& s = sim.settings;
  // The competing models are cleared before any data is read, so the choice of model holds even
  // when the card returns early on a bad value.
  s.useevversust = s.useemufunc = false;
  s.useevprofile = true;
  rd.name_line(ReadKind::unkept, s.evfile);
  if (!status_read_ok(rd, rd.read(ReadKind::status, {&s.evnpoint, &s.evfiletype}))) return;
  say(rd.out, "using e-v profile :", pad(s.evfile, 200));
  if (s.evfiletype == 3 && !status_read_ok(rd, rd.read(ReadKind::status, {&s.evsplitrow})))
    return;
  // The layout is settled before the file is opened: read_ev_file sizes its table from the row
  // count, and ev_steps indexes rows 1, 2 and the split row without checks of its own.
  check_ev_layout(rd.out, card, s.evnpoint, s.evfiletype, s.evsplitrow);
  require_file(rd.out, s.evfile, "Error! Cannot find the ev file assigned $useevprofile");
  s.evtable = read_ev_file(rd.out, card, s.evfile, s.evnpoint);
  ev_steps(rd.out, card, s.evfile, s.evtable, s.evfiletype, s.evsplitrow, s.evstep1,
           s.evstep2);
}

void card_useevversust(DeckReader& rd, Simulation& sim) {
  const std::string card = "$useevversusT";
  MobilitySettings& s = sim.settings;
  s.useevprofile = s.useemufunc = false;
  s.useevversust = true;
  rd.read(ReadKind::nostatus, {&s.evtcount});
  // Both count checks must precede the allocations below, which take their size from evtcount.
  if (s.evtcount < 1)
    card_fault(rd.out, card,
               "the number of temperatures " + std::to_string(s.evtcount) + " is below 1");
  rd.require_count_in_deck(s.evtcount, "the number of temperatures");
  s.evttemp.allocate(s.evtcount);
  s.evtfile.allocate(s.evtcount);
  for (int k = 1; k <= s.evtcount; ++k) {
    rd.read(ReadKind::nostatus, {&s.evttemp(k)});
    // The tables are interpolated between neighbouring temperatures.
    if (k > 1 && !(s.evttemp(k) > s.evttemp(k - 1)))
      card_fault(rd.out, card,
                 "the temperatures must increase, temperature " + std::to_string(k) + " is " +
                     free_item(s.evttemp(k)) + " after " + free_item(s.evttemp(k - 1)));
  }
  // The names follow only after all temperatures: the deck holds the count, every temperature,
  // every file name, then one header. Name k belongs to temperature k by position.
  for (int k = 1; k <= s.evtcount; ++k) {
    rd.name_line(ReadKind::unkept, s.evtfile(k));
    say(rd.out, "using e-v profileT :", pad(s.evtfile(k), 200));
  }
  // One header serves all files, so each must have the same row count, file type and split row.
  if (!read_ev_header(rd, s)) return;
  check_ev_layout(rd.out, card, s.evnpoint, s.evfiletype, s.evsplitrow);

  // Indexed by column, row and temperature; the columns are field, velocity and velocity / field
  // as read_ev_file builds them.
  s.evttable.allocate(3, s.evnpoint, s.evtcount);
  for (int k = 1; k <= s.evtcount; ++k) {
    const std::string& name = s.evtfile(k);
    require_file(rd.out, name, "Error! Cannot find the ev file assigned $useevversusT");
    const Array2<double> t = read_ev_file(rd.out, card, name, s.evnpoint);
    // Each file is first checked for its own spacing; evstep1 and evstep2 are overwritten on every
    // pass. For type 1 they are left alone, and the files may have different field columns.
    ev_steps(rd.out, card, name, t, s.evfiletype, s.evsplitrow, s.evstep1, s.evstep2);
    for (int r = 1; r <= s.evnpoint; ++r) {
      // Uniformly spaced files share one field column, whose steps the
      // element mobility takes from the last file.
      if (k > 1 && s.evfiletype != 1) {
        // The smaller step sets the tolerance for type 3, so that rows in the finely spaced part
        // are not judged by the coarse step. With steps of 100 and 1000 a field may differ from
        // the first file's by at most 1.
        const double step = s.evfiletype == 3 ? std::min(s.evstep1, s.evstep2) : s.evstep1;
        if (std::abs(t(1, r) - s.evttable(1, r, 1)) > kUniformTolerance * step)
          file_fault(rd.out, card, name,
                     "the field of row " + std::to_string(r) + " differs from that of " +
                         trim_right(s.evtfile(1)) + "; uniformly spaced files must share " +
                         "their field column");
      }
      // The first file is stored without comparison and becomes the reference for all later ones,
      // so the files must be handled in ascending order of k.
      for (int c = 1; c <= 3; ++c) s.evttable(c, r, k) = t(c, r);
    }
  }
}

// ------------------------------------------------------ per-region models

void card_usefieldmufunc(DeckReader& rd, Simulation& sim) {
  MobilitySettings& s = sim.settings;
  rd.require_totalregion_before("$usemunpfunc");
  const int n = std::max(0, sim.settings.ntotalregion);
  s.usefieldmufunc = true;
  s.fieldmupar.allocate(8, n);
  s.fieldmutype.allocate(n);
  const RowError err = row_error_for("$usefieldmufunc", 2);
  for (int i = 1; i <= n; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    // The code alone is read first because it decides how many values the row must hold. The
    // second read takes the same row from its start, which is why the code is again its first
    // target.
    if (rd.row_values(err, i, {&s.fieldmutype(i)}) != 0) rd.row_error(err, i);
    const int code = s.fieldmutype(i);
    if (code == 1 || code == 11 || code == 2 || code == 21) {
      const int st = rd.row_values(err, i,
                                   {&s.fieldmutype(i), &s.fieldmupar(1, i), &s.fieldmupar(2, i),
                                    &s.fieldmupar(3, i), &s.fieldmupar(4, i)});
      write_record(rd.out, "('use field dependent munp',I4,' layer, ',I4,1X,4(E12.5,1X))",
                   {i, code, s.fieldmupar(1, i), s.fieldmupar(2, i), s.fieldmupar(3, i),
                    s.fieldmupar(4, i)});
      // The status is tested after the echo, so the output shows what was read from a bad row
      // before the run reports it.
      if (st != 0) rd.row_error(err, i);
    } else {
      say(rd.out, "Warning: $usefieldmufunc region", i, "has the type code", code,
          "so its mobility is 0");
    }
  }
}

void card_usemutfactor(DeckReader& rd, Simulation& sim) {
  const std::string card = "$usemuTfactor";
  MobilitySettings& s = sim.settings;
  s.usemutfactor = true;
  say(rd.out, "Using mu with T factor");
  const RowError err1 = row_error_for(card, 1);
  rd.read_row();
  rd.row_check(err1, 0);
  // The 0 stands in the place of a region number, since this line belongs to no region.
  if (rd.row_values(err1, 0, {&s.Tmode}) != 0) return;

  if (s.Tmode == 1 || s.Tmode == 2) {
    // Mode 1 has one pair of reference temperature and exponent, mode 2 has two. The check below
    // steps by two and so looks at c1 in mode 1 and at c1 and c3 in mode 2; the exponents may have
    // any sign.
    const int nc = s.Tmode == 1 ? 2 : 4;
    s.mutfactor.allocate(8);
    std::vector<ListTarget> targets{&s.Tmode};
    for (int k = 1; k <= nc; ++k) targets.emplace_back(&s.mutfactor(k));
    const int st = rd.row_values(err1, 0, targets);
    std::vector<FmtValue> echo{s.Tmode};
    for (int k = 1; k <= nc; ++k) echo.emplace_back(s.mutfactor(k));
    write_record(rd.out, "('Tmode=',I4,8(ES14.5E3,1X))", echo);
    if (st != 0) return;
    // The factor is (T / c1)^c2 (and (T / c3)^c4 for holes in mode 2).
    for (int k = 1; k < nc; k += 2)
      if (!(s.mutfactor(k) > 0.0))
        card_fault(rd.out, card,
                   "the reference temperature c" + std::to_string(k) + " = " +
                       free_item(s.mutfactor(k)) + " K must be positive");
  } else if (s.Tmode == 3) {
    // Mode 3 replaces the single set by four values per region, one row each, and leaves mutfactor
    // untouched.
    const int n = std::max(0, sim.settings.ntotalregion);
    s.mutfactorregion.allocate(4, n);
    const RowError err2 = row_error_for(card, 2);
    for (int i = 1; i <= n; ++i) {
      const int st = rd.row(err2, i,
                            {&s.mutfactorregion(1, i), &s.mutfactorregion(2, i),
                             &s.mutfactorregion(3, i), &s.mutfactorregion(4, i)});
      write_record(rd.out, "(4(ES14.5E3,1X))",
                   {s.mutfactorregion(1, i), s.mutfactorregion(2, i), s.mutfactorregion(3, i),
                    s.mutfactorregion(4, i)});
      if (st != 0) rd.row_error(err2, i);
    }
  }
}

void card_usemubydopet(DeckReader& rd, Simulation& sim) {
  const std::string card = "$usemubydopeT";
  MobilitySettings& s = sim.settings;
  rd.require_totalregion_before("$usemubydopeT");
  const int n = std::max(0, sim.settings.ntotalregion);
  s.usemubydopet = true;
  write_record(rd.out, "('mobility by func rate consideration is turned on')", {});
  // Sized for more coefficients than the longest code uses, which is 12; the entries beyond a
  // region's count are not written by this card.
  s.mubydopepar.allocate(20, n);
  s.mubydopetype.allocate(n);
  const RowError err = row_error_for(card, 2);
  for (int i = 1; i <= n; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    if (rd.row_values(err, i, {&s.mubydopetype(i)}) != 0) rd.row_error(err, i);
    const int code = s.mubydopetype(i);
    // A code that mubydopet_count does not list gives 0: the row is then echoed with its code
    // alone, and no coefficient is read or checked.
    const int k = mubydopet_count(code);
    int st = 0;
    if (k > 0) {
      std::vector<ListTarget> targets{&s.mubydopetype(i)};
      for (int c = 1; c <= k; ++c) targets.emplace_back(&s.mubydopepar(c, i));
      st = rd.row_values(err, i, targets);
    }
    std::vector<FmtValue> echo{code};
    for (int c = 1; c <= k; ++c) echo.emplace_back(s.mubydopepar(c, i));
    write_record(rd.out, "(I5,2000(ES14.5E3,1X))", echo);
    if (st != 0) rd.row_error(err, i);
    // Runs after the status test, so the coefficients are complete. For code 2 it tests c3 and c7
    // of the eight. The negated comparison refuses NaN along with zero and negative values.
    for (int c : mubydopet_divisors(code))
      if (!(s.mubydopepar(c, i) > 0.0))
        card_fault(rd.out, card,
                   "region " + std::to_string(i) + ", code " + std::to_string(code) +
                       ": the coefficient c" + std::to_string(c) + " = " +
                       free_item(s.mubydopepar(c, i)) + " divides and must be positive");
  }
}

}  // namespace semitri
