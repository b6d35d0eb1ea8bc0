// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_gmshlineboundary(DeckReader& rd, Simulation&) { card_not_available(rd, "$gmshlineboundary"); }
void card_gmshsurfparameter(DeckReader& rd, Simulation&) { card_not_available(rd, "$gmshsurfparameter"); }
void card_triregionnumber(DeckReader& rd, Simulation&) { card_not_available(rd, "$triregionnumber"); }
void card_triregiontype(DeckReader& rd, Simulation&) { card_not_available(rd, "$triregiontype"); }
void card_assignsumrange(DeckReader& rd, Simulation&) { card_not_available(rd, "$assignsumrange"); }
void card_ranges(DeckReader& rd, Simulation&) { card_not_available(rd, "$ranges"); }
void card_triranges(DeckReader& rd, Simulation&) { card_not_available(rd, "$triranges"); }

}  // namespace semitri
