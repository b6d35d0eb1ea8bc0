// Cards of the operating temperature, the terminal biases, the contact kinds
// (work function, Schottky barrier, fixed band values, Fermi-level shifts,
// series resistors), the pulse mode, the constant-gate-current mode and the
// trap-memory sweeps. They store values and create the tables of the two
// sweep modes; the bias sweep and the contact conditions use them.
#include <climits>
#include <cmath>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/cards.hpp"
#include "run/simulation.hpp"
#include "solver/trap_memory.hpp"

namespace semitri {

namespace {

constexpr double kMaxOperTemp = 5000.0;  // K
constexpr double kMinOperTemp = 1.0;     // K

[[noreturn]] void refuse(DeckReader& rd, const std::string& message) {
  say(rd.out, message);
  stop_run(1);
}

// Barriers and work functions are energies of a few eV: a value outside 0 to
// 10 eV is a slip (of units, of a digit) that would run on into an overflow
// of the continuity matrices far from the card.
constexpr double kMaxContactEnergy = 10.0;  // eV

void check_contact_energy(DeckReader& rd, const char* word, const char* what, double v) {
  if (v >= 0.0 && v <= kMaxContactEnergy) return;
  refuse(rd, std::string("Error in ") + word + ", the " + what + " " + free_item(v) +
                 " eV lies outside 0 to " + free_item(kMaxContactEnergy) +
                 " eV, Program stop");
}

// The shared procedure of the work-function and Schottky-barrier cards: the
// order check, the flag, one row holding one real, the echo. A "$" row, an
// earlier failed read, or a blank or short row stop with the card's row
// error; a value that cannot be converted ends the reading of the deck.
void contact_row_card(DeckReader& rd, const char* word, bool& flag, double& value,
                      const char* label) {
  rd.require_totalregion_before(word);
  flag = true;
  const int st = rd.row(row_error_for(word, 1), 1, {&value});
  write_record(rd.out, std::string("('") + label + "',ES14.5E3)", {value});
  if (st == 0)
    check_contact_energy(rd, word,
                         std::string(word).find("SB") != std::string::npos ? "barrier"
                                                                            : "work function",
                         value);
}

void echo_shift(std::ostream& out, const char* where, double v) {
  say(out, std::string("The fermi level boundary condition at ") + where + " shift", v,
      " eV");
}

}  // namespace

void card_opertemp(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const int st = rd.read(ReadKind::status, {&s.opertemp});
  s.devicetemp = s.opertemp;
  write_record(rd.out, "('temperature = ',F7.1)", {s.opertemp});
  // Every statistics formula divides by kT: a temperature at or below 0 K is
  // refused here. A value that could not be converted is left to the
  // end-of-deck report.
  if (st <= 0 && !(s.opertemp > 0.0))
    refuse(rd, "Error in $opertemp, the operation temperature should be larger than 0 K, "
               "Program stop");
  // Below 1 K the exponentials of the statistics (band energies over kT)
  // overflow in any device: a slip of the units, refused here.
  if (st <= 0 && s.opertemp > 0.0 && s.opertemp < kMinOperTemp)
    refuse(rd, "Error in $opertemp, the operation temperature " + free_item(s.opertemp) +
                   " K is below 1 K, where the carrier statistics overflow, Program stop");
  // No device material survives above this: a larger value is a slip of the
  // units (degrees and not kelvin, or an exponent) that would run anyway.
  if (st <= 0 && !(s.opertemp <= kMaxOperTemp))
    refuse(rd, "Error in $opertemp, the operation temperature should be at most " +
                   std::to_string(static_cast<int>(kMaxOperTemp)) + " K, Program stop");
  rd.markers.opertemp = true;
}

void card_schottky(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  const int st = rd.read(ReadKind::status, {&s.schottky});
  write_record(rd.out, "('Schottky barrier height is ',F7.3,' eV')", {s.schottky});
  if (st == 0) check_contact_energy(rd, "$Schottky", "barrier height", s.schottky);
  rd.markers.gatebarrier = true;
}

void card_gatebias(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.vgstart, &s.vgstop, &s.vgstep});
  write_record(rd.out, "('vgstart =',F5.2,' vgstop =',F5.2,' vgstep =',F5.2)",
               {s.vgstart, s.vgstop, s.vgstep});
  rd.markers.gatebias = true;
}

void card_drainbias(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.vdstart, &s.vdstop, &s.vdstep});
  write_record(rd.out, "('Vd start is ',F5.2,' Vd final is ',F5.2,' vdstep is ',F6.3)",
               {s.vdstart, s.vdstop, s.vdstep});
  s.vdrain = s.vdstart;
  rd.markers.drainbias = true;
}

void card_sourcebias(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.vsource});
  write_record(rd.out, "('Vs =',F6.3)", {s.vsource});
  rd.markers.sourcebias = true;
}

