// The Arnoldi bound-state drivers: the lowest eigenpairs of H psi = E M psi
// by the reverse-communication Arnoldi iteration for real nonsymmetric
// problems on OP = M^-1 H (regular-inverse mode, standard inner product),
// the states whose energy lies strictly inside the window kept and written.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "numerics/fortran_libs.hpp"
#include "numerics/sprs_product.hpp"
#include "quantum/arpack_driver.hpp"
#include "quantum/bound_state.hpp"
#include "quantum/eigen_blas_threads.hpp"
#include "quantum/eigen_csr_copy.hpp"
#include "run/simulation.hpp"

namespace semitri {

void applyinverse(std::ostream& out, int n, const double* a, double* x, const double* b,
                  const int* ia, const int* ja, int flag, ApplyInverseHandle& handle) {
  // Clearing x first means that a release call on a handle without factors returns zeros. It also
  // means that x and b must not overlap, because b is read only afterwards.
  std::fill(x, x + std::max(n, 0), 0.0);
  if (flag == 0) {
    int status = 0;
    handle.pattern = SparsePattern::analyse(n, ia, ja, status);
    say(out, "Reordering completed ... ");
    if (!handle.pattern)
      stop_run(out, {"The following ERROR was detected: " + free_item(status),
                     "Error! the ordering of the matrix of the Arnoldi bound-state solve "
                     "($solveeigenvalue) failed"});
    // The factors are built on the pattern just analysed, and both stay on the handle so that
    // later calls with a positive flag go straight to the solve.
    status = handle.factors.factorise(handle.pattern, a, false);
    if (status != 0)
      stop_run(out, {"The following ERROR was detected: " + free_item(status),
                     "Error! the factorisation of the matrix of the Arnoldi bound-state solve "
                     "($solveeigenvalue) failed: check the effective masses of $parameters"});
    say(out, "Number of nonzeros in factors = ",
        static_cast<long long>(handle.factors.factor_entries()));
    say(out, "Number of factorization MFLOPS = ",
        static_cast<long long>(handle.factors.factor_flops() / 1e6));
    say(out, "Factorization completed ... ");
  }
  // A handle that was never factorised (the iteration failed before its
  // first product) has nothing to solve with.
  if (handle.factors.factorised()) {
    const int status = handle.factors.solve(b, x);
    if (status != 0)
      stop_run(out, {"The following ERROR was detected: " + free_item(status),
                     "Error! the mass-matrix solve of the Arnoldi eigensolver failed"});
  }
  // The release comes after the solve, which still needs the factors.
  if (flag == -1) {
    handle.factors.release();
    handle.pattern.reset();
  }
}

void applyinverse2(std::ostream& out, int n, const double* a, double* x, const double* b,
                   const int* ia, const int* ja, int flag, ApplyInverseHandle& handle) {
  applyinverse(out, n, a, x, b, ia, ja, flag, handle);
}

namespace {

void naupd_error(std::ostream& out, const char* routine, int info, const char* tail) {
  say(out, "");
  say(out, std::string(" Error with _") + routine + ", info = ", info);
  say(out, std::string(" Check the documentation of _") + routine + "." + tail);
  say(out, "");
}

// Runs one complete solve for electrons or holes: choose the sizes, answer the product requests of
// dnaupd, extract the vectors with dneupd, filter and store the states, write the files, print the
// summary and release the factors. H must already be in val and M in val2 of sprselectron, for
// holes as well. ok turns false on a failure, which skips the later numerical stages but not the
// summary or the release.
void arnoldi_states(Simulation& sim, double offset, double emax, double emin, bool electrons) {
  std::ostream& out = sim.out;
  Systems& sys = sim.systems;
  const sprsmatrix& h = sys.sprselectron;
  BoundStates& bs = sim.boundstates;
  const Settings& s = sim.settings;
  int& found = electrons ? bs.nelfound : bs.nholefound;
  // The count is cleared before any work, so a failed solve leaves no states counted from an
  // earlier bias point.
  found = 0;
  const int n = h.n;
  const int capacity = electrons ? s.neigel : s.neighole;
  const double tol = electrons ? 1e-12 : 1e-10;

  // The mass matrix without its exact zeros.
  const CsrCopy mass = csr_copy(h, true);
  say(out, "len = ", mass.entries(), h.len);
  say(out, "thread number = ", omp_get_max_threads());
  // The handle is local, so factors are never carried over to another call, whose mass matrix may
  // differ.
  ApplyInverseHandle handle;
  SingleThreadBlas one_blas_thread;

  int nev = 30, ncv = 61;
  if (s.eigensetting) {
    nev = capacity;
    ncv = 2 * nev + 1;
  }
  if (n >= 1000000) say(out, " ERROR with _NSIMP: N is greater than MAXN ");
  if (s.eigensetting) {
    if (nev >= 300)
      stop_run(out, {" ERROR with _NSIMP: NEV is greater than MAXNEV ",
                     "Error in $eigensetting: the Arnoldi eigensolver takes at most 299 states"});
    if (ncv >= 601)
      stop_run(out, {" ERROR with _NSIMP: NCV is greater than MAXNCV ",
                     "Error in $eigensetting: the Arnoldi eigensolver takes at most 299 states"});
  }
  // The iteration needs nev < n - 1 and nev + 2 <= ncv <= n: a small mesh
  // gets the sizes it allows.
  const int nev_asked = nev, ncv_asked = ncv;
  const bool solvable = n >= 3;
  if (solvable) {
    // With n = 20 the default sizes 30 and 61 become nev = min(30, 18) = 18 and ncv = max(20, 20)
    // = 20. With n = 3 they become 1 and 3, the smallest case that satisfies the limits.
    nev = std::min(nev, n - 2);
    ncv = std::max(std::min(ncv, n), nev + 2);
    if (nev != nev_asked || ncv != ncv_asked)
      say(out, "The Arnoldi sizes are reduced to the mesh of", n, "nodes: nev =", nev,
          ", ncv =", ncv);
  } else {
    say(out, "The mesh of", n, "nodes is too small for the Arnoldi eigensolver: no state is computed");
  }

  // This is the least workspace dnaupd accepts, 3 ncv^2 + 6 ncv; ncv = 61 gives 11529.
  const int lworkl = ncv * (3 * ncv + 6);
  std::vector<double> resid(std::max(n, 0)), workd(3 * static_cast<size_t>(std::max(n, 0)));
  std::vector<double> v(static_cast<size_t>(std::max(n, 0)) * ncv), workl(lworkl);
  // dr and di have one element more than nev because dneupd can return an extra value to keep a
  // complex conjugate pair together.
  std::vector<double> dr(nev + 1), di(nev + 1), workev(3 * ncv);
  std::vector<int> select(ncv), iparam(11), ipntr(14);
  // "I" selects the standard inner product, so the mass matrix enters only through OP. "SR" asks
  // for the smallest real parts, that is the lowest energies.
  const char bmat[] = "I";
  const char which[] = "SR";
  // ARPACK returns the iterations taken in iparam(3), one past the limit
  // when it stops there.
  const int max_updates = 2000;
  // With 1 here ARPACK chooses its own shifts, so the loop below need not answer a request for
  // them.
  iparam[0] = 1;
  iparam[2] = max_updates;
  iparam[6] = 2;
  // ido = 0 starts a new iteration and info = 0 lets ARPACK generate the starting vector. counter
  // = 0 makes the first product factorise the mass matrix.
  int ido = 0, info = 0, counter = 0;
  Array1<double> xa(std::max(n, 0)), ya(std::max(n, 0)), sol(std::max(n, 0));
  bool ok = solvable;
  while (ok) {
    // Each return asks for one product, and the next call resumes from the state held in the
    // arguments, so the loop may change nothing but the requested output vector. The trailing 1
    // and 2 are the lengths of the two Fortran strings.
    dnaupd_(&ido, bmat, &n, which, &nev, &tol, resid.data(), &ncv, v.data(), &n, iparam.data(),
            ipntr.data(), workd.data(), workl.data(), &lworkl, &info, 1, 2);
    // Any other ido ends the iteration, whether by convergence, limit or error; info tells which.
    if (ido != -1 && ido != 1 && ido != 2) break;
    // ipntr holds 1-based positions in workd, hence the - 1 for the input and output vectors.
    double* xw = workd.data() + ipntr[0] - 1;
    double* yw = workd.data() + ipntr[1] - 1;
    std::copy(xw, xw + n, xa.data());
    if (ido == 2) {
      sprsax2_dp(out, h, xa, ya);
      std::copy(ya.data(), ya.data() + n, yw);
      continue;
    }
    // y = M^-1 H x, staged in rhsvec.
    sprsax_dp(out, h, xa, sys.rhsvec);
    // The solution goes to sol and not straight into rhsvec, because applyinverse clears its
    // output before it reads the right-hand side.
    applyinverse(out, n, mass.val.data(), sol.data(), sys.rhsvec.data(), mass.rowptr.data(),
                 mass.col.data(), counter, handle);
    ++counter;
    std::copy(sol.data(), sol.data() + n, sys.rhsvec.data());
    std::copy(sys.rhsvec.data(), sys.rhsvec.data() + n, yw);
  }
  // A negative info leaves nothing to extract, while the positive values below only warn and the
  // converged part is still used.
  if (ok && info < 0) {
    naupd_error(out, "naupd", info, "");
    ok = false;
  }
  if (ok && info == 1)
    say(out, "Warning! The Arnoldi iteration stopped at its limit of", max_updates,
        "update iterations: only its", iparam[4], "converged values are used");
  else if (ok && info > 1)
    say(out, "Warning! The Arnoldi iteration ended with info =", info,
        ": only its", iparam[4], "converged values are used");
  if (ok) {
    // rvec = 1 with "A" asks for the vectors of all converged values. v is passed both as the
    // Arnoldi basis and as the output, so the basis is overwritten by the vectors, one column of n
    // values each.
    const int rvec = 1;
    const double sigmar = 0.0, sigmai = 0.0;
    int ierr = 0;
    dneupd_(&rvec, "A", select.data(), dr.data(), di.data(), v.data(), &n, &sigmar, &sigmai,
            workev.data(), bmat, &n, which, &nev, &tol, resid.data(), &ncv, v.data(), &n,
            iparam.data(), ipntr.data(), workd.data(), workl.data(), &lworkl, &ierr, 1, 1, 2);
    if (ierr != 0) {
      naupd_error(out, "neupd", ierr, " ");
      ok = false;
    }
  }
  if (ok) {
    // The bound keeps the loops within dr and di, which have nev + 1 elements.
    const int nconv = std::min(iparam[4], nev + 1);
    // A Ritz value with an imaginary part is no state: columns j and j + 1
    // hold the real and imaginary parts of one complex vector. An imaginary
    // part at rounding level only splits a degenerate real pair, whose two
    // columns are both states.
    double scale = 0.0;
    // The largest magnitude sets the scale, so the test for a complex value is relative. With
    // scale = 2 the threshold is 2e-8: an imaginary part of 1e-10 is accepted, while a pair with
    // parts of +-0.1 is dropped and counts as two.
    for (int j = 0; j < nconv; ++j) scale = std::max(scale, std::abs(dr[j]) + std::abs(di[j]));
    std::vector<int> accepted;
    std::vector<double> value;
    int complex_values = 0;
    for (int j = 0; j < nconv; ++j) {
      if (std::abs(di[j]) > 1e-8 * scale) {
        ++complex_values;
        continue;
      }
      // The assembled H has offset subtracted from its potential, so it is added back before the
      // comparison with the window.
      const double e = offset + dr[j];
      // Both bounds are exclusive. States are taken in the order returned, and once capacity is
      // reached the rest are dropped.
      if (emin < e && e < emax && static_cast<int>(accepted.size()) < capacity) {
        accepted.push_back(j);
        value.push_back(e);
      }
    }
    if (complex_values > 0)
      say(out, "The Arnoldi iteration returned", complex_values,
          "complex Ritz values: they are not states and are left out");
    found = static_cast<int>(accepted.size());
    Array1<double>& energy = electrons ? bs.eigenel : bs.eigenhole;
    Array2<double>& wave = electrons ? bs.wavel : bs.wavhole;
    // Storage is replaced only when it is too small or the node count has changed, so elements
    // beyond found can hold older values; readers must stop at found.
    if (energy.extent() < found) energy.allocate(capacity);
    if (wave.extent(1) != n || wave.extent(2) < found) wave.allocate(n, capacity);
    for (int k = 1; k <= found; ++k) {
      // The hole problem is solved with energies of the opposite sign: a value of -0.2 that passes
      // the window is stored as 0.2.
      energy(k) = electrons ? value[k - 1] : -value[k - 1];
      // accepted maps state k to its column in v, since rejected values leave gaps. If columns 0
      // and 3 were accepted, state 2 is copied from column 3.
      const double* col = v.data() + static_cast<size_t>(accepted[k - 1]) * n;
      std::copy(col, col + n, wave.ptr(1, k));
    }
    write_energy_file(out, bound_state_file(sim, electrons ? ".Eigen" : ".EigenP"), energy,
                      found);
    write_state_file(out, bound_state_file(sim, electrons ? ".wv" : ".wvP"),
                     "(51(ES14.5E3,1X))", wave, n, found);
  }

  say(out, "");
  say(out, "_NSIMP ");
  say(out, "=================================== ");
  say(out, "");
  say(out, " The total bound states is", found);
  say(out, " Size of the matrix is ", n);
  say(out, " The number of Ritz values requested is ", nev);
  say(out, " The number of Arnoldi vectors generated", " (NCV) is ", ncv);
  say(out, " What portion of the spectrum: ", which);
  say(out, " The number of converged Ritz values is ", iparam[4]);
  say(out, " The number of Implicit Arnoldi update", " iterations taken is ", iparam[2]);
  say(out, " The number of OP*x is ", iparam[8]);
  say(out, " The convergence criterion is ", tol);
  say(out, "");
  // The release call also solves once more if factors exist, so sol and rhsvec must still be
  // valid; that last result is not used.
  applyinverse2(out, n, mass.val.data(), sol.data(), sys.rhsvec.data(), mass.rowptr.data(),
                mass.col.data(), -1, handle);
}

}  // namespace

// The upper bound comes before the lower one here, the reverse of feastboundstate.
void arpackelectron(Simulation& sim, double offset, double emax, double emin) {
  arnoldi_states(sim, offset, emax, emin, true);
}

// emin and emax apply to the energies before they are negated for storage.
void arpackhole(Simulation& sim, double offset, double emax, double emin) {
  arnoldi_states(sim, offset, emax, emin, false);
}

}  // namespace semitri
