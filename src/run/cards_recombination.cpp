// Recombination, impact-ionisation and lifetime cards: the switches of the
// recombination terms and their per-region coefficients.
//
// A per-region card reads one row per region; the row's values are echoed as
// soon as they are taken, and a row whose values cannot all be taken stops
// the run after its echo.
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

constexpr int kTaunrParRows = 20;  // rows of taunrfuncpar

// Takes the values of the row just read (a status read) without stopping,
// so that the echo can come first.
int take_row_values(DeckReader& rd, std::span<const ListTarget> targets) {
  const int st = list_read_row(rd.row_buffer(), targets);
  rd.status = st;
  return st;
}
int take_row_values(DeckReader& rd, std::initializer_list<ListTarget> targets) {
  return take_row_values(rd, std::span<const ListTarget>(targets.begin(), targets.size()));
}

// The rows of a per-region card: a card line where a row is expected stops
// with the card's message and the row number; the values are taken (`take`
// returns the read status), echoed (`echo`), and a failed read stops with the
// message in the card's form; `check` then tests the row's values.
template <class Take, class Echo, class Check>
void read_region_rows(DeckReader& rd, int nregion, const std::string& word, int read_form,
                      Take take, Echo echo, Check check) {
  const RowError dollar = row_error_for(word, 2);
  const RowError failed = row_error_for(word, read_form);
  for (int i = 1; i <= nregion; ++i) {
    rd.read_row();
    rd.row_check(dollar, i);
    const int st = take(i);
    echo(i);
    if (st != 0) rd.row_error(failed, i);
    check(i);
  }
}

void no_check(int) {}

// Coefficients taken by each lifetime-function code; 0 for a code that is
// not a lifetime function.
int taunr_coefficient_count(int code) {
  switch (code) {
    case 1: return 3;
    case 2: return 5;
    case 3: return 4;
    case 4: return 8;
    case 13: return 6;
    case 24: return 12;
    case 31: return 4;
    case 41: return 8;
    case 131: return 6;
    case 241: return 12;
    default: return 0;
  }
}

// The coefficients of a lifetime function that must be positive: the
// lifetimes themselves (the prefactors, and both limits a and b of a doping
// law, so that the law stays between two positive lifetimes), the reference
// temperatures (T / Tref) and the reference densities (N / r) that the
// function divides by.
struct PositiveCoefficient {
  int index;
  const char* what;
};

std::vector<PositiveCoefficient> taunr_positive_coefficients(int code) {
  static const PositiveCoefficient law_n[] = {{1, "the high-density lifetime"},
                                              {2, "the low-density lifetime"},
                                              {3, "the reference density"}};
  std::vector<PositiveCoefficient> p;
  auto law = [&](int first) {
    for (const auto& c : law_n) p.push_back({c.index + first - 1, c.what});
  };
  switch (code) {
    case 1:
      p = {{1, "the lifetime"}, {3, "the reference temperature"}};
      break;
    case 2:
      p = {{1, "the electron lifetime"}, {2, "the hole lifetime"},
           {5, "the reference temperature"}};
      break;
    case 3: case 31:
      law(1);
      break;
    case 4: case 41:
      law(1);
      law(5);
      break;
    case 13: case 131:
      law(1);
      p.push_back({5, "the reference temperature"});
      break;
    case 24: case 241:
      law(1);
      p.push_back({5, "the reference temperature"});
      law(7);
      p.push_back({11, "the reference temperature"});
      break;
    default:
      break;
  }
  return p;
}

}  // namespace

void card_recombine(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("recombine coefficient");
  s.recombine = true;
  read_region_rows(
      rd, s.ntotalregion, "$recombine", 3,
      [&](int i) { return take_row_values(rd, {&s.radcoef(i)}); },
      [&](int i) { write_record(rd.out, "(ES14.5E3,1X)", {s.radcoef(i)}); }, no_check);
}

void card_useauger(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("Auger coefficient");
  s.useauger = true;
  read_region_rows(
      rd, s.ntotalregion, "$UseAuger", 3,
      [&](int i) { return take_row_values(rd, {&s.augercoef(i)}); },
      [&](int i) {
        write_record(rd.out, "(\"Auger Coefficient = \",ES14.5E3,1X)", {s.augercoef(i)});
      },
      no_check);
}

