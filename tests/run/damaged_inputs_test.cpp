// Damaged decks and meshes run through the program: each ends with status 1
// (no signal) and a last message that names the card, file or line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
      {"an unknown contact code", replaced(deck, "\n6 3\n", "\n6 13\n"), mesh,
       "row 1 of $gmshlineboundary"},
      {"an infinite mobility", replaced(deck, "1000.0", "inf"), mesh,
       "The program has not finished reading $parameters"},
      {"the deck ends after $outfile", deck.substr(0, deck.find("$outfile") + 9), mesh,
       "Error in $outfile"},
      {"a negative tolerance", replaced(deck, "$errors\n1e-6", "$errors\n-1e-6"), mesh,
       "Error in $errors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir("damaged");
    dir.write("pn-diode.inp", c.deck);
    dir.write("pn-diode.msh", c.mesh);
    std::string console;
    EXPECT_EQ(test::run_binary("pn-diode.inp", console), 1)
        << console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
    // The naming message is among the last lines, after the deck's echo.
    const std::string tail = console.substr(console.size() > 400 ? console.size() - 400 : 0);
    EXPECT_NE(tail.find(c.message), std::string::npos) << tail;
  }
}

}  // namespace
}  // namespace semitri
