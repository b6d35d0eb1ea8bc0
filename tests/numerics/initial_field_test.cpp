// The initial-field loader: field-file round trip, default state and faulty
// files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "mesh_fixture.hpp"
#include "numerics/initial_field.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::run_catching;

// Tests the loader by writing field files from known node values and reading them back.
// FieldFixture builds a small mesh with its systems, fills the node vectors and, in field_text,
// formats them as file records. The tests put such text, whole or damaged, into a scratch
// directory, or leave the file out, then name it in settings.initialfile and call loadinitialfield
// through run_catching, which reports a stop as a flag, a status and the console text. Fields are
// copied or overwritten before the load, so the comparison afterwards shows what the loader did.
struct FieldFixture {
  FieldFixture() {
    test::make_rectangle(m, {4, 3, 2e-5, 1e-5, 1e-5, -1e-5, false, false});
    test::set_up_systems(m, s);
    settings.vshift = 0.3;
    settings.opertemp = 300.0;
    for (int i = 1; i <= m.nnode; ++i) {
      s.potential(i) = 0.1 * std::sin(i) - 0.25;
      s.poisupdate(i) = 1e-7 * i;
      m.ndens(i) = 1.234567e15 * i;
      m.pdens(i) = 9.87654e10 / i;
      m.iondop(i) = (i % 2 ? 1.0 : -1.0) * 3.3e17;
      m.dopextra(i) = 1e12 * (i % 5);
      s.efn(i) = -0.3 + 0.01 * i;
      s.efp(i) = -0.3 - 0.02 * i;
    }
  }
  // The field-file layout: one line per node, the ten columns read back,
  // eleven further values and an integer.
  std::string field_text(int records, int per_line_split = 0) const {
    std::string text;
    // potential, efn and efp are written with vshift added, and the loader has to take it off
    // again: for i = 5, efn is -0.25 and appears as 5.00000E-002.
    const double v = settings.vshift;
    for (int i = 1; i <= records; ++i) {
      std::vector<FmtValue> vals{m.xnode(i), m.ynode(i), s.potential(i) + v, s.poisupdate(i),
                                 m.ndens(i), m.pdens(i), m.iondop(i), m.dopextra(i),
                                 s.efn(i) + v, s.efp(i) + v};
      for (int k = 0; k < 11; ++k) vals.emplace_back(1.5 * k);
      vals.emplace_back(i);
      std::string line = format_record("(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))", vals);
      // Counted from 0, the two coordinates and the next three columns fill 34 + 3 * 15 = 79
      // characters. Character 80 is thus a leading blank of the sixth column, and the newline
      // falls between two numbers.
      if (per_line_split > 0 && i == per_line_split) line.replace(80, 1, "\n");
      text += line;
    }
    return text;
  }
  Mesh m;
  Systems s;
  Settings settings;
};

TEST(InitialField, FieldFileRoundTripRestoresTheFieldsToTheWrittenDigits) {
  test::ScratchDir dir("initial-field-round-trip");
  FieldFixture f;
  dir.write("start.fet", f.field_text(f.m.nnode, 3));  // record 3 over two lines
  const Array1<double> pot = f.s.potential, efn = f.s.efn, efp = f.s.efp, upd = f.s.poisupdate;
  const Array1<double> nd = f.m.ndens, ion = f.m.iondop, x = f.m.xnode, y = f.m.ynode;
  f.s.potential.fill(0.0);
  f.s.efn.fill(0.0);
  f.s.efp.fill(0.0);
  f.m.ndens.fill(0.0);
  // 310 differs from the fixture's opertemp of 300, so a load that reset the temperatures would
  // show.
  f.s.tlattice.fill(310.0);
  f.settings.initialfile = "start.fet";
  const auto out = run_catching([&](std::ostream& os) { loadinitialfield(os, f.settings, f.m, f.s); });
  ASSERT_FALSE(out.stopped) << out.console;
  EXPECT_EQ(out.console, " loading the initial field profile from " + pad("start.fet", 200) + "\n");
  const double v = f.settings.vshift;
  for (int i = 1; i <= f.m.nnode; ++i) {
    // Six significant digits of the values as written (with vshift added).
    EXPECT_NEAR(f.s.potential(i), pot(i), 5e-6 * std::abs(pot(i) + v) + 1e-15);
    // The file rounds the shifted value, so the error scales with efn + vshift: for i = 5 the
    // bound is 5e-6 * 0.05 = 2.5e-7. The 1e-15 covers rounding when the shift is added and
    // removed.
    EXPECT_NEAR(f.s.efn(i), efn(i), 5e-6 * std::abs(efn(i) + v) + 1e-15);
    EXPECT_NEAR(f.s.efp(i), efp(i), 5e-6 * std::abs(efp(i) + v) + 1e-15);
    EXPECT_NEAR(f.s.poisupdate(i), upd(i), 5e-6 * std::abs(upd(i)));
    EXPECT_NEAR(f.m.ndens(i), nd(i), 5e-6 * nd(i));
    EXPECT_NEAR(f.m.iondop(i), ion(i), 5e-6 * std::abs(ion(i)));
    // The mesh keeps its own coordinates, bit for bit.
    EXPECT_EQ(f.m.xnode(i), x(i));
    EXPECT_EQ(f.m.ynode(i), y(i));
    EXPECT_EQ(f.s.tlattice(i), 310.0);  // a load leaves the temperatures alone
  }
}

