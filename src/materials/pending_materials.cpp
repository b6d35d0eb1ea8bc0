// Stages of the material set-up that this build does not contain yet.
// Each stops the run with a message naming the stage.
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void loadparameter(Simulation& sim) { stage_not_available(sim.out, "LOADPARAMETER"); }

}  // namespace semitri
