// Device state of the bias sweep: the bias of the present point, the terminal
// currents, the switches and counters of the bias-point iteration and the
// values the Poisson fill carries between calls. The node solution vectors
// (potential, efn, efp, ...) live with the linear systems (Systems).
#pragma once

#include <string>
#include <vector>

#include "common/array.hpp"
#include "solver/bias_start.hpp"
#include "solver/outer_mixing.hpp"
#include "solver/result_names.hpp"

namespace semitri {

inline constexpr int kConstigWait = 3;     // constigwait: iterations between gate-current steps

// A bias point that did not converge: its voltages, the iterations that ran
// and, where a later stage of the point ended unconverged, that stage ("of
// the Schrodinger-Poisson loop").
struct UnconvergedPoint {
  double vd = 0.0, vg = 0.0, vs = 0.0;
  int iterations = 0;
  std::string stage;
};

// The heat relaxed into the iteration of a bias point ($heatiterative,
// $useevversusT): what the relaxed heat solves of the point carry from one
// iteration to the next.
struct HeatRelaxation {
  Array1<double> last;    // lattice temperature after the last relaxation (none yet: empty)
  double asked = 1e20;    // K, largest change of the last relaxation over its weight 0.1
  bool drift = false;     // the temperature moved since the last Newton step
  // A new bias point: no relaxation yet.
  void reset() {
    last.deallocate();
    asked = 1e20;
    drift = false;
  }
};

struct State {
  // Bias. vdrain, vsource, vbase and vref are settings (the deck's values,
  // changed by the sweep); the gate voltage of the present point is here.
  double vgate = 0.0;
  double constigoffset = 0.0;   // gate offset of the constant-gate-current mode, V
  int constigcount = 0;         // biased iterations since the last gate-current step

  // Terminal currents. Drain, source, gate and other: A per unit depth; base
  // and reference: carrier fluxes per second and unit depth.
  double curndrain = 0.0, curnsource = 0.0, curngate = 0.0;
  double curnbase = 0.0, curnvref = 0.0, curnother = 0.0;
  double curpdrain = 0.0, curpsource = 0.0, curpgate = 0.0;
  double curpbase = 0.0, curpvref = 0.0, curpother = 0.0;

  // Switches of the bias-point iteration.
  bool recombon = false;        // recombination terms active (stays on once set)
  double updlimitkt = 50.0;     // clamp of one node's Poisson update, in kT
  double contfermimin = 0.0;    // lowest contact Fermi level of the point, eV
  double contfermimax = 0.0;    // highest contact Fermi level of the point, eV

  // The iteration of the present bias point.
  double error = 1e20;          // signed largest Poisson update of the last step
  double damping = 0.5;         // Poisson damping, carried across bias points
  int iteration = 0;            // iterations done at the present point
  bool relaxlatch = false;      // heat-relaxation latch of the point
  int rescorrections = 0;       // series-resistor corrections made at the point
  bool converged = false;       // the last point met convtol before maxiter
  OuterMixing mixing;           // acceleration history of the present point
  // The bias points of the sweep that did not converge; a run that has any
  // ends with kUnconvergedStatus.
  std::vector<UnconvergedPoint> unconvergedpoints;

  // The sweep.
  int loopnumber = 0;           // trap-memory pass, 0 for the first
  bool repeatsweep = true;      // repeat-the-sweep flag of the trap-memory mode
  double vsset = 0.0;           // source set value of the sweep
  Array1<double> tprevious;     // temperatures before the last relaxed heat solve
  HeatRelaxation heat;          // the relaxed heat solves of the present point
  StartHistory starts;          // converged points of the sweep line, for the next start

  // Result naming: the bias tag of the last result-file call (30 characters,
  // blank-padded).
  std::string biastag = std::string(kBiasTagWidth, ' ');

  // Charge-neutral level of the last contact evaluation (warm start), eV.
  double lastneutrallevel = 0.0;

  // Sweep modes: the search of the constant-gate-current mode (trial index,
  // walking the trial table or bisecting the final bracket, and the bracket's
  // offsets on the low- and the high-current side, V) and the charges the
  // external Poisson dump froze (cm^-3).
  int constigindex = 1;
  bool constigscan = true;
  double constiglow = 0.0, constighigh = 0.0;
  // The last search step found the current of the present offset within
  // the tolerance of its target (constigmet), or the search can move no
  // further (constigstuck: no bracket, or a bracket as narrow as the
  // offsets resolve); a point of the mode ends only once one of them holds.
  bool constigmet = false, constigstuck = false;
  Array1<double> extndens, extpdens, extiondop;
};

}  // namespace semitri
