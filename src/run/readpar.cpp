// The deck reader: opens the deck, runs the card loop and, after the last
// line, the end-of-deck steps (RCWA-only run, ion check, unit conversion,
// read-error stop, mandatory checks, creation of the Fermi table).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "materials/statistics.hpp"
#include "quantum/cross_section_lines.hpp"
#include "rcwa/rcwa_driver.hpp"
#include "run/card_table.hpp"
#include "run/cards.hpp"
#include "run/deck_reader.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "thermal/heat_names.hpp"

namespace semitri {

namespace {

void reset_at_entry(Settings& s) {
  s.ntrapmemsweep = 0;
  s.usetraps = false;
  s.usedynataunrfunc = false;
  s.usetaunrbyfunc = false;
  s.ngmshlinebnd = 0;
  s.ngmshsurf = 0;
  s.evtcount = 0;
}

// Region geometry from micrometres to cm.
void convert_geometry(Settings& s) {
  for (auto& v : s.regionranges.vec()) v *= kMicronToCm;
  if (s.ntriregion > 0) {
    const int n = s.trirangepts.extent(3);
    const int lo = s.trirangepts.lbound(3);
    Array3<double>& pts = s.trirangepts;
#pragma omp parallel for schedule(static)
    for (int k = lo; k < lo + n; ++k)
      for (int c = 1; c <= pts.extent(2); ++c)
        for (int r = 1; r <= pts.extent(1); ++r) pts(r, c, k) *= kMicronToCm;
    // The sine wave numbers of codes 5 to 8 and 50 to 89 are per micrometre.
    for (int k = 1; k <= s.triregiontype.extent(); ++k) {
      const int code = s.triregiontype(k);
      if (((code >= 5 && code <= 8) || (code >= 50 && code <= 89)) && k <= n)
        pts(2, 1, k) *= 1e8;
    }
    for (auto& v : s.trispacing.vec()) v *= kMicronToCm;
  }
}

void check_sweep_step(std::ostream& out, const char* name, const char* card, double start,
                      double stop, double step) {
  const std::string v(name);
  const std::string where = std::string("The sweep of ") + card + " runs from " +
                            free_item(start) + " to " + free_item(stop) + " in steps of " +
                            free_item(step);
  if (std::abs(step) < 1e-10) {
    say(out, "The " + v + " step ", step,
        " is too small, The program will go infinit loop, Stop");
    stop_run(out, {where}, 1);
  }
  if ((stop - start) * step < 0) {
    say(out, "The sign of " + v + " step is different from " + v + "stop-" + v +
                 "start, The program will go infinit loop, Stop");
    stop_run(out, {where}, 1);
  }
}

void mandatory_checks(std::ostream& out, const Settings& s, const DeckMarkers& m) {
  auto need = [&](bool seen, const char* what, const char* card) {
    if (!seen)
      stop_run(out, {std::string("Error, you forgot to setup the ") + what,
                     std::string("The deck has no card ") + card},
               1);
  };
  need(m.totalregion, "total region number", "$totalregion");
  need(m.opertemp, "operation temperature", "$opertemp");
  need(m.gatebarrier, "gate Schottky barrier", "$Schottky");
  need(m.gatebias, "gate bias", "$gatebias");
  check_sweep_step(out, "vg", "$gatebias", s.vgstart, s.vgstop, s.vgstep);
  need(m.drainbias, "drain bias", "$drainbias");
  check_sweep_step(out, "vd", "$drainbias", s.vdstart, s.vdstop, s.vdstep);
  need(m.sourcebias, "source bias", "$sourcebias");
  need(m.meshfile, "mesh file name", "$infile (or $makemesh, $checkmesh)");
  need(m.outfile, "output filename", "$outfile");
  if (m.ranges) {
    need(m.parameters, "parameters", "$parameters");
  } else if (s.ntotalregion - s.ngmshsurf - s.ntriregion > 0) {
    need(false, "ranges", "$ranges for the regions that are no gmsh surface and no shape");
  }
}

// A line that begins with "$" but is no card is skipped like any remark; a
// misspelt card word would then switch its model off without a word.
void warn_unknown_card(const DeckReader& rd) {
  const std::string word = rd.line.substr(0, rd.line.find_first_of(" \t"));
  const std::string where = "Warning: deck line " + std::to_string(rd.line_no) + " begins with \"";
  // A card word that counts only with blanks after it: the remark beside it
  // is what makes the line no card.
  for (const CardEntry& e : card_table())
    if (e.match == CardMatch::blank_to_19 && rd.line.rfind(e.word, 0) == 0) {
      say(rd.out, where + e.word + "\", which is read as a card only when columns 10 to 19 "
                  "are blank; the line is skipped");
      return;
    }
  say(rd.out, where + word + "\", which is no card word; the line is skipped");
}

// A card word counts only from column 1: a line with blanks or tabs before
// it is a remark, and the card it looks like is not read.
void warn_indented_card(const DeckReader& rd) {
  const size_t from = rd.line.find_first_not_of(" \t");
  if (from == 0 || from == std::string::npos || rd.line[from] != '$') return;
  const std::string_view rest = std::string_view(rd.line).substr(from);
  if (find_card(pad(rest, kLineWidth)) == nullptr) return;
  const std::string word(rest.substr(0, rest.find_first_of(" \t")));
  say(rd.out, "Warning: deck line " + std::to_string(rd.line_no) + " holds \"" + word +
                  "\" after a blank or tab; a card word counts only from column 1, so the "
                  "line is a remark and is skipped");
}

}  // namespace

void read_deck(Simulation& sim, std::istream& in) {
  Settings& s = sim.settings;
  DeckReader rd(in, sim.out);
  // The card loop: one handler at most per line; reading goes on while the
  // deck status is 0.
  std::string failed_card;  // the card whose read ended the loop, and its line
  int failed_line = 0;
  bool ended_in_card = false;
  while (rd.read_card_line()) {
    const CardEntry* e = find_card(rd.line);
    if (e == nullptr && rd.line[0] == '$') warn_unknown_card(rd);
    if (e == nullptr && rd.line[0] != '$') warn_indented_card(rd);
    if (e != nullptr) {
      rd.card = e->word;
      failed_card = e->word;
      failed_line = rd.line_no;
      try {
        e->handler(rd, sim);
      } catch (const std::bad_alloc&) {
        stop_run(sim.out,
                 {"Error, not enough memory for the tables of " + rd.card + " at deck line " +
                  std::to_string(rd.line_no) + ", Program stop"},
                 1);
      }
    }
    if (rd.status != 0) {
      failed_line = rd.line_no;
      ended_in_card = true;
      break;
    }
  }

  // The RCWA-only deck runs the optics case of the file that $call2DRCWA
  // names; a failed optics run stops with its own message.
  if (s.only2drcwa && s.call2drcwa) {
    if (trim_right(s.rcwafilename).empty())
      stop_run(sim.out,
               {"Error! $only2DRCWA runs the RCWA parameter file named on the line after "
                "$call2DRCWA, and the deck names none"},
               1);
    rcwa2dmain(sim.out, s.rcwafilename);
    stop_run(sim.out,
             {"The program only request to run 2D RCWA.", " The simulation of RCWA is finished",
              " The program stops"},
             0);
  }
  if (s.ionmovewithpoisson && !s.withionmove)
    stop_run(sim.out,
             {"Program called $IonMovewithPoisson, but it did not call $Withionmove",
              "Not enough parameters. Program stop"},
             1);
  convert_geometry(s);
  if (rd.status > 0)
    stop_run(sim.out,
             {"Error reading specification file. Please recheck.",
              "A value of the card " + failed_card + " cannot be read, at or before deck line " +
                  std::to_string(failed_line)},
             1);
  // A card whose values the end of the file cut off would leave its
  // settings at their defaults without a word.
  if (rd.status < 0 && ended_in_card)
    stop_run(sim.out,
             {"Error! The deck ends inside the card " + failed_card + " (last line " +
              std::to_string(failed_line) + "): its values are missing"},
             1);
  mandatory_checks(sim.out, s, rd.markers);
  if (rd.markers.maxtlimit) check_maxtlimit(sim.out, s);
  check_heat_bias_tags(sim);
  // The gmsh surfaces and the shape regions take region numbers from the
  // first and from the last region on; together they cannot be more.
  if (s.ngmshsurf < 0 || s.ntriregion < 0 || s.ngmshlinebnd < 0 ||
      s.ngmshsurf + s.ntriregion > s.ntotalregion)
    stop_run(sim.out,
             {"Error, the gmsh surface number " + std::to_string(s.ngmshsurf) +
              " and the triangular region number " + std::to_string(s.ntriregion) +
              " do not fit in the total region number " + std::to_string(s.ntotalregion)},
             1);
  if (s.ntriregion > 0 && !rd.markers.triranges)
    stop_run(sim.out, {"Error, you forgot to setup the $triranges of the triangular regions"}, 1);
  // The exciton solve reads the per-region table of $2Dexcitonpar.
  if (s.call2dexciton && !s.excitonpar.allocated())
    stop_run(sim.out, {"Error, $call2Dexciton needs the table of $2Dexcitonpar"}, 1);
  // The probe point of the Schrodinger-Poisson loop must lie on its lines:
  // checked on the deck's last line values, before any bias point is solved.
  if (s.useschrodn) check_probe_depth(sim);
  // The Auger terms belong to the recombination stage that $recombine
  // switches on.
  if (s.useauger && !s.recombine)
    say(sim.out, "Warning: $UseAuger is given without $recombine; the Auger terms are not "
                 "added");

  // The gmsh surfaces and the shapes take their materials from the same
  // $parameters rows as the rectangles: without them every region has no band
  // gap and no permittivity, and the run would stop later on a contact level
  // with a misleading message.
  if (!rd.markers.parameters && !s.assignparbyfunc)
    stop_run(sim.out, {"Error, you forgot to setup the parameters",
                       "The deck has no card $parameters"},
             1);

  const int slices = s.doealloyfluc ? 2 * std::max(0, s.ntotalregion) : 1;
  sim.statistics.fermitab.allocate(kFermiRows, 4, Bounds(0, slices));
}

void readpar(Simulation& sim, const std::string& deckname) {
  reset_at_entry(sim.settings);
  const std::string name = trim_right(deckname);
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    say(sim.out, "Cannot find the input file", name);
    stop_run(1);
  }
  std::ifstream in(name);
  if (!in || std::filesystem::is_directory(name, ec)) {
    say(sim.out, "Open", name, "File Fails");
    stop_run(1);
  }
  read_deck(sim, in);
}

}  // namespace semitri