void card_addrefbias(DeckReader& rd, Simulation& sim) {
  rd.read(ReadKind::status, {&sim.settings.vref});
  write_record(rd.out, "('Vref =',F6.3)", {sim.settings.vref});
}

void card_basebias(DeckReader& rd, Simulation& sim) {
  rd.read(ReadKind::status, {&sim.settings.vbase});
  write_record(rd.out, "('Vb =',F6.3)", {sim.settings.vbase});
}

void card_2ndgateaddbarrier(DeckReader& rd, Simulation& sim) {
  rd.read(ReadKind::status, {&sim.settings.secondgatebarrier});
  write_record(rd.out, "('2nd gate additional barrier =',F6.3)",
               {sim.settings.secondgatebarrier});
}

void card_vshiftvoltage(DeckReader& rd, Simulation& sim) {
  rd.read(ReadKind::status, {&sim.settings.vshift});
  write_record(rd.out, "('Vshift Voltage =',F6.3)", {sim.settings.vshift});
}

void card_gatewithworkfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$gatewithworkfunc", s.gatewithworkfunc, s.gateworkfunc,
                   "Use gate workfunction ");
}

void card_adddrainworkfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$adddrainworkfunc", s.adddrainworkfunc, s.drainworkfunc,
                   "Use drain workfunction ");
}

void card_addsourceworkfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addsourceworkfunc", s.addsourceworkfunc, s.sourceworkfunc,
                   "Use source workfunction ");
}

void card_addbaseworkfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addbaseworkfunc", s.addbaseworkfunc, s.baseworkfunc,
                   "Use base workfunction ");
}

void card_addvrefworkfunc(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addvrefworkfunc", s.addvrefworkfunc, s.vrefworkfunc,
                   "Use vref workfunction ");
}

void card_addsourcesb(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addsourceSB", s.addsourcesb, s.sourcesb,
                   "Set source as Schottky barrier and SB = ");
}

void card_adddrainsb(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$adddrainSB", s.adddrainsb, s.drainsb,
                   "Set drain as Schottky barrier and SB = ");
}

void card_addbasesb(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addbaseSB", s.addbasesb, s.basesb,
                   "Set base as Schottky barrier and SB = ");
}

void card_addvrefsb(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  contact_row_card(rd, "$addvrefSB", s.addvrefsb, s.vrefsb,
                   "Set refrence V as Schottky barrier and SB = ");
}

void card_ifuseconstvb(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.ifuseconstvb = true;
  // Preset, so that a read ended by a slash after two values leaves the base
  // and reference band values at 0.
  s.constvbvref = 0.0;
  s.constvbbase = 0.0;
  rd.read(ReadKind::status, {&s.constvbdrain, &s.constvbsource, &s.constvbbase, &s.constvbvref});
  say(rd.out, "use constantvbs, drain VB=", s.constvbdrain, "source VB=", s.constvbsource);
  say(rd.out, "use constantvbs, base VB=", s.constvbbase, "vref VB=", s.constvbvref);
}

// The Fermi-level shifts live with the region tables: $totalregion sets them
// back to 0, so a shift card placed before it has no effect.
void card_ifshiftef(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.efshiftdrain, &s.efshiftsource});
  echo_shift(rd.out, "drain", s.efshiftdrain);
  echo_shift(rd.out, "source", s.efshiftsource);
}

void card_ifshiftgateef(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.efshiftgate});
  echo_shift(rd.out, "gate", s.efshiftgate);
}

void card_ifshiftallef(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.efshiftdrain, &s.efshiftsource, &s.efshiftgate});
  echo_shift(rd.out, "drain", s.efshiftdrain);
  echo_shift(rd.out, "source", s.efshiftsource);
  echo_shift(rd.out, "gate", s.efshiftgate);
}

void card_useresistor(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  rd.read(ReadKind::status, {&s.rdrain, &s.rsource});
  say(rd.out, "drain resistor = ", s.rdrain, "source resistor", s.rsource);
}

void card_ifpulsemode(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  s.ifpulsemode = true;
  say(rd.out,
      "Program will calculate the pulsed voltage and electric field at the end of each voltage");
  rd.read(ReadKind::status, {&s.pulsevoltage});
  say(rd.out, "pulsevoltage = ", s.pulsevoltage, " V");
}

