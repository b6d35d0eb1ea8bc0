// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_gaussiantraps(DeckReader& rd, Simulation&) { card_not_available(rd, "$gaussiantraps"); }
void card_usetraps(DeckReader& rd, Simulation&) { card_not_available(rd, "$usetraps"); }
void card_multitraps(DeckReader& rd, Simulation&) { card_not_available(rd, "$multitraps"); }

}  // namespace semitri
