/*
 * Solves linear systems picked by number, with a sparse direct or a banded LU back end. A request
 * is timed, its number is looked up in the one-shot table or among the kept-factor numbers, and
 * the matrix and vectors found there go to the back end. Solves work in a local vector and write
 * the solution only after it is found finite, while failures end in not_solved, which does not
 * return. Kept-factor numbers need their factorise request before a solve; solve_with_kept_factors
 * instead compares matrix values to decide whether to factorise again.
 */
#include "numerics/linear_solve.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "run/simulation.hpp"

namespace semitri {

namespace {

// Pointers into a Systems object, which owns everything and must outlive the row. values stands
// apart from a because one matrix carries two value arrays, val and val2, on the same pattern.
struct SystemRow {
  const sprsmatrix* a = nullptr;
  const Array1<double>* values = nullptr;
  const Array1<double>* rhs = nullptr;
  Array1<double>* solution = nullptr;
};

// The row of the system table for the one-shot numbers 0 to 7 (solution:
// that of the sparse direct back end).
bool one_shot_row(Systems& s, int id, SystemRow& r) {
  // Numbers 2, 4 and 6 share the same matrix and right-hand side and differ only in where the
  // solution goes, so the caller must have assembled the wanted equation there before the request.
  switch (id) {
    case 0: r = {&s.sprspoisson, &s.sprspoisson.val, &s.rhsvec, &s.potential}; return true;
    case 1: r = {&s.sprspoisson, &s.sprspoisson.val, &s.poisresid, &s.poisupdate}; return true;
    case 2: r = {&s.sprselectron, &s.sprselectron.val, &s.rhsvec, &s.slotn}; return true;
    case 3: r = {&s.sprshole, &s.sprshole.val, &s.rhsvec, &s.slotp}; return true;
    case 4: r = {&s.sprselectron, &s.sprselectron.val, &s.rhsvec, &s.tlattice}; return true;
    case 5: r = {&s.sprspoisson, &s.sprspoisson.val, &s.rhsvec, &s.pulsesol}; return true;
    case 6: r = {&s.sprselectron, &s.sprselectron.val, &s.rhsvec, &s.slotn}; return true;
    case 7: r = {&s.sprselectron, &s.sprselectron.val2, &s.rhsvec, &s.slotn}; return true;
    default: return false;
  }
}

// The leading digit picks the store and the last digit the action, so the two sets of factors can
// be held side by side. 12 gives keptfactors1 and 82 gives keptfactors2; 14 or 84 gives null,
// which callers take as "not a kept-factor number".
pardisohandle* kept_handle(Systems& s, int id) {
  if (id >= 11 && id <= 13) return &s.keptfactors1;
  if (id >= 81 && id <= 83) return &s.keptfactors2;
  return nullptr;
}

// Which equation a system number solves, and the deck values that most
// often make it singular or not finite.
std::string system_cause(int id) {
  switch (id) {
    case 0: case 1:
      return "It is the Poisson equation: check the dielectric constants of $parameters "
             "(columns 4 and 5), the doping and the contacts of the mesh (codes of "
             "$gmshlineboundary or of the mesh file)";
    case 2:
      return "It is the electron continuity equation: check the electron mobility and lifetime "
             "of $parameters, the recombination cards and the contacts of the mesh";
    case 3:
      return "It is the hole continuity equation: check the hole mobility and lifetime of "
             "$parameters, the recombination cards and the contacts of the mesh";
    case 4:
      return "It is the heat equation: check the thermal conductivities of $thermaldiff and the "
             "heat sinks (code 98) or heat-exchange boundaries (code 99) of the mesh";
    case 5:
      return "It is the pulse-mode Poisson equation of $ifpulsemode: check the dielectric "
             "constants of $parameters";
    case 6: case 7:
      return "It is the landscape ($landscape2D) or the exciton ($2Dexcitonpar) equation: check "
             "the effective masses of $parameters or the exciton values of $2Dexcitonpar";
    default:
      return "It is a system of the transient of $solvetimestep2D: check its time steps and the "
             "dielectric constants of $parameters";
  }
}

// Common end of the failure paths. Callers have no return after it and go on as if the failed case
// were excluded, so it must stay noreturn. substr(1) drops the blank with which the free-format
// line begins.
[[noreturn]] void not_solved(std::ostream& out, int id) {
  stop_run(out, {free_line("Linear system", id, "is not solved; the run stops").substr(1),
                 system_cause(id)});
}

void check_set_up(std::ostream& out, const sprsmatrix& a, const Array1<double>* rhs,
                  const Array1<double>* solution, int id) {
  // A matrix of 3 rows needs 4 row pointers, the last one marking the end of row 3. Both value
  // arrays must have full length even though a solve reads only one. A null rhs or solution skips
  // its test, for factorisations that use neither vector. This check comes first because the later
  // ones and the back ends trust these lengths.
  const bool ok = a.n >= 1 && a.rowptr.size() == a.n + 1 && a.val.size() == a.len &&
                  a.val2.size() == a.len && (!rhs || rhs->size() == a.n) &&
                  (!solution || solution->size() == a.n);
  if (!ok) {
    say(out, "The matrix and vectors of linear system", id, "are not set up");
    not_solved(out, id);
  }
}

// Looks for NaN only. Infinite entries pass here, and the result is tested by check_finite after
// the solve.
void check_no_nan(std::ostream& out, const Array1<double>& values, int id) {
  const double* v = values.data();
  for (int64_t k = 0; k < values.size(); ++k)
    if (std::isnan(v[k])) {
      say(out, "Error, the matrix A has NAN value. If you are solving time depedent, try to reduce dt ");
      not_solved(out, id);
    }
}

// Must run before the copy into the solution vector, so that a bad result never replaces the
// values held there. Nodes are reported counting from 1, hence i + 1.
void check_finite(std::ostream& out, const double* x, int n, int id) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) {
      say(out, "The solution has a value that is not a finite number at node", i + 1);
      not_solved(out, id);
    }
}

