// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_withionmove(DeckReader& rd, Simulation&) { card_not_available(rd, "$Withionmove"); }
void card_ionmovewithpoisson(DeckReader& rd, Simulation&) { card_not_available(rd, "$IonMovewithPoisson"); }
void card_ionmovewithpatdt(DeckReader& rd, Simulation&) { card_not_available(rd, "$IonMovewithPatDt"); }
void card_solvetimestep2d(DeckReader& rd, Simulation&) { card_not_available(rd, "$solvetimestep2D"); }
void card_savetimestep2d(DeckReader& rd, Simulation&) { card_not_available(rd, "$savetimestep2D"); }
void card_timewithtrapdetrap(DeckReader& rd, Simulation&) { card_not_available(rd, "$timewithtrapdetrap"); }

}  // namespace semitri
