// Array utilities: a bounded vector copy, exchanges of scalars, vectors and
// matrices (plain or where a logical mask is true), reallocation of arrays
// held through a pointer that may be null, and the positions (from 1) of
// the first true, the largest and the smallest element of a vector.
#pragma once

#include <limits>
#include <memory>
#include <ostream>
#include <utility>

#include "numerics/array_view.hpp"
#include "numerics/size_check.hpp"

namespace semitri {

// copied = min(lengths); left_over = length of source - copied; the rest of
// dest is not touched.
template <class T>
void copyvector(VecView<const T> source, VecView<T> dest, int& copied, int& left_over) {
  copied = std::min(source.size(), dest.size());
  left_over = source.size() - copied;
  for (int i = 1; i <= copied; ++i) dest(i) = source(i);
}

template <class T>
void exchange(T& a, T& b) {
  std::swap(a, b);
}

// Vectors and matrices of one shape (another shape stops the run with the
// size check tagged "exchange").
template <class T>
void exchange(std::ostream& out, VecView<T> a, VecView<T> b) {
  const int n = assert_eq2(out, a.size(), b.size(), "exchange");
  for (int i = 1; i <= n; ++i) std::swap(a(i), b(i));
}
template <class T>
void exchange(std::ostream& out, MatView<T> a, MatView<T> b) {
  assert_eq2(out, a.rows(), b.rows(), "exchange");
  assert_eq2(out, a.cols(), b.cols(), "exchange");
  for (int j = 1; j <= a.cols(); ++j)
    for (int i = 1; i <= a.rows(); ++i) std::swap(a(i, j), b(i, j));
}

// Where the mask is true; a and b must cover the mask's shape.
template <class T>
void exchange(T& a, T& b, logical4 mask) {
  if (is_true(mask)) std::swap(a, b);
}
template <class T>
void exchange(std::ostream& out, VecView<T> a, VecView<T> b, VecView<const logical4> mask) {
  const int n = mask.size();
  assert_eq2(out, std::min(a.size(), n), n, "exchange");
  assert_eq2(out, std::min(b.size(), n), n, "exchange");
  for (int i = 1; i <= n; ++i)
    if (is_true(mask(i))) std::swap(a(i), b(i));
}
template <class T>
void exchange(std::ostream& out, MatView<T> a, MatView<T> b, MatView<const logical4> mask) {
  for (const MatView<T>* m : {&a, &b}) {
    assert_eq2(out, std::min(m->rows(), mask.rows()), mask.rows(), "exchange");
    assert_eq2(out, std::min(m->cols(), mask.cols()), mask.cols(), "exchange");
  }
  for (int j = 1; j <= mask.cols(); ++j)
    for (int i = 1; i <= mask.rows(); ++i)
      if (is_true(mask(i, j))) std::swap(a(i, j), b(i, j));
}

// A new array of the new extents (a negative extent counts as 0) holding
// the leading part of the old one (the leading block for a matrix), the
// rest zero; the old array is released and p set to null. A failed
// allocation stops the run: "<name>: problem in attempt to allocate memory".
std::unique_ptr<Array1<float>> reallocate_rv(std::ostream& out, std::unique_ptr<Array1<float>>& p,
                                             int n);
std::unique_ptr<Array1<int>> reallocate_iv(std::ostream& out, std::unique_ptr<Array1<int>>& p,
                                           int n);
std::unique_ptr<Array1<char>> reallocate_hv(std::ostream& out, std::unique_ptr<Array1<char>>& p,
                                            int n);
std::unique_ptr<Array2<float>> reallocate_rm(std::ostream& out, std::unique_ptr<Array2<float>>& p,
                                             int n, int m);
std::unique_ptr<Array2<int>> reallocate_im(std::ostream& out, std::unique_ptr<Array2<int>>& p,
                                           int n, int m);

// The first true element; length + 1 when none (1 for an empty vector).
int firsttrueloc(VecView<const logical4> mask);
// The first largest (smallest) element; a NaN never wins; 1 for an empty vector.
int maxvalloc(VecView<const float> v);
int maxvalloc(VecView<const int> v);
int minvalloc(VecView<const float> v);

}  // namespace semitri
