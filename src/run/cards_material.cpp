// Cards of the material parameters: the fifteen basic parameters of every
// region ($parameters), alloy broadening ($DoEalloyfluc), random seeding
// regions ($RandomizedR), polarization, electron affinity and the switch to
// the external parameter module.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Values of the row buffer taken by a read without a status: a row that
// comes up short or holds a value that cannot be converted ends the run.
// With a row-error message the short row is the card's row error, otherwise
// (and for a bad value) the read-error report.
void row_values_nostatus(DeckReader& rd, std::span<const ListTarget> targets,
                         const RowError* err = nullptr, int number = 0) {
  const int st = list_read_row(rd.row_buffer(), targets);
  if (st < 0 && err != nullptr) rd.row_error(*err, number);
  if (st != 0) rd.read_error();
}

// Reals that follow an alloy-fluctuation code on its row.
int alloy_reals(int code) {
  switch (code) {
    case 2: return 1;
    case 3: return 2;
    case 11: case 13: case 21: case 23: return 3;
    case 12: case 22: case 31: case 33: return 6;
    case 32: return 12;
    case 41: return 8;
    default: return 0;
  }
}

// Reals per echo line of an alloy-fluctuation code.
int alloy_echo_width(int code) {
  switch (code) {
    case 11: case 13: case 21: case 23: return 3;
    case 12: case 22: case 31: case 33: case 41: return 6;
    case 32: return 12;
    default: return 2;
  }
}

// The stop of a region number outside 1..ntotalregion read by $RandomizedR.
void check_random_region(DeckReader& rd, int region, int ntotalregion, const std::string& where) {
  if (region < 1 || region > ntotalregion) {
    say(rd.out, "Error in $RandomizedR, " + where + ": region", region,
        "is not between 1 and", ntotalregion, ", Program stop");
    stop_run(1);
  }
}

// Reads row i of a table of one row per region; a deck that ends short of
// the rows stops naming the card and the counts of rows needed and found.
void read_region_row(DeckReader& rd, const char* card, int nregion, int i) {
  rd.read_row(kRowWidth, ReadKind::status);
  if (rd.status == 0) return;
  say(rd.out, std::string("Error! ") + card + " needs one row per region, " +
                  std::to_string(nregion) + " rows for $totalregion " + std::to_string(nregion) +
                  ", and the deck ends after " + std::to_string(i - 1) +
                  (i - 1 == 1 ? " row" : " rows"));
  rd.read_error();
}

}  // namespace

constexpr double kMaxPlausibleDoping = 1e22;  // cm^-3

void card_parameters(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("ranges");
  rd.markers.parameters = true;
  const RowError e2 = row_error_for("$parameters", 2);
  const RowError e3 = row_error_for("$parameters", 3);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    read_region_row(rd, "$parameters", s.ntotalregion, i);
    rd.row_check(e2, i);
    if (rd.row_values(e3, i,
                      {&s.doping(i), &s.dopantenergy(i), &s.bandgap(i), &s.dielectric(1, i),
                       &s.dielectric(2, i), &s.offsetratio(i), &s.effmass(1, i),
                       &s.effmass(2, i), &s.effmass(3, i), &s.effmass(4, i),
                       &s.fixedcharge(i), &s.mun(i), &s.mup(i), &s.taun(i), &s.taup(i)}) != 0)
      rd.row_error(e3, i);
    write_record(rd.out,
                 "(ES14.5E3,1X,F6.1,1X,F7.3,1X,F7.3,1X,F7.3,1X,F6.4,4(1X,F6.3),1X,ES14.5E3,1X,"
                 "F8.3,1X,F8.3,2(1X,ES14.5E3))",
                 {s.doping(i), s.dopantenergy(i), s.bandgap(i), s.dielectric(1, i),
                  s.dielectric(2, i), s.offsetratio(i), s.effmass(1, i), s.effmass(2, i),
                  s.effmass(3, i), s.effmass(4, i), s.fixedcharge(i), s.mun(i), s.mup(i),
                  s.taun(i), s.taup(i)});
    // A solid holds some 5e22 atoms per cm^3: a doping above 1e22 is most
    // likely a slip of the exponent. It runs, with a word.
    if (std::abs(s.doping(i)) > kMaxPlausibleDoping)
      say(rd.out, "Warning: $parameters row " + std::to_string(i) + ": the doping " +
                      free_item(s.doping(i)) + " cm^-3 is above 1e22 cm^-3, more than a solid "
                      "has room for; check its exponent");
    const char* fault = nullptr;
    if (s.effmass(1, i) <= 0 || s.effmass(2, i) <= 0)
      fault = "th The electron effective mass should be larger than 0";
    else if (s.effmass(3, i) <= 0)
      fault = "th The heavy effective mass should be larger than 0";
    else if (s.effmass(4, i) <= 0)
      fault = "th The light hole effective mass should be larger than 0";
    else if (s.taun(i) <= 1e-20)
      fault = "th The taun should be larger than 1.0e-20, and positive";
    else if (s.taup(i) <= 1e-20)
      fault = "th The taup should be larger than 1.0e-20, and positive";
    else if (s.dielectric(1, i) <= 0)
      fault = "th The dielectric constant x should be larger than 0";
    else if (s.dielectric(2, i) <= 0)
      fault = "th The dielectric constant z should be larger than 0";
    if (fault != nullptr) {
      say(rd.out, "In the ", i, fault);
      stop_run(rd.out, {"Error in $parameters: row " + std::to_string(i) + " (region " +
                        std::to_string(i) + ", deck line " + std::to_string(rd.line_no) + ")"},
               1);
    }
    s.dielectric(1, i) *= kEps0;
    s.dielectric(2, i) *= kEps0;
  }
}

