#include "quantum/schrod.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "quantum/tridiag_eigen.hpp"

namespace semitri {

namespace {

// The loops over states run in parallel only when there is enough work to
// pay for a thread team (a line holds tens of states of tens of points).
constexpr long long kParallelWork = 200000;

// Divides columns 1..count of z (rows 1..rows) by the root of their sum of
// squares times dx.
void normalise_columns(Array2<double>& z, int rows, int count, double dx) {
  const bool parallel = static_cast<long long>(rows) * count >= kParallelWork;
#pragma omp parallel for schedule(static) if (parallel)
  for (int k = 1; k <= count; ++k) {
    double s = 0.0;
    for (int i = 1; i <= rows; ++i) s += z(i, k) * z(i, k) * dx;
    const double f = std::sqrt(s);
    if (f > 0.0)
      for (int i = 1; i <= rows; ++i) z(i, k) /= f;
  }
}

// Moves the states k = 1..mcount with drop[k] == 0 to the front of w and z
// (rows 1..n), in order; returns their count.
int keep_states(Array1<double>& w, int mcount, int n, Array2<double>& z,
                const std::vector<char>& drop) {
  int kept = 0;
  for (int k = 1; k <= mcount; ++k) {
    if (drop[static_cast<size_t>(k)]) continue;
    ++kept;
    if (kept == k) continue;
    w(kept) = w(k);
    for (int i = 1; i <= n; ++i) z(i, kept) = z(i, k);
  }
  return kept;
}

// The common part of the electron and the hole problem: sign +1 poses
// -(hbar^2/2m0) d/dx (1/m d/dx) + v, sign -1 the same with -v. Returns the
// eigenvalues of the kept states in e (ascending) and their vectors in psi.
void line_states(int n, const Array1<double>& m, const Array1<double>& v, Array2<double>& psi,
                 Array1<double>& e, int& nst, double dx, int endflag, double sign) {
  const int wanted = nst;
  nst = 0;
  if (psi.extent(1) != n || psi.extent(2) < n) psi.allocate(n, n);
  if (e.extent() < n) e.allocate(n);
  if (n < 1) return;
  const double u = line_kinetic_unit(dx);
  Array1<double> d(n), sub(n), sub2(n), w(n);
  Array2<double> z(n, n);
  double lb = sign * v(1), ub = lb;
  for (int i = 1; i <= n; ++i) {
    const double mleft = i > 1 ? m(i - 1) : m(1);
    d(i) = u / mleft + u / m(i) + sign * v(i);
    if (i > 1) {
      sub(i) = -u / m(i - 1);
      sub2(i) = sub(i) * sub(i);
    }
    lb = std::min(lb, sign * v(i));
    ub = std::max(ub, sign * v(i));
    z(i, i) = 1.0;
  }
  double eps1 = -1.0;
  int count = 0, ierr = 0;
  tridiageigen(n, eps1, lb, ub, n, count, w, ierr, sub, sub2, z, d);
  // A vector that did not converge leaves no valid column from its state
  // on (the preset identity columns are no wave functions): only the states
  // before it are kept.
  count = tridiag_valid_count(count, ierr, n);
  int kept = spuriousremove(w, count, n, dx, z, 3, endflag);
  kept = gridbandremove(w, kept, n, dx, z, m, v, sign);
  nst = std::max(0, std::min(kept, wanted));
  for (int k = 1; k <= nst; ++k) {
    e(k) = w(k);
    for (int i = 1; i <= n; ++i) psi(i, k) = z(i, k);
  }
  normalise_columns(psi, psi.extent(1), nst, dx);
}

}  // namespace

int spuriousremove(Array1<double>& w, int mcount, int n, double dx, Array2<double>& z, int nb,
                   int endflag) {
  if (mcount < 1) return 0;
  std::vector<char> spurious(static_cast<size_t>(mcount) + 1, 0);
  normalise_columns(z, n, mcount, dx);
  if (nb <= 0) return mcount;
  const bool parallel = static_cast<long long>(n) * mcount >= kParallelWork;
#pragma omp parallel for schedule(static) if (parallel)
  for (int k = 1; k <= mcount; ++k) {
    double head = 0.0, tail = 0.0;
    for (int i = 1; i <= std::min(nb, n); ++i) head += z(i, k) * z(i, k);
    for (int i = std::max(1, n - nb); i <= n; ++i) tail += z(i, k) * z(i, k);
    if ((endflag == 1 && std::sqrt(head) > 1.0) || std::sqrt(tail) > 1.0)
      spurious[static_cast<size_t>(k)] = 1;
  }
  return keep_states(w, mcount, n, z, spurious);
}

int gridbandremove(Array1<double>& w, int mcount, int n, double dx, Array2<double>& z,
                   const Array1<double>& m, const Array1<double>& v, double sign) {
  if (mcount < 1 || n < 1) return std::max(0, mcount);
  const double u = line_kinetic_unit(dx);
  std::vector<char> grid(static_cast<size_t>(mcount) + 1, 0);
  for (int k = 1; k <= mcount; ++k) {
    // The weight in the top quarter of the grid's band or above it, and the
    // weights where the state lies above the band top and below the band
    // bottom (the two kinds of points where it decays).
    double total = 0.0, high = 0.0, above = 0.0, below = 0.0;
    for (int i = 1; i <= n; ++i) {
      const double p = z(i, k) * z(i, k);
      const double bottom = sign * v(i), width = 4.0 * u / m(i);
      total += p;
      if (w(k) > bottom + 0.75 * width) high += p;
      if (w(k) > bottom + width)
        above += p;
      else if (w(k) < bottom)
        below += p;
    }
    grid[static_cast<size_t>(k)] = high > 0.5 * total && above > below;
  }
  return keep_states(w, mcount, n, z, grid);
}

bool grid_band_below_window(int n, const Array1<double>& m, const Array1<double>& v, double dx,
                            double sign) {
  if (n < 1) return false;
  const double u = line_kinetic_unit(dx);
  double top = 0.0, window = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double t = sign * v(i) + 4.0 * u / m(i);
    top = i == 1 ? t : std::min(top, t);
    window = i == 1 ? sign * v(i) : std::max(window, sign * v(i));
  }
  return top < window;
}

void schrod(int n, const Array1<double>& m, const Array1<double>& v, Array2<double>& psi,
            Array1<double>& e, int& nst, double dx, int endflag) {
  line_states(n, m, v, psi, e, nst, dx, endflag, 1.0);
}

void schrod_hole(int n, const Array1<double>& m, const Array1<double>& v, Array2<double>& psi,
                 Array1<double>& e, int& nst, double dx, int endflag) {
  line_states(n, m, v, psi, e, nst, dx, endflag, -1.0);
  for (int k = 1; k <= nst; ++k) e(k) = -e(k);
}

}  // namespace semitri