[[noreturn]] void sparse_error(std::ostream& out, int code, int id) {
  say(out, "The following ERROR was detected: ", code);
  not_solved(out, id);
}

const Array1<double>& chosen(const sprsmatrix& a, int valsel) {
  return valsel == 1 ? a.val : a.val2;
}

// ---- banded back end ----

void check_band_size(std::ostream& out, const Systems& s, int id) {
  // The size is taken from the Poisson matrix whatever the number, so the system matrices are
  // expected to share its order and half-width. The test has to precede the allocation and the
  // LAPACK calls, which could not index a larger band.
  const int n = s.sprspoisson.n, bw = s.maxbandwidth;
  if (!band_storage_fits(n, bw)) {
    say(out, "The band matrix of linear system", id, "needs",
        static_cast<long long>(band_storage_size(n, bw)),
        "values (half-width", bw, "), more than the banded solver can index");
    not_solved(out, id);
  }
}

[[noreturn]] void band_alloc_error(std::ostream& out, const Systems& s, int id) {
  say(out, "The band matrix of linear system", id, "(",
      static_cast<long long>(band_storage_size(s.sprspoisson.n, s.maxbandwidth) * 8 / 1048576),
      "MB) cannot be allocated");
  not_solved(out, id);
}

[[noreturn]] void band_error(std::ostream& out, int info, int id) {
  say(out, "error", info);
  // By the LAPACK convention a positive code is the position of a zero pivot, while a negative one
  // marks a bad argument, for which the code alone is printed.
  if (info > 0) {
    say(out, "The program found a singular point at ", info, "point");
    say(out, "The inverse is not solved.");
  }
  not_solved(out, id);
}

