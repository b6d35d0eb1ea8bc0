// Cards of the solvers beyond drift-diffusion: exciton diffusion, bound
// states, cross-section Schrodinger lines with their spectra, localization
// landscapes and cavity modes.
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/list_read.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// A formatted console line that holds only its text.
void text_line(std::ostream& out, const std::string& text) {
  out << text << '\n';
}

// $useschrodn and $outputwave: the point count and the three line values.
void read_schrodinger_lines(DeckReader& rd, Settings& s, const char* card) {
  say(rd.out, "f2");
  const int st = rd.read(ReadKind::status,
                         {&s.nschpoint, &s.schrodnpar[2], &s.schrodnpar[1], &s.schrodnpar[3]});
  say(rd.out, "f1");
  say(rd.out, s.nschpoint, s.schrodnpar[2], s.schrodnpar[1], s.schrodnpar[3]);
  if (st > 0) return;
  // The line step is schrodnpar(1)/(nschpoint - 1).
  if (s.nschpoint < 2 || !(s.schrodnpar[1] > 0.0)) {
    say(rd.out, std::string("Error in ") + card +
                    ": a cross-section line needs at least 2 points and a positive length,"
                    " Program stop");
    stop_run(1);
  }
  // The states of each line fill a table of nschpoint x nschpoint reals. The
  // grid is laid along the line and interpolated from the mesh, so it may be
  // finer than the mesh; a count whose table the machine cannot hold would
  // only fail at the first line solve, after a whole bias point.
  const double bytes = 8.0 * static_cast<double>(s.nschpoint) * static_cast<double>(s.nschpoint);
  if (bytes > physical_memory_bytes()) {
    say(rd.out, std::string("Error in ") + card + " (deck line " + std::to_string(rd.line_no) +
                    "): the point number " + std::to_string(s.nschpoint) +
                    " of a cross-section line needs a table of its squared number of states, " +
                    free_item(bytes) + " bytes, more than the " +
                    free_item(physical_memory_bytes()) + " bytes of memory of the machine," +
                    " Program stop");
    stop_run(1);
  }
}

}  // namespace

void card_call2dexciton(DeckReader&, Simulation& sim) { sim.settings.call2dexciton = true; }

void card_2dexcitonpar(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("2Dexcitonpar");
  s.call2dexciton = true;
  const RowError err = row_error_for("$2Dexcitonpar", 2);
  const RowError err_values = row_error_for("$2Dexcitonpar", 3);
  // A count line that cannot be read is seen by the check of the first row.
  rd.read_row();
  rd.row_values(err, 1, {&s.nexcitonpar});
  if (s.nexcitonpar > 12)
    stop_run(rd.out,
             {"Too many parameters in the column for the command $2Dexcitonpar.",
              "The maximum is 12."},
             1);
  // The exciton solve takes the diffusion coefficient, the decay rate and
  // the quench coefficient of every region.
  if (rd.status == 0 && s.nexcitonpar < 3)
    stop_run(rd.out,
             {"Too few parameters in the column for the command $2Dexcitonpar.",
              "The minimum is 3."},
             1);
  s.excitonpar.allocate(12, s.ntotalregion > 0 ? s.ntotalregion : 0);
  const int n = s.nexcitonpar > 0 ? s.nexcitonpar : 0;
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    const int st = list_read_row(rd.row_buffer(), list_targets(s.excitonpar.ptr(1, i), n));
    rd.status = st;
    std::vector<FmtValue> v;
    for (int k = 1; k <= n; ++k) v.emplace_back(s.excitonpar(k, i));
    write_record(rd.out, "(ES14.5E3,3(1X,ES14.5E3))", v);
    if (st != 0) rd.row_error(err_values, i);
    // The diffusion coefficient, the decay rate and the quench coefficient
    // are not negative (a negative rate makes a negative density), and a
    // region with neither diffusion nor decay gives its nodes empty rows.
    const double d = s.excitonpar(1, i), k1 = s.excitonpar(2, i), k2 = s.excitonpar(3, i);
    if (!(d >= 0.0) || !(k1 >= 0.0) || !(k2 >= 0.0) || !(d + k1 > 0.0)) {
      say(rd.out, "Error in $2Dexcitonpar (deck line " + std::to_string(rd.line_no) + "), region",
          i, ": the diffusion coefficient", d, ", the decay rate", k1,
          "and the quench coefficient", k2,
          "must not be negative, and the diffusion coefficient or the decay rate must be "
          "larger than 0, Program stop");
      stop_run(1);
    }
  }
  // With no decay anywhere the excitons have no loss and no steady state
  // (every boundary is closed).
  bool decays = false;
  for (int i = 1; i <= s.ntotalregion; ++i) decays = decays || s.excitonpar(2, i) > 0.0;
  if (s.ntotalregion > 0 && !decays) {
    say(rd.out, "Error in $2Dexcitonpar: the decay rate (value 2) is 0 in every region, so the "
                "excitons have no steady state, Program stop");
    stop_run(1);
  }
}

void card_solveeigenvalue(DeckReader& rd, Simulation& sim) {
  sim.settings.solveeigenvalue = true;
  text_line(rd.out, "The program will solve the eigen value at the end of each bias");
}

void card_solveeigenbias(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.solveeigenbias = true;
  text_line(rd.out, "The program will solve the eigen value at the end of each bias");
  rd.read(ReadKind::status, {&s.eigbias[1], &s.eigbias[2], &s.eigbias[3], &s.eigbias[4]});
}

void card_eigensetting(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.eigensetting = true;
  const int st = rd.read(ReadKind::status, {&s.neigel, &s.neighole});
  // The counts are subspace sizes of the eigensolvers.
  if (st <= 0 && (s.neigel < 1 || s.neighole < 1)) {
    say(rd.out, "Error in $eigensetting: the state numbers", s.neigel, s.neighole,
        "must be at least 1, Program stop");
    stop_run(1);
  }
}