TEST(InitialField, NoFileGivesTheDefaultStartingState) {
  test::ScratchDir dir("initial-field-default");
  // A name beginning with NO means no file and prints nothing; missing.fet is tried and cannot be
  // opened.
  for (const char* name : {"NO", "NOx.fet", "missing.fet"}) {
    FieldFixture f;
    f.settings.initialfile = name;
    // Nonzero presets, so the zeros checked below must come from the loader.
    f.s.poisresid.fill(4.0);
    f.s.slotn.fill(4.0);
    f.s.slotp.fill(4.0);
    const auto out = run_catching([&](std::ostream& os) { loadinitialfield(os, f.settings, f.m, f.s); });
    EXPECT_FALSE(out.stopped);
    const bool missing = std::string(name) == "missing.fet";
    // The message of the missing file, then a line naming it.
    EXPECT_EQ(out.console, missing ? " open initial field Error !!!!\n The initial field file "
                                     "missing.fet named by $initial cannot be opened; the run "
                                     "starts from the default guess\n"
                                   : "")
        << name;
    // After the failed open the first two letters are overwritten with NO, which gives the name
    // the same form as the two that ask for no file.
    EXPECT_EQ(f.settings.initialfile, missing ? "NOssing.fet" : name);
    for (int i = 1; i <= f.m.nnode; ++i) {
      EXPECT_EQ(f.s.potential(i), -0.3);
      EXPECT_EQ(f.s.efn(i), 0.0);
      EXPECT_EQ(f.s.efp(i), 0.0);
      EXPECT_EQ(f.s.poisresid(i), 0.0);
      EXPECT_EQ(f.s.slotn(i), 0.0);
      EXPECT_EQ(f.s.slotp(i), 0.0);
      EXPECT_EQ(f.s.tlattice(i), 300.0);
    }
  }
}

// A faulty file stops the run naming the file and the record; nothing has
// been changed.
TEST(InitialField, FaultyFilesStopNamingFileAndRecord) {
  FieldFixture proto;
  const int n = proto.m.nnode;
  std::string shifted = proto.field_text(n);
  {
    // Record 4 written at another place: a file of another mesh.
    FieldFixture g;
    // The shift is 1e-6, far above what ES16.8 rounds away, so the loader cannot take it for a
    // rounding difference.
    g.m.xnode(4) += 0.2 * 2e-5 / 4;
    std::string t = g.field_text(n);
    shifted = t;
  }
  std::string bad = proto.field_text(n);
  // Skipping six newlines reaches the start of record 7; no record is split here, so record and
  // line numbers agree.
  const size_t line7 = [&] {
    size_t p = 0;
    for (int i = 1; i < 7; ++i) p = bad.find('\n', p) + 1;
    return p;
  }();
  // Offsets 20 to 24 lie within the second coordinate, which fills 17 to 32.
  bad.replace(line7 + 20, 5, "abcde");
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {proto.field_text(n - 2),
       " The initial field file short.fet ends before record " + std::to_string(n - 1) + " of " +
           std::to_string(n)},
      {"", " The initial field file short.fet ends before record 1 of " + std::to_string(n)},
      {shifted, " The initial field file short.fet does not match the mesh: record 4 (line 4)"},
      {bad, " The initial field file short.fet: record 7 (line 7) cannot be read"},
  };
  test::ScratchDir dir("initial-field-faulty");
  for (const auto& c : cases) {
    FieldFixture f;
    dir.write("short.fet", c.text);
    f.settings.initialfile = "short.fet";
    const Array1<double> pot = f.s.potential, x = f.m.xnode;
    const auto out = run_catching([&](std::ostream& os) { loadinitialfield(os, f.settings, f.m, f.s); });
    EXPECT_TRUE(out.stopped);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.console.find(c.message), std::string::npos) << out.console;
    // Where good records precede the fault, storing them early would leave values rounded to six
    // digits. Exact equality therefore requires that nothing is stored until the whole file has
    // been accepted.
    EXPECT_EQ(f.s.potential.vec(), pot.vec());
    EXPECT_EQ(f.m.xnode.vec(), x.vec());
  }
}

}  // namespace
}  // namespace semitri