// Serves the kept-factor numbers with the Poisson matrix. The handle is dereferenced without a
// test, so the caller must have found kept_handle non-null for this id. A release leaves status as
// it was.
void band_kept(std::ostream& out, Systems& s, int id, int& status) {
  pardisohandle& h = *kept_handle(s, id);
  const sprsmatrix& a = s.sprspoisson;
  switch (id % 10) {
    case 1: {  // factorise
      check_set_up(out, a, nullptr, nullptr, id);
      check_no_nan(out, a.val, id);
      check_band_size(out, s, id);
      int info = 0;
      try {
        info = h.band.factorise(a, a.val, s.maxbandwidth);
      } catch (const std::bad_alloc&) {
        band_alloc_error(out, s, id);
      }
      if (info != 0) band_error(out, info, id);
      status = 0;
      return;
    }
    case 2: {  // solve with the kept factors
      check_set_up(out, a, &s.poisresid, &s.poisupdate, id);
      // Solving needs an earlier factorise request on the same store, with no release in between.
      if (!h.band.factorised()) {
        say(out, "There are no kept factors for linear system", id);
        not_solved(out, id);
      }
      // The band solver overwrites its argument with the solution. Working on a copy keeps
      // poisresid intact and leaves poisupdate alone until the result has passed the finite check.
      std::vector<double> b(s.poisresid.vec());
      const int info = h.band.solve(b.data());
      if (info != 0) band_error(out, info, id);
      check_finite(out, b.data(), a.n, id);
      std::copy(b.begin(), b.end(), s.poisupdate.data());
      status = 0;
      return;
    }
    // Only 13 and 83 arrive here, because kept_handle admits no last digit other than 1, 2 or 3.
    default:  // release
      h.band.release();
      return;
  }
}

}  // namespace

// The analysis is redone when the order or the number of entries has changed; moved columns with
// equal counts are not noticed here, which is why pattern_of compares the whole pattern. The
// returned reference is to the pointer inside Systems, which a later analysis replaces, so copy it
// to hold on to a pattern.
const std::shared_ptr<const SparsePattern>& system_pattern(std::ostream& out, Systems& s,
                                                           int id) {
  const sprsmatrix& a = s.sprspoisson;
  if (!s.sparsepattern || s.sparsepattern->n() != a.n || s.sparsepattern->len() != a.len) {
    int status = 0;
    s.sparsepattern = SparsePattern::analyse(a.n, a.rowptr.data(), a.jcol.data(), status);
    if (!s.sparsepattern) sparse_error(out, status, id);
  }
  return s.sparsepattern;
}

namespace {

// The analysis kept for the run belongs to the common pattern; a matrix of
// another pattern gets an analysis of its own.
std::shared_ptr<const SparsePattern> pattern_of(std::ostream& out, Systems& sys, int id,
                                                const sprsmatrix& a) {
  // Takes a copy of the shared pointer, so reassigning it below leaves the common pattern in sys
  // as it is. A separate analysis is not stored in sys and is made again at each such request.
  std::shared_ptr<const SparsePattern> pattern = system_pattern(out, sys, id);
  if (pattern->same_pattern(a.n, a.rowptr.data(), a.jcol.data())) return pattern;
  int status = 0;
  pattern = SparsePattern::analyse(a.n, a.rowptr.data(), a.jcol.data(), status);
  if (!pattern) sparse_error(out, status, id);
  return pattern;
}

}  // namespace

void pardisosolve(std::ostream& out, Systems& sys, int id, const sprsmatrix& a,
                  Array1<double>& solution, const Array1<double>& rhs, int valsel) {
  check_set_up(out, a, &rhs, &solution, id);
  const Array1<double>& values = chosen(a, valsel);
  check_no_nan(out, values, id);
  // The factors are local and vanish on return, which is what makes this the one-shot path.
  SparseLU lu;
  const int fstatus = lu.factorise(pattern_of(out, sys, id, a), values.data(), false);
  if (fstatus != 0) sparse_error(out, fstatus, id);
  // A separate result vector lets a failed or non-finite solve stop before solution is touched.
  std::vector<double> x(static_cast<size_t>(a.n), 0.0);
  const int sstatus = lu.solve(rhs.data(), x.data());
  if (sstatus != 0) sparse_error(out, sstatus, id);
  check_finite(out, x.data(), a.n, id);
  std::copy(x.begin(), x.end(), solution.data());
}