void card_useconstig(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  if (s.useconstig)
    refuse(rd, "Error! $useconstIg is given a second time, its tables exist already, "
               "Program stop");
  s.useconstig = true;
  rd.read(ReadKind::status, {&s.constigtarget, &s.constigvstart, &s.constigvstop,
                             &s.constigdv, &s.constigtol});
  say(rd.out, "use constIg mode", s.constigtarget, s.constigvstart, s.constigvstop,
      s.constigdv, s.constigtol);
  // The search meets the target within a tolerance relative to the current:
  // a target of zero can never be met.
  if (s.constigtarget == 0.0)
    refuse(rd, "Error in $useconstIg, the target gate current must not be 0, Program stop");
  // Whole steps between the first and the last trial voltage; a zero step
  // gives an infinite or undefined quotient and counts as no step.
  const double q = (s.constigvstop - s.constigvstart) / s.constigdv;
  if (std::isfinite(q) && q >= static_cast<double>(INT_MAX))
    refuse(rd, "Error in $useconstIg, the step dV gives too many trial voltages, Program stop");
  s.nconstig = (std::isfinite(q) && q > 0.0) ? count_steps(q) : 0;
  if (s.nconstig <= 0)
    refuse(rd, "The seting of constIg dV1 and dV2 is wrong, dV2 should be larger than dV1");
  s.constigtable.allocate(2, 2, s.nconstig);
  s.constigmeasured.allocate(s.nconstig);
}

void card_trapmemorymode(DeckReader& rd, Simulation& sim) {
  Settings& s = sim.settings;
  // The region tables of the card are sized by the region count, and a
  // second card would find its tables made already.
  rd.require_totalregion_before("$Trapmemorymode");
  if (s.trapmemorymode)
    refuse(rd, "Error! $Trapmemorymode is given a second time, its tables exist already, "
               "Program stop");
  s.trapmemorymode = true;
  say(rd.out, " The program will consider the trap memory mode");

  rd.row(row_error_for("$trapmemorymode", 1), 1,
         {&s.trapmemorypar, &s.ntrapmemsweep, &s.ntrapmemregion});
  if (s.ntrapmemsweep < 0 || s.ntrapmemregion < 0)
    refuse(rd, "Error in $Trapmemorymode, the numbers of sweeps and regions should not be "
               "negative, Program stop");
  // The passes are numbered into the file names from 1 to 99.
  check_trapmemory_rows(rd.out, s);

  const int nreg = s.ntotalregion > 0 ? s.ntotalregion : 0;
  s.trapmemsweep.allocate(5, s.ntrapmemsweep);
  s.trapmemsweeptype.allocate(s.ntrapmemsweep);
  s.trapmemsweeppar.allocate(10, s.ntrapmemsweep);
  s.trapmemregpar.allocate(10, nreg);
  s.trapmemregion.allocate(nreg);
  s.trapmemregionlist.allocate(s.ntrapmemregion);

  const RowError err = row_error_for("$trapmemorymode", 2);
  const int kind = s.trapmemorypar;
  // A row of a kind other than 1, 12, 13 and 14 is read and checked, and no
  // value is taken from it.
  for (int i = 1; i <= s.ntrapmemsweep; ++i) {
    int* type = &s.trapmemsweeptype(i);
    auto sw = [&](int c) { return &s.trapmemsweep(c, i); };
    switch (kind) {
      case 1: rd.row(err, i, {type, sw(1), sw(2), sw(3)}); break;
      case 12:
        rd.row(err, i, {type, sw(1), sw(2), sw(3), sw(4), &s.trapmemsweeppar(1, i)});
        // The trap state decays by exp(-|t| / tau) between sweeps.
        if (rd.status == 0 && !(s.trapmemsweeppar(1, i) > 0.0)) {
          say(rd.out, "Error in $Trapmemorymode sweep row", i, ": the decay time",
              s.trapmemsweeppar(1, i), "must be positive, Program stop");
          stop_run(1);
        }
        break;
      case 13: rd.row(err, i, {type, sw(1), sw(2), sw(3), sw(4)}); break;
      case 14: rd.row(err, i, {type, sw(1), sw(2), sw(3), sw(4), sw(5)}); break;
      default:
        rd.read_row();
        rd.row_check(err, i);
    }
  }

  for (int j = 1; j <= s.ntrapmemregion; ++j) {
    int k = 0;
    double v = 0.0;
    int st = 0;
    if (kind == 1 || kind == 12) {
      st = rd.row(err, j, {&k});
    } else if (kind == 13 || kind == 14) {
      st = rd.row(err, j, {&k, &v});
    } else {
      rd.read_row();
      rd.row_check(err, j);
      continue;
    }
    // A value that could not be converted is reported by the next row check
    // or, after the last row, by the end of the deck.
    if (st != 0) continue;
    if (k < 1 || k > s.ntotalregion) {
      say(rd.out, "Error in $Trapmemorymode region row", j, ": the region number", k,
          "is not between 1 and the total region number", s.ntotalregion, ", Program stop");
      stop_run(1);
    }
    if (kind == 13 && !(v > 0.0)) {
      say(rd.out, "Error in $Trapmemorymode region row", j, ": the decay time", v,
          "must be positive, Program stop");
      stop_run(1);
    }
    s.trapmemregionlist(j) = k;
    if (kind == 13 || kind == 14) s.trapmemregpar(1, k) = v;
    s.trapmemregion(k) = 1;
  }
}

}  // namespace semitri
