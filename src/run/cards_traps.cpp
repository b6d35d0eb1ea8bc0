// Trap cards: discrete trap levels ($traps, $usetraps, $multitraps,
// $usemultitraps) and Gaussian trap distributions ($gaussiantraps).
//
// Every table is (region, level): the region number first. A row is read per
// region; its values are echoed as soon as they are taken, and a row whose
// values cannot all be taken stops the run after its echo.
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

constexpr double kDiscreteTauDefault = 1e200;  // s
constexpr double kGaussTauDefault = 1e20;      // s
constexpr double kGaussWidthDefault = 0.01;    // eV

constexpr const char* kTrapsLayout = "(ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3)";
constexpr const char* kMultiOneLayout =
    "(12(ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X))";
constexpr const char* kMultiLayout =
    "(12(ES14.5E3,1X,F8.3,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X))";
constexpr const char* kGaussOneLayout =
    "(I4,1X,ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3)";
constexpr const char* kGaussTwoLayout =
    "(ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3,1X,"
    "ES14.5E3,1X,F6.1,1X,F4.1,1X,ES14.5E3,1X,ES14.5E3,1X,ES14.5E3)";

// The messages of the discrete-trap cards name $traps, whichever spelling
// was used.
RowError discrete_row_error() { return row_error_for("$traps", 2); }
RowError discrete_read_error() { return row_error_for("$traps or $usetraps", 3); }
RowError gauss_row_error() { return row_error_for("$gaussiantraps", 2); }
RowError gauss_read_error() {
  return RowError{"Error! The program has not finished reading $gaussiantraps or Usually you "
                  "may missed some layer data",
                  3};
}

// Takes the values of the row just read (a status read) without stopping,
// so that the echo can come first.
int take_row_values(DeckReader& rd, std::span<const ListTarget> targets) {
  const int st = list_read_row(rd.row_buffer(), targets);
  rd.status = st;
  return st;
}

// The stop of a row whose values could not all be taken. A full row buffer
// means the line may have been cut at its 200th character, which is a
// common reason for a row that comes up short; say so.
[[noreturn]] void row_values_failed(DeckReader& rd, const RowError& err, int region) {
  if (static_cast<int>(rd.row_buffer().size()) >= kRowWidth)
    say(rd.out, "Only the first " + std::to_string(kRowWidth) +
                    " characters of a row are read; row " + std::to_string(region) +
                    " fills them all");
  rd.row_error(err, region);
}

[[noreturn]] void refuse_level(DeckReader& rd, int region, int level, const char* what) {
  stop_run(rd.out,
           {"In " + rd.card + ", region " + std::to_string(region) + ", level " +
            std::to_string(level) + ": the " + what + " should be larger than 0, Program stop"},
           1);
}

// A level with non-zero density divides by its degeneracy (n1 = Nc/g,
// p1 = Nv/g) and by its lifetimes (the denominator of its recombination
// rate): all three must be positive. A level with zero density is off; only
// its degeneracy may still be used (by a Gaussian occupancy table).
void check_level(DeckReader& rd, int region, int level, bool on, bool degen_used,
                 double degen, double taun, double taup) {
  if ((on || degen_used) && !(degen > 0))
    refuse_level(rd, region, level, "degeneracy factor");
  if (!on) return;
  if (!(taun > 0)) refuse_level(rd, region, level, "electron lifetime");
  if (!(taup > 0)) refuse_level(rd, region, level, "hole lifetime");
}

// ------------------------------------------------------------ discrete traps

void create_discrete_tables(TrapSettings& t, int nregion, int nlevel) {
  const int n = nregion > 0 ? nregion : 0;
  const int m = nlevel > 0 ? nlevel : 0;
  for (auto* a : {&t.trapdensity, &t.trapenergy, &t.trapdegen, &t.traptaun, &t.traptaup})
    a->allocate(n, m);
  t.trapdegen.fill(1.0);
  t.traptaun.fill(kDiscreteTauDefault);
  t.traptaup.fill(kDiscreteTauDefault);
}

// One row per region: density, energy, degeneracy, electron lifetime, hole
// lifetime of level 1, then of level 2, ... on the one row.
void read_discrete_rows(DeckReader& rd, Settings& s, const char* layout) {
  const int nlevel = s.ntraplevel;
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(discrete_row_error(), i);
    std::vector<ListTarget> targets;
    std::vector<FmtValue> echo;
    targets.reserve(5 * static_cast<size_t>(nlevel));
    for (int k = 1; k <= nlevel; ++k) {
      targets.insert(targets.end(), {&s.trapdensity(i, k), &s.trapenergy(i, k),
                                     &s.trapdegen(i, k), &s.traptaun(i, k),
                                     &s.traptaup(i, k)});
    }
    if (nlevel < 1) continue;  // the row is read, nothing is taken from it
    const int st = take_row_values(rd, targets);
    for (int k = 1; k <= nlevel; ++k)
      echo.insert(echo.end(), {s.trapdensity(i, k), s.trapenergy(i, k), s.trapdegen(i, k),
                               s.traptaun(i, k), s.traptaup(i, k)});
    write_record(rd.out, layout, echo);
    if (st != 0) row_values_failed(rd, discrete_read_error(), i);
    for (int k = 1; k <= nlevel; ++k)
      check_level(rd, i, k, s.trapdensity(i, k) != 0.0, false, s.trapdegen(i, k),
                  s.traptaun(i, k), s.traptaup(i, k));
  }
}

