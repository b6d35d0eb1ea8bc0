// The electrical state and the lattice temperature of one bias point evolved
// together in time, and the channel temperature imposed inside the
// bias-point iteration.
#pragma once

#include <string>

namespace semitri {

struct Simulation;

// Whether time step c (from 1) re-solves the electrical state: c a multiple
// of the save interval u, the window mean risen by more than 30 K since the
// last re-solve (mean - reference), or c one of 100, 200, 300, 400.
bool electrothermal_resolve_due(int c, int u, double mean, double reference);

// The evolution at the bias (vd, vg, vs): tlattice from heattinit, a
// ".TandV" and ".JEMu" pair for step 0 and for every re-solve (tag filled
// with its step, step left at heatnsteps + 1), one heattimestep per step.
// A re-solve iterates Poisson and, under bias, the continuity steps until
// |err| <= tol after at least five iterations, or maxiter (a re-solve that
// ends there unconverged is reported and counted with the bias points that
// did not converge); err and damping are the sweep's own and carry on.
void electrothermalsolve(Simulation& sim, std::string& tag, double vd, double vg, double vs,
                         int& step, double& err, double& damping, double tol);

// The sweep's call after a converged point, with the sweep's error and
// damping and convtol.
void electrothermal_after_point(Simulation& sim, double vd, double vg, double vs);

// With $usechannelaveT: every node strictly inside chanavewin takes
// devicetemp, then the element means and the band parameters; nothing
// otherwise.
void channelaveraget(Simulation& sim);

}  // namespace semitri
