/*
 * Sizes the ion arrays from the mesh and the species count, then looks up a region for each
 * triangle to get mobilities and for each node to get starting densities.
 */
#include "transient/ion_parameters.hpp"

#include <algorithm>
#include <cmath>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "materials/loadparameter.hpp"
#include "run/simulation.hpp"

namespace semitri {

void assignionparameter(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  IonState& ions = sim.ions;
  // A negative count becomes 0 and gives empty arrays; with no species the node loop below still
  // checks that the regions cover the mesh.
  const int nsp = std::max(0, s.nionspecies);
  const int nn = std::max(0, m.nnode), ne = std::max(0, m.nelem);
  ions.iondensinit.allocate(nn, nsp);
  ions.iondens.allocate(nn, nsp);
  ions.iondensnew.allocate(nn, nsp);
  ions.ionmobelem.allocate(ne, nsp);
  // One slot more than there are species, so that species numbers from 1 index it directly.
  ions.negativewarned.assign(static_cast<size_t>(nsp) + 1, 0);

  for (int e = 1; e <= ne; ++e) {
    const int r = pointregion(s, m, e, false);
    if (r == 0) continue;  // no region: the ions do not move there
    for (int j = 1; j <= nsp; ++j) ions.ionmobelem(e, j) = s.ionregpar2(r, j);
  }
  for (int i = 1; i <= nn; ++i) {
    const int r = pointregion(s, m, i, true);
    if (r == 0) {
      say(sim.out, "Error in setup the parameters, input file does not cover whole region!");
      write_record(sim.out,
                   "('The point at (',ES14.5E3,1X,', ',ES14.5E3,') (unit cm) is not covered "
                   "by the range setting')",
                   {m.xnode(i), m.ynode(i)});
      say(sim.out,
          "Please go back to the range setting to make sure you covered the whole mesh area");
      stop_run(1);
    }
    // The sign of the table entry is dropped: -1e17 starts as 1e17.
    for (int j = 1; j <= nsp; ++j) ions.iondensinit(i, j) = std::abs(s.ionregpar1(r, j));
  }
  ions.iondens = ions.iondensinit;
}

}  // namespace semitri
