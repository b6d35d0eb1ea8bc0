// Cards of this family that this build does not read yet: each stops the
// run with a message naming the card.
#include "run/cards.hpp"
#include "run/simulation.hpp"

namespace semitri {

// Handlers for temperature, bias and contact cards, all of one shape: each passes the deck reader
// and its card word to card_not_available and leaves the Simulation argument unnamed, as it uses
// no setting. read_deck calls handlers of this signature through the card table while it is still
// reading lines, so a stop here comes before end-of-deck steps such as mandatory_checks.
void card_opertemp(DeckReader& rd, Simulation&) { card_not_available(rd, "$opertemp"); }
void card_schottky(DeckReader& rd, Simulation&) { card_not_available(rd, "$Schottky"); }
// Once the deck is read, mandatory_checks tests the gate sweep: a step smaller than 1e-10 in size
// stops the run, and so does one of the wrong sign, as 0 to 5 in steps of -0.5 gives 5 * -0.5 =
// -2.5, below 0.
void card_gatebias(DeckReader& rd, Simulation&) { card_not_available(rd, "$gatebias"); }
void card_drainbias(DeckReader& rd, Simulation&) { card_not_available(rd, "$drainbias"); }
// For the source, mandatory_checks asks only that the card was seen; it tests no sweep step as it
// does for gate and drain.
void card_sourcebias(DeckReader& rd, Simulation&) { card_not_available(rd, "$sourcebias"); }
void card_addrefbias(DeckReader& rd, Simulation&) { card_not_available(rd, "$addrefbias"); }
void card_basebias(DeckReader& rd, Simulation&) { card_not_available(rd, "$basebias"); }
void card_2ndgateaddbarrier(DeckReader& rd, Simulation&) { card_not_available(rd, "$2ndgateaddbarrier"); }
void card_vshiftvoltage(DeckReader& rd, Simulation&) { card_not_available(rd, "$vshiftvoltage"); }
void card_gatewithworkfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$gatewithworkfunc"); }
void card_adddrainworkfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$adddrainworkfunc"); }
void card_addsourceworkfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$addsourceworkfunc"); }
// The quoted word carries the mixed-case spelling for the message; the function name is all lower
// case.
void card_addbasesb(DeckReader& rd, Simulation&) { card_not_available(rd, "$addbaseSB"); }
void card_addvrefsb(DeckReader& rd, Simulation&) { card_not_available(rd, "$addvrefSB"); }
void card_addbaseworkfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$addbaseworkfunc"); }
void card_addvrefworkfunc(DeckReader& rd, Simulation&) { card_not_available(rd, "$addvrefworkfunc"); }
void card_addsourcesb(DeckReader& rd, Simulation&) { card_not_available(rd, "$addsourceSB"); }
void card_adddrainsb(DeckReader& rd, Simulation&) { card_not_available(rd, "$adddrainSB"); }
void card_trapmemorymode(DeckReader& rd, Simulation&) { card_not_available(rd, "$Trapmemorymode"); }
void card_ifpulsemode(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifpulsemode"); }
void card_ifuseconstvb(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifuseconstvb"); }
void card_ifshiftef(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifshiftef"); }
void card_ifshiftgateef(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifshiftgateef"); }
void card_ifshiftallef(DeckReader& rd, Simulation&) { card_not_available(rd, "$ifshiftallef"); }
void card_useresistor(DeckReader& rd, Simulation&) { card_not_available(rd, "$useresistor"); }
void card_useconstig(DeckReader& rd, Simulation&) { card_not_available(rd, "$useconstIg"); }

}  // namespace semitri
