// Handlers of the deck cards, one per card word (two spellings of a card
// share one handler). Each reads the lines after its card line.
#pragma once

#include "run/deck_reader.hpp"

namespace semitri {

// Forward declarations are enough here because the functions below take both types by reference. A
// source file that touches their fields has to include run/simulation.hpp itself.
struct Simulation;
struct Settings;

using CardHandler = void (*)(DeckReader&, Simulation&);

// The stop of a card that this build does not read yet:
// " The card W is not available in this build", status 1.
[[noreturn]] void card_not_available(DeckReader& rd, const std::string& word);

// Cards: region count.
void card_totalregion(DeckReader& rd, Simulation& sim);

// Cards: region geometry.
void card_gmshlineboundary(DeckReader& rd, Simulation& sim);
// The handlers share the CardHandler signature, which lets a CardEntry hold a pointer to them.
// card_not_available and check_maxtlimit have other parameters and cannot be table entries.
void card_gmshsurfparameter(DeckReader& rd, Simulation& sim);
void card_triregionnumber(DeckReader& rd, Simulation& sim);
void card_triregiontype(DeckReader& rd, Simulation& sim);
void card_assignsumrange(DeckReader& rd, Simulation& sim);
void card_ranges(DeckReader& rd, Simulation& sim);
void card_triranges(DeckReader& rd, Simulation& sim);

// Cards: files, run modes and solver controls.
void card_call2drcwa(DeckReader& rd, Simulation& sim);
// The order of these declarations has no effect on matching; find_card follows the order of
// card_table().
void card_only2drcwa(DeckReader& rd, Simulation& sim);
void card_infile(DeckReader& rd, Simulation& sim);
void card_makemesh(DeckReader& rd, Simulation& sim);
void card_checkmesh(DeckReader& rd, Simulation& sim);
void card_outfile(DeckReader& rd, Simulation& sim);
void card_callpoissonexternal(DeckReader& rd, Simulation& sim);
void card_call2dnegf(DeckReader& rd, Simulation& sim);
void card_initial(DeckReader& rd, Simulation& sim);
void card_iftrialmod(DeckReader& rd, Simulation& sim);
void card_usepardiso(DeckReader& rd, Simulation& sim);
void card_zorvusecgsolver(DeckReader& rd, Simulation& sim);
void card_fermitable(DeckReader& rd, Simulation& sim);
void card_maxiterations(DeckReader& rd, Simulation& sim);
void card_errors(DeckReader& rd, Simulation& sim);
void card_iffermiboltzman(DeckReader& rd, Simulation& sim);
void card_xend(DeckReader& rd, Simulation& sim);
void card_yend(DeckReader& rd, Simulation& sim);

// Cards: quantum, landscape, exciton and cavity.
void card_call2dexciton(DeckReader& rd, Simulation& sim);
// The card_ prefix also makes a valid C++ name out of a word that starts with a digit.
void card_2dexcitonpar(DeckReader& rd, Simulation& sim);
void card_solveeigenvalue(DeckReader& rd, Simulation& sim);
void card_solveeigenbias(DeckReader& rd, Simulation& sim);
void card_eigensetting(DeckReader& rd, Simulation& sim);
void card_usefeast(DeckReader& rd, Simulation& sim);
void card_eigencalel(DeckReader& rd, Simulation& sim);
void card_ifcalculategain(DeckReader& rd, Simulation& sim);
void card_ifgainwithpol(DeckReader& rd, Simulation& sim);
void card_landscape2d(DeckReader& rd, Simulation& sim);
void card_landscapedos(DeckReader& rd, Simulation& sim);
void card_landshiftecv(DeckReader& rd, Simulation& sim);
void card_landwithlh(DeckReader& rd, Simulation& sim);
void card_doereftoec(DeckReader& rd, Simulation& sim);
void card_doereftou(DeckReader& rd, Simulation& sim);
void card_solvecavitymode(DeckReader& rd, Simulation& sim);
void card_useschrodn(DeckReader& rd, Simulation& sim);
void card_outputwave(DeckReader& rd, Simulation& sim);

// Cards: bias, contacts, constant gate current and trap-memory sweeps.
void card_opertemp(DeckReader& rd, Simulation& sim);
// Reads one height and sets rd.markers.gatebarrier. The range of 0 to 10 eV is checked only when
// the read returns status 0, so a value that was not read is not judged.
void card_schottky(DeckReader& rd, Simulation& sim);
void card_gatebias(DeckReader& rd, Simulation& sim);
// Besides start, stop and step it sets vdrain to the start value, so the drain voltage already
// holds the first bias when the card is done.
void card_drainbias(DeckReader& rd, Simulation& sim);
// Sets its own marker in rd.markers, as the gate and drain bias cards do; the four single-value
// cards that follow only store and echo.
void card_sourcebias(DeckReader& rd, Simulation& sim);
void card_addrefbias(DeckReader& rd, Simulation& sim);
void card_basebias(DeckReader& rd, Simulation& sim);
void card_2ndgateaddbarrier(DeckReader& rd, Simulation& sim);
void card_vshiftvoltage(DeckReader& rd, Simulation& sim);
// The work-function and SB cards all go through contact_row_card: $totalregion must come first,
// the flag is set before the row is read, and the value is echoed before it is checked, so a
// refused value still shows in the output. Both limits are allowed: 0 and 10 eV pass, 46 typed for
// 4.6 stops the run.
void card_gatewithworkfunc(DeckReader& rd, Simulation& sim);
void card_adddrainworkfunc(DeckReader& rd, Simulation& sim);
void card_addsourceworkfunc(DeckReader& rd, Simulation& sim);
// The letters SB in the card word, in capitals, make the range error say "barrier" and not "work
// function". The word passed to contact_row_card must keep that spelling.
void card_addbasesb(DeckReader& rd, Simulation& sim);
void card_addvrefsb(DeckReader& rd, Simulation& sim);
void card_addbaseworkfunc(DeckReader& rd, Simulation& sim);
void card_addvrefworkfunc(DeckReader& rd, Simulation& sim);
void card_addsourcesb(DeckReader& rd, Simulation& sim);
void card_adddrainsb(DeckReader& rd, Simulation& sim);
// Reads a first row with the kind, the number of sweeps and the number of regions, then the sweep
// rows, then the region rows: 3 sweeps and 2 regions take six rows in all. The counts must be
// known before the tables are allocated, and the tables before the rows are stored. Kind 12 takes
// a decay time from each sweep row, kind 13 from each region row, and both must be positive.
void card_trapmemorymode(DeckReader& rd, Simulation& sim);
void card_ifpulsemode(DeckReader& rd, Simulation& sim);
// The row gives drain, source, base and reference values in that order; the last two may be left
// off with a slash.
void card_ifuseconstvb(DeckReader& rd, Simulation& sim);
void card_ifshiftef(DeckReader& rd, Simulation& sim);
void card_ifshiftgateef(DeckReader& rd, Simulation& sim);
// Takes drain, source and gate in one read and writes the same fields as the two shift cards
// above, so whichever card comes later in the deck wins.
void card_ifshiftallef(DeckReader& rd, Simulation& sim);
// The drain value comes first in the row, then the source value.
void card_useresistor(DeckReader& rd, Simulation& sim);
void card_useconstig(DeckReader& rd, Simulation& sim);

// Cards: heat.
void card_heatsolvebytime(DeckReader& rd, Simulation& sim);
void card_heatbndistance(DeckReader& rd, Simulation& sim);
// card_opertemp sets rd.markers.opertemp as its last action, after its own range checks, so the
// marker tells a later card that the temperature has been read.
void card_maxtlimit(DeckReader& rd, Simulation& sim);
void card_heatsource(DeckReader& rd, Simulation& sim);
void card_timeevolve(DeckReader& rd, Simulation& sim);
void card_usechannelavet(DeckReader& rd, Simulation& sim);
void card_heatiterative(DeckReader& rd, Simulation& sim);
void card_thermaldiff(DeckReader& rd, Simulation& sim);
// The ceiling of $maxTlimit must lie above the operating temperature; the
// card checks it when $opertemp came before, the end of the deck otherwise.
void check_maxtlimit(std::ostream& out, const Settings& s);

// Cards: material parameters.
void card_assignparbyfunc(DeckReader& rd, Simulation& sim);
void card_parameters(DeckReader& rd, Simulation& sim);
void card_doealloyfluc(DeckReader& rd, Simulation& sim);
void card_randomizedr(DeckReader& rd, Simulation& sim);
void card_polcharge(DeckReader& rd, Simulation& sim);
void card_affinity(DeckReader& rd, Simulation& sim);

// Cards: transient and ion migration.
void card_withionmove(DeckReader& rd, Simulation& sim);
void card_ionmovewithpoisson(DeckReader& rd, Simulation& sim);
void card_ionmovewithpatdt(DeckReader& rd, Simulation& sim);
void card_solvetimestep2d(DeckReader& rd, Simulation& sim);
void card_savetimestep2d(DeckReader& rd, Simulation& sim);
void card_timewithtrapdetrap(DeckReader& rd, Simulation& sim);

// Cards: mobility models and profile files.
void card_usefieldmufunc(DeckReader& rd, Simulation& sim);
void card_usemutfactor(DeckReader& rd, Simulation& sim);
void card_usedvprofile(DeckReader& rd, Simulation& sim);
void card_useevprofile(DeckReader& rd, Simulation& sim);
void card_useevversust(DeckReader& rd, Simulation& sim);
void card_usemubydopet(DeckReader& rd, Simulation& sim);
void card_useemufunc(DeckReader& rd, Simulation& sim);
void card_useemunfunc(DeckReader& rd, Simulation& sim);
void card_useemupfunc(DeckReader& rd, Simulation& sim);
void card_useemutfunc(DeckReader& rd, Simulation& sim);
void card_useconstantmu(DeckReader& rd, Simulation& sim);

// Cards: traps.
void card_gaussiantraps(DeckReader& rd, Simulation& sim);
void card_usetraps(DeckReader& rd, Simulation& sim);
void card_multitraps(DeckReader& rd, Simulation& sim);

// Cards: recombination, impact ionisation and lifetimes.
void card_usenonraugrasheat(DeckReader& rd, Simulation& sim);
void card_recombine(DeckReader& rd, Simulation& sim);
void card_useauger(DeckReader& rd, Simulation& sim);
void card_ifimpact_ion(DeckReader& rd, Simulation& sim);
void card_ifschockley(DeckReader& rd, Simulation& sim);
void card_ifdynarecombine(DeckReader& rd, Simulation& sim);
void card_usedynataunrfunc(DeckReader& rd, Simulation& sim);
void card_usetaunrbyfunc(DeckReader& rd, Simulation& sim);

// Cards: optical generation.
void card_generation(DeckReader& rd, Simulation& sim);
void card_only_ele_gen(DeckReader& rd, Simulation& sim);
void card_only_hole_gen(DeckReader& rd, Simulation& sim);
void card_usegenfunc(DeckReader& rd, Simulation& sim);
void card_usegenfile(DeckReader& rd, Simulation& sim);
void card_usegenspecfunc(DeckReader& rd, Simulation& sim);
// A new handler needs an entry in card_table() as well as a declaration here, since find_card
// returns nothing but entries of that table.
void card_usespecgen(DeckReader& rd, Simulation& sim);

}  // namespace semitri
