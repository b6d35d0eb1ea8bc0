// Damaged decks and meshes run through the program: each ends with status 1
// (no signal) and a last message that names the card, file or line.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_lines.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Runs the pn-diode deck `deck` on the mesh text `mesh` in a scratch folder
// of its own; returns the exit status, the console in `console` and the
// folder's `.iv` file (empty when none) in `iv`.
int run_pn(const std::string& deck, const std::string& mesh, std::string& console,
           std::string* iv = nullptr) {
  test::ScratchDir dir("pn-case");
  dir.write("pn-diode.inp", deck);
  dir.write("pn-diode.msh", mesh);
  const int status = test::run_binary("pn-diode.inp", console);
  if (iv) *iv = fs::exists(dir.path() / "pn-diode.iv") ? dir.read("pn-diode.iv") : "";
  return status;
}

// The last `n` characters of a console, for a failure message.
std::string tail_of(const std::string& console, size_t n = 2000) {
  return console.substr(console.size() > n ? console.size() - n : 0);
}

TEST(DamagedInputs, EndWithStatusOneAndANamingMessage) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "pn-diode";
  const std::string deck = text_of(src / "pn-diode.inp");
  const std::string mesh = text_of(src / "pn-diode.msh");
  const std::string long_line(kMaxLineLength + 10, '7');
  struct Case {
    const char* what;
    std::string deck, mesh;
    std::string message;  // a text of the console
  } cases[] = {
      {"truncated mesh", deck, mesh.substr(0, mesh.size() / 2), "pn-diode.msh"},
      {"coordinate not a number", deck, replaced(mesh, "\n2 1 0 0\n", "\n2 nan 0 0\n"),
       "pn-diode.msh"},
      {"triangle of a missing node", deck,
       replaced(mesh, "\n1 1 2 202 3 3 65\n", "\n1 1 2 202 3 3 99999\n"), "pn-diode.msh"},
      {"more nodes announced than given", deck, replaced(mesh, "$Nodes\n1669\n", "$Nodes\n1700\n"),
       "pn-diode.msh"},
      {"a line without end", deck, replaced(mesh, "$EndMeshFormat\n", "$EndMeshFormat\n" + long_line),
       "Line 4 of the file gmsh mesh pn-diode.msh is longer than"},
      {"a moved node folds the mesh", deck,
       replaced(mesh, "\n477 0.7487800535918999 0.4290046777410198 0\n", "\n477 0.8 0.36 0\n"),
       "the mesh folds over itself"},
      {"an element line more than its count", deck,
       replaced(mesh, "$Elements\n3216\n", "$Elements\n3215\n"), "pn-diode.msh"},
      {"an element count past the end of the file", deck,
       replaced(mesh, "$Elements\n3216\n", "$Elements\n2000000000\n"), "pn-diode.msh"},
      {"another format version", deck, replaced(mesh, "2.2 0 8", "4.1 0 8"),
       "gmsh -format msh22"},
      {"a device as the mesh", replaced(deck, "pn-diode.msh\n3", "/dev/zero\n3"), mesh,
       "/dev/zero"},
      // A triangle that overlaps others without a folded side: node 1152 lies
      // across the junction.
      {"an overlapping triangle", deck,
       replaced(mesh, "\n316 2 2 101 1 431 694 695\n", "\n316 2 2 101 1 1152 694 695\n"),
       "triangle 302 (line 1993 of the file)"},
      {"$heatsource without $thermaldiff", deck + "$heatsource\n0.1 0.2 0.1\n", mesh,
       "the deck has no $thermaldiff card"},
      {"a negative conductivity", deck + "$thermaldiff\n-1 1\n1 1\n", mesh,
       "Error in $thermaldiff (deck line 38), region 1 : the thermal conductivity -1"},
      {"a zero conductivity", deck + "$thermaldiff\n1 1\n0 1\n", mesh,
       "Error in $thermaldiff (deck line 39), region 2 : the thermal conductivity 0"},
      {"a zero heat capacity", deck + "$thermaldiff\n1 0\n1 1\n", mesh,
       "and the heat capacity 0 must both be larger than 0"},
      {"a ceiling below the operating temperature", deck + "$maxTlimit\n1\n", mesh,
       "Error in $maxTlimit: the maximum temperature 1 K must be above the operation "
       "temperature 300 K"},
      {"a ceiling given before the operating temperature",
       replaced(deck, "$opertemp\n", "$maxTlimit\n250\n$opertemp\n"), mesh,
       "the maximum temperature 250 K must be above the operation temperature 300 K"},
      {"a negative heat power", deck + "$thermaldiff\n1 1\n1 1\n$heatsource\n-4e6 0 1e6\n",
       mesh, "Error in $heatsource: the power densities from -4e+06 to 0 (W/cm) must not be "
             "negative"},
      {"a negative exciton decay rate", deck + "$2Dexcitonpar\n3\n1 -1e9 0\n1 1e9 0\n", mesh,
       "Error in $2Dexcitonpar (deck line 39), region 1 : the diffusion coefficient 1 , the "
       "decay rate -1e+09"},
      {"exciton rows of zeros", deck + "$2Dexcitonpar\n3\n0 0 0\n0 0 0\n", mesh,
       "the diffusion coefficient or the decay rate must be larger than 0"},
      {"no exciton decay anywhere", deck + "$2Dexcitonpar\n3\n1 0 0\n1 0 1e-10\n", mesh,
       "the decay rate (value 2) is 0 in every region"},
      {"a negative quench coefficient", deck + "$2Dexcitonpar\n3\n1 1e9 -1\n1 1e9 0\n", mesh,
       "and the quench coefficient -1 must not be negative"},
      // A name card followed by a card: the card is not swallowed as the name.
      {"$initial before a card", replaced(deck, "$usepardiso\n", "$initial\n$iffermiboltzman\n"),
       mesh, "Error in $initial (deck line 37): the line of the initial-field file name holds "
             "the card $iffermiboltzman; the name is missing"},
      {"$fermitable before a card", replaced(deck, "$usepardiso\n", "$fermitable\n$usepardiso\n"),
       mesh, "the line of the Fermi table name holds the card $usepardiso"},
      {"$call2DRCWA before a card",
       replaced(deck, "$usepardiso\n", "$call2DRCWA\n$only2DRCWA\n"), mesh,
       "the line of the RCWA parameter file name holds the card $only2DRCWA"},
      // Counts checked against the mesh before anything is sized from them.
      {"more bound states than nodes",
       deck + "$solveeigenvalue\n$eigensetting\n100000000 20\n", mesh,
       "Error in $eigensetting: the state numbers 100000000 and 20 are more than the 1669 nodes "
       "of the mesh"},
      // The states of a line fill a table of the squared point count.
      {"more line points than memory holds", deck + "$useschrodn\n100000000 5e-5 5e-5 0\n", mesh,
       "Error in $useschrodn (deck line 38): the point number 100000000 of a cross-section line "
       "needs a table of its squared number of states, 8e+16 bytes, more than the"},
      // The cathode (code 4) anchors cross-section lines at x = 2 um; a line
      // that starts above the device leaves the mesh at the first point.
      {"a cross-section line outside the mesh", deck + "$useschrodn\n20 1e-3 5e-5 0\n", mesh,
       "Error in $useschrodn: the cross-section line of object 2 at x = 2e-04 cm runs from "
       "y = 0.001 down to y = 0.00095 cm, and the mesh nodes at that x lie from y = 5e-05 down "
       "to y = 0 cm"},
      {"a blank mesh name", replaced(deck, "pn-diode.msh\n3", "\n3"), mesh,
       "The name line of $infile is blank"},
      {"an infinite mobility", replaced(deck, "1000.0", "inf"), mesh,
       "The program has not finished reading $parameters"},
      {"the deck ends after $outfile", deck.substr(0, deck.find("$outfile") + 9), mesh,
       "Error in $outfile"},
      {"a negative tolerance", replaced(deck, "$errors\n1e-6", "$errors\n-1e-6"), mesh,
       "Error in $errors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string console;
    EXPECT_EQ(run_pn(c.deck, c.mesh, console), 1) << tail_of(console);
    // The naming message is among the last lines, after the deck's echo.
    const std::string tail = tail_of(console, 400);
    EXPECT_NE(tail.find(c.message), std::string::npos) << tail;
  }
}

