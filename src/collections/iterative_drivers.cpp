#include "collections/iterative_drivers.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "collections/cg_rhs.hpp"
#include "collections/csr_ops.hpp"
#include "collections/fgmres.hpp"
#include "collections/ilu.hpp"
#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/fortran_libs.hpp"

namespace semitri {

namespace {

// The compressed-row copy of a sprsmatrix that a driver works on.
struct Csr {
  Array1<double> a;
  Array1<int> ia, ja;
};

// Keeps the entries for which keep(k) holds, placed row by row with the
// columns of each row increasing, whatever order the coordinate lists hold
// them in (sprsin_dp stores a matrix column by column): the row starts are
// counted from the rows of the entries, so the values must sit under them.
// A row index outside 1..n stops the run.
template <class Keep>
Csr compress(std::ostream& out, int n, const sprsmatrix& m, Keep keep) {
  Array1<int> count(n);
  int kept = 0;
  for (int k = 1; k <= m.len; ++k) {
    if (!keep(k)) continue;
    const int i = m.irow(k), j = m.jcol(k);
    if (i < 1 || i > n || j < 1 || j > n)
      stop_run(out, {"Error! entry " + std::to_string(k) + " of the matrix lies at (" +
                     std::to_string(i) + ", " + std::to_string(j) + "), outside its order " +
                     std::to_string(n)},
               1);
    count(i) += 1;
    ++kept;
  }
  Csr c;
  c.a.allocate(kept);
  c.ja.allocate(kept);
  c.ia.allocate(n + 1);
  c.ia(1) = 1;
  for (int i = 1; i <= n; ++i) c.ia(i + 1) = c.ia(i) + count(i);
  Array1<int> next(n);
  for (int i = 1; i <= n; ++i) next(i) = c.ia(i);
  for (int k = 1; k <= m.len; ++k)
    if (keep(k)) {
      const int p = next(m.irow(k))++;
      c.a(p) = m.val(k);
      c.ja(p) = m.jcol(k);
    }
  // Columns increasing within each row (the triangular solves and the
  // factorisations find the diagonal by them).
  std::vector<std::pair<int, double>> row;
  for (int i = 1; i <= n; ++i) {
    const int b = c.ia(i), e = c.ia(i + 1);
    bool sorted = true;
    for (int p = b + 1; p < e; ++p) sorted = sorted && c.ja(p - 1) <= c.ja(p);
    if (sorted) continue;
    row.clear();
    for (int p = b; p < e; ++p) row.emplace_back(c.ja(p), c.a(p));
    std::stable_sort(row.begin(), row.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (int p = b; p < e; ++p) {
      c.ja(p) = row[static_cast<size_t>(p - b)].first;
      c.a(p) = row[static_cast<size_t>(p - b)].second;
    }
  }
  return c;
}

// FGMRES: every entry that is not exactly zero (a NaN counts as non-zero);
// a stored zero on the diagonal stops the run.
Csr compress_general(std::ostream& out, int n, const sprsmatrix& m) {
  for (int k = 1; k <= m.len; ++k)
    if (m.val(k) == 0.0 && m.irow(k) == m.jcol(k)) stop_run(out, {"here"}, 1);
  return compress(out, n, m, [&](int k) { return !(m.val(k) == 0.0); });
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double nrm2(int n, const double* v) {
  const int one = 1;
  return dnrm2_(&n, v, &one);
}

// v = v - u
void subtract(int n, const double* u, double* v) {
  const int one = 1;
  const double minus = -1.0;
  daxpy_(&n, &minus, u, &one, v, &one);
}

enum class Preconditioner { kIlut, kIlu0 };

[[noreturn]] void solver_failed(std::ostream& out, Preconditioner p, int request) {
  if (p == Preconditioner::kIlut) {
    write_record(out, "(A,I2)", {std::string("The solver has returned the ERROR code "), request});
    say(out, "The FGMRES solve with the ILUT preconditioner has FAILED");
  } else {
    write_record(out, "(A,A,I5)", {std::string("This example FAILED as the solver has"),
                                   std::string(" returned the ERROR code"), request});
  }
  stop_run(1);
}

[[noreturn]] void preconditioner_failed(std::ostream& out, Preconditioner p, int error) {
  if (p == Preconditioner::kIlut) {
    write_record(out, "(A,A,I1)", {std::string(" Error after calculation of the"),
                                   std::string(" preconditioner DCSRILUT"), error});
    say(out, "The FGMRES solve with the ILUT preconditioner has FAILED");
  } else {
    write_record(out, "(A,I1)",
                 {std::string(" Error after calculation of the preconditioner DCSRILU0"), error});
    say(out, "");
    say(out, std::string(64, '-'));
    say(out, "The FGMRES solve with the ILU0 preconditioner has FAILED");
    say(out, std::string(67, '-'));
    say(out, "");
  }
  stop_run(1);
}

void fgmres_driver(std::ostream& out, int n, const sprsmatrix& am, const Array1<double>& b,
                   Array1<double>& x, int& info, double tol, Preconditioner kind) {
  const bool ilut = kind == Preconditioner::kIlut;
  say(out, ilut ? "solving DFGMRES with ILUT" : "Solving DFGMRES with ILU0");
  const auto start = std::chrono::steady_clock::now();
  info = 0;
  const Csr c = compress_general(out, n, am);
  Array1<double> rhs(n), solution(n), residual(n), trvec(n), current(n);
  for (int i = 1; i <= n; ++i) {
    rhs(i) = b(i);
    solution(i) = x(i);
  }
  Array1<int> ipar(128);
  Array1<double> dpar(128);
  ipar(5) = ipar(15) = std::min(n, 150);
  // The workspace holds the restart length in use (8), not the default
  // 150: the same solve in a seventeenth of the memory.
  constexpr int kRestartLength = 8;
  Array1<double> tmp(static_cast<int>(fgmres_tmp_size(n, std::min(n, kRestartLength))));
  int request = 0;
  dfgmres_init(n, solution, rhs, request, ipar, dpar, tmp);
  if (request != 0) solver_failed(out, kind, request);

  // The preconditioner's factors: their own layout (ILUT) or the matrix's.
  Array1<double> factor;
  Array1<int> ifactor, jfactor;
  int error = 0;
  if (ilut) {
    ipar(31) = 1;
    dpar(31) = 1e-5;
    dcsrilut(n, c.a, c.ia, c.ja, factor, ifactor, jfactor, 1e-6, 30, ipar, dpar, error);
  } else {
    ipar(31) = 1;
    dpar(31) = 1e-16;
    dpar(32) = 1e-10;
    dcsrilu0(n, c.a, c.ia, c.ja, factor, ipar, dpar, error);
  }
  if (error != 0) preconditioner_failed(out, kind, error);
  const Array1<int>& fi = ilut ? ifactor : c.ia;
  const Array1<int>& fj = ilut ? jfactor : c.ja;

  ipar(8) = 0;
  ipar(11) = 1;
  ipar(15) = kRestartLength;
  dpar(1) = tol;
  dfgmres_check(n, solution, rhs, request, ipar, dpar, tmp);
  if (request != 0) solver_failed(out, kind, request);

  const int stall_limit = ilut ? 30 : 150;
  double previous = 1e300, r = 0.0;
  int stalls = 0, count0 = 0, count = 0;
  for (bool going = true; going;) {
    dfgmres(n, solution, rhs, request, ipar, dpar, tmp);
    double* t = tmp.data() - 1;
    switch (request) {
      case 0:
        going = false;
        break;
      case 1:
        csr_gemv(n, c.a, c.ia, c.ja, t + ipar(22), t + ipar(23));
        break;
      case 2: {
        // The driver's own test on the true residual of the current
        // iterate, taken into a vector of its own (b is the caller's).
        ipar(13) = 1;
        dfgmres_get(n, solution, current, request, ipar, dpar, tmp, count);
        csr_gemv(n, c.a, c.ia, c.ja, current.data(), residual.data());
        subtract(n, rhs.data(), residual.data());
        r = nrm2(n, residual.data());
        // A residual that is not a finite number (a NaN or an infinity in
        // the system) is no progress either: it counts as a stall, so the
        // loop ends by the stall limit instead of running for ever.
        if (!std::isfinite(r) || r > previous || std::abs(r - previous) / previous < 1e-6)
          if (count > count0) ++stalls;
        count0 = count;
        previous = r;
        if (r < tol || stalls > stall_limit) going = false;
        break;
      }
      case 3:
        csr_trsv_lower_unit(n, factor, fi, fj, t + ipar(22), trvec.data());
        csr_trsv_upper(n, factor, fi, fj, trvec.data(), t + ipar(23));
        break;
      case 4:
        if (dpar(7) < tol) going = false;
        break;
      default:
        solver_failed(out, kind, request);
    }
  }
  ipar(13) = 0;
  write_record(out, "('DVAR = ',ES14.5E3,I9,1X,I9,'  DPAR 7 = ',ES14.5E3)",
               {r, count, stalls, dpar(7)});
  dfgmres_get(n, solution, current, request, ipar, dpar, tmp, count);
  for (int i = 1; i <= n; ++i) x(i) = solution(i);
  // Success is the residual of the solution returned, whatever ended the loop.
  csr_gemv(n, c.a, c.ia, c.ja, solution.data(), residual.data());
  subtract(n, rhs.data(), residual.data());
  info = nrm2(n, residual.data()) < tol ? 0 : 1;
  say(out, "The system walltime= " + free_item(seconds_since(start)) + " seconds");
}

}  // namespace

void fgmresilut(std::ostream& out, int n, const sprsmatrix& a, const Array1<double>& b,
                Array1<double>& x, int& info, double tol) {
  fgmres_driver(out, n, a, b, x, info, tol, Preconditioner::kIlut);
}

void fgmresilu0(std::ostream& out, int n, const sprsmatrix& a, const Array1<double>& b,
                Array1<double>& x, int& info, double tol) {
  fgmres_driver(out, n, a, b, x, info, tol, Preconditioner::kIlu0);
}

void cgsolve(std::ostream& out, int n, const sprsmatrix& am, const Array1<double>& b,
             Array1<double>& x, int& info) {
  info = 0;
  // The upper triangle with the diagonal, without its exact zeros. A value
  // that is not a number is kept, as the FGMRES drivers keep it: leaving it
  // out would solve another system and call it solved.
  const Csr c = compress(out, n, am, [&](int k) {
    return !(am.val(k) == 0.0) && am.jcol(k) >= am.irow(k);
  });
  Array2<double> rhs(n, 1), solution(n, 1), tmp(n, 4);
  Array1<double> residual(n);
  for (int i = 1; i <= n; ++i) {
    rhs(i, 1) = b(i);
    solution(i, 1) = 1e-9;
  }
  Array1<int> ipar(130);
  Array1<double> dpar(130);
  ipar(5) = n;
  int request = 0;
  dcgmrhs_init(n, solution, 1, rhs, 1, request, ipar, dpar, tmp);
  if (request != 0) solver_failed(out, Preconditioner::kIlu0, request);
  ipar(9) = 1;
  ipar(10) = 1;
  dpar(1) = 1e-9;
  ipar(5) = n;
  double r = 0.0;
  bool own_test = false;
  for (bool going = true; going;) {
    dcgmrhs(n, solution, 1, rhs, request, ipar, dpar, tmp);
    switch (request) {
      case 0:
        going = false;
        break;
      case 1:
        csr_symv_upper(n, c.a, c.ia, c.ja, tmp.ptr(1, 1), tmp.ptr(1, 2));
        break;
      case 2: {
        const int k = ipar(3);
        csr_symv_upper(n, c.a, c.ia, c.ja, solution.ptr(1, k), residual.data());
        subtract(n, rhs.ptr(1, k), residual.data());
        r = nrm2(n, residual.data());
        // Only a residual at or below the threshold ends the solve: one
        // that is not a number (a NaN or an infinity in the system) is
        // not a solution.
        if (r <= dpar(1) * 9.99999993922529e-9) {
          own_test = true;
          going = false;
        }
        break;
      }
      default:
        solver_failed(out, Preconditioner::kIlu0, request);
    }
  }
  int count = 0;
  dcgmrhs_get(n, solution, 1, rhs, request, ipar, dpar, tmp, count);
  // Solved: the residual test was met (or every residual vanished); a
  // solve that ran into the iteration limit does not say so.
  const bool solved = own_test || ipar(6) == 1 || ipar(6) == 3;
  if (solved) say(out, " The system has been solved ");
  say(out, " The following solution obtained ");
  say(out, "iteration steps are", ipar(4));
  say(out, "Euclidean_norm = ", r);
  for (int i = 1; i <= n; ++i) x(i) = solution(i, 1);
  info = solved ? 0 : 1;
}

}  // namespace semitri
