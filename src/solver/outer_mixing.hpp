// Acceleration of the decoupled iteration of a bias point. One iteration
// (Poisson Newton step, continuity steps) is a fixed-point map G of the
// state x = (potential, efn, efp); near a high current density it contracts
// slowly and oscillates. Anderson mixing takes the next input as the
// combination of the last outputs whose residuals G(x) - x cancel best in
// the least-squares sense:
//
//   x_next = G(x_k) - sum_j gamma_j (G(x_{j+1}) - G(x_j)),
//   gamma = argmin | W (f_k - sum_j gamma_j (f_{j+1} - f_j)) |,  f = G(x) - x,
//
// with at most kMixingDepth differences. The weights W count the potential
// in full and each quasi-Fermi level by its carrier's share of the node's
// carriers, so that the levels of minority carriers and of empty materials,
// which feed nothing back, do not steer the combination; each component
// takes the combination by the same weight. With the heat relaxed into the
// iteration ($heatiterative, $useevversusT), from the point's relaxation
// latch on, the lattice temperature of every node belongs to the state too
// (the relaxed heat solve to the map): weighted as kT, it takes the
// combination in full, below the relaxation's 500 K, and the band parameters
// follow it. A fixed point of the mixed
// iteration is a fixed point of G: the converged state, the convergence
// test and everything the iteration prints and writes stay the map's own.
//
// The mixing is used only where the map is smooth and slow: the Poisson
// update is below kMixingStart (about kT, below the logarithmic limit of the
// step), the plain residual shrank by less than kMixingRatio in the last
// iteration, and the coefficients stay moderate (sum of magnitudes up to
// kMixingBound). The history is forgotten whenever the map changes (bias,
// a series-resistor correction that moves a contact voltage, gate-current
// corrections, recombination or impact
// ionisation switched on, a new update clamp, a new Poisson damping,
// temperatures that are not part of the state, or landscape shifts), when the residual grows
// tenfold, and above kMixingStart. The mixed quasi-Fermi
// levels are kept inside the contact bounds of the point.
#pragma once

#include <array>
#include <vector>

namespace semitri {

struct Simulation;

// The state (potential, efn, efp) of every node, node after node: 3 nnode
// values (the mixing appends the temperatures it mixes).
std::vector<double> gather_state(const Simulation& sim);

inline constexpr int kMixingDepth = 8;
inline constexpr double kMixingStart = 0.025;  // eV
inline constexpr double kMixingRatio = 0.3;
inline constexpr double kMixingBound = 1e3;
inline constexpr int kMixingKey = 12;

struct OuterMixing {
  std::vector<double> input;       // the input of the iteration in progress
  std::vector<double> last_out;    // output of the previous iteration
  std::vector<double> last_res;    // its residual
  std::vector<std::vector<double>> dout, dres;  // differences, oldest first
  double last_norm = 0.0;
  std::array<double, kMixingKey> key{};    // what the map depends on
  bool have_input = false, have_last = false;

  // Forgets everything: the next iteration starts a new history.
  void reset();
};

// Called before every iteration of a biased point: records the output of
// the iteration before and, once the history allows, replaces the state by
// the mixed input. The first call of a point only keeps the state as the
// input.
void mix_outer_state(Simulation& sim);

}  // namespace semitri
