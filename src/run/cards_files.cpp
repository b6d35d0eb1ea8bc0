// Cards of the files, run modes and solver controls.
#include <cmath>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/card_table.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

void echo_name(std::ostream& out, const char* label, const std::string& name) {
  write_record(out, std::string("('") + label + "',A200)", {pad(name, 200)});
}

[[noreturn]] void refuse_value(DeckReader& rd, const std::string& why) {
  stop_run(rd.out,
           {"Error in " + rd.card + " (deck line " + std::to_string(rd.line_no) + "): " + why +
            ", Program stop"},
           1);
}

// A name line that holds a card word is the next card, not a name: taken
// as the name it would be lost as a card.
void refuse_card_as_name(DeckReader& rd, const std::string& name, const char* what) {
  if (find_card(pad(name, kLineWidth)) != nullptr)
    refuse_value(rd, std::string("the line of the ") + what + " holds the card " +
                         name.substr(0, 40) + "; the name is missing");
}

}  // namespace

void card_infile(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.name_line(ReadKind::unkept, s.meshfilename);
  rd.read(ReadKind::status, {&s.meshtype});
  echo_name(rd.out, "Input file is ", s.meshfilename);
  say(rd.out, s.meshtype);
  rd.markers.meshfile = true;
}

void card_makemesh(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.name_line(ReadKind::unkept, s.meshfilename);
  rd.read(ReadKind::unkept, {&s.meshtype});
  const int st = rd.name_line(ReadKind::status, s.outfilename);
  echo_name(rd.out, "Input file is ", s.meshfilename);
  echo_name(rd.out, "output file tag is ", s.outfilename);
  say(rd.out, s.meshtype);
  // The two mesh files are named from this base, as the result files are
  // from that of $outfile.
  if (st < 0) refuse_value(rd, "the deck ends before the line of the output base name");
  if (s.outfilename.find_first_not_of(" \t") == std::string::npos)
    refuse_value(rd, "the line of the output base name is blank");
  refuse_card_as_name(rd, s.outfilename, "output base name");
  rd.markers.meshfile = true;
  meshgeneration(sim);
  writeresults(sim, -3, 0.0, 0.0, 0.0, 0.0, 0);
  stop_run(0);
}

void card_checkmesh(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.name_line(ReadKind::unkept, s.meshfilename);
  rd.read(ReadKind::status, {&s.meshtype});
  echo_name(rd.out, "Input file is ", s.meshfilename);
  say(rd.out, s.meshtype);
  rd.markers.meshfile = true;
  meshgeneration(sim);
  writeresults(sim, -2, 0.0, 0.0, 0.0, 0.0, 0);
  stop_run(0);
}

void card_outfile(DeckReader& rd, Simulation& sim) {
  const int st = rd.name_line(ReadKind::status, sim.settings.outfilename);
  echo_name(rd.out, "output file is ", sim.settings.outfilename);
  // Every result file is named from this base: a missing or blank line
  // would give hidden dot-files, and the next card taken as the name would
  // be lost as a card.
  const std::string& name = sim.settings.outfilename;
  if (st < 0) refuse_value(rd, "the deck ends before the line of the output base name");
  if (name.find_first_not_of(" \t") == std::string::npos)
    refuse_value(rd, "the line of the output base name is blank");
  if (find_card(pad(name, kLineWidth)) != nullptr)
    refuse_value(rd, "the line of the output base name holds the card " + name.substr(0, 40) +
                         "; the name is missing");
  rd.markers.outfile = true;
}

void card_initial(DeckReader& rd, Simulation& sim) {
  const int st = rd.name_line(ReadKind::status, sim.settings.initialfile);
  echo_name(rd.out, "Input file is ", sim.settings.initialfile);
  if (st == 0) refuse_card_as_name(rd, sim.settings.initialfile, "initial-field file name");
}

void card_call2drcwa(DeckReader& rd, Simulation& sim) {
  sim.settings.call2drcwa = true;
  rd.name_line(ReadKind::nostatus, sim.settings.rcwafilename);
  refuse_card_as_name(rd, sim.settings.rcwafilename, "RCWA parameter file name");
}

void card_only2drcwa(DeckReader&, Simulation& sim) {
  sim.settings.only2drcwa = true;
  sim.settings.call2drcwa = true;
}

void card_callpoissonexternal(DeckReader& rd, Simulation& sim) {
  sim.settings.callpoissonexternal = true;
  say(rd.out, "The program will call Poissonexternal function at the end of each bias point");
}

void card_call2dnegf(DeckReader& rd, Simulation& sim) {
  sim.settings.call2dnegf = true;
  say(rd.out, "The program will call NEGF function at the end of each bias point");
}

// The bias-point loop runs until the largest update is below the tolerance
// or the limit is reached: a tolerance at or below 0 runs every point to the
// limit, a limit below 1 solves nothing. A value that could not be converted
// is left to the end-of-deck report.
void card_errors(DeckReader& rd, Simulation& sim) {
  const int st = rd.read(ReadKind::status, {&sim.settings.convtol});
  say(rd.out, "Error tolerance = ", sim.settings.convtol);
  if (st == 0 && !(sim.settings.convtol > 0.0 && std::isfinite(sim.settings.convtol)))
    refuse_value(rd, "the error tolerance should be larger than 0");
}

void card_maxiterations(DeckReader& rd, Simulation& sim) {
  const int st = rd.read(ReadKind::status, {&sim.settings.maxiter});
  say(rd.out, "MAXITER = ", sim.settings.maxiter);
  if (st == 0 && sim.settings.maxiter < 1)
    refuse_value(rd, "the iteration limit should be at least 1");
}

void card_xend(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.xend[1], &s.xend[2]});
  say(rd.out, "source and drain ends are ", s.xend[1], s.xend[2]);
  if (s.xend[1] > s.xend[2])
    say(rd.out, "Error in $xend, xend(1) (Left) should be smaller than xend(2) Right");
}

void card_yend(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.yend[1], &s.yend[2]});
  say(rd.out, "source and drain ends are ", s.yend[1], s.yend[2]);
  if (s.yend[1] < s.yend[2])
    say(rd.out, "Error in $yend, yend(1) (YTOP) should be larger than yend(2) (YSMALL)");
}

void card_fermitable(DeckReader& rd, Simulation& sim) {
  const int st = rd.name_line(ReadKind::status, sim.settings.fermitablefile);
  say(rd.out, "Using the specified fermi table", pad(sim.settings.fermitablefile, 200));
  if (st == 0) refuse_card_as_name(rd, sim.settings.fermitablefile, "Fermi table name");
}

void card_iffermiboltzman(DeckReader& rd, Simulation& sim) {
  sim.settings.iffermiboltzman = true;
  say(rd.out, "Using the fermi_boltzman !");
}

void card_usepardiso(DeckReader&, Simulation& sim) { sim.settings.usepardiso = true; }

void card_iftrialmod(DeckReader&, Simulation&) {}

void card_zorvusecgsolver(DeckReader&, Simulation&) {}

}  // namespace semitri
