// The migration of mobile ions after the bias sweeps: explicit steps of a
// drift-diffusion equation per ion species on the triangle mesh, over stages
// of fixed duration and time step, with the device frozen or, with
// ionmovewithpoisson, re-solved with the ion charge and ramped in bias.
#pragma once

#include "run/settings.hpp"

namespace semitri {

struct Simulation;

// The counts of one stage k of the $Withionmove table.
struct IonStagePlan {
  int steps = 0;             // int(duration / dt), whole steps of the stage
  int snapshot_every = 0;    // steps / ionmovepar2: ion steps between snapshots
  int resolve_every = 1;     // stage steps between two device re-solves
  bool ramp = false;         // a gate (type 2) or drain (type 3) ramp under coupling
  int steps_per_change = 0;  // ramp: stage steps between voltage changes
  int nchanges = 0;          // ramp: int(duration / change interval)
  double increment = 0.0;    // ramp: voltage change, V
};

// The counts of stage k (1..nionstage) of the settings.
IonStagePlan ion_stage_plan(const Settings& s, int k);

// What falls on one ion step.
struct IonStepEvents {
  bool snapshot = false;  // a snapshot of the densities before the step
  bool change = false;    // a voltage change of a ramp (after the step)
  bool resolve = false;   // a periodic device re-solve (after the step)
};

// The time keeping of the ion migration: the ion time t and the stage end
// time T carry over from stage to stage, so a stage runs while the time
// before its step does not exceed the durations begun so far.
class IonClock {
 public:
  explicit IonClock(const Settings& s) : s_(s) {}
  // Starts stage k: its counts, the new stage end time, the stage step
  // number back at 0.
  const IonStagePlan& begin_stage(int k);
  // True while the present stage takes another step.
  bool more() const { return t_ <= tend_; }
  // Takes one step of the present stage.
  IonStepEvents step();
  int step_number() const { return count_; }  // ion steps over all stages
  int stage_step() const { return stagestep_; }
  double time() const { return t_; }

 private:
  const Settings& s_;
  IonStagePlan plan_;
  int stage_ = 0;
  double t_ = 0.0, tend_ = 0.0;
  int count_ = 0, stagestep_ = 0;
  int changes_ = 0;  // voltage changes made in the present stage
};

// The step matrix of species s in stage k: dt times the drift-diffusion
// matrix K in the first value array of sprselectron (K_ij: the flux of
// vertex j's density into node i's shape function), the node volumes in
// rhsload, and the potential and band-edge gradients in elemfield 1 to 4.
// The columns of K sum to zero, so a step conserves the ions.
void fillion(Simulation& sim, int s, int k);

// One explicit step of species s with the matrix of fillion: iondensnew =
// iondens + dt K iondens / V. x and y are work vectors of nnode values. A
// non-finite density stops the run, naming the ion step `ionstep`, the stage
// and the node; negative densities are kept, and the first that is more than
// rounding against the species' peak gets one warning per species.
void ion_species_step(Simulation& sim, int s, int k, int ionstep, Array1<double>& x,
                      Array1<double>& y);

// The ion migration at the gate, source and drain voltages vg, vs, vd (V);
// a ramp stage writes its voltages into vg or vd.
void ionmovesolve(Simulation& sim, double& vg, double& vs, double& vd);

}  // namespace semitri
