// The mesh-only runs end to end: $makemesh and $checkmesh build a structured
// mesh inside the deck, write its triangle list and node coordinates and
// stop; and a deck with mesh type 2 builds the mesh and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/structured_check.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::run_binary;
using test::ScratchDir;

// Reads a shipped example from the source tree. A file that cannot be opened gives an empty string
// and no failure here, so a wrong name shows up only in the run that uses the text.
std::string example(const std::string& name) {
  std::ifstream in(std::string(SEMITRI_SOURCE_DIR) + "/examples/structured/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The mesh that the generator builds in-process from a setting file.
struct Reference {
  // Must stay declared before sim, which is constructed with a reference to it; members are
  // initialised in the order of their declaration.
  std::ostringstream out;
  Simulation sim{out, 1};
  // The mesh is complete once the object exists. An exception from the generator leaves the
  // constructor and fails the calling test.
  explicit Reference(const std::string& file) {
    sim.settings.meshfilename = file;
    meshgeneration(sim);
  }
};

// Splits at line feeds and drops them. A final line feed adds no empty entry, so the size of the
// result is the number of lines written, and an empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// The written files against the mesh: the triangles exactly, the
// coordinates to the nine digits of their layout.
void expect_files_match(const Mesh& m, const std::string& tri, const std::string& msh) {
  const auto t = lines_of(tri);
  // Asserted, not just expected: the loop below indexes the lines by element number.
  ASSERT_EQ(static_cast<int>(t.size()), m.nelem);
  for (int e = 1; e <= m.nelem; ++e) {
    const std::string& l = t[e - 1];
    // Three fields of eight characters and two blanks: 8 + 1 + 8 + 1 + 8 = 26.
    ASSERT_EQ(l.size(), 26u) << "(I8,' ',I8,' ',I8): " << l;
    std::istringstream in(l);
    int a = 0, b = 0, c = 0;
    in >> a >> b >> c;
    EXPECT_EQ(a, m.elemnode(1, e));
    EXPECT_EQ(b, m.elemnode(2, e));
    EXPECT_EQ(c, m.elemnode(3, e));
  }
  const auto n = lines_of(msh);
  ASSERT_EQ(static_cast<int>(n.size()), m.nnode);
  for (int i = 1; i <= m.nnode; ++i) {
    const std::string& l = n[i - 1];
    // Two fields of 16 with one blank between them make 33. An exponent such as E+000 fills the
    // last five places of its field, so the letter stands at index 16 - 5 = 11, and in the second
    // field, which starts at 17, at 17 + 11 = 28.
    ASSERT_EQ(l.size(), 33u) << "two ES16.8E3 fields: " << l;
    EXPECT_EQ(l[11], 'E') << l;
    EXPECT_EQ(l[28], 'E') << l;
    double x = 0, y = 0;
    std::istringstream in(l);
    in >> x >> y;
    // Nine significant digits round by at most 5e-9 of the value, which the relative tolerance of
    // 1e-8 covers; the tiny addend keeps the tolerance above zero for a coordinate of 0.
    EXPECT_NEAR(x, m.xnode(i), 1e-8 * std::abs(m.xnode(i)) + 1e-300);
    EXPECT_NEAR(y, m.ynode(i), 1e-8 * std::abs(m.ynode(i)) + 1e-300);
  }
}

TEST(StructuredMakemesh, WritesTheMeshFilesAndStops) {
  ScratchDir dir("makemesh");
  dir.write("mosfet.set", example("mosfet.set"));
  // The card after $makemesh is faulty, but it is never read.
  dir.write("deck.inp", "$makemesh\nmosfet.set\n2\ndevice\n$totalregion\nnot a number\n");
  std::string console;
  ASSERT_EQ(run_binary("deck.inp", console), 0) << console;
  EXPECT_NE(console.find(" Finish mesh Setting! \n"), std::string::npos) << console;
  EXPECT_EQ(console.find("not available"), std::string::npos) << console;
  // Builds the same setting file a second time in this process, so the files written by the binary
  // are compared with a mesh and not with stored numbers.
  Reference ref((dir.path() / "mosfet.set").string());
  EXPECT_EQ(test::mesh_faults(ref.sim.mesh), "");
  expect_files_match(ref.sim.mesh, dir.read("device.tri"), dir.read("device.msh.set"));
  // The console of the run holds the generator's own account.
  EXPECT_NE(console.find(ref.out.str()), std::string::npos);
}

TEST(StructuredMakemesh, ExampleDeck) {
  ScratchDir dir("makemesh-example");
  dir.write("pn_diode.set", example("pn_diode.set"));
  dir.write("deck.inp", example("pn_diode_makemesh.inp"));
  std::string console;
  ASSERT_EQ(run_binary("deck.inp", console), 0) << console;
  // The diode grid has 41 x 9 lines: 40 x 8 cells with two triangles each give 640, and 41 x 9
  // gives the 369 nodes.
  EXPECT_EQ(lines_of(dir.read("pn_diode.tri")).size(), 640u);
  EXPECT_EQ(lines_of(dir.read("pn_diode.msh.set")).size(), 369u);
}

TEST(StructuredMakemesh, CheckmeshWritesFixedNames) {
  ScratchDir dir("checkmesh");
  dir.write("hole.set", example("hole_wavy.set"));
  dir.write("deck.inp", "$outfile\ndevice\n$checkmesh\nhole.set\n2\n");
  std::string console;
  ASSERT_EQ(run_binary("deck.inp", console), 0) << console;
  // The deck names an output base first, so this shows that $checkmesh does not use it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "device.tri"));
  Reference ref((dir.path() / "hole.set").string());
  expect_files_match(ref.sim.mesh, dir.read("Exam-mesh.tri.set"), dir.read("Exam-mesh.msh.set"));
}

TEST(StructuredMakemesh, FaultySettingFileEndsWithStatusOne) {
  ScratchDir dir("makemesh-faulty");
  dir.write("deck.inp", "$makemesh\nnothere.set\n2\ndevice\n");
  std::string console;
  EXPECT_EQ(run_binary("deck.inp", console), 1);
  EXPECT_NE(console.find(" Open nothere.set File Fails\n"), std::string::npos) << console;
  dir.write("bad.set", "$xsecysecmaxob\n2 2 1\n$xnode\n0\nx\n");
  dir.write("deck2.inp", "$checkmesh\nbad.set\n2\n");
  EXPECT_EQ(run_binary("deck2.inp", console), 1);
  EXPECT_NE(console.find("section $xnode: a value cannot be read at line 5"), std::string::npos)
      << console;
  // This name is fixed for $checkmesh, so a file written before the failure would be found here.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Exam-mesh.tri.set"));
  // The output base of the two files: a blank line, or a card in its place,
  // would give hidden or misnamed files; both stop before the mesh is built.
  dir.write("diode.set", example("pn_diode.set"));
  dir.write("deck3.inp", "$makemesh\ndiode.set\n2\n   \n");
  EXPECT_EQ(run_binary("deck3.inp", console), 1);
  EXPECT_NE(console.find("Error in $makemesh (deck line 4): the line of the output base name is "
                         "blank, Program stop"),
            std::string::npos)
      << console;
  dir.write("deck4.inp", "$makemesh\ndiode.set\n2\n$totalregion\n1\n");
  EXPECT_EQ(run_binary("deck4.inp", console), 1);
  EXPECT_NE(console.find("the line of the output base name holds the card $totalregion"),
            std::string::npos)
      << console;
  // A blank base name with the suffix appended would give exactly this file.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / ".tri"));
}

TEST(StructuredMakemesh, MeshTypeTwoBuildsTheMeshAndGoesOn) {
  ScratchDir dir("meshtype2");
  dir.write("diode.set", example("pn_diode.set"));
  dir.write("deck.inp",
            "$totalregion\n1\n$ranges\n-1e3 1e3 1e3 -1e3\n$parameters\n"
            "0 0.05 1.12 11.7 11.7 0.5 0.98 0.19 0.49 0.16 0 1400 450 1e-7 1e-7\n"
            "$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 0.1\n"
            "$drainbias\n0 0.6 0.05\n$sourcebias\n0\n$infile\ndiode.set\n2\n$outfile\ndiode\n");
  std::ostringstream out;
  Simulation sim(out, 1);
  // Keeps the default stages except the two replaced below, so the mesh is built by the real code
  // on the path of a normal run.
  Stages st = default_stages();
  // Must outlive the run, as the stage below holds it by reference.
  std::vector<std::string> calls;
  st.fermiintegrandload = [](Simulation&) {};
  st.setquadrature = [&](Simulation& s) {
    calls.push_back("setquadrature");
    // Ends the run at the first stage that matters after the mesh. Status 0 becomes the return
    // value of run_semitri, so the test can tell this planned stop from a failure, which would
    // give another status.
    stop_run(s.out, {"stopped after the mesh"}, 0);
  };
  EXPECT_EQ(run_semitri(sim, {"deck.inp"}, st), 0) << out.str();
  EXPECT_EQ(calls, std::vector<std::string>{"setquadrature"});
  EXPECT_EQ(sim.mesh.nnode, 41 * 9);
  EXPECT_EQ(test::mesh_faults(sim.mesh), "");
  // The two messages are searched as one piece, so no output may come between the end of the mesh
  // and the next stage.
  EXPECT_NE(out.str().find(" Finish mesh Setting! \n stopped after the mesh\n"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace semitri