void card_doealloyfluc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("ranges");
  s.doealloyfluc = true;
  const RowError e3 = row_error_for("$DoEalloyfluc", 3);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    const std::string& row = rd.read_row(kRowWidth, ReadKind::status);
    // A card line where a row was expected is the card's row error, as a
    // failed line read is.
    if (rd.status != 0 || (!row.empty() && row[0] == '$')) rd.row_error(e3, i);
    const ListTarget code_target[] = {&s.alloytype(i)};
    row_values_nostatus(rd, code_target, &e3, i);
    const int code = s.alloytype(i);
    const int k = alloy_reals(code);
    // A region's parameters beyond its code's count stay 0, also when an
    // earlier card gave the region a longer code.
    for (int j = 1; j <= 12; ++j) s.alloypar(j, i) = 0.0;
    std::vector<ListTarget> targets{&s.alloytype(i)};
    for (int j = 1; j <= k; ++j) targets.emplace_back(&s.alloypar(j, i));
    row_values_nostatus(rd, targets, &e3, i);
    std::vector<FmtValue> echo{code};
    for (int j = 1; j <= k; ++j) echo.emplace_back(s.alloypar(j, i));
    write_record(rd.out,
                 "(I4,1X," + std::to_string(alloy_echo_width(code)) + "(ES14.5E3,1X))", echo);
  }
}

void card_randomizedr(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("$RandomizedR");
  s.randomizedr = true;
  say(rd.out, "Some region will be a random seeding region");

  int unused = 0;
  rd.read_row(kRowWidth, ReadKind::unkept);
  const ListTarget head[] = {&s.nrandomregion, &unused, &s.randompar, &s.randomseed};
  row_values_nostatus(rd, head);
  rd.require_count_in_deck(s.nrandomregion, "the map number");
  rd.require_count_in_deck(s.randompar, "the number of candidate regions");
  const int nmap = std::max(0, s.nrandomregion);
  s.randommapint.allocate(5, nmap);
  s.randommappar.allocate(20, nmap);
  s.randomregionlist.allocate(std::max(0, s.randompar));
  s.randommapflag.allocate(nmap);
  // The deck's seed starts the generator, so that the random maps of the
  // material set-up are the same in every run of the deck.
  sim.rng.seed(static_cast<uint64_t>(static_cast<int64_t>(s.randomseed)));
  s.randommapflag.fill(0);

  rd.read_row(kRowBuffer, ReadKind::status);
  row_values_nostatus(rd, list_targets(s.randomregionlist.data(), std::max(0, s.randompar)));
  // Every region number drawn for a node must index the region tables.
  if (nmap > 0 && s.randompar < 1) {
    say(rd.out, "Error in $RandomizedR, the candidate region list is empty, Program stop");
    stop_run(1);
  }
  for (int j = 1; j <= s.randompar; ++j)
    check_random_region(rd, s.randomregionlist(j), s.ntotalregion,
                        "candidate " + std::to_string(j));

  for (int k = 1; k <= s.nrandomregion; ++k) {
    rd.read_row(kRowBuffer, ReadKind::status);
    const ListTarget ints[] = {&s.randommapint(1, k), &s.randommapint(2, k)};
    row_values_nostatus(rd, ints);
    const int type = s.randommapint(2, k);
    if (type >= 1 && type <= 3) {
      std::vector<ListTarget> t{&s.randommapint(1, k), &s.randommapint(2, k)};
      for (int p = 1; p <= 5; ++p) t.emplace_back(&s.randommappar(p, k));
      row_values_nostatus(rd, t);
    }
    check_random_region(rd, s.randommapint(1, k), s.ntotalregion, "map " + std::to_string(k));
  }
}

void card_polcharge(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("polarization");
  const RowError e2 = row_error_for("$polcharge", 2);
  const RowError e3 = row_error_for("$polcharge", 3);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    read_region_row(rd, "$polcharge", s.ntotalregion, i);
    rd.row_check(e2, i);
    if (rd.row_values(e3, i, {&s.polcharge(1, i), &s.polcharge(2, i)}) != 0)
      rd.row_error(e3, i);
    write_record(rd.out, "(ES14.5E3,1X,ES14.5E3)", {s.polcharge(1, i), s.polcharge(2, i)});
  }
}

void card_affinity(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("affinity");
  s.affinity = true;
  const RowError e2 = row_error_for("$affinity", 2);
  const RowError e3 = row_error_for("$affinity", 3);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    read_region_row(rd, "$affinity", s.ntotalregion, i);
    rd.row_check(e2, i);
    if (rd.row_values(e3, i, {&s.affinityreg(i)}) != 0) rd.row_error(e3, i);
    write_record(rd.out, "(ES14.5E3)", {s.affinityreg(i)});
  }
}

void card_assignparbyfunc(DeckReader& rd, Simulation& sim) {
  sim.settings.assignparbyfunc = true;
  say(rd.out, "The program will modify the parameters by the external func libmodpar.so");
}

}  // namespace semitri
