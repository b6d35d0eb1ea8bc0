// The external Poisson dump: after a bias point, one linear Poisson solve
// with the point's electron, hole, ionised-dopant and trap charges frozen,
// the gate contacts at the pulse voltage and every other contact at its bias
// value, written node by node to outfilename.biastag.POISSEXT.fet in the
// layout of ".fet". The dump is a diagnostic: the run's state (potential,
// densities, the Poisson matrix with its saved permittivity values, the
// right-hand-side parts, pulsesol) is left as it was, so the next point, the
// ion migration and the transient do not inherit it.
#pragma once

namespace semitri {

struct Simulation;

// The Poisson matrix (val) and rhsvec of the frozen charges: the permittivity
// matrix and band offsets rebuilt, the polarization charge, the charge of
// extndens, extpdens, dopextra, extiondop and trapoccsave with no derivative,
// the boundary-edge terms and the pulse-mode contact rows. val2 is left at
// zero (no saved permittivity matrix); ndens, pdens and iondop keep their
// values.
void fillpoissonext(Simulation& sim);

// vg, vs, vd: the point's voltages (not used). flag 0 takes a new snapshot of
// ndens, pdens, iondop (into extndens, extpdens, extiondop) and trapocc (into
// trapoccsave); any other flag reuses the last one (zero before the first).
// A solve that fails or a file that cannot be written stops the run.
void poissonexternal(Simulation& sim, double vg, double vs, double vd, int flag);

}  // namespace semitri
