// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

// Handlers for the exciton, eigenvalue, landscape and cavity cards, which hand the deck reader and
// the card word to card_not_available and touch no setting themselves. The settings of these
// models are tested later, partly at the end of read_deck and partly once the mesh exists.
void card_call2dexciton(DeckReader& rd, Simulation&) { card_not_available(rd, "$call2Dexciton"); }
void card_2dexcitonpar(DeckReader& rd, Simulation&) { card_not_available(rd, "$2Dexcitonpar"); }
void card_solveeigenvalue(DeckReader& rd, Simulation&) { card_not_available(rd, "$solveeigenvalue"); }
void card_solveeigenbias(DeckReader& rd, Simulation&) { card_not_available(rd, "$solveeigenbias"); }
// The state numbers are compared with the mesh only when eigensetting is set together with
// solveeigenvalue or solvecavitymode: on 1000 nodes 1000 states pass and 1001 stop the run.
void card_eigensetting(DeckReader& rd, Simulation&) { card_not_available(rd, "$eigensetting"); }
void card_usefeast(DeckReader& rd, Simulation&) { card_not_available(rd, "$usefeast"); }
void card_eigencalel(DeckReader& rd, Simulation&) { card_not_available(rd, "$eigencalEl"); }
void card_ifcalculategain(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifcalculategain"); }
void card_ifgainwithpol(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifgainwithpol"); }
void card_landscape2d(DeckReader& rd, Simulation&) { card_not_available(rd, "$landscape2D"); }
void card_landscapedos(DeckReader& rd, Simulation&) { card_not_available(rd, "$landscapeDOS"); }
void card_landshiftecv(DeckReader& rd, Simulation&) { card_not_available(rd, "$landshiftEcv"); }
void card_landwithlh(DeckReader& rd, Simulation&) { card_not_available(rd, "$landwithlh"); }
void card_doereftoec(DeckReader& rd, Simulation&) { card_not_available(rd, "$DOEreftoEc"); }
void card_doereftou(DeckReader& rd, Simulation&) { card_not_available(rd, "$DOEreftoU"); }
// In main_sequence solvecavitymode is tested before heatsource, so a cavity run does neither the
// heat nor the bias sweep.
void card_solvecavitymode(DeckReader& rd, Simulation&) { card_not_available(rd, "$solvecavitymode"); }
void card_useschrodn(DeckReader& rd, Simulation&) { card_not_available(rd, "$useschrodn"); }
void card_outputwave(DeckReader& rd, Simulation&) { card_not_available(rd, "$outputwave"); }

}  // namespace semitri
