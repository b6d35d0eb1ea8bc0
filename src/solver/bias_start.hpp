// The start of a bias point of the sweep. The point starts from the state
// that the previous point left, except that
// - along a line of the sweep (the points before differ from this one in
//   the drain, the gate or the source voltage only) the potential and the
//   quasi-Fermi levels are extrapolated in that voltage from the last two
//   converged points of the line,
// - where it cannot be extrapolated (the sweep's first point, from the
//   guess of the sweep's start; the first biased point after equilibrium;
//   the first of a new line), the
//   change of the contact levels is spread over the device as a small
//   current would spread it: potential and quasi-Fermi levels move together
//   by the solution of div(sigma grad d) = 0, sigma the conductivity of the
//   state, d at each contact its level change, and
// - the quasi-Fermi levels of the contact nodes take the levels that the
//   contacts of this point hold them at,
// so that the first Poisson step sees the charge of the new bias rather than
// that of the old one. The start moves neither the solution nor the test
// that ends the iteration.
#pragma once

#include <array>
#include <vector>

namespace semitri {

struct Simulation;

struct StartHistory {
  std::vector<std::array<double, 3>> bias;  // (gate, source, drain) of the points kept
  std::vector<std::vector<double>> state;   // their (potential, efn, efp), node after node
  void clear() {
    bias.clear();
    state.clear();
  }
};

// Sets the start of the point at the set values vg, vs, vd (the contact
// Fermi bounds of the point are set first).
void bias_point_start(Simulation& sim, double vg, double vs, double vd);

// Keeps the state of the point just solved for the extrapolation of the
// next ones; a point that did not converge ends the line.
void record_bias_point(Simulation& sim, double vg, double vs, double vd);

}  // namespace semitri
