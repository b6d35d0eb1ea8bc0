// The main sequence: banners, command line, the stages in their fixed order
// and the choice of run mode; and the program's exit statuses end to end.
#include <gtest/gtest.h>

#include <sstream>

#include "common/console.hpp"
#include "run/main_program.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

// Stages that record their calls; the deck "reader" sets the flags given.
struct Recorder {
  std::vector<std::string> calls;
  std::string deck;
  // The flags given here reach the run only through the readpar stage, as they would from a real
  // deck, so the choice of mesh and run mode depends on readpar being called first.
  Stages stages(int meshtype, bool gauss, bool cavity, bool heat) {
    Stages st;
    // Each callback keeps a pointer to this Recorder, which must therefore stay in place and
    // outlive the Stages it returns.
    auto rec = [this](const char* name) {
      return [this, name](Simulation&) { calls.push_back(name); };
    };
    // The flags are captured by value because the callback runs after stages() has returned.
    st.readpar = [=, this](Simulation& s, const std::string& d) {
      calls.push_back("readpar");
      deck = d;
      s.settings.meshtype = meshtype;
      s.settings.gaussiantraps = gauss;
      s.settings.solvecavitymode = cavity;
      s.settings.heatsource = heat;
    };
    st.fermiintegrandload = rec("fermiintegrandload");
    st.gausstrapload = rec("gausstrapload");
    st.meshgeneration = rec("meshgeneration");
    st.loadgmshmesh = rec("loadgmshmesh");
    st.readsetmesh = rec("readsetmesh");
    st.setquadrature = rec("setquadrature");
    st.loadparameter = rec("loadparameter");
    st.calculatearea = rec("calculatearea");
    st.initialtotalmatrix = rec("initialtotalmatrix");
    st.setflbp = rec("setflbp");
    st.cavitysolve = rec("cavitysolve");
    st.heatsweep = rec("heatsweep");
    st.biassweep = rec("biassweep");
    return st;
  }
};

// Puts a blank after every name, the last one included, which is why the expected strings end in a
// blank.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + " ";
  return s;
}

// Mesh type 3 loads a gmsh mesh, 2 generates one, and 0 and 1 read the set mesh. The last case
// sets both cavity and heat: the cavity solve wins and neither sweep runs.
TEST(MainSequence, StagesRunInTheirFixedOrder) {
  const std::string setup =
      "setquadrature loadparameter calculatearea initialtotalmatrix setflbp ";
  struct Case {
    int meshtype;
    bool gauss, cavity, heat;
    std::string calls;
    int status;
  } cases[] = {
      {3, false, false, false,
       "readpar fermiintegrandload loadgmshmesh " + setup + "biassweep ", 0},
      {2, true, false, false,
       "readpar fermiintegrandload gausstrapload meshgeneration " + setup + "biassweep ", 0},
      {0, false, false, true, "readpar fermiintegrandload readsetmesh " + setup + "heatsweep ",
       0},
      {1, false, true, true, "readpar fermiintegrandload readsetmesh " + setup + "cavitysolve ",
       0},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    // A new Simulation for each case keeps the settings of one deck from reaching the next.
    Simulation sim(console, 1);
    Recorder r;
    const int status =
        run_semitri(sim, {"my.inp"}, r.stages(c.meshtype, c.gauss, c.cavity, c.heat));
    EXPECT_EQ(joined(r.calls), c.calls);
    EXPECT_EQ(status, c.status);
    const bool closing = console.str().find("Solver Version 169 ,") != std::string::npos;
    EXPECT_EQ(closing, !c.cavity) << "closing banner only after a sweep";
    if (c.cavity) {
      EXPECT_NE(console.str().find(" finish cavity mode solving! Program stop"),
                std::string::npos);
    }
  }
}

// Without arguments the deck is input.inp. The first argument is cut to 200 characters and the
// second to 10, so "abcdefghijklmno" is echoed as "abcdefghij"; readpar gets the deck name already
// cut.
TEST(MainSequence, BannerAndCommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::string deck, echo;
  } cases[] = {
      {{}, "input.inp", " input.inp\n"},
      {{"dev.inp"}, "dev.inp", " dev.inp\n"},
      {{"dev.inp", "abcdefghijklmno"}, "dev.inp", " dev.inp abcdefghij\n"},
      {{std::string(250, 'a')}, std::string(200, 'a'), " " + std::string(200, 'a') + "\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream console;
    Simulation sim(console, 1);
    Recorder r;
    run_semitri(sim, c.args, r.stages(3, false, false, false));
    EXPECT_EQ(r.deck, c.deck);
    const std::string banner = " " + std::string(56, '*') + "\n" + " " +
                               pad(" 2D Drift-Diffusion Poisson and Schrodinger", 52) + "\n" +
                               " " + pad("           Solver Version 161,  10-13-2019", 63) +
                               "\n" + " " + std::string(56, '*') + "\n";
    // Only the start of the console is compared, so later stage output does not matter, but the
    // echo must follow the banner directly.
    EXPECT_EQ(console.str().substr(0, banner.size() + c.echo.size()), banner + c.echo);
  }
}

// Runs the real binary in an empty scratch folder, so the first call, without arguments, finds no
// input.inp. The second deck gives a word where $maxiterations needs a number.
TEST(MainProgram, ExitStatusesEndToEnd) {
  test::ScratchDir dir("exit-status");
  std::string console;
  EXPECT_EQ(test::run_binary("", console), 1);
  EXPECT_NE(console.find(" Cannot find the input file input.inp"), std::string::npos);

  dir.write("bad.inp", "$totalregion\n2\n$maxiterations\nmany\n");
  EXPECT_EQ(test::run_binary("bad.inp", console), 1);
  EXPECT_NE(console.find("Error reading specification file. Please recheck."),
            std::string::npos);

  // An RCWA-only deck whose parameter file is missing fails.
  dir.write("rcwa.inp", "$only2DRCWA\n$call2DRCWA\nnone.par\n");
  EXPECT_EQ(test::run_binary("rcwa.inp", console), 1);
  EXPECT_NE(console.find(" Open Input File Fails"), std::string::npos);
  // The closing message must be absent too, since a failed run that still reported its end would
  // look complete.
  EXPECT_EQ(console.find("The simulation of RCWA is finished"), std::string::npos);
}

}  // namespace
}  // namespace semitri
