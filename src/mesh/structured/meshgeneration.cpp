// The structured mesh generator: reads the setting file named by
// meshfilename, lays the graded grid, places the nodes and triangles around
// the empty regions, and completes and stores the mesh (in cm).
#include "mesh/structured/structured.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

void meshgeneration(Simulation& sim) {
  StructuredMesh& sm = sim.structured;
  sm = StructuredMesh{};
  sm.meshsettingname = sim.settings.meshfilename.substr(0, 200);
  readmeshsetting(sm, sim.out);
  gradeddivisions(sm, sim.out);
  structuredgrid(sm);
  completestructured(sm, sim.mesh, sim.settings.ntraplevel, sim.settings.ntrapmemsweep, sim.out);
}

}  // namespace semitri
