// The gmsh import stage of a run: the deck's boundary rows handed to the
// gmsh loader.
#include <algorithm>

#include "common/stop.hpp"
#include "mesh/gmsh_loader.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

// The boundary rows of $gmshlineboundary as the loader takes them.
GmshBoundaryRows gmsh_boundary_rows(const Settings& settings) {
  GmshBoundaryRows rows;
  rows.ngmshlinebnd = settings.ngmshlinebnd;
  const int n = std::max(0, settings.ngmshlinebnd);
  rows.gmshlinebnd.allocate(n);
  rows.gmshlinecode.allocate(n);
  rows.gmshlinework.allocate(n);
  for (int b = 1; b <= n; ++b) {
    rows.gmshlinebnd(b) = settings.gmshlinebnd(b);
    rows.gmshlinecode(b) = settings.gmshlinecode(b);
  }
  return rows;
}

void loadgmshmesh(Simulation& sim) {
  GmshBoundaryRows boundary = gmsh_boundary_rows(sim.settings);
  loadgmshmesh(sim.out, sim.mesh, sim.settings.meshfilename, boundary, sim.settings.ntraplevel,
               sim.settings.ntrapmemsweep);
  for (int b = 1; b <= boundary.ngmshlinebnd; ++b)
    sim.settings.gmshlinework(b) = boundary.gmshlinework(b);
}

}  // namespace semitri
