// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_usenonraugrasheat(DeckReader& rd, Simulation&) { card_not_available(rd, "$usenonRAugRasheat"); }
void card_recombine(DeckReader& rd, Simulation&) { card_not_available(rd, "$recombine"); }
void card_useauger(DeckReader& rd, Simulation&) { card_not_available(rd, "$UseAuger"); }
void card_ifimpact_ion(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifimpact_ion"); }
void card_ifschockley(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifschockley"); }
void card_ifdynarecombine(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifdynarecombine"); }
void card_usedynataunrfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$usedynataunrfunc"); }
void card_usetaunrbyfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$usetaunrbyfunc"); }

}  // namespace semitri