// Inputs that the readers take as valid: each runs to its end with status 0,
// a warning where it names a likely typo, and the result of the plain run.
TEST(DamagedInputs, TheReadersTolerateWhatTheFormatsAllow) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "pn-diode";
  const std::string deck = text_of(src / "pn-diode.inp");
  const std::string mesh = text_of(src / "pn-diode.msh");
  struct Case {
    const char* what;
    std::string deck, mesh;
    std::string warning;  // a text of the console ("" for none)
  } cases[] = {
      {"the plain run", deck, mesh, ""},
      {"remarks before the ends of the sections", deck,
       replaced(replaced(mesh, "\n$EndNodes\n", "\n\n% 1669 nodes\n$EndNodes\n"),
                "\n$EndElements\n", "\n   \n$EndElements\n"),
       ""},
      // The anode takes a code that no equation reads: it is no contact (the
      // equilibrium point needs one contact only).
      {"an object code that no equation reads", replaced(deck, "\n6 3\n", "\n6 10\n"), mesh,
       "Warning! The object 1 (row 1 of $gmshlineboundary) of the gmsh file pn-diode.msh has "
       "the type code 10, which no equation reads"},
      {"a boundary row that matches no curve",
       replaced(deck, "$gmshlineboundary\n2\n6 3\n3 4\n", "$gmshlineboundary\n3\n6 3\n3 4\n77 1\n"),
       mesh, "Warning! $gmshlineboundary row 3 (gmsh curve 77) matches no line elements"},
  };
  std::string plain_iv;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string console, iv;
    ASSERT_EQ(run_pn(c.deck, c.mesh, console, &iv), 0) << tail_of(console);
    if (!c.warning.empty()) {
      EXPECT_NE(console.find(c.warning), std::string::npos) << console;
    }
    if (plain_iv.empty()) plain_iv = iv;
    if (std::string(c.what) != "an object code that no equation reads") {
      EXPECT_EQ(iv, plain_iv);
    }
  }
}

