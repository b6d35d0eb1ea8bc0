/*
 * Factors a square matrix in place by Gaussian elimination with row pivoting and then takes its
 * determinant from the factors. The factoring routine fills both the matrix and the pivot vector,
 * and the determinant routine reads the two together. Both first pass their dimensions through the
 * same check and return early when it fails.
 */
#include "collections/dense_lu.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "common/console.hpp"

namespace semitri {

void dge_check(std::ostream& out, int lda, int n, int& ierror) {
  ierror = 0;
  if (lda < n) {
    ierror += 1;
    say(out, "");
    say(out, "DGE_CHECK - Illegal LDA  < N.");
    out << " " << "  LDA = " << lda << '\n';
    out << " " << "  N =   " << n << '\n';
  }
  if (n < 1) {
    ierror += 2;
    say(out, "");
    out << " " << "DGE_CHECK - Illegal N = " << n << '\n';
  }
}

namespace {

bool dimensions_fail(std::ostream& out, int lda, int n, const char* routine) {
  int ierror = 0;
  dge_check(out, lda, n, ierror);
  if (ierror == 0) return false;
  say(out, "");
  say(out, std::string(routine) + " - Fatal error!");
  say(out, "  Illegal dimensions.");
  return true;
}

void zero_pivot(std::ostream& out, int k) {
  say(out, "");
  say(out, "DGE_FA - Fatal error!");
  out << " " << "  Zero pivot on step " << k << '\n';
}

}  // namespace

void dge_fa(std::ostream& out, Array2<double>& a, int lda, int n, Array1<int>& ipvt, int& info) {
  // Illegal dimensions leave nothing factored: a code of its own, so that a
  // caller never reads a factorisation that was not made.
  if (dimensions_fail(out, lda, n, "DGE_FA")) {
    info = -1;
    return;
  }
  info = 0;
  for (int k = 1; k <= n - 1; ++k) {
    // Pivot: the first row of largest magnitude.
    int l = k;
    // The strict comparison keeps the earlier row on a tie, so equal magnitudes cause no needless
    // swap.
    for (int i = k + 1; i <= n; ++i)
      if (std::abs(a(l, k)) < std::abs(a(i, k))) l = i;
    ipvt(k) = l;
    if (a(l, k) == 0.0) {
      info = k;
      zero_pivot(out, k);
      return;
    }
    if (l != k) std::swap(a(l, k), a(k, k));
    // Storing the multipliers negated lets the update below add t * a(i, k) instead of subtracting
    // it.
    for (int i = k + 1; i <= n; ++i) a(i, k) = -a(i, k) / a(k, k);
    for (int j = k + 1; j <= n; ++j) {
      if (l != k) std::swap(a(l, j), a(k, j));
      const double t = a(k, j);
      for (int i = k + 1; i <= n; ++i) a(i, j) += t * a(i, k);
    }
  }
  ipvt(n) = n;
  if (a(n, n) == 0.0) {
    info = n;
    zero_pivot(out, n);
  }
}

void dge_det(std::ostream& out, const Array2<double>& a, int lda, int n, const Array1<int>& ipvt,
             double& det) {
  if (dimensions_fail(out, lda, n, "DGE_DET")) return;
  det = 1.0;
  for (int i = 1; i <= n; ++i) det *= a(i, i);
  // Each row swap flips the sign. For rows (0, 1) and (1, 0), step 1 swaps, ipvt(1) = 2, the
  // diagonal becomes 1, 1 and det = -1.
  for (int i = 1; i <= n; ++i)
    if (ipvt(i) != i) det = -det;
}

}  // namespace semitri