// The count line of $multitraps and $gaussiantraps: a row whose first value
// is the count. A line that is a card, or that holds no value, stops with the
// card's message alone; a value that cannot be converted leaves the deck
// status positive for the first row check to catch.
void read_count_line(DeckReader& rd, const std::string& word, int& count) {
  const RowError err = row_error_for(word, 1);
  rd.read_row();
  rd.row_check(err, 0);
  rd.row_values(err, 0, {&count});
}

// ------------------------------------------------------------ Gaussian traps

void create_gauss_tables(TrapSettings& t, int nregion, int nlevel) {
  const int n = nregion > 0 ? nregion : 0;
  t.gtraptype.allocate(n);
  for (auto* a : {&t.gtrapdensity, &t.gtrapenergy, &t.gtrapwidth, &t.gtrapdegen, &t.gtraptaun,
                  &t.gtraptaup})
    a->allocate(n, nlevel);
  t.gtrapwidth.fill(kGaussWidthDefault);
  t.gtrapdegen.fill(1.0);
  t.gtraptaun.fill(kGaussTauDefault);
  t.gtraptaup.fill(kGaussTauDefault);
}

// Type codes for which an occupancy table is built from the first level's
// width and degeneracy.
bool gauss_type_has_table(int code) {
  switch (code) {
    case 1: case 2: case 11: case 12: case 21: case 22:
      return true;
    default:
      return false;
  }
}

}  // namespace

void card_usetraps(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("traps");
  s.usetraps = true;
  s.ntraplevel = 1;
  create_discrete_tables(s, s.ntotalregion, 1);
  say(rd.out, "Use traps model");
  read_discrete_rows(rd, s, kTrapsLayout);
}

void card_multitraps(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("multi traps");
  s.usetraps = true;
  read_count_line(rd, "$multitraps", s.ntraplevel);
  // The level count sizes the per-node trap arrays and every loop over the
  // levels: 0 levels leave them empty (each region's row is read and
  // ignored), a negative count is no count.
  if (s.ntraplevel < 0)
    stop_run(rd.out,
             {"In " + rd.card + ", the number of trap levels is " +
              std::to_string(s.ntraplevel) + "; it should be at least 0, Program stop"},
             1);
  // Each region row that follows holds five values per level: the tables
  // are sized once the count is known to fit in the deck.
  rd.require_count_in_deck(s.ntraplevel, "the trap level number");
  create_discrete_tables(s, s.ntotalregion, s.ntraplevel);
  read_discrete_rows(rd, s, s.ntraplevel == 1 ? kMultiOneLayout : kMultiLayout);
}

void card_gaussiantraps(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("traps");
  s.gaussiantraps = true;
  read_count_line(rd, "$gaussiantraps", s.ngausstrap);
  if (s.ngausstrap != 1 && s.ngausstrap != 2)
    stop_run(rd.out, {"error number of gaussiantrap levels",
                      "Error in $gaussiantraps (deck line " + std::to_string(rd.line_no) +
                          "): the level number " + std::to_string(s.ngausstrap) +
                          " must be 1 or 2"},
             1);
  // A second card replaces the tables of the first.
  create_gauss_tables(s, s.ntotalregion, s.ngausstrap);

  const int nlevel = s.ngausstrap;
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(gauss_row_error(), i);
    std::vector<ListTarget> targets{&s.gtraptype(i)};
    for (int k = 1; k <= nlevel; ++k)
      targets.insert(targets.end(), {&s.gtrapdensity(i, k), &s.gtrapenergy(i, k),
                                     &s.gtrapwidth(i, k), &s.gtrapdegen(i, k),
                                     &s.gtraptaun(i, k), &s.gtraptaup(i, k)});
    const int st = take_row_values(rd, targets);
    std::vector<FmtValue> echo;
    if (nlevel == 1) echo.emplace_back(s.gtraptype(i));
    for (int k = 1; k <= nlevel; ++k)
      echo.insert(echo.end(), {s.gtrapdensity(i, k), s.gtrapenergy(i, k), s.gtrapwidth(i, k),
                               s.gtrapdegen(i, k), s.gtraptaun(i, k), s.gtraptaup(i, k)});
    write_record(rd.out, nlevel == 1 ? kGaussOneLayout : kGaussTwoLayout, echo);
    if (st != 0) row_values_failed(rd, gauss_read_error(), i);
    for (int k = 1; k <= nlevel; ++k)
      check_level(rd, i, k, s.gtrapdensity(i, k) != 0.0,
                  k == 1 && gauss_type_has_table(s.gtraptype(i)), s.gtrapdegen(i, k),
                  s.gtraptaun(i, k), s.gtraptaup(i, k));
  }
}

}  // namespace semitri
