// Constant gate current: the gate-voltage offset constigoffset is searched at
// every bias point so that the gate current Ig = curpgate - curngate meets
// constigtarget. The search first walks a table of trial offsets by
// bisection over the trial index until two neighbouring trials bracket the
// target, interpolates between them, and then bisects the offset inside that
// bracket until |target - Ig| / |Ig| is below constigtol. The current is
// taken to rise with the offset.
#pragma once

namespace semitri {

struct Simulation;

// The number of trial offsets from constigvstart to constigvstop in steps
// of constigdv, both ends included; 0 when the range holds no whole step.
int constig_trial_count(double vstart, double vstop, double dv);

// mode 0: builds the trial table (at every gate value) and restarts the
//         search; the table grows to constig_trial_count entries;
// mode -1: restarts the search at the first trial (at every bias point);
//         the trial offsets stay, the measured currents are forgotten;
// mode 1: one search step with the present gate current.
// A target beyond the current of the last trial stops the run with
// "The setting of dV ranges cannot find the solution U", one below the
// current of the first trial with "... D". A current that is not monotone
// over the trials, so that no bracket can be found, is said on the console
// and leaves the offset as it is.
void adjustconstig(Simulation& sim, int mode);

}  // namespace semitri
