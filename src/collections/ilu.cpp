#include "collections/ilu.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <vector>

namespace semitri {

namespace {

// A pivot d below the threshold: replaced by the given magnitude with its
// sign, or refused.
bool settle_pivot(double& d, double threshold, double replacement, bool replace) {
  if (std::abs(d) >= threshold && d != 0.0) return true;
  if (!replace) return false;
  d = d < 0.0 ? -replacement : replacement;
  return true;
}

}  // namespace

void dcsrilu0(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              Array1<double>& bilu0, const Array1<int>& ipar, const Array1<double>& dpar,
              int& ierr) {
  ierr = 0;
  if (n < 1) {
    ierr = 3;
    return;
  }
  const int nnz = ia(n + 1) - 1;
  if (bilu0.extent() < nnz) bilu0.allocate(nnz);
  for (int k = 1; k <= nnz; ++k) bilu0(k) = a(k);
  // Position of each row's diagonal.
  std::vector<int> diag(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    for (int k = ia(i); k < ia(i + 1); ++k)
      if (ja(k) == i) diag[i] = k;
    if (diag[i] == 0) {
      ierr = 1;
      return;
    }
  }
  const bool replace = ipar(31) != 0;
  const double threshold = dpar(31), replacement = dpar(32);
  // Row by row (IKJ): eliminate with every earlier row k of the pattern,
  // updating only the positions the pattern holds.
  std::vector<int> where(n + 1, 0);
  for (int i = 1; i <= n; ++i) {
    for (int k = ia(i); k < ia(i + 1); ++k) where[ja(k)] = k;
    for (int p = ia(i); p < ia(i + 1); ++p) {
      const int k = ja(p);
      if (k >= i) break;
      const double l = bilu0(p) / bilu0(diag[k]);
      bilu0(p) = l;
      for (int q = diag[k] + 1; q < ia(k + 1); ++q) {
        const int j = ja(q);
        if (where[j] != 0) bilu0(where[j]) -= l * bilu0(q);
      }
    }
    if (!settle_pivot(bilu0(diag[i]), threshold, replacement, replace)) {
      ierr = 2;
      return;
    }
    for (int k = ia(i); k < ia(i + 1); ++k) where[ja(k)] = 0;
  }
}

void dcsrilut(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              Array1<double>& bilut, Array1<int>& ibilut, Array1<int>& jbilut, double tol,
              int maxfil, const Array1<int>& ipar, const Array1<double>& dpar, int& ierr) {
  ierr = 0;
  if (n < 1 || tol < 0.0 || maxfil < 0) {
    ierr = 3;
    return;
  }
  const bool replace = ipar(31) != 0;
  // The factor grows row by row: values, columns and the row starts, with
  // the position of each row's diagonal.
  std::vector<double> val;
  std::vector<int> col, start(n + 2, 0), diag(n + 1, 0);
  std::vector<double> w(n + 1, 0.0);  // the working row, dense
  std::vector<char> used(n + 1, 0);
  std::vector<int> upper;             // columns >= i in use
  std::priority_queue<int, std::vector<int>, std::greater<int>> lower;  // columns < i
  std::vector<int> lower_kept;
  for (int i = 1; i <= n; ++i) {
    double norm = 0.0;
    upper.clear();
    lower_kept.clear();
    for (int k = ia(i); k < ia(i + 1); ++k) {
      const int j = ja(k);
      w[j] = a(k);
      used[j] = 1;
      norm += a(k) * a(k);
      if (j < i)
        lower.push(j);
      else
        upper.push_back(j);
    }
    norm = std::sqrt(norm);
    const double drop = tol * norm;
    if (!used[i]) {
      used[i] = 1;
      w[i] = 0.0;
      upper.push_back(i);
    }
    // Eliminate the lower entries in increasing column order; fill-in in
    // columns below i joins the queue. The drop test weighs an entry of L
    // in the units of the matrix (the multiplier times its pivot, that is
    // the entry before the division), as it weighs the entries of U: the
    // test is then the same for A and for any multiple of A, where a
    // multiplier (a pure number) against tol times the row norm would drop
    // nearly all of L of a matrix scaled by 1/h^2.
    while (!lower.empty()) {
      const int k = lower.top();
      lower.pop();
      const double l = w[k] / val[diag[k]];
      if (std::abs(w[k]) < drop || l == 0.0) {
        w[k] = 0.0;
        used[k] = 0;
        continue;
      }
      w[k] = l;
      lower_kept.push_back(k);
      for (int q = diag[k] + 1; q < start[k + 1]; ++q) {
        const int j = col[q];
        if (!used[j]) {
          used[j] = 1;
          w[j] = 0.0;
          if (j < i)
            lower.push(j);
          else
            upper.push_back(j);
        }
        w[j] -= l * val[q];
      }
    }
    // Keep the maxfil largest of L and of U (the diagonal apart), both
    // weighed in the units of the matrix.
    auto keep_largest = [&](std::vector<int>& cols, bool is_upper) {
      auto size = [&](int j) { return std::abs(is_upper ? w[j] : w[j] * val[diag[j]]); };
      std::vector<int> kept;
      for (int j : cols) {
        if (is_upper && j == i) continue;
        if (size(j) >= drop && w[j] != 0.0)
          kept.push_back(j);
        else {
          w[j] = 0.0;
          used[j] = 0;
        }
      }
      if (static_cast<int>(kept.size()) > maxfil) {
        std::nth_element(kept.begin(), kept.begin() + maxfil, kept.end(),
                         [&](int p, int q) { return size(p) > size(q); });
        for (size_t t = maxfil; t < kept.size(); ++t) {
          w[kept[t]] = 0.0;
          used[kept[t]] = 0;
        }
        kept.resize(maxfil);
      }
      std::sort(kept.begin(), kept.end());
      cols = kept;
    };
    keep_largest(lower_kept, false);
    keep_largest(upper, true);
    double pivot = w[i];
    if (!settle_pivot(pivot, dpar(31) * norm, dpar(31) * (norm > 0.0 ? norm : 1.0), replace)) {
      ierr = 2;
      return;
    }
    // Row i of the factor: L, the diagonal, U.
    start[i] = static_cast<int>(val.size());
    for (int j : lower_kept) {
      val.push_back(w[j]);
      col.push_back(j);
    }
    diag[i] = static_cast<int>(val.size());
    val.push_back(pivot);
    col.push_back(i);
    for (int j : upper) {
      val.push_back(w[j]);
      col.push_back(j);
    }
    start[i + 1] = static_cast<int>(val.size());
    for (int j : lower_kept) used[j] = 0, w[j] = 0.0;
    for (int j : upper) used[j] = 0, w[j] = 0.0;
    used[i] = 0;
    w[i] = 0.0;
  }
  const int nnz = static_cast<int>(val.size());
  bilut.allocate(nnz);
  jbilut.allocate(nnz);
  ibilut.allocate(n + 1);
  for (int k = 0; k < nnz; ++k) {
    bilut(k + 1) = val[k];
    jbilut(k + 1) = col[k];
  }
  for (int i = 1; i <= n + 1; ++i) ibilut(i) = start[i] + 1;
}

}  // namespace semitri
