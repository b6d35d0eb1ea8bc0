// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_assignparbyfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$assignparbyfunc"); }
void card_parameters(DeckReader& rd, Simulation&) { card_not_available(rd, "$parameters"); }
void card_doealloyfluc(DeckReader& rd, Simulation&) { card_not_available(rd, "$DoEalloyfluc"); }
void card_randomizedr(DeckReader& rd, Simulation&) { card_not_available(rd, "$RandomizedR"); }
void card_polcharge(DeckReader& rd, Simulation&) { card_not_available(rd, "$polcharge"); }
void card_affinity(DeckReader& rd, Simulation&) { card_not_available(rd, "$affinity"); }

}  // namespace semitri
