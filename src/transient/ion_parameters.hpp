// The set-up of the ion migration: the ion arrays and their initial values
// from the per-region ion tables of the deck.
#pragma once

namespace semitri {

struct Simulation;

// Allocates the arrays of sim.ions and fills them: every node takes the
// absolute initial density, every triangle (tested at its centroid) the
// mobility of each species from the highest-numbered region that holds it,
// by the region tests of the material set-up. A triangle that no region
// holds keeps mobility 0; a node that no region holds stops the run.
void assignionparameter(Simulation& sim);

}  // namespace semitri
