// The cavity-mode run, not in this build yet.
// Each stops the run with a message naming the stage.
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void cavitysolve(Simulation& sim) { stage_not_available(sim.out, "CAVITYSOLVE"); }

}  // namespace semitri
