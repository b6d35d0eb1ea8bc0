/*
 * Resizes owned arrays and finds positions in vectors. Two templates carry the reallocation for
 * vectors and matrices, and the typed functions just choose the element type and the name used in
 * the error message. The searches are single forward passes in which the earliest match wins.
 */
#include "numerics/array_utils.hpp"

#include <algorithm>
#include <new>
#include <string>

namespace semitri {

namespace {

template <class T>
std::unique_ptr<Array1<T>> reallocate_vector(std::ostream& out, std::unique_ptr<Array1<T>>& p,
                                             int n, const char* name) {
  std::unique_ptr<Array1<T>> q;
  try {
    // The new array is built before the old one is touched, since its contents still have to be
    // copied.
    q = std::make_unique<Array1<T>>(std::max(n, 0));
  } catch (const std::bad_alloc&) {
    nrerror(out, std::string(name) + ": problem in attempt to allocate memory");
  }
  if (p) {
    // Going from 5 elements to 3 keeps the first 3; going from 3 to 5 copies 3.
    const int keep = std::min(p->extent(), q->extent());
    for (int i = 1; i <= keep; ++i) (*q)(i) = (*p)(i);
    // p is null from here on, so the caller must store the returned pointer to keep the data.
    p.reset();
  }
  return q;
}

template <class T>
std::unique_ptr<Array2<T>> reallocate_matrix(std::ostream& out, std::unique_ptr<Array2<T>>& p,
                                             int n, int m, const char* name) {
  std::unique_ptr<Array2<T>> q;
  try {
    q = std::make_unique<Array2<T>>(std::max(n, 0), std::max(m, 0));
  } catch (const std::bad_alloc&) {
    nrerror(out, std::string(name) + ": problem in attempt to allocate memory");
  }
  if (p) {
    // Elements keep their (i, j) position: resizing 2 x 3 to 3 x 2 copies the leading 2 x 2 block.
    const int rows = std::min(p->extent(1), q->extent(1));
    const int cols = std::min(p->extent(2), q->extent(2));
    for (int j = 1; j <= cols; ++j)
      for (int i = 1; i <= rows; ++i) (*q)(i, j) = (*p)(i, j);
    p.reset();
  }
  return q;
}

}  // namespace

std::unique_ptr<Array1<float>> reallocate_rv(std::ostream& out, std::unique_ptr<Array1<float>>& p,
                                             int n) {
  return reallocate_vector(out, p, n, "reallocate_rv");
}
std::unique_ptr<Array1<int>> reallocate_iv(std::ostream& out, std::unique_ptr<Array1<int>>& p,
                                           int n) {
  return reallocate_vector(out, p, n, "reallocate_iv");
}
std::unique_ptr<Array1<char>> reallocate_hv(std::ostream& out, std::unique_ptr<Array1<char>>& p,
                                            int n) {
  return reallocate_vector(out, p, n, "reallocate_hv");
}
std::unique_ptr<Array2<float>> reallocate_rm(std::ostream& out, std::unique_ptr<Array2<float>>& p,
                                             int n, int m) {
  return reallocate_matrix(out, p, n, m, "reallocate_rm");
}
std::unique_ptr<Array2<int>> reallocate_im(std::ostream& out, std::unique_ptr<Array2<int>>& p,
                                           int n, int m) {
  return reallocate_matrix(out, p, n, m, "reallocate_im");
}

int firsttrueloc(VecView<const logical4> mask) {
  for (int i = 1; i <= mask.size(); ++i)
    if (is_true(mask(i))) return i;
  return mask.size() + 1;
}

int maxvalloc(VecView<const float> v) {
  // Starting from minus infinity instead of v(1) keeps a leading NaN from blocking later
  // comparisons: (NaN, 2, 5, 5) gives 3. If nothing exceeds minus infinity, the result stays 1.
  float best = -std::numeric_limits<float>::infinity();
  int at = 1;
  for (int i = 1; i <= v.size(); ++i)
    if (v(i) > best) {
      best = v(i);
      at = i;
    }
  return at;
}

int maxvalloc(VecView<const int> v) {
  // Integers have no NaN, so element 1 can be the first candidate; for an empty vector the loop
  // does not run and v(1) is not read.
  int at = 1;
  for (int i = 2; i <= v.size(); ++i)
    if (v(i) > v(at)) at = i;
  return at;
}

int minvalloc(VecView<const float> v) {
  // Mirror image of the float maximum: (NaN, 4, 1, 1) gives 3.
  float best = std::numeric_limits<float>::infinity();
  int at = 1;
  for (int i = 1; i <= v.size(); ++i)
    if (v(i) < best) {
      best = v(i);
      at = i;
    }
  return at;
}

}  // namespace semitri
