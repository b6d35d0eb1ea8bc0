// Numerical set-up stages that this build does not contain yet.
// Each stops the run with a message naming the stage.
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void setquadrature(Simulation& sim, int) { stage_not_available(sim.out, "SETQUADRATURE"); }
void calculatearea(Simulation& sim) { stage_not_available(sim.out, "CALCULATEAREA"); }
void initialtotalmatrix(Simulation& sim) { stage_not_available(sim.out, "INITIALTOTALMATRIX"); }
void setflbp(Simulation& sim) { stage_not_available(sim.out, "SETFLBP"); }

}  // namespace semitri
