/*
 * Decides which card a deck line is. find_card tries the entries of card_table() from the front
 * and returns the first that card_matches accepts, so where one word begins another the table
 * order picks the handler.
 */
#include "run/card_table.hpp"

#include "common/stop.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

bool begins_with(std::string_view line, std::string_view word) {
  return line.substr(0, word.size()) == word;
}

}  // namespace

bool card_matches(const CardEntry& e, std::string_view line) {
  const std::string_view word(e.word);
  switch (e.match) {
    case CardMatch::exact:
      // An empty alias must be skipped: every line begins with the empty string, so the entry
      // would match anything.
      return begins_with(line, word) || (e.alias[0] != '\0' && begins_with(line, e.alias));
    case CardMatch::prefix13:
      return begins_with(line, word.substr(0, 13));
    case CardMatch::from_column2:
      // The length test comes first because substr(1) throws on an empty line.
      return line.size() > 1 && begins_with(line.substr(1), word.substr(1));
    case CardMatch::blank_to_19: {
      if (!begins_with(line, word)) return false;
      // Indices 9 to 18 are columns 10 to 19; columns past the end of a short line count as blank.
      for (size_t c = 9; c < 19; ++c)
        if (c < line.size() && line[c] != ' ') return false;
      return true;
    }
  }
  return false;
}

const CardEntry* find_card(std::string_view line) {
  for (const auto& e : card_table())
    if (card_matches(e, line)) return &e;
  return nullptr;
}

void card_not_available(DeckReader& rd, const std::string& word) {
  stop_run(rd.out, {"The card " + word + " is not available in this build"}, 1);
}

}  // namespace semitri
