// The bias sweep, not in this build yet.
// Each stops the run with a message naming the stage.
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void biassweep(Simulation& sim) { stage_not_available(sim.out, "BIASSWEEP"); }

}  // namespace semitri