void pardisofactorize(std::ostream& out, Systems& sys, int id, pardisohandle& handle,
                      const sprsmatrix& a, int valsel) {
  check_set_up(out, a, nullptr, nullptr, id);
  const Array1<double>& values = chosen(a, valsel);
  check_no_nan(out, values, id);
  // Factors held from before are released by the new factorisation.
  const int status = handle.sparse.factorise(pattern_of(out, sys, id, a), values.data(), true);
  say(out, "Factorization completed ... ");
  if (status != 0) sparse_error(out, status, id);
}

void pardisobacksubst(std::ostream& out, int id, pardisohandle& handle, const sprsmatrix& a,
                      Array1<double>& solution, const Array1<double>& rhs) {
  check_set_up(out, a, &rhs, &solution, id);
  // The order of the factors must also fit the matrix, otherwise the solve would run past or short
  // of the vectors. Apart from this size, a plays no part in the solve.
  if (!handle.sparse.factorised() || handle.sparse.n() != a.n) {
    say(out, "There are no kept factors for linear system", id);
    not_solved(out, id);
  }
  std::vector<double> x(static_cast<size_t>(a.n), 0.0);
  const int status = handle.sparse.solve(rhs.data(), x.data());
  say(out, "Solve completed ... ");
  if (status != 0) sparse_error(out, status, id);
  check_finite(out, x.data(), a.n, id);
  std::copy(x.begin(), x.end(), solution.data());
}

void pardisorelease(pardisohandle& handle) { handle.sparse.release(); }

void bandsolve(std::ostream& out, Systems& sys, int id, int& status) {
  // Kept-factor numbers are sorted out first, as the one-shot table does not know them.
  if (kept_handle(sys, id)) {
    band_kept(out, sys, id, status);
    return;
  }
  SystemRow r;
  if (!one_shot_row(sys, id, r)) {
    status = -1;  // not a system number: nothing is solved
    return;
  }
  // The redirection comes before check_set_up, so the size test covers the vector really written.
  // Right-hand side and solution may then be the same array, because the solve works on the copy
  // b.
  if (id == 7) r.solution = &sys.rhsvec;
  const sprsmatrix& a = *r.a;
  check_set_up(out, a, r.rhs, r.solution, id);
  check_no_nan(out, *r.values, id);
  check_band_size(out, sys, id);
  std::vector<double> b(r.rhs->vec());
  int info = 0;
  try {
    info = band_solve_once(a, *r.values, sys.maxbandwidth, b.data());
  } catch (const std::bad_alloc&) {
    band_alloc_error(out, sys, id);
  }
  // Set before the test, so status already holds the LAPACK code when the failure is reported, and
  // 0 after a good solve.
  status = info;
  if (info != 0) band_error(out, info, id);
  check_finite(out, b.data(), a.n, id);
  std::copy(b.begin(), b.end(), r.solution->data());
}

namespace {

// Adds the wall time of one request to the solve clock of the systems.
class SolveTimer {
 public:
  explicit SolveTimer(Systems& sys) : sys_(sys), start_(std::chrono::steady_clock::now()) {}
  // Work in the destructor covers every return path of a request, so each early return is timed
  // and counted without code of its own.
  ~SolveTimer() {
    sys_.solveseconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    ++sys_.solvecount;
  }

