// Cards of the heat equation: thermal properties, coupling modes, time
// stepping, the absorbing boundary, the temperature ceiling and the
// heat-only power sweep.
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"
#include "thermal/heat_names.hpp"

namespace semitri {

void card_thermaldiff(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("thermaldiff");
  const RowError err = row_error_for("$thermaldiff", 2);
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    const ListTarget t[] = {&s.thermalcond(i), &s.heatcapacity(i)};
    const int st = list_read_row(rd.row_buffer(), t);
    rd.status = st;
    // The echo comes first, so that a row that cannot be read shows what the
    // table held.
    write_record(rd.out, "(2(ES14.5E3,1X))", {s.thermalcond(i), s.heatcapacity(i)});
    if (st != 0) rd.row_error(err, i);
    // A conductivity of 0 leaves the heat system singular, a negative one
    // turns the heat flow against the temperature gradient; the heat
    // capacity is the coefficient of the time derivative.
    if (!(s.thermalcond(i) > 0.0) || !(s.heatcapacity(i) > 0.0)) {
      say(rd.out, "Error in $thermaldiff (deck line " + std::to_string(rd.line_no) + "), region",
          i, ": the thermal conductivity", s.thermalcond(i), "and the heat capacity",
          s.heatcapacity(i), "must both be larger than 0, Program stop");
      stop_run(1);
    }
  }
  s.thermaldiff = true;
}

void card_heatiterative(DeckReader& rd, Simulation& sim) {
  sim.settings.heatiterative = true;
  write_record(rd.out, "('Solve the heat in each iterative step')", {});
}

void card_timeevolve(DeckReader& rd, Simulation& sim) {
  sim.settings.timeevolve = true;
  say(rd.out, "Use the time evolve mode");
}

void card_usechannelavet(DeckReader& rd, Simulation& sim) {
  double* w = sim.settings.chanavewin;
  rd.read(ReadKind::status, {&w[1], &w[2], &w[3], &w[4]});
  say(rd.out, "Use the average channel temperature mode");
  sim.settings.usechannelavet = true;
}

void card_heatsolvebytime(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.heatsolvebytime = true;
  const int st = rd.read(ReadKind::status,
                         {&s.heattstep, &s.heatnsteps, &s.heattinit, &s.heatsavenum});
  write_record(rd.out,
               "(\"t step size =\",F6.3,\" t step number = \",I6,\" inital temperature = \","
               "F7.1,\"savenum\",I6)",
               {s.heattstep, s.heatnsteps, s.heattinit, s.heatsavenum});
  // A value that cannot be converted ends the deck with its own report.
  if (st > 0) return;
  // The step enters the storage term as a divisor.
  if (!(s.heattstep > 0.0)) {
    say(rd.out, "Error in $heatsolvebytime: the time step heattstep =", s.heattstep,
        "must be positive, Program stop");
    stop_run(1);
  }
  // Every run by time starts its lattice at this temperature; the carrier
  // statistics and the band parameters need it above 0 K.
  if (!(s.heattinit > 0.0)) {
    say(rd.out, "Error in $heatsolvebytime: the initial temperature heattinit =", s.heattinit,
        "K must be positive, Program stop");
    stop_run(1);
  }
  if (s.heatnsteps < 0) {
    say(rd.out, "Error in $heatsolvebytime: the step number heatnsteps =", s.heatnsteps,
        "is negative, Program stop");
    stop_run(1);
  }
  // From 11 steps on the results are saved every heatnsteps/heatsavenum
  // steps: that interval must be at least one step.
  if (s.heatnsteps >= 11 && (s.heatsavenum < 1 || s.heatsavenum > s.heatnsteps)) {
    say(rd.out, "Error in $heatsolvebytime: the save number heatsavenum =", s.heatsavenum,
        "must lie between 1 and the step number", s.heatnsteps, ", Program stop");
    stop_run(1);
  }
}

void card_heatbndistance(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const int st = rd.read(ReadKind::status, {&s.heatbndistance});
  say(rd.out, "Heat absorbing boundary distance", s.heatbndistance);
  // The boundary flux is divided by this distance.
  if (st <= 0 && !(s.heatbndistance > 0.0)) {
    say(rd.out, "Error in $heatbndistance: the distance must be positive, Program stop");
    stop_run(1);
  }
}

void card_maxtlimit(DeckReader& rd, Simulation& sim) {
  rd.read(ReadKind::nostatus, {&sim.settings.maxtlimit});
  say(rd.out, "Setting the maximum temperature to be ", sim.settings.maxtlimit,
      "to avoid thermal run away");
  // Every lattice temperature is clipped to this value.
  if (!(sim.settings.maxtlimit > 0.0)) {
    say(rd.out, "Error in $maxTlimit: the maximum temperature must be positive, Program stop");
    stop_run(1);
  }
  rd.markers.maxtlimit = true;
  // A ceiling at or below the operating temperature clips every heated node
  // to it (the end of the deck checks a $opertemp that comes later).
  if (rd.markers.opertemp) check_maxtlimit(rd.out, sim.settings);
}

void check_maxtlimit(std::ostream& out, const Settings& s) {
  if (s.maxtlimit > s.opertemp) return;
  say(out, "Error in $maxTlimit: the maximum temperature", s.maxtlimit,
      "K must be above the operation temperature", s.opertemp, "K of $opertemp, Program stop");
  stop_run(1);
}

void card_heatsource(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const int st =
      rd.read(ReadKind::status, {&s.heatpowerstart, &s.heatpowerstop, &s.heatpowerstep});
  say(rd.out, "The power density are ", s.heatpowerstart, "(W/cm) to", s.heatpowerstop,
      "With Step", s.heatpowerstep);
  s.heatsource = true;
  if (st > 0) return;
  // The powers run from the start to the stop value: a negative one would
  // draw heat out of the device window.
  if (!(s.heatpowerstart >= 0.0) || !(s.heatpowerstop >= 0.0)) {
    say(rd.out, "Error in $heatsource: the power densities from", s.heatpowerstart, "to",
        s.heatpowerstop, "(W/cm) must not be negative, Program stop");
    stop_run(1);
  }
  // The sweep runs count_steps((stop - start + step)/step) power values: the
  // step must be non-zero, point from start towards stop and give a count
  // that fits an integer.
  int n = 0;
  bool counted =
      s.heatpowerstep != 0.0 && (s.heatpowerstop - s.heatpowerstart) * s.heatpowerstep >= 0.0;
  if (counted) {
    try {
      n = heat_power_count(s.heatpowerstart, s.heatpowerstop, s.heatpowerstep);
    } catch (const std::domain_error&) {
      counted = false;
    }
  }
  if (!counted || n < 1) {
    say(rd.out, "Error in $heatsource: the power step", s.heatpowerstep,
        "gives no power values from", s.heatpowerstart, "to", s.heatpowerstop,
        ", Program stop");
    stop_run(1);
  }
  // Each power names its temperature files by its F6.1 tag: two powers with
  // one tag would overwrite each other's files.
  std::map<std::string, double> tags;
  double p = s.heatpowerstart;
  for (int k = 1; k <= n; ++k, p += s.heatpowerstep) {
    const auto [it, fresh] = tags.emplace(heat_power_tag(p), p);
    if (fresh) continue;
    say(rd.out, "Error in $heatsource: the powers", it->second, "and", p,
        "(W/cm) give the same file tag \"" + trim_right(it->first) +
            "\", so their temperature files would overwrite each other; the tag tells "
            "powers apart by 0.1 W/cm from -999.9 to 9999.9 W/cm, Program stop");
    stop_run(1);
  }
}

}  // namespace semitri
