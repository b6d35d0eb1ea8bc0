// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_usefieldmufunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$usefieldmufunc"); }
void card_usemutfactor(DeckReader& rd, Simulation&) { card_not_available(rd, "$usemuTfactor"); }
void card_usedvprofile(DeckReader& rd, Simulation&) { card_not_available(rd, "$usedvprofile"); }
void card_useevprofile(DeckReader& rd, Simulation&) { card_not_available(rd, "$useevprofile"); }
void card_useevversust(DeckReader& rd, Simulation&) { card_not_available(rd, "$useevversusT"); }
void card_usemubydopet(DeckReader& rd, Simulation&) { card_not_available(rd, "$usemubydopeT"); }
void card_useemufunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$useemufunc"); }
void card_useemunfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$useemunfunc"); }
void card_useemupfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$useemupfunc"); }
void card_useemutfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$useemuTfunc"); }
void card_useconstantmu(DeckReader& rd, Simulation&) { card_not_available(rd, "$useconstantmu"); }

}  // namespace semitri
