// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

void card_heatsolvebytime(DeckReader& rd, Simulation&) { card_not_available(rd, "$heatsolvebytime"); }
void card_heatbndistance(DeckReader& rd, Simulation&) { card_not_available(rd, "$heatbndistance"); }
void card_maxtlimit(DeckReader& rd, Simulation&) { card_not_available(rd, "$maxTlimit"); }
void card_heatsource(DeckReader& rd, Simulation&) { card_not_available(rd, "$heatsource"); }
void card_timeevolve(DeckReader& rd, Simulation&) { card_not_available(rd, "$timeevolve"); }
void card_usechannelavet(DeckReader& rd, Simulation&) { card_not_available(rd, "$usechannelaveT"); }
void card_heatiterative(DeckReader& rd, Simulation&) { card_not_available(rd, "$heatiterative"); }
void card_thermaldiff(DeckReader& rd, Simulation&) { card_not_available(rd, "$thermaldiff"); }

}  // namespace semitri
