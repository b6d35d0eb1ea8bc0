// The card reference docs/cards.md against the program: every card word of
// the deck reader has its entry, every deck example of the page is read by
// the deck reader as it stands (with the example files of the page), and the
// "Set mesh" example is a mesh the program runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/card_table.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

const std::string& cards_page() {
  static const std::string page =
      test::file_text(fs::path(SEMITRI_SOURCE_DIR) / "docs" / "cards.md");
  return page;
}

// The fenced blocks of the page by their info word ("deck", "setmesh" ...).
std::multimap<std::string, std::string> fenced_blocks(const std::string& page) {
  std::multimap<std::string, std::string> blocks;
  std::istringstream in(page);
  std::string line, info, body;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inside) {
        blocks.emplace(info, body);
        body.clear();
      } else {
        info = line.substr(3);
      }
      inside = !inside;
    } else if (inside) {
      body += line + "\n";
    }
  }
  return blocks;
}

std::string only_block(const std::string& info) {
  const auto blocks = fenced_blocks(cards_page());
  EXPECT_EQ(blocks.count(info), 1u) << info;
  const auto it = blocks.find(info);
  return it == blocks.end() ? std::string() : it->second;
}

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}

// Every card word the deck reader knows, and its second spelling, has an
// entry: a heading that names it, and the main spelling starts a line of
// some deck example.
TEST(CardReference, EveryCardWordHasAnEntryAndAnExample) {
  const std::string& page = cards_page();
  ASSERT_FALSE(page.empty());
  std::string headings, examples;
  {
    std::istringstream in(page);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("### ", 0) == 0) headings += line + "\n";
    for (const auto& [info, body] : fenced_blocks(page))
      if (info == "deck") examples += "\n" + body;
  }
  for (const CardEntry& e : card_table()) {
    const std::string word(e.word);
    EXPECT_TRUE(contains(headings, "`" + word + "`")) << word << " has no heading";
    EXPECT_TRUE(contains(examples, "\n" + word + "\n")) << word << " has no example line";
    if (e.alias[0] != '\0') {
      EXPECT_TRUE(contains(headings, "`" + std::string(e.alias) + "`"))
          << e.alias << " is not named in a heading";
    }
  }
}

// Every deck example, in a deck of two regions with the mandatory cards, is
// read to its end (the mesh-only and optics-only cards end the run with
// status 0), and no line of it is taken for a misspelt card.
TEST(CardReference, EveryDeckExampleIsReadByTheDeckReader) {
  test::ScratchDir dir("card-examples");
  const std::string dv = only_block("dv-profile");
  const std::string ev = only_block("ev-profile");
  dir.write("dv.dat", dv);
  for (const char* name : {"ev.dat", "ev300.dat", "ev400.dat"}) dir.write(name, ev);
  dir.write("gen.dat", only_block("generation-file"));
  const fs::path ex = fs::path(SEMITRI_SOURCE_DIR) / "examples";
  fs::copy_file(ex / "structured" / "pn_diode.set", dir.path() / "pn_diode.set");
  fs::copy_file(ex / "rcwa-grating-emitter" / "grating-emitter.par",
                dir.path() / "grating-emitter.par");

  const std::string row =
      "1e17 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n";
  const std::string closing = test::kMandatoryCards + "$ranges\n0 1 1 0\n0 1 2 1\n$parameters\n" +
                              row + row;
  int count = 0;
  for (const auto& [info, body] : fenced_blocks(cards_page())) {
    if (info != "deck") continue;
    ++count;
    SCOPED_TRACE(body);
    const bool own_count = contains(body, "$totalregion");
    const std::string deck = (own_count ? "" : "$totalregion\n2\n") + body + closing;
    const bool ends_run = contains(body, "$makemesh") || contains(body, "$checkmesh") ||
                          contains(body, "$only2DRCWA");
    test::DeckFixture f;
    const test::DeckResult r = f.read(deck);
    EXPECT_EQ(r.status, ends_run ? 0 : -1) << r.console;
    EXPECT_FALSE(contains(r.console, "Warning: deck line")) << r.console;
  }
  EXPECT_GT(count, 50);
}

// The "Set mesh" example of the page is a mesh: a deck on it runs its
// equilibrium point and writes one ".fet" line per node.
TEST(CardReference, SetMeshExampleRuns) {
  test::ScratchDir dir("card-setmesh");
  dir.write("square.msh", only_block("setmesh"));
  dir.write("square.inp",
            "$totalregion\n1\n$ranges\n0.0 1.0 1.0 0.0\n$parameters\n"
            "1e16 0.0 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0.0 1000.0 400.0 1e-7 1e-7\n"
            "$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 0.1\n$drainbias\n0 0 0.1\n"
            "$sourcebias\n0\n$infile\nsquare.msh\n1\n$outfile\nsquare\n$iffermiboltzman\n");
  std::string console;
  ASSERT_EQ(test::run_binary("square.inp", console), 0) << console;
  const auto fet = test::table_of(dir.read("square.vd0.000vg0.000vs0.000.fet"));
  EXPECT_EQ(fet.size(), 4u);
}

}  // namespace
}  // namespace semitri
