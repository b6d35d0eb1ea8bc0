// The contour-integral solve of the assembled bound-state problem and its
// energy and state files.
#include <algorithm>

#include "common/console.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/eigen_csr_copy.hpp"
#include "quantum/eigen_window.hpp"
#include "run/simulation.hpp"

namespace semitri {

// Passes the assembled H and M to contour_states, copies the returned states into the electron or
// hole arrays, reports the outcome and writes both files. The files are written even when the
// solver reports an error, with the m states it returned.
void feastboundstate(Simulation& sim, double emin, double emax, int& info, int kind,
                     double offset) {
  const sprsmatrix& h = sim.systems.sprselectron;
  BoundStates& bs = sim.boundstates;
  const bool electrons = kind == 1;
  say(sim.out, csr_nonzeros(h, false), csr_nonzeros(h, true));
  const int n = h.n;
  const int m0 = electrons ? sim.settings.neigel : sim.settings.neighole;
  const WindowStates st = contour_states(h, emin, emax, m0);
  info = st.info;
  const bool failed = st.failed();
  const int m = st.m;
  Array1<double>& energy = electrons ? bs.eigenel : bs.eigenhole;
  Array2<double>& wave = electrons ? bs.wavel : bs.wavhole;
  // The arrays are sized to exactly m0 states, the number requested, and not to the number found.
  // Clearing wave then leaves the columns beyond m at zero.
  if (energy.extent() != m0) energy.allocate(m0);
  if (wave.extent(1) != n || wave.extent(2) != m0) wave.allocate(n, m0);
  wave.fill(0.0);
  for (int k = 1; k <= m0; ++k) {
    // The solver's energies are relative to offset. With offset 0.5 a result of 0.25 is stored as
    // 0.75 for an electron and -0.75 for a hole; slots past m get zero.
    const double v = k <= m ? st.e[k - 1] + offset : 0.0;
    energy(k) = electrons ? v : -v;
  }
  for (int k = 1; k <= m; ++k)
    std::copy(window_column(st, n, k), window_column(st, n, k) + n, wave.ptr(1, k));
  (electrons ? bs.nelfound : bs.nholefound) = m;

  const char* found = electrons ? "eletron eigen value found " : "hole eigen value found ";
  // A nonzero info is not always a failure: with 3 or 2 the m states found are still kept, and the
  // message tells how far they can be relied on.
  if (info == 0) {
    say(sim.out, found, m);
  } else {
    say(sim.out, electrons ? "Error info in feast electron eigen solver"
                           : "Error info in feast hole eigen solver",
        info);
    say(sim.out, found, m, " with error/warning message");
    if (info == 3)
      say(sim.out, "The energy window holds more than", m0,
          "states: the lowest", m, "are kept ($eigensetting sets the number)");
    else if (info == 2)
      say(sim.out, "The eigen solver did not converge: the states are those of its last loop");
    else if (failed)
      say(sim.out, "The eigen solver failed: no state is kept at this bias point");
  }
  // Only the first m energies are written, so the zero padding stays out of the file; m = 0 gives
  // no energy records.
  write_energy_file(sim.out, bound_state_file(sim, electrons ? ".Eigen" : ".EigenP"), energy, m);
  write_state_file(sim.out, bound_state_file(sim, electrons ? ".wv" : ".wvP"),
                   "(201(ES14.5E3,1X))", wave, n, m);
}

}  // namespace semitri