// The points of a cross-section line are laid along the line and
// interpolated from the nodes of its mesh column, so a line may be finer than
// the whole mesh: 60 points on the drain columns of a bar of 55 nodes.
TEST(DamagedInputs, ACrossSectionLineMayHaveMorePointsThanTheMesh) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "resistor";
  test::ScratchDir dir("fine-line");
  dir.write("resistor.set", replaced(text_of(src / "resistor.set"), "$ydiv\n50\n", "$ydiv\n10\n"));
  dir.write("resistor.inp", replaced(text_of(src / "resistor.inp"), "$drainbias\n0.0 0.5 0.1\n",
                                     "$drainbias\n0.0 0.0 0.1\n") +
                                "$useschrodn\n60 5e-4 5e-4 0\n");
  std::string console;
  ASSERT_EQ(test::run_binary("resistor.inp", console), 0)
      << console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
  EXPECT_NE(console.find("total nodes =        55,"), std::string::npos) << console;
  EXPECT_FALSE(dir.read("resistor.iv").empty());
  // The side file counts the lines, one per node of the drain, and holds a
  // record of each.
  EXPECT_EQ(dir.read("fort.12").rfind("  5\n", 0), 0u);
  const std::string side = dir.read("fort.12");
  EXPECT_EQ(std::count(side.begin(), side.end(), '\n'), 6) << side;
}

// Runs the program on a deck of the current folder, its console into
// console.txt; returns the exit status and the peak resident memory of the
// run in kB.
int run_measured(const std::string& deck, std::string& console, long& peak_kb) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(SEMITRI_BINARY, SEMITRI_BINARY, deck.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  peak_kb = use.ru_maxrss;
  console = text_of("console.txt");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Set mesh file of the unit square in n by n cells, with the left and right
// sides as objects (codes 3 and 4) and `extra` objects of one bottom edge
// each (code 1).
std::string square_set_mesh(int n, int extra, int first_length) {
  std::ostringstream s;
  const int nn = (n + 1) * (n + 1), k = 2 + extra;
  s << "#totalnodes elements\n" << nn << ' ' << 2 * n * n << ' ' << k << "\n#meshnodexy\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      s << j * (n + 1) + i << ' ' << static_cast<double>(i) / n << ' '
        << static_cast<double>(j) / n << "\n";
  s << "#meshelementind\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i;
      s << a << ' ' << a + 1 << ' ' << a + n + 2 << "\n" << a << ' ' << a + n + 2 << ' '
        << a + n + 1 << "\n";
    }
  s << "#objectnumber\n" << first_length << ' ' << n + 1;
  for (int o = 0; o < extra; ++o) s << " 2";
  s << "\n" << n << ' ' << n;
  for (int o = 0; o < extra; ++o) s << " 1";
  s << "\n3 4";
  for (int o = 0; o < extra; ++o) s << " 1";
  s << "\n";
  for (int side = 0; side <= n; side += n)
    for (int j = 0; j < n; ++j) s << j * (n + 1) + side << ' ' << (j + 1) * (n + 1) + side << "\n";
  for (int o = 0; o < extra; ++o) s << o % n << ' ' << o % n + 1 << "\n";
  s << "#objectnode\n";
  for (int side = 0; side <= n; side += n)
    for (int j = 0; j <= n; ++j) s << j * (n + 1) + side << "\n";
  for (int o = 0; o < extra; ++o) s << o % n << "\n" << o % n + 1 << "\n";
  return s.str();
}

