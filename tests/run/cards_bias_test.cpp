// The bias and contact cards, the constant-gate-current card and the
// trap-memory card: values stored, echo lines, order checks and row errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::DeckFixture;
using test::DeckResult;

// The search is a plain substring test over the whole console text, so a match may start in the
// middle of a line or span several lines. A caller that needs a whole line has to put the line
// breaks into the text itself.
bool has(const DeckResult& r, const std::string& text) {
  return r.console.find(text) != std::string::npos;
}

// The card was read without a stop of its own: the deck went on to its end
// and stopped only at the test of the mandatory cards it lacks.
bool read_to_end(const DeckResult& r) { return has(r, " Error, you forgot to setup the "); }

// The first part gives a deck one card at a time and looks at its echo line; the second puts the
// cards into one deck and looks at the stored settings. Neither part checks the status, because
// these decks lack mandatory cards and the read ends in a stop anyway.
TEST(BiasCards, ValuesAndFormattedEchoes) {
  struct Case {
    std::string deck;
    std::string echo;  // one whole echo line
  } cases[] = {
      {"$opertemp\n300\n", "temperature =   300.0\n"},
      {"$Schottky\n0.8\n", "Schottky barrier height is   0.800 eV\n"},
      // One sweep read over three lines.
      {"$gatebias\n0\n1\n0.1\n", "vgstart = 0.00 vgstop = 1.00 vgstep = 0.10\n"},
      // A value too wide for its field prints asterisks and is stored as read.
      {"$gatebias\n-10 1 0.5\n", "vgstart =***** vgstop = 1.00 vgstep = 0.50\n"},
      {"$drainbias\n0 1 0.1\n", "Vd start is  0.00 Vd final is  1.00 vdstep is  0.100\n"},
      {"$sourcebias\n0.25\n", "Vs = 0.250\n"},
      {"$addrefbias\n-0.5\n", "Vref =-0.500\n"},
      {"$basebias\n1.5\n", "Vb = 1.500\n"},
      {"$2ndgateaddbarrier\n0.3\n", "2nd gate additional barrier = 0.300\n"},
      {"$vshiftvoltage\n0.1\n", "Vshift Voltage = 0.100\n"},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    // The echo must begin a line: it follows a line break, or it stands at position 0 of the
    // console, which is all that rfind with position 0 can match. Since the echo also ends in a
    // line break, a changed field width or an extra character fails the test.
    EXPECT_TRUE(has(r, "\n" + c.echo) || r.console.rfind(c.echo, 0) == 0)
        << c.deck << "\n" << r.console;
  }

  DeckFixture f;
  f.read("$opertemp\n250\n$Schottky\n0.8\n$gatebias\n-10 1 0.5\n"
         "$drainbias\n0.2 1 0.1\n$sourcebias\n0.25\n$addrefbias\n-0.5\n$basebias\n1.5\n"
         "$2ndgateaddbarrier\n0.3\n$vshiftvoltage\n0.1\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.opertemp, 250.0);
  // The one value of $opertemp fills both temperatures, so a change to the card has to keep the
  // two equal here.
  EXPECT_EQ(s.devicetemp, 250.0);
  EXPECT_EQ(s.schottky, 0.8);
  EXPECT_EQ(s.vgstart, -10.0);
  EXPECT_EQ(s.vgstop, 1.0);
  EXPECT_EQ(s.vgstep, 0.5);
  EXPECT_EQ(s.vdstart, 0.2);
  // The first value of $drainbias also presets the present drain voltage. The start is 0.2 here,
  // not 0, so that a vdrain left at zero would show.
  EXPECT_EQ(s.vdrain, 0.2);
  EXPECT_EQ(s.vdstep, 0.1);
  EXPECT_EQ(s.vsource, 0.25);
  EXPECT_EQ(s.vref, -0.5);
  EXPECT_EQ(s.vbase, 1.5);
  EXPECT_EQ(s.secondgatebarrier, 0.3);
  EXPECT_EQ(s.vshift, 0.1);
}

TEST(BiasCards, OperatingTemperatureAtOrBelowZeroIsRefused) {
  const std::string msg =
      "Error in $opertemp, the operation temperature should be larger than 0 K";
  // The third deck ends right after the card word; the missing value must give the same message as
  // a temperature of 0.
  for (const char* deck : {"$opertemp\n0\n", "$opertemp\n-77\n", "$opertemp\n"}) {
    DeckFixture f;
    auto r = f.read(deck);
    EXPECT_EQ(r.status, 1) << deck;
    EXPECT_TRUE(has(r, msg)) << deck << "\n" << r.console;
  }
  // A value that cannot be converted is the read report's, not this one.
  DeckFixture f;
  auto r = f.read("$opertemp\nhot\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(has(r, msg));
  EXPECT_TRUE(has(r, "Error reading specification file. Please recheck."));
}

// The nine contact cards that read one row with one value.
struct ContactCard {
  const char* word;
  // Pointers to members let one loop check every card of the table: s.*c.flag and s.*c.value pick
  // the card's own fields out of the same settings object.
  bool BiasSettings::*flag;
  double BiasSettings::*value;
  // The echo text up to the number, with its closing blank. The test appends the formatted value
  // to it, so a blank dropped here breaks the match.
  const char* label;
};
// Both the value test and the error test below loop over this table, so a row added here is put
// through the two of them. The labels are compared letter for letter with the console and must
// follow the printed spelling.
const ContactCard kContactCards[] = {
    {"$gatewithworkfunc", &BiasSettings::gatewithworkfunc, &BiasSettings::gateworkfunc,
     "Use gate workfunction "},
    {"$adddrainworkfunc", &BiasSettings::adddrainworkfunc, &BiasSettings::drainworkfunc,
     "Use drain workfunction "},
    {"$addsourceworkfunc", &BiasSettings::addsourceworkfunc, &BiasSettings::sourceworkfunc,
     "Use source workfunction "},
    {"$addbaseworkfunc", &BiasSettings::addbaseworkfunc, &BiasSettings::baseworkfunc,
     "Use base workfunction "},
    {"$addvrefworkfunc", &BiasSettings::addvrefworkfunc, &BiasSettings::vrefworkfunc,
     "Use vref workfunction "},
    {"$addsourceSB", &BiasSettings::addsourcesb, &BiasSettings::sourcesb,
     "Set source as Schottky barrier and SB = "},
    {"$adddrainSB", &BiasSettings::adddrainsb, &BiasSettings::drainsb,
     "Set drain as Schottky barrier and SB = "},
    {"$addbaseSB", &BiasSettings::addbasesb, &BiasSettings::basesb,
     "Set base as Schottky barrier and SB = "},
    {"$addvrefSB", &BiasSettings::addvrefsb, &BiasSettings::vrefsb,
     "Set refrence V as Schottky barrier and SB = "},
};

TEST(ContactCards, OneRowValueFlagAndEcho) {
  for (const auto& c : kContactCards) {
    DeckFixture f;
    // The word after 4.5 shows that text behind the value on the row is ignored. 4.5 is exact in
    // binary, so it can be compared with EXPECT_EQ, and it lies within the 0 to 10 eV that the
    // cards accept for work functions and barriers.
    auto r = f.read(std::string("$totalregion\n2\n") + c.word + "\n4.5  remark\n");
    const BiasSettings& s = f.sim.settings;
    EXPECT_TRUE(s.*c.flag) << c.word;
    EXPECT_EQ(s.*c.value, 4.5) << c.word;
    EXPECT_TRUE(has(r, std::string(c.label) + "  4.50000E+000\n")) << r.console;
  }
}

TEST(ContactCards, OrderAndRowErrorsStop) {
  for (const auto& c : kContactCards) {
    const std::string w = c.word;
    const std::string order =
        "You must set the total region numbers before setting the " + w + ", Program stop";
    const std::string row = "Error! The program has not finished reading " + w +
                            ". Usually you may missed some layer data\n";
    // The rows cover the card standing before $totalregion, the next card standing where the value
    // belongs, and an empty row. The last two must give the same message.
    struct Case {
      std::string deck;
      std::string message;
    } cases[] = {
        {w + "\n4.5\n$totalregion\n2\n", order},
        {"$totalregion\n2\n" + w + "\n$outfile\nx\n", row},  // the next card came too early
        {"$totalregion\n2\n" + w + "\n\n$outfile\nx\n", row},  // a blank row
    };
    for (const auto& k : cases) {
      DeckFixture f;
      auto r = f.read(k.deck);
      EXPECT_EQ(r.status, 1) << k.deck;
      EXPECT_TRUE(has(r, k.message)) << k.deck << "\n" << r.console;
    }
    // A blank row stops at once: the cards after it are not read silently away.
    DeckFixture f;
    auto r = f.read("$totalregion\n2\n" + w + "\n   \n$opertemp\n300\n");
    EXPECT_TRUE(has(r, row));
    // The echo of $opertemp serves as the witness: if the reader had gone on past the blank row,
    // "temperature =" would be on the console.
    EXPECT_FALSE(has(r, "temperature ="));
    // The end of the file at the row is a read-error report.
    DeckFixture g;
    auto e = g.read("$totalregion\n2\n" + w + "\n");
    EXPECT_EQ(e.status, 1);
    EXPECT_TRUE(has(e, "Error reading the input deck at line 4")) << e.console;
  }
  // A value that cannot be converted ends the deck with the read report.
  DeckFixture f;
  auto r = f.read("$totalregion\n2\n$adddrainSB\nhigh\n$opertemp\n300\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r, "Error reading specification file. Please recheck."));
  EXPECT_FALSE(has(r, "temperature ="));
}

// Energies and a temperature that no device has stop at their cards, naming
// the card and the value; values at the ends of the ranges run.
TEST(ContactCards, ImplausibleEnergiesAndTemperaturesStopAtTheirCard) {
  struct Case {
    std::string deck;
    std::string message;  // empty: accepted
  } cases[] = {
      {"$Schottky\n700\n", "Error in $Schottky, the barrier height 700 eV lies outside 0 to 10 eV"},
      {"$Schottky\n-0.2\n", "Error in $Schottky, the barrier height -0.2 eV lies outside"},
      {"$Schottky\n0\n", ""},
      {"$Schottky\n10\n", ""},
      {"$totalregion\n2\n$gatewithworkfunc\n45\n",
       "Error in $gatewithworkfunc, the work function 45 eV lies outside 0 to 10 eV"},
      {"$totalregion\n2\n$adddrainSB\n-1\n",
       "Error in $adddrainSB, the barrier -1 eV lies outside 0 to 10 eV"},
      {"$opertemp\n0.3\n",
       "Error in $opertemp, the operation temperature 0.3 K is below 1 K, where the carrier "
       "statistics overflow"},
      {"$opertemp\n1\n", ""},
  };
  for (const Case& c : cases) {
    DeckFixture f;
    auto r = f.read(c.deck);
    // The status is 1 for the accepted values too, since these decks stop at the mandatory cards
    // they lack. What tells the two outcomes apart is the message, which is why an empty one is
    // checked with read_to_end.
    EXPECT_EQ(r.status, 1) << c.deck;
    if (c.message.empty())
      EXPECT_TRUE(read_to_end(r)) << c.deck << "\n" << r.console;
    else
      EXPECT_TRUE(has(r, c.message)) << c.deck << "\n" << r.console;
  }
}

TEST(ContactCards, ConstantBandValuesPresetBaseAndReference) {
  DeckFixture f;
  // The slash ends the second row after two values. Base and reference must then be 0, not the 3
  // and 4 of the first card, so a repeated card starts again from zeros instead of keeping older
  // values.
  auto r = f.read("$ifuseconstvb\n1 2 3 4\n$ifuseconstvb\n0.1 0.2 /\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(s.ifuseconstvb);
  EXPECT_EQ(s.constvbdrain, 0.1);
  EXPECT_EQ(s.constvbsource, 0.2);
  EXPECT_EQ(s.constvbbase, 0.0);
  EXPECT_EQ(s.constvbvref, 0.0);
  EXPECT_TRUE(has(r, " use constantvbs, drain VB= 0.1 source VB= 0.2\n"
                     " use constantvbs, base VB= 0 vref VB= 0\n"))
      << r.console;
}

TEST(ContactCards, FermiLevelShiftsFollowTheRegionCount) {
  DeckFixture f;
  // The first card sets drain, source and gate to 0.1, 0.2 and 0.3; the two cards after it
  // overwrite them with 0.4, 0.5 and 0.6. The stored values thus show that the later card wins,
  // while the echo still shows the first card's numbers.
  auto r = f.read("$totalregion\n2\n$ifshiftallef\n0.1 0.2 0.3\n$ifshiftef\n0.4 0.5\n"
                  "$ifshiftgateef\n0.6\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.efshiftdrain, 0.4);
  EXPECT_EQ(s.efshiftsource, 0.5);
  EXPECT_EQ(s.efshiftgate, 0.6);
  EXPECT_TRUE(has(r, " The fermi level boundary condition at drain shift 0.1  eV\n"
                     " The fermi level boundary condition at source shift 0.2  eV\n"
                     " The fermi level boundary condition at gate shift 0.3  eV\n"))
      << r.console;
  // Before $totalregion the shifts are set back to 0 by that card.
  for (const char* w : {"$ifshiftef", "$ifshiftgateef", "$ifshiftallef"}) {
    DeckFixture g;
    g.read(std::string(w) + "\n0.1 0.2 0.3\n$totalregion\n2\n");
    // The deck holds positive shifts only, so they cannot cancel, and one sum of 0 proves that all
    // three were reset.
    EXPECT_EQ(g.sim.settings.efshiftdrain + g.sim.settings.efshiftsource +
                  g.sim.settings.efshiftgate,
              0.0)
        << w;
  }
}

TEST(ContactCards, ResistorAndPulseMode) {
  DeckFixture f;
  auto r = f.read("$useresistor\n100 50\n$ifpulsemode\n2.5\n");
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.rdrain, 100.0);
  EXPECT_EQ(s.rsource, 50.0);
  EXPECT_TRUE(s.ifpulsemode);
  EXPECT_EQ(s.pulsevoltage, 2.5);
  EXPECT_TRUE(has(r, " drain resistor =  100 source resistor 50\n")) << r.console;
  EXPECT_TRUE(has(r, " Program will calculate the pulsed voltage and electric field at the end "
                     "of each voltage\n pulsevoltage =  2.5  V\n"))
      << r.console;
}

TEST(ConstantGateCurrent, TrialCountFromTheStep) {
  struct Case {
    // The values are the target current, the start, the stop, the step and the tolerance. The
    // count is (stop - start) / step cut to a whole number: -1 to 1 by 0.25 gives 2 / 0.25 = 8. A
    // quotient just below a whole number because of rounding still counts as that number.
    const char* values;
    int n;  // 0: refused
  } cases[] = {
      {"1e-9 0 1 0.1 0.001", 10},
      {"1e-9 0 1 0.3 0.001", 3},    // 3.33 truncated
      {"1e-9 0 0.3 0.1 0.001", 3},  // the quotient 2.9999999999999996 counts 3 steps
      {"1e-9 -1 1 0.25 0.01", 8},
      {"1e-9 0 1 0 0.001", 0},      // zero step
      {"1e-9 0 0 0 0.001", 0},      // zero step, no range: the quotient is undefined
      {"1e-9 1 0 0.1 0.001", 0},    // step of the wrong sign
      {"1e-9 0 0.05 0.1 0.001", 0}, // not a whole step
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read(std::string("$useconstIg\n") + c.values + "\n");
    const Settings& s = f.sim.settings;
    // The mode flag is set even when the values are refused, so the flag alone does not say that
    // the tables exist.
    EXPECT_TRUE(s.useconstig);
    if (c.n > 0) {
      EXPECT_TRUE(read_to_end(r)) << c.values << "\n" << r.console;
      EXPECT_EQ(s.nconstig, c.n) << c.values;
      EXPECT_EQ(s.constigtable.extent(1), 2);
      EXPECT_EQ(s.constigtable.extent(2), 2);
      EXPECT_EQ(s.constigtable.extent(3), c.n);
      EXPECT_EQ(s.constigmeasured.extent(), c.n);
    } else {
      EXPECT_EQ(r.status, 1) << c.values;
      EXPECT_TRUE(has(r, "The seting of constIg dV1 and dV2 is wrong, dV2 should be larger "
                         "than dV1\n"))
          << c.values << "\n" << r.console;
      // A refused count must stop the card before the table is made, so no table of zero or
      // negative length is requested.
      EXPECT_FALSE(s.constigtable.allocated());
    }
  }
}

TEST(ConstantGateCurrent, ValuesEchoDefaultsAndSecondCard) {
  {
    DeckFixture f;
    // The reference is bound before the deck is read, so the same name shows the defaults first
    // and the card's values afterwards.
    const Settings& s = f.sim.settings;
    EXPECT_EQ(s.constigdv, 0.001);
    // The default is compared exactly and is not the double 0.001, so the digits of this literal
    // must stay as they are.
    EXPECT_EQ(s.constigtol, 0.0010000000474974513);
    auto r = f.read("$useconstIg\n2e-9 0.5 1.5 0.1 0.02\n");
    EXPECT_EQ(s.constigtarget, 2e-9);
    EXPECT_EQ(s.constigvstart, 0.5);
    EXPECT_EQ(s.constigvstop, 1.5);
    EXPECT_EQ(s.constigdv, 0.1);
    EXPECT_EQ(s.constigtol, 0.02);
    EXPECT_TRUE(has(r, " use constIg mode 2e-09 0.5 1.5 0.1 0.02\n")) << r.console;
  }
  {
    DeckFixture f;
    auto r = f.read("$useconstIg\n1e-9 0 1 0.1 0.001\n$useconstIg\n1e-9 0 2 0.1 0.001\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "$useconstIg is given a second time")) << r.console;
    // The first card gives 1 / 0.1 = 10 trials and the second would give 20. The 10 shows that the
    // second card was refused before it changed anything.
    EXPECT_EQ(f.sim.settings.nconstig, 10);
  }
}

TEST(TrapMemory, KindOneSweepsAndRegion) {
  DeckFixture f;
  // The header 1 2 1 gives the kind, the number of sweeps and the number of regions. Two sweep
  // rows follow, with type, start, stop and step, then one row with the region number 3.
  auto r = f.read("$totalregion\n3\n$Trapmemorymode\n1 2 1\n2 0 1 0.1\n4 0 1 0.05\n3\n");
  const Settings& s = f.sim.settings;
  EXPECT_TRUE(read_to_end(r)) << r.console;
  EXPECT_TRUE(has(r, "\n  The program will consider the trap memory mode\n"));
  EXPECT_TRUE(s.trapmemorymode);
  EXPECT_EQ(s.trapmemorypar, 1);
  EXPECT_EQ(s.ntrapmemsweep, 2);
  EXPECT_EQ(s.ntrapmemregion, 1);
  EXPECT_EQ(s.trapmemsweeptype(1), 2);
  EXPECT_EQ(s.trapmemsweeptype(2), 4);
  const double sweeps[2][3] = {{0, 1, 0.1}, {0, 1, 0.05}};
  for (int i = 1; i <= 2; ++i)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.trapmemsweep(c, i), sweeps[i - 1][c - 1]);
  // The tables keep their full width of 5 and 10 values per sweep although kind 1 fills just
  // three, and the region table has one column for each of the 3 regions of the total.
  EXPECT_EQ(s.trapmemsweep.extent(1), 5);
  EXPECT_EQ(s.trapmemsweeppar.extent(1), 10);
  EXPECT_EQ(s.trapmemregpar.extent(2), 3);
  // The list is indexed by region row and holds region numbers, while trapmemregion is indexed by
  // region number and holds a 0 or 1 mark. Row 1 names region 3, so list(1) is 3 and mark 3 is
  // set.
  EXPECT_EQ(s.trapmemregionlist(1), 3);
  EXPECT_EQ(s.trapmemregion(1), 0);
  EXPECT_EQ(s.trapmemregion(2), 0);
  EXPECT_EQ(s.trapmemregion(3), 1);
}

TEST(TrapMemory, RowLayoutsOfTheKinds) {
  struct Case {
    int kind;
    // The kind decides how many numbers of a row are used. After the type, kind 12 stores four
    // sweep values and one parameter, kind 13 four values, kind 14 five. The closing 9 of kinds 12
    // and 13 is surplus and must not be stored; so is the 7 in the region row of kind 12.
    const char* sweep;   // one sweep row
    const char* region;  // one region row
    double sw[5];
    double swpar1;
    double regpar1;      // trapmemregpar(1, 2)
  } cases[] = {
      {12, "2 0 1 0.1 1e-3 5e-4 9", "2 7", {0, 1, 0.1, 1e-3, 0}, 5e-4, 0},
      {13, "4 0 1 0.1 1e-3 9", "2 7e-4", {0, 1, 0.1, 1e-3, 0}, 0, 7e-4},
      {14, "2 0 1 0.1 1e-3 0.5", "2 7e-4", {0, 1, 0.1, 1e-3, 0.5}, 0, 7e-4},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n2\n$trapmemorymode\n" + std::to_string(c.kind) + " 1 1\n" +
                    c.sweep + "\n" + c.region + "\n");
    const Settings& s = f.sim.settings;
    EXPECT_TRUE(read_to_end(r)) << c.kind << "\n" << r.console;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.trapmemsweep(k, 1), c.sw[k - 1]) << c.kind;
    EXPECT_EQ(s.trapmemsweeppar(1, 1), c.swpar1) << c.kind;
    EXPECT_EQ(s.trapmemregpar(1, 2), c.regpar1) << c.kind;
    EXPECT_EQ(s.trapmemregion(2), 1) << c.kind;
  }
}

TEST(TrapMemory, ChecksStopWithTheCardsMessages) {
  // The message names the card in lower case although the decks below write $Trapmemorymode. A
  // missing header gives it without a number; a bad row adds its number, counted anew for the
  // regions, so a blank first region row after one sweep row gives 1.
  const std::string msg =
      "Error! The program has not finished reading $trapmemorymode. Usually you may missed "
      "some layer data";
  struct Case {
    std::string rows;  // lines after the card line ($totalregion 3 comes first)
    std::string message;
  } cases[] = {
      {"$outfile\nx\n", msg + "\n"},                       // header row missing: form (i)
      {"1 2 1\n2 0 1 0.1\n$outfile\nx\n", msg + " 2\n"},   // sweep row 2 missing
      {"1 2 1\n2 0 1\n4 0 1 0.05\n3\n", msg + " 1\n"},     // short sweep row: at once
      {"1 2 1\n2 0 x 0.1\n4 0 1 0.05\n3\n", msg + " 2\n"}, // bad value: the next row's check
      {"1 1 1\n2 0 1 0.1\n\n", msg + " 1\n"},              // blank region row
      {"1 1 1\n2 0 1 0.1\n4\n",
       "Error in $Trapmemorymode region row 1 : the region number 4 is not between 1 and the "
       "total region number 3 , Program stop"},
      {"13 1 1\n2 0 1 0.1 1\n0 1e-3\n", "the region number 0 is not between 1"},
      {"1 -1 0\n", "the numbers of sweeps and regions should not be negative"},
      {"1 1 1\n2 0 1 0.1\nx\n", "Error reading specification file. Please recheck."},
  };
  for (const auto& c : cases) {
    DeckFixture f;
    auto r = f.read("$totalregion\n3\n$Trapmemorymode\n" + c.rows);
    EXPECT_EQ(r.status, 1) << c.rows;
    EXPECT_TRUE(has(r, c.message)) << c.rows << "\n" << r.console;
  }
  {
    DeckFixture f;
    auto r = f.read("$Trapmemorymode\n1 1 1\n2 0 1 0.1\n3\n$totalregion\n3\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "You must set the total region numbers before setting the "
                       "$Trapmemorymode, Program stop"))
        << r.console;
  }
  {
    DeckFixture f;
    // The two spellings count as the same card, so the second one is a repeat. The header 1 0 0 is
    // accepted, which lets the reader reach that second card; zero counts are valid and negative
    // ones are refused.
    auto r = f.read("$totalregion\n3\n$Trapmemorymode\n1 0 0\n$trapmemorymode\n1 0 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "$Trapmemorymode is given a second time")) << r.console;
  }
}

// The device deck fixture, read up to its $ranges card (the region geometry
// and material cards are checked with their own family): every mandatory
// card before it is present, and the bias cards hold the diode's sweep.
TEST(DeviceDeck, RectangleDiodeBiasCards) {
  std::ifstream in(std::string(SEMITRI_SOURCE_DIR) + "/tests/run/decks/rect_device.inp");
  ASSERT_TRUE(in.good());
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The line break in the search text ties the match to the start of a line, so the word inside a
  // remark does not cut the deck short.
  const auto cut = text.find("\n$ranges");
  ASSERT_NE(cut, std::string::npos);
  ASSERT_NE(text.find("\n$parameters"), std::string::npos);

  DeckFixture f;
  // The length cut + 1 keeps the line break found by the search, so the last line before $ranges
  // stays complete.
  auto r = f.read(text.substr(0, cut + 1));
  EXPECT_EQ(r.status, 1);
  // The stop must be the one for the missing ranges. An earlier complaint about another mandatory
  // card would mean that the part of the deck kept here is incomplete.
  EXPECT_TRUE(has(r, "Error, you forgot to setup the ranges")) << r.console;
  const Settings& s = f.sim.settings;
  EXPECT_EQ(s.ntotalregion, 2);
  EXPECT_EQ(s.opertemp, 300.0);
  EXPECT_EQ(s.devicetemp, 300.0);
  EXPECT_EQ(s.schottky, 0.8);
  EXPECT_EQ(s.vdstart, 0.0);
  EXPECT_EQ(s.vdstop, 0.6);
  EXPECT_EQ(s.vdstep, 0.05);
  EXPECT_EQ(s.vgstep, 0.1);
  EXPECT_EQ(s.vsource, 0.0);
}

}  // namespace
}  // namespace semitri
