// The Schrodinger-Poisson loop of a converged bias point: Poisson Newton
// steps with the electron density corrected on the cross-section lines,
// the quasi-Fermi levels held fixed.
#pragma once

namespace semitri {

struct Simulation;

// err: out, the signed largest update of the last step (1 when no step was
// made). vg, vs, vd: the present voltages. tol: the convergence tolerance.
// iter: the bias point's iteration counter, continued (at most 2 maxiter in
// all). damp: the damping of the Poisson steps, read and rewritten. A loop
// that ends at the iteration limit unconverged says so on the console and
// adds the point to the sweep's unconverged points.
void schrodpoisson(Simulation& sim, double& err, double vg, double vs, double vd, double tol,
                   int& iter, double& damp);

}  // namespace semitri
