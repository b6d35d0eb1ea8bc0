// Cards of the optical generation: where the node generation rates come
// from (region rates, a generation-profile file, analytic profiles or an
// outside module) and which carriers the generation term acts on.
#include <algorithm>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

[[noreturn]] void card_fault(std::ostream& out, const std::string& card,
                             const std::string& what) {
  say(out, "Error in " + card + ": " + what);
  stop_run(1);
}

}  // namespace

void card_generation(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("generation rate");
  s.generation = true;
  say(rd.out, "Generation rate consideration is turned on");
  const RowError at_row = row_error_for("$generation", 2);
  const RowError in_row = row_error_for("$generation", 3);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(at_row, i);
    const int st = rd.row_values(in_row, i, {&s.genrate(i)});
    write_record(rd.out, "(ES14.5E3,1X)", {s.genrate(i)});
    if (st != 0) rd.row_error(in_row, i);
  }
}

void card_only_ele_gen(DeckReader& rd, Simulation& sim) {
  sim.settings.onlyelegen = true;
  say(rd.out,
      "Generation only considering electrons. Warning: current will not be consistent and "
      "system may not be neutral");
}

void card_only_hole_gen(DeckReader& rd, Simulation& sim) {
  sim.settings.onlyholegen = true;
  say(rd.out,
      "Generation only considering holes. Warning: current will not be consistent and system "
      "may not be neutral");
}

void card_usegenfunc(DeckReader& rd, Simulation& sim) {
  sim.settings.generation = sim.settings.usegenfunc = true;
  say(rd.out, "Generation rate consideration is turned on, Using plugin generation rate funcion");
}

void card_usegenspecfunc(DeckReader& rd, Simulation& sim) {
  GenerationSettings& s = sim.settings;
  s.generation = s.usegenfunc = s.usegenspecfunc = true;
  say(rd.out, "Generation rate consideration is turned on, Using plugin generation rate funcion");
}

void card_usegenfile(DeckReader& rd, Simulation& sim) {
  const std::string card = "$usegenfile";
  GenerationSettings& s = sim.settings;
  s.generation = s.usegenfile = true;
  say(rd.out, "Generation rate consideration is turned on, generation rate file");
  rd.name_line(ReadKind::unkept, s.genfile);
  const RowError err = row_error_for("'$usegenfile", 1);
  rd.read_row();
  rd.row_check(err, 0);
  // The type line has no check of its own: a value that cannot be
  // converted is an unreadable deck line.
  if (rd.row_values(err, 0, {&s.gentype}) != 0) rd.read_error();
  double* v = s.genvalues;
  int st = 0;
  if (s.gentype == 1) {
    st = rd.row_values(err, 0, {&s.gentype, &v[1], &v[2]});
    say(rd.out, s.gentype, v[1], v[2]);
  } else if (s.gentype == 2) {
    st = rd.row_values(err, 0, {&s.gentype, &v[1], &v[2], &v[3], &v[4]});
    say(rd.out, s.gentype, v[1], v[2], v[3], v[4]);
  } else {
    // Any other type reads nothing more: the file is not used and the node
    // rates stay the region rates of $generation.
    return;
  }
  if (st != 0) rd.read_error();
  // The rate is the file value divided by the photon energy h c / wavelength.
  if (!(v[2] > 0.0))
    card_fault(rd.out, card, "the wavelength " + free_item(v[2]) + " m must be positive");
}

void card_usespecgen(DeckReader& rd, Simulation& sim) {
  const std::string card = "$usespecgen";
  GenerationSettings& s = sim.settings;
  s.generation = s.usegenfunc = s.usespecgen = true;
  say(rd.out, "Generation rate, Using predesigngeneration func");
  const RowError count_err = row_error_for(card, 1);
  const RowError row_err = row_error_for(card, 2);
  rd.read_row();
  rd.row_check(count_err, 0);
  // A count that cannot be converted keeps the old one and leaves the
  // failed status to the row check of the first profile.
  rd.row_values(count_err, 0, {&s.nspecgen});
  if (s.nspecgen < 1)
    stop_run(rd.out, {"error number of $usespecgen region number",
                      "Error in $usespecgen (deck line " + std::to_string(rd.line_no) +
                          "): the profile number " + std::to_string(s.nspecgen) +
                          " must be at least 1"},
             1);
  // Each profile takes one row of the deck: a count far beyond any deck is
  // a typing error, not a table to allocate.
  if (s.nspecgen > kMaxDeckRows)
    stop_run(rd.out,
             {"Error in $usespecgen: the profile number " + std::to_string(s.nspecgen) +
              " is larger than " + std::to_string(kMaxDeckRows) + ", Program stop"},
             1);

  const int n = s.nspecgen;
  s.specgentype.allocate(n);
  for (auto* a : {&s.specgenpar1, &s.specgenpar2, &s.specgenpar3, &s.specgenpar4,
                  &s.specgenpar5, &s.specgenpar6})
    a->allocate(n);
  for (int k = 1; k <= n; ++k) {
    rd.read_row();
    rd.row_check(row_err, k);
    if (rd.row_values(row_err, k, {&s.specgentype(k)}) != 0) rd.row_error(row_err, k);
    const int type = s.specgentype(k);
    if (type < 1 || type > 3) {
      say(rd.out, "Error! unknown type setting $usespecgen in function", k);
      stop_run(1);
    }
    const int st = rd.row_values(row_err, k,
                                 {&s.specgentype(k), &s.specgenpar1(k), &s.specgenpar2(k),
                                  &s.specgenpar3(k), &s.specgenpar4(k), &s.specgenpar5(k),
                                  &s.specgenpar6(k)});
    write_record(rd.out, "(ES14.5E3,1X)",
                 {double(s.specgentype(k)), s.specgenpar1(k), s.specgenpar2(k),
                  s.specgenpar3(k), s.specgenpar4(k), s.specgenpar5(k), s.specgenpar6(k)});
    if (st != 0) rd.row_error(row_err, k);
    // p3 and p4 are the x and y lengths of the profile: each divides.
    if (!(s.specgenpar3(k) > 0.0) || !(s.specgenpar4(k) > 0.0))
      card_fault(rd.out, card,
                 "profile " + std::to_string(k) + ": the lengths p3 = " +
                     free_item(s.specgenpar3(k)) + " and p4 = " + free_item(s.specgenpar4(k)) +
                     " cm must be positive");
  }
}

}  // namespace semitri