void card_usefeast(DeckReader&, Simulation& sim) { sim.settings.usefeast = true; }

void card_eigencalel(DeckReader& rd, Simulation& sim) {
  double* e = sim.settings.eigencalel;
  const int st = rd.read(ReadKind::status, {&e[1], &e[2], &e[3]});
  // The third value is the width of the Gaussian broadening of the spectra
  // (0 gives a sharp absorption edge).
  if (st == 0 && !(e[3] >= 0.0)) {
    say(rd.out, "Error in $eigencalEl: the broadening width", e[3],
        "must not be negative, Program stop");
    stop_run(1);
  }
  // The gain divides by the second value while the luminescence multiplies
  // by it: with the first value set, a zero second value gives no
  // luminescence and an infinite gain.
  if (st == 0 && e[1] != 0.0 && e[2] == 0.0) {
    say(rd.out, "Error in $eigencalEl: the second value must not be 0 when the first is",
        e[1], ", Program stop");
    stop_run(1);
  }
}

void card_ifcalculategain(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.ifcalculategain = true;
  const RowError err = row_error_for("$ifcalculategain", 1);
  // A card line where the value line should be is refused here, with the
  // card's name, rather than at the end of the deck.
  rd.read_row();
  rd.row_check(err, 0);
  rd.row_values(err, 0, {&s.qwwidth});
  say(rd.out, "The QW width is ", s.qwwidth, "A");
  if (!(s.qwwidth > 0.0)) {
    say(rd.out, "Error in $ifcalculategain: the QW width must be positive, Program stop");
    stop_run(1);
  }
}

void card_ifgainwithpol(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const RowError err = row_error_for("$ifgainwithpol", 1);
  rd.read_row();
  rd.row_check(err, 0);
  rd.row_values(err, 0, {&s.gainpol1, &s.gainpol2});
  say(rd.out, " the light polarization x band structure prefactor is  ", s.gainpol1,
      s.gainpol2);
}

void card_useschrodn(DeckReader& rd, Simulation& sim) {
  sim.settings.useschrodn = true;
  read_schrodinger_lines(rd, sim.settings, "$useschrodn");
}

void card_outputwave(DeckReader& rd, Simulation& sim) {
  sim.settings.outputwave = true;
  read_schrodinger_lines(rd, sim.settings, "$outputwave");
}

void card_landscape2d(DeckReader& rd, Simulation& sim) {
  sim.settings.landscape2d = true;
  say(rd.out, "calculate the potential landscape 1/u");
}

void card_landscapedos(DeckReader& rd, Simulation& sim) {
  sim.settings.landscapedos = true;
  say(rd.out, "calculate the potential landscape 1/u and use it as the relative DOS reference point");
}

void card_landshiftecv(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.landshiftecv = true;
  say(rd.out, "calculate the potential landscape 1/u and use it as the relative DOS reference point");
  const RowError err = row_error_for("$landshiftEcv", 1);
  rd.read_row();
  rd.row_check(err, 0);
  rd.row_values(err, 0, {&s.landshiftec, &s.landshiftev});
}

void card_landwithlh(DeckReader& rd, Simulation& sim) {
  sim.settings.landwithlh = true;
  say(rd.out, "calculate the potential landscape 1/u with light hole");
}

void card_doereftoec(DeckReader& rd, Simulation& sim) {
  say(rd.out, "The position of DOE will be ref to Ec");
  sim.settings.doereftoec = true;
}

void card_doereftou(DeckReader& rd, Simulation& sim) {
  say(rd.out, "The position of DOE will be ref to 1/u");
  sim.settings.doereftoec = false;
}

void card_solvecavitymode(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.require_totalregion_before("$solvecavitymode");
  s.solvecavitymode = true;
  s.cavityindex.allocate(s.ntotalregion > 0 ? s.ntotalregion : 0);
  s.cavityindex.fill(1.0);
  const RowError err_line = row_error_for("$solvecavitymode", 1);
  const RowError err = row_error_for("$solvecavitymode", 2);
  const RowError err_values = row_error_for("$solvecavitymode", 3);
  // The value line: the wavelength and an integer that must be present but
  // serves nothing. A line that comes up short stops with the message of
  // the first row.
  int unused = 0;
  rd.read_row();
  rd.row_check(err_line, 0);
  const int st = rd.row_values(err, 1, {&s.cavitypar, &unused});
  // The cavity term is (2 pi n / cavitypar)^2.
  if (st == 0 && !(s.cavitypar > 0.0)) {
    say(rd.out, "Error in $solvecavitymode: the wavelength cavitypar =", s.cavitypar,
        "must be positive, Program stop");
    stop_run(1);
  }
  text_line(rd.out, "sovling the cavity mode in the begin of the program");
  for (int i = 1; i <= s.ntotalregion; ++i) {
    rd.read_row();
    rd.row_check(err, i);
    const ListTarget t[] = {&s.cavityindex(i)};
    const int sti = list_read_row(rd.row_buffer(), t);
    rd.status = sti;
    write_record(rd.out, "(ES14.5E3,1X)", {s.cavityindex(i)});
    if (sti != 0) rd.row_error(err_values, i);
    // The second matrix of the cavity problem is the k^2-weighted mass
    // matrix, definite only when every region has a wave number.
    if (sti == 0 && !(s.cavityindex(i) > 0.0)) {
      say(rd.out, "Error in $solvecavitymode: the refractive index", s.cavityindex(i),
          "of region", i, "must be positive, Program stop");
      stop_run(1);
    }
  }
}

}  // namespace semitri
