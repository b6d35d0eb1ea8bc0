// The contour-integral solve of the assembled bound-state problem and its
// energy and state files.
#include <algorithm>
#include <vector>

#include "common/console.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/eigen_csr_copy.hpp"
#include "quantum/feast_layer.hpp"
#include "run/simulation.hpp"

namespace semitri {

void feastboundstate(Simulation& sim, double emin, double emax, int& info, int kind,
                     double offset) {
  const sprsmatrix& h = sim.systems.sprselectron;
  BoundStates& bs = sim.boundstates;
  const bool electrons = kind == 1;
  say(sim.out, csr_nonzeros(h, false), csr_nonzeros(h, true));
  const CsrCopy a = csr_copy(h, false);
  const CsrCopy b = csr_copy(h, true);
  const int n = h.n;
  const int m0 = electrons ? sim.settings.neigel : sim.settings.neighole;
  int fpm[kFeastParams];
  feastinit(fpm);
  fpm[1] = 48;
  const long long cols = std::max(m0, 0);
  std::vector<double> e(cols), x(static_cast<size_t>(std::max(n, 0)) * cols), res(cols);
  double epsout = 0.0;
  int loop = 0, m = 0;
  dfeast_scsrgv("F", &n, a.val.data(), a.rowptr.data(), a.col.data(), b.val.data(),
                b.rowptr.data(), b.col.data(), fpm, &epsout, &loop, &emin, &emax, &m0, e.data(),
                x.data(), &m, res.data(), &info);
  // A failed solve keeps no state; a count is never outside [0, m0].
  const bool failed = info < 0 || info >= 100;
  if (failed) m = 0;
  m = std::clamp(m, 0, std::max(m0, 0));
  Array1<double>& energy = electrons ? bs.eigenel : bs.eigenhole;
  Array2<double>& wave = electrons ? bs.wavel : bs.wavhole;
  if (energy.extent() != m0) energy.allocate(m0);
  if (wave.extent(1) != n || wave.extent(2) != m0) wave.allocate(n, m0);
  wave.fill(0.0);
  for (int k = 1; k <= m0; ++k) {
    const double v = k <= m ? e[k - 1] + offset : 0.0;
    energy(k) = electrons ? v : -v;
  }
  for (int k = 1; k <= m; ++k)
    std::copy(x.begin() + (k - 1) * static_cast<long long>(n),
              x.begin() + k * static_cast<long long>(n), wave.ptr(1, k));
  (electrons ? bs.nelfound : bs.nholefound) = m;

  const char* found = electrons ? "eletron eigen value found " : "hole eigen value found ";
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
  write_energy_file(sim.out, bound_state_file(sim, electrons ? ".Eigen" : ".EigenP"), energy, m);
  write_state_file(sim.out, bound_state_file(sim, electrons ? ".wv" : ".wvP"),
                   "(201(ES14.5E3,1X))", wave, n, m);
}

}  // namespace semitri
