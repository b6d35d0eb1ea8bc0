// Cards of the time-dependent runs: the transient over time segments with
// bias and light waveforms, and the migration of mobile ions.
#include <cmath>
#include <limits>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"
#include "transient/transient.hpp"

namespace semitri {

namespace {

inline constexpr int kTimeRowWidth = 150;  // field of the transient lines

// The whole steps in a quotient, as the runs count them; false when the
// quotient is not a number or does not fit an integer.
bool whole_steps(double q, int& n) {
  if (!(std::abs(q) < 0.5 * static_cast<double>(std::numeric_limits<int>::max()))) return false;
  n = count_steps(q);
  return true;
}

// Values of a row read without a status of their own: a value that cannot
// be converted ends the run with the read-error report; a row that comes up
// short stops with the card's row message.
void row_values_nostatus(DeckReader& rd, const RowError& err, int number,
                         std::span<const ListTarget> targets) {
  const int st = list_read_row(rd.row_buffer(), targets);
  if (st > 0) rd.read_error();
  if (st < 0) rd.row_error(err, number);
}
void row_values_nostatus(DeckReader& rd, const RowError& err, int number,
                         std::initializer_list<ListTarget> targets) {
  row_values_nostatus(rd, err, number,
                      std::span<const ListTarget>(targets.begin(), targets.size()));
}

[[noreturn]] void refuse(DeckReader& rd, const std::string& text) {
  say(rd.out, text);
  stop_run(1);
}

}  // namespace

void card_solvetimestep2d(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.solvetimestep2d = true;
  say(rd.out, "calculate the 2D timestep problem");
  const RowError err_count = row_error_for("$solvetimestep2D", 1);
  const RowError err = row_error_for("$solvetimestep2D", 2);
  const std::string& row = rd.read_row(kTimeRowWidth);
  rd.row_check(err_count, 0);
  const ListTarget count[] = {&s.ntimeseg};
  const int st = list_read_row(row, count);
  rd.status = st;
  if (st == 0) rd.require_count_in_deck(s.ntimeseg, "the segment number");
  const int n = s.ntimeseg > 0 ? s.ntimeseg : 0;
  // The tables start at zero.
  for (auto* a : {&s.timesegwave, &s.timesegtarget}) a->allocate(n);
  for (auto* a : {&s.timesegdt, &s.timesegdur, &s.timesegoffset, &s.timesegamp,
                  &s.timesegfreq, &s.timesegphase})
    a->allocate(n);
  if (st != 0) rd.row_error(err_count, 0);
  if (s.ntimeseg < 0) {
    say(rd.out, "Error in $solvetimestep2D: the segment number", s.ntimeseg,
        "is negative, Program stop");
    stop_run(1);
  }

  double start = 0.0;  // the nominal start of the segment: the durations before it
  for (int k = 1; k <= n; ++k) {
    rd.read_row(kTimeRowWidth);
    // A segment whose row cannot be read in full would run on values it
    // never got: every failure of a row stops with the card's message and
    // the row number.
    int type = 0;
    if (rd.row_values(err, k, {&type}) != 0) rd.row_error(err, k);
    s.timesegwave(k) = type;
    int* target = &s.timesegtarget(k);
    double* dt = &s.timesegdt(k);
    double* dur = &s.timesegdur(k);
    double* off = &s.timesegoffset(k);
    double* amp = &s.timesegamp(k);
    double* freq = &s.timesegfreq(k);
    double* phase = &s.timesegphase(k);
    int vst = 0;
    switch (type) {
      case 1:
      case 4:
        vst = rd.row_values(err, k, {&type, target, dt, dur, off});
        break;
      case 2:
      case 3:
        vst = rd.row_values(err, k, {&type, target, dt, dur, off, amp, freq, phase});
        break;
      case 5:
      case 6:
      case 7:
      case 8:
        vst = rd.row_values(err, k, {&type, target, dt, dur, off, freq, phase});
        break;
      default:
        // Nothing more is taken from the row; the reading goes on.
        say(rd.out, "error, in solve $solvetimestep2D, steptype is not well defined.");
        continue;
    }
    if (vst != 0) rd.row_error(err, k);
    switch (type) {
      case 1:
        say(rd.out, "time step terms", k, type, *dt, *dur, *off);
        break;
      case 4:
        say(rd.out, "time step terms", k, type, *target, *dt, *dur, *off);
        break;
      case 2:
      case 3:
        say(rd.out, "time step terms", k, type, *target, *dt, *dur, *off, *amp, *freq, *phase);
        break;
      default:
        say(rd.out, "time step terms", k, type, *target, *dt, *dur, *off, *freq, *phase);
        break;
    }
    // The time advances by dt at every step of the segment.
    if (!(*dt > 0.0)) {
      say(rd.out, "Error in $solvetimestep2D: the time step of segment", k, "is", *dt,
          ", it must be positive, Program stop");
      stop_run(1);
    }
    // The segment runs about dur/dt steps: a negative duration, or a step
    // count beyond the integer range, cannot be run. A duration of 0 is a
    // segment of one step when it starts the transient, and one that the
    // time already reached skips otherwise.
    int steps = 0;
    if (!(*dur >= 0.0) || !to_int_checked(*dur / *dt, steps)) {
      say(rd.out, "Error in $solvetimestep2D: segment", k, "has the duration", *dur,
          "and the time step", *dt, ", which give no valid step count, Program stop");
      stop_run(1);
    }
    // A step that the time cannot resolve at the segment's start leaves the
    // time where it is, and the segment would never end.
    if (start + *dt == start) {
      say(rd.out, "Error in $solvetimestep2D: the time step of segment", k, "is", *dt,
          ", below the resolution of the time at the segment's start (", start,
          "s, where a step must be at least", resolution_step(start), "s), Program stop");
      stop_run(1);
    }
    start += *dur;
  }
  // A first segment of types 7 or 8 keeps the sweeps before the transient
  // in the dark.
  if (n >= 1 && (s.timesegwave(1) == 7 || s.timesegwave(1) == 8)) s.lightscale = 0.0;
}

void card_savetimestep2d(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.savetimestep2d = true;
  say(rd.out, "Save times step");
  const RowError err = row_error_for("$savetimestep2D", 1);
  rd.read_row(kTimeRowWidth);
  rd.row_check(err, 0);
  const int st = rd.row_values(err, 0, {&s.savetimestep});
  say(rd.out, "Save times step", s.savetimestep);
  // Snapshots are written every savetimestep steps.
  if (st == 0 && s.savetimestep < 1) {
    say(rd.out, "Error in $savetimestep2D: the save interval savetimestep =", s.savetimestep,
        "must be at least 1, Program stop");
    stop_run(1);
  }
}

void card_timewithtrapdetrap(DeckReader& rd, Simulation& sim) {
  sim.settings.timewithtrapdetrap = true;
  say(rd.out,
      " The program will consider the trap and detrap behavior in the time dependent solver! ");
}

void card_withionmove(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("ranges");
  s.withionmove = true;
  say(rd.out, "The program will activate the time dependent ion movement");
  const RowError err_line = row_error_for("$Withionmove", 1);
  const RowError err = row_error_for("$Withionmove", 2);
  const RowError err_region = row_error_for("$Withionmove", 3);

  // Stages.
  rd.read_row(kRowWidth);
  row_values_nostatus(rd, err_line, 0, {&s.nionstage, &s.ionmovepar2});
  // A negative count would run no migration without a word.
  if (s.nionstage < 0)
    refuse(rd, "Error in $Withionmove: the stage number " + std::to_string(s.nionstage) +
                   " is negative, Program stop");
  // One row per stage follows: the stage tables are sized once the count is
  // known to fit in the deck.
  rd.require_count_in_deck(s.nionstage, "the stage number");
  const int nst = s.nionstage;
  s.ionstagetype.allocate(nst);
  s.ionstagedur.allocate(nst);
  s.ionstagedt.allocate(nst);
  s.ionstagepar.allocate(7, nst);
  // Each stage writes its results every int(steps/ionmovepar2) steps.
  if (nst > 0 && s.ionmovepar2 < 1)
    refuse(rd, "Error in $Withionmove: the snapshot number ionmovepar2 = " +
                   std::to_string(s.ionmovepar2) + " must be at least 1, Program stop");
  for (int k = 1; k <= nst; ++k) {
    rd.read_row(kRowBuffer);
    int& type = s.ionstagetype(k);
    row_values_nostatus(rd, err, k, {&type});
    double* dur = &s.ionstagedur(k);
    double* dt = &s.ionstagedt(k);
    if (type == 1) {
      row_values_nostatus(rd, err, k, {&type, dur, dt});
    } else if (type == 2 || type == 3) {
      row_values_nostatus(rd, err, k,
                          {&type, dur, dt, &s.ionstagepar(1, k), &s.ionstagepar(2, k),
                           &s.ionstagepar(3, k)});
    } else {
      // A stage of another type would run on a duration and step it never got.
      refuse(rd, "Error in $Withionmove: stage " + std::to_string(k) + " has the type " +
                     std::to_string(type) + ", only 1, 2 and 3 are defined, Program stop");
    }
    const std::string stage = "Error in $Withionmove: stage " + std::to_string(k) + ", ";
    int steps = 0;
    if (!(*dt > 0.0)) refuse(rd, stage + "the time step must be positive, Program stop");
    if (!whole_steps(*dur / *dt, steps) || steps < 1)
      refuse(rd, stage + "the duration must hold at least one time step, Program stop");
    if (steps / s.ionmovepar2 < 1)
      refuse(rd, stage + "the stage is too short for " + std::to_string(s.ionmovepar2) +
                     " snapshots, Program stop");
    if (type == 2 || type == 3) {
      // The ramp takes int(dur/par3) voltage steps, one every int(par3/dt)
      // time steps.
      const double every = s.ionstagepar(3, k);
      int nramp = 0, cadence = 0;
      if (!(every > 0.0) || !whole_steps(*dur / every, nramp) || nramp < 1 ||
          !whole_steps(every / *dt, cadence) || cadence < 1)
        refuse(rd, stage +
                       "the time between two voltage steps must lie between the time step"
                       " and the duration, Program stop");
    }
  }

  // Species.
  rd.read_row(kRowBuffer);
  row_values_nostatus(rd, err_line, 0, {&s.nionspecies});
  if (s.nionspecies < 0)
    refuse(rd, "Error in $Withionmove: the species number " + std::to_string(s.nionspecies) +
                   " is negative, Program stop");
  // Each region row that follows holds two values per species: the species
  // tables are sized once the count is known to fit in the deck.
  rd.require_count_in_deck(s.nionspecies, "the species number");
  const int nsp = s.nionspecies;
  s.ionsign.allocate(nsp);
  {
    std::vector<ListTarget> t;
    t.emplace_back(&s.nionspecies);
    for (int j = 1; j <= nsp; ++j) t.emplace_back(&s.ionsign(j));
    row_values_nostatus(rd, err_line, 0, t);
  }
  for (int j = 1; j <= nsp; ++j) {
    const double m = std::abs(s.ionsign(j));
    if (!(m <= sp(1.01) && m >= sp(0.99)))
      refuse(rd, "The sign of ion type can only be either +1.0 or -1.0, Program stop");
    s.ionsign(j) /= m;
  }

  // Regions: the type, then the initial density and the mobility of each
  // species.
  const int nreg = s.ntotalregion > 0 ? s.ntotalregion : 0;
  s.ionregtype.allocate(nreg);
  s.ionregpar1.allocate(nreg, nsp);
  s.ionregpar2.allocate(nreg, nsp);
  s.ionregpar3.allocate(nreg, nsp);
  for (int i = 1; i <= nreg; ++i) {
    rd.read_row(kRowBuffer, ReadKind::status);
    if (rd.status != 0) {
      say(rd.out, "The missed layer is ", i);
      stop_run(rd.out, {"Error in $Withionmove: the deck ends before region row " +
                        std::to_string(i) + " of the ion table"},
               1);
    }
    row_values_nostatus(rd, err_region, i, {&s.ionregtype(i)});
    const int type = s.ionregtype(i);
    // A region of another type would get no ion values at all.
    if (type != 1 && type != 2)
      refuse(rd, "Error in $Withionmove: region " + std::to_string(i) + " has the type " +
                     std::to_string(type) + ", only 1 and 2 are defined, Program stop");
    std::vector<ListTarget> t;
    int skip = 0;
    t.emplace_back(&skip);
    for (int j = 1; j <= nsp; ++j) {
      t.emplace_back(&s.ionregpar1(i, j));
      t.emplace_back(&s.ionregpar2(i, j));
    }
    row_values_nostatus(rd, err_region, i, t);
    std::vector<FmtValue> v;
    v.emplace_back(type);
    for (int j = 1; j <= nsp; ++j) {
      v.emplace_back(s.ionregpar1(i, j));
      v.emplace_back(s.ionregpar2(i, j));
    }
    write_record(rd.out, "(\" Type= \",I4,1X,100(ES14.5E3,1X))", v);
    // A negative mobility turns diffusion into its reverse, which no step
    // can follow.
    for (int j = 1; j <= nsp; ++j)
      if (!(s.ionregpar2(i, j) >= 0.0))
        refuse(rd, "Error in $Withionmove: region " + std::to_string(i) + ", species " +
                       std::to_string(j) + " has the ion mobility " +
                       free_item(s.ionregpar2(i, j)) + ", it must not be negative, Program stop");
  }
}

void card_ionmovewithpoisson(DeckReader& rd, Simulation& sim) {
  sim.settings.ionmovewithpoisson = true;
  say(rd.out, "Time dependent Ion Drift-diffusion solver coupled with Poisson and DD");
}

void card_ionmovewithpatdt(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.ionmovewithpoisson = true;
  rd.read_row(kRowBuffer);
  row_values_nostatus(rd, row_error_for("$IonMovewithPatDt", 1), 0, {&s.ionpatdt});
  say(rd.out, "Time dependent Ion Drift-diffusion solver coupled with Poisson and DD");
  say(rd.out, "Ion move program with Run Poisson equation at Delta T=", s.ionpatdt);
}

}  // namespace semitri