void card_ifschockley(DeckReader& rd, Simulation& sim) {
  sim.settings.ifshockley = true;
  say(rd.out, "Program will consider the Shockley Read Hall Recombination");
}

void card_ifdynarecombine(DeckReader& rd, Simulation& sim) {
  sim.settings.nodynarecombine = false;
  write_record(rd.out, "('Use dynamic recombination function ')", {});
}

void card_usenonraugrasheat(DeckReader& rd, Simulation& sim) {
  sim.settings.usenonraugrasheat = true;
  say(rd.out, "The program will use nonradiative and Auger recombination as the heat source");
}

void card_ifimpact_ion(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("impact ionization rate");
  s.ifimpaction = true;
  write_record(rd.out, "('impact ionization rate consideration is turned on')", {});
  read_region_rows(
      rd, s.ntotalregion, "$ifimpact_ion", 2,
      [&](int i) {
        return take_row_values(rd, {&s.impactpar(1, i), &s.impactpar(2, i), &s.impactpar(3, i),
                                    &s.impactpar(4, i), &s.impactpar(5, i),
                                    &s.impactpar(6, i)});
      },
      [&](int i) {
        std::vector<FmtValue> v;
        for (int c = 1; c <= 6; ++c) v.emplace_back(s.impactpar(c, i));
        // One value per line: the layout reverts onto a new record.
        write_record(rd.out, "(ES14.5E3,1X)", v);
      },
      [&](int i) {
        // The critical fields b_n and b_p enter as (b / E)^c: a negative one
        // gives no number for a fractional exponent and a rate that grows
        // without bound for a whole one.
        for (int c : {2, 5})
          if (s.impactpar(c, i) < 0)
            stop_run(rd.out,
                     {"In $ifimpact_ion, region " + std::to_string(i) + ": " +
                      (c == 2 ? "b_n" : "b_p") + " should not be negative, Program stop"},
                     1);
      });
}

void card_usetaunrbyfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("$usetaunrbyfunc");
  s.usetaunrbyfunc = true;
  write_record(rd.out, "('taunr by func rate consideration is turned on')", {});
  // A second card replaces the tables of the first.
  const int n = s.ntotalregion > 0 ? s.ntotalregion : 0;
  s.taunrfuncpar.allocate(kTaunrParRows, n);
  s.taunrfunctype.allocate(n);
  read_region_rows(
      rd, s.ntotalregion, "$usetaunrbyfunc", 2,
      [&](int i) {
        int st = take_row_values(rd, {&s.taunrfunctype(i)});
        const int k = taunr_coefficient_count(s.taunrfunctype(i));
        if (st == 0 && k > 0) {
          // The row again from its start: the code, then its coefficients.
          std::vector<ListTarget> t{&s.taunrfunctype(i)};
          for (int c = 1; c <= k; ++c) t.emplace_back(&s.taunrfuncpar(c, i));
          st = take_row_values(rd, t);
        }
        return st;
      },
      [&](int i) {
        std::vector<FmtValue> v{s.taunrfunctype(i)};
        const int k = taunr_coefficient_count(s.taunrfunctype(i));
        for (int c = 1; c <= k; ++c) v.emplace_back(s.taunrfuncpar(c, i));
        write_record(rd.out, "(I5,200(ES14.5E3,1X))", v);
      },
      [&](int i) {
        const int code = s.taunrfunctype(i);
        for (const auto& c : taunr_positive_coefficients(code))
          if (!(s.taunrfuncpar(c.index, i) > 0))
            stop_run(rd.out,
                     {"In $usetaunrbyfunc, region " + std::to_string(i) + " (type " +
                      std::to_string(code) + "): c" + std::to_string(c.index) + ", " +
                      c.what + ", should be larger than 0, Program stop"},
                     1);
      });
}

void card_usedynataunrfunc(DeckReader& rd, Simulation& sim) {
  sim.settings.usedynataunrfunc = true;
  say(rd.out,
      "The function of dyna taun and taup is activated. Be sure to run 2D-zorv-dyna.exe and "
      "compile libupdatetaunr");
}

}  // namespace semitri