// Counts of damaged inputs stop the run before anything is sized from
// them: the run's peak memory stays that of a small run. (A count of points
// of the cross-section lines was sized at the end of the deck, before it met
// the mesh; the longest node list of a Set mesh file sizes the boundary-node
// index of every object, 240 bytes per entry, before its lines are read;
// the deck's tables are sized by their counts before their rows are read.)
TEST(DamagedInputs, HugeCountsStopBeforeAnythingIsSizedFromThem) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples";
  const std::string pn = text_of(src / "pn-diode" / "pn-diode.inp");
  const std::string pn_mesh = text_of(src / "pn-diode" / "pn-diode.msh");
  const std::string bar =
      replaced(replaced(text_of(src / "resistor" / "resistor.inp"), "resistor.set\n2",
                        "square.set\n1"),
               "$drainbias\n0.0 0.5 0.1\n", "$drainbias\n0.0 0.0 0.1\n");
  struct Case {
    const char* what;
    std::string deck, mesh_name, mesh;
    std::string message;  // a text of the console
  } cases[] = {
      {"the plain Set mesh run", bar, "square.set", square_set_mesh(40, 300, 41), ""},
      {"points of a cross-section line", pn + "$useschrodn\n200000000 5e-5 5e-5 0\n",
       "pn-diode.msh", pn_mesh,
       "Error in $useschrodn (deck line 38): the point number 200000000 of a cross-section line "
       "needs a table of its squared number of states"},
      {"the node list of a Set mesh object", bar, "square.set", square_set_mesh(40, 300, 20000),
       "Error! The Set mesh file square.set ends inside the section #objectnode, in node "},
      // Counts of rows that the rest of the deck cannot hold.
      {"the segments of $solvetimestep2D", pn + "$solvetimestep2D\n100000000\n", "pn-diode.msh",
       pn_mesh, "the segment number 100000000 is more than the rest of the deck can hold"},
      {"the temperatures of $useevversusT", pn + "$useevversusT\n100000000\n", "pn-diode.msh",
       pn_mesh, "the number of temperatures 100000000 is more than the rest of the deck"},
      {"the stages of $Withionmove", pn + "$Withionmove\n100000000 1\n", "pn-diode.msh",
       pn_mesh, "Error in $Withionmove (deck line 38): the stage number 100000000 is more than "
       "the rest of the deck can hold"},
      {"the species of $Withionmove",
       pn + "$Withionmove\n1 1\n1 1e-3 1e-4\n100000000 1\n1 0 1e10 1e-5\n1 0 1e10 1e-5\n",
       "pn-diode.msh", pn_mesh,
       "Error in $Withionmove (deck line 40): the species number 100000000 is more than the rest "
       "of the deck can hold"},
      {"the windows of $assignsumrange", pn + "$assignsumrange\n100000000\n", "pn-diode.msh",
       pn_mesh, "Error in $assignsumrange (deck line 38): the window number 100000000 is more "
       "than the rest of the deck can hold"},
      {"the levels of $multitraps", pn + "$multitraps\n100000000\n", "pn-diode.msh", pn_mesh,
       "Error in $multitraps (deck line 38): the trap level number 100000000 is more than the "
       "rest of the deck can hold"},
      {"the maps of $RandomizedR",
       replaced(pn, "$gmshsurfparameter", "$RandomizedR\n10000000 0 1 5\n$gmshsurfparameter"),
       "pn-diode.msh", pn_mesh,
       "Error in $RandomizedR (deck line 8): the map number 10000000 is more than the rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir("counts");
    dir.write("deck.inp", c.deck);
    dir.write(c.mesh_name, c.mesh);
    std::string console;
    long peak_kb = 0;
    const int status = run_measured("deck.inp", console, peak_kb);
    const std::string tail = console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
    EXPECT_EQ(status, c.message.empty() ? 0 : 1) << tail;
    if (!c.message.empty()) {
      EXPECT_NE(tail.find(c.message), std::string::npos) << tail;
    }
    // Each count sized as it stands takes more than a gigabyte.
    EXPECT_LT(peak_kb, 400000) << tail;
  }
}

}  // namespace
}  // namespace semitri
