// The result writer, not in this build yet.
// Each stops the run with a message naming the stage.
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void writeresults(Simulation& sim, int, double, double, double, double, int) {
  stage_not_available(sim.out, "WRITERESULTS");
}

}  // namespace semitri