 private:
  Systems& sys_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

void solvelinearsystem(std::ostream& out, bool usepardiso, Systems& sys, int id, int& status) {
  // Both objects act through their lifetime and need names: an unnamed temporary would be
  // destroyed at the end of its own statement, and the timer would measure nothing.
  const SolveTimer timer(sys);
  const SingleThreadBlas blas;
  if (!usepardiso) {
    bandsolve(out, sys, id, status);
    return;
  }
  SystemRow r;
  if (one_shot_row(sys, id, r)) {
    // The sparse call takes a selector instead of the row's values pointer, so the 2 for number 7
    // has to stay in step with val2 in one_shot_row.
    pardisosolve(out, sys, id, *r.a, *r.solution, *r.rhs, id == 7 ? 2 : 1);
    // Leaves the result in rhsvec, where the banded back end puts it too, so the caller can read
    // it there with either solver.
    if (id == 7) sys.rhsvec = sys.slotn;
    return;
  }
  if (pardisohandle* h = kept_handle(sys, id)) {
    switch (id % 10) {
      case 1: pardisofactorize(out, sys, id, *h, sys.sprspoisson, 1); break;
      case 2:
        pardisobacksubst(out, id, *h, sys.sprspoisson, sys.poisupdate, sys.poisresid);
        break;
      default: pardisorelease(*h); break;
    }
    return;
  }
  // Reached only by numbers that failed both lookups. bandsolve repeats them, fails again and sets
  // status to -1.
  bandsolve(out, sys, id, status);
}

void solvelinearsystem(Simulation& sim, int id, int& status) {
  solvelinearsystem(sim.out, sim.settings.usepardiso, sim.systems, id, status);
}

void solve_with_kept_factors(Simulation& sim, int id, KeptSystemFactors& kept) {
  std::ostream& out = sim.out;
  Systems& sys = sim.systems;
  const bool sparse = sim.settings.usepardiso;
  const SolveTimer timer(sys);
  const SingleThreadBlas blas;
  SystemRow r;
  // Number 7 is refused because the extra copy into rhsvec that it needs is not made here.
  if (id == 7 || !one_shot_row(sys, id, r)) not_solved(out, id);
  const sprsmatrix& a = *r.a;
  check_set_up(out, a, r.rhs, r.solution, id);
  const Array1<double>& v = *r.values;
  const size_t bytes = static_cast<size_t>(v.size()) * sizeof(double);
  // The order of the tests matters: sizes must agree before memcmp may read that many bytes from
  // both arrays. Only the back end in use is asked for factors, so switching solver leads to a new
  // factorisation. Comparing bits means that 0.0 and -0.0 count as different, which costs a
  // factorisation but cannot reuse wrong factors.
  const bool same = (sparse ? kept.handle.sparse.factorised() : kept.handle.band.factorised()) &&
                    kept.values.size() == static_cast<size_t>(v.size()) &&
                    std::memcmp(kept.values.data(), v.data(), bytes) == 0;
  if (!same) {
    // Old factors and values go first, so a failure further down cannot leave factors paired with
    // values they were not made from. The NaN scan is needed only in this branch: kept values
    // passed it earlier, and a bitwise match has passed it too.
    kept.release();
    check_no_nan(out, v, id);
    if (sparse) {
      const int status = kept.handle.sparse.factorise(pattern_of(out, sys, id, a), v.data(), true);
      if (status != 0) sparse_error(out, status, id);
    } else {
      check_band_size(out, sys, id);
      int info = 0;
      try {
        info = kept.handle.band.factorise(a, v, sys.maxbandwidth);
      } catch (const std::bad_alloc&) {
        band_alloc_error(out, sys, id);
      }
      if (info != 0) band_error(out, info, id);
    }
    // Recorded only once the factorisation has succeeded; from here on these values vouch for the
    // factors.
    kept.values.assign(v.data(), v.data() + v.size());
  }
  // The sparse solver reads the right-hand side and writes x separately, so x starts at zero. The
  // band solver works in place, so x starts as a copy of the right-hand side.
  std::vector<double> x;
  if (sparse) {
    x.assign(static_cast<size_t>(a.n), 0.0);
    const int status = kept.handle.sparse.solve(r.rhs->data(), x.data());
    if (status != 0) sparse_error(out, status, id);
  } else {
    x = r.rhs->vec();
    const int info = kept.handle.band.solve(x.data());
    if (info != 0) band_error(out, info, id);
  }
  check_finite(out, x.data(), a.n, id);
  std::copy(x.begin(), x.end(), r.solution->data());
}

}  // namespace semitri
