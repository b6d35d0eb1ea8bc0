// The gmsh import stage of a run: the deck's boundary rows handed to the
// gmsh loader.
#include <algorithm>

#include "common/stop.hpp"
#include "mesh/gmsh_loader.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

// The boundary rows of $gmshlineboundary as the loader takes them.
GmshBoundarySpec gmsh_boundary_spec(const Settings& settings) {
  GmshBoundarySpec spec;
  spec.ngmshlinebnd = settings.ngmshlinebnd;
  const int n = std::max(0, settings.ngmshlinebnd);
  spec.gmshlinebnd.allocate(n);
  spec.gmshlinecode.allocate(n);
  spec.gmshlinework.allocate(n);
  for (int b = 1; b <= n; ++b) {
    spec.gmshlinebnd(b) = settings.gmshlinebnd(b);
    spec.gmshlinecode(b) = settings.gmshlinecode(b);
  }
  return spec;
}

void loadgmshmesh(Simulation& sim) {
  GmshBoundarySpec boundary = gmsh_boundary_spec(sim.settings);
  loadgmshmesh(sim.out, sim.mesh, sim.settings.meshfilename, boundary, sim.settings.ntraplevel,
               sim.settings.ntrapmemsweep);
  for (int b = 1; b <= boundary.ngmshlinebnd; ++b)
    sim.settings.gmshlinework(b) = boundary.gmshlinework(b);
}

}  // namespace semitri
