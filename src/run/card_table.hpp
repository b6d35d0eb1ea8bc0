// The card words in the order the deck reader tests them, and the rule that
// matches a deck line to a card word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/cards.hpp"

namespace semitri {

enum class CardMatch {
  exact,         // the line begins with the word (case-sensitive)
  prefix13,      // the line begins with the first 13 characters of the word
  from_column2,  // columns 2 on begin with the word without its "$"
  blank_to_19,   // the line begins with the word and columns 10 to 19 are blank
};

struct CardEntry {
  const char* word;
  const char* alias;  // a second spelling, or ""
  CardMatch match;
  CardHandler handler;
};

const std::vector<CardEntry>& card_table();

// True when the deck line (its line buffer) is the card of this entry.
bool card_matches(const CardEntry& entry, std::string_view line);

// The first entry of the table that matches the line, or nullptr.
const CardEntry* find_card(std::string_view line);

}  // namespace semitri
