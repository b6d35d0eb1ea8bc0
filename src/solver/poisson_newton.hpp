// One damped Newton step of the nonlinear Poisson equation, the damping rule,
// and the linear starting guess of the potential.
#pragma once

#include <random>

#include "common/array.hpp"
#include "numerics/systems.hpp"

namespace semitri {

struct Simulation;

// The signed update of largest magnitude: the largest entry when its
// magnitude is strictly greater than that of the smallest, else the smallest.
double signed_largest_update(const Array1<double>& update);

// The damping after a step with error `error` at iteration `iter`, given the
// previous error and the damping the step came with.
double next_damping(int iter, double previous, double error, double damping);

// The step taken for a Newton update u of a node whose carrier charge
// depends exponentially on its potential: u itself up to kT in magnitude,
// beyond it kT (1 + ln(|u| / kT)) with the sign of u. An update of a volt,
// the response of the exponential charge to a quasi-Fermi level that the
// continuity step has moved, so becomes a few kT. NaN passes unchanged.
double logarithmic_limit(double u, double kt);

// Turns the filled Poisson matrix into the Jacobian of the residual
// rhsvec - A potential: subtracts the charge derivative entry by entry
// (poisjac, the consistent element product that fillpoisson leaves), or,
// when no entry-wise derivative was filled, its row sums rhsdiag from the
// diagonal. The matrix is then not symmetric.
void subtract_charge_derivative(Systems& sys);

// Fills and solves J poisupdate = rhsvec - A potential with the Jacobian J of
// subtract_charge_derivative, then moves potential by damping x update (the
// update limited by logarithmic_limit at kT of the operating temperature
// where rhsdiag is not 0), each node clamped to updlimitkt kT at the
// operating temperature. error: in the
// previous error, out the new one (the undamped update of largest
// magnitude); damping: in and out.
void poissonnewton(Simulation& sim, int iter, double& error, double& damping);

// potential := the solution of the operator for the contact values alone,
// then the doped nodes at their charge-neutral level.
void guesspotential(Simulation& sim, int iter);

// Every doped node that no contact holds takes its charge-neutral level (at
// the equilibrium Fermi level -vshift); the other nodes keep their potential.
void neutral_start_levels(Simulation& sim);

// Adds amplitude x U[0,1) to the potential of 200 random nodes.
void perturbpotential(Simulation& sim, double amplitude);

}  // namespace semitri
