// The gmsh import stage of a run: the deck's boundary rows handed to the
// gmsh loader.
#include "common/stop.hpp"
#include "mesh/gmsh_loader.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

// ADAPTER, to be wired to the deck settings once the $gmshlineboundary card
// stores its table: copy ngmshlinebnd, gmshlinebnd(1..ngmshlinebnd) and
// gmshlinecode(1..ngmshlinebnd) from the settings into the spec. Until then
// the settings hold only the row count, and a deck with boundary rows stops
// here rather than losing its contacts.
GmshBoundarySpec gmsh_boundary_spec(std::ostream& os, const Settings& settings) {
  GmshBoundarySpec spec;
  if (settings.ngmshlinebnd > 0)
    stop_run(os, {"Error! The $gmshlineboundary rows cannot be handed to the gmsh mesh loader "
                  "in this build"},
             1);
  return spec;
}

void loadgmshmesh(Simulation& sim) {
  GmshBoundarySpec boundary = gmsh_boundary_spec(sim.out, sim.settings);
  loadgmshmesh(sim.out, sim.mesh, sim.settings.meshfilename, boundary, sim.settings.ntraplevel,
               sim.settings.ntrapmemsweep);
}

}  // namespace semitri
