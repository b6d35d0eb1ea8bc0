// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_generation(DeckReader& rd, Simulation&) { card_not_available(rd, "$generation"); }
void card_only_ele_gen(DeckReader& rd, Simulation&) { card_not_available(rd, "$only_ele_gen"); }
void card_only_hole_gen(DeckReader& rd, Simulation&) { card_not_available(rd, "$only_hole_gen"); }
void card_usegenfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$usegenfunc"); }
void card_usegenfile(DeckReader& rd, Simulation&) { card_not_available(rd, "$usegenfile"); }
void card_usegenspecfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$usegenspecfunc"); }
void card_usespecgen(DeckReader& rd, Simulation&) { card_not_available(rd, "$usespecgen"); }

}  // namespace semitri
