// Views of vectors and matrices with any element stride, numbered from 1,
// so that the array utilities take sections of larger arrays (every other
// element, a row of a column-major matrix) as well as whole arrays. A view
// does not own its elements; an Array1, Array2 or std::vector converts to a
// view of all its elements.
#pragma once

#include <complex>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "common/array.hpp"

namespace semitri {

// A 4-byte logical: true when its lowest bit is set. Produced logicals are
// -1 (true) and 0 (false).
using logical4 = int32_t;
inline constexpr logical4 kTrue = -1;
inline constexpr logical4 kFalse = 0;
inline bool is_true(logical4 v) { return (v & 1) != 0; }

// A complex number of two single-precision reals.
using complex_sp = std::complex<float>;

template <class T>
class VecView {
  using M = std::remove_const_t<T>;

 public:
  VecView(T* first, int n, int64_t stride = 1) : p_(first), n_(n < 0 ? 0 : n), stride_(stride) {}
  VecView(Array1<M>& a) : VecView(a.data(), a.extent()) {}  // NOLINT: a whole array
  template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
  VecView(const Array1<M>& a) : VecView(a.data(), a.extent()) {}  // NOLINT
  VecView(std::vector<M>& v) : VecView(v.data(), static_cast<int>(v.size())) {}  // NOLINT
  template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
  VecView(const std::vector<M>& v) : VecView(v.data(), static_cast<int>(v.size())) {}  // NOLINT
  template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
  VecView(const VecView<M>& v) : p_(v.first()), n_(v.size()), stride_(v.stride()) {}  // NOLINT

  int size() const { return n_; }
  int64_t stride() const { return stride_; }
  T* first() const { return p_; }
  T& operator()(int i) const { return p_[(i - 1) * stride_]; }

 private:
  T* p_;
  int n_;
  int64_t stride_;
};

// A matrix of rows x cols elements; element (i, j) lies at
// first + (i - 1) row_stride + (j - 1) col_stride.
template <class T>
class MatView {
  using M = std::remove_const_t<T>;

 public:
  MatView(T* first, int rows, int cols, int64_t row_stride, int64_t col_stride)
      : p_(first), rows_(rows < 0 ? 0 : rows), cols_(cols < 0 ? 0 : cols), rs_(row_stride),
        cs_(col_stride) {}
  MatView(Array2<M>& a) : MatView(a.data(), a.extent(1), a.extent(2), 1, a.extent(1)) {}  // NOLINT
  template <class U = T, class = std::enable_if_t<std::is_const_v<U>>>
  MatView(const Array2<M>& a)  // NOLINT
      : MatView(a.data(), a.extent(1), a.extent(2), 1, a.extent(1)) {}

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  T& operator()(int i, int j) const { return p_[(i - 1) * rs_ + (j - 1) * cs_]; }

 private:
  T* p_;
  int rows_, cols_;
  int64_t rs_, cs_;
};

// A new vector of n elements (none for n <= 0).
template <class T>
Array1<T> new_vector(int n) {
  return Array1<T>(n < 0 ? 0 : n);
}

// A new rows x cols matrix (an empty extent for a count <= 0).
template <class T>
Array2<T> new_matrix(int rows, int cols) {
  return Array2<T>(rows < 0 ? 0 : rows, cols < 0 ? 0 : cols);
}

// (a + ib)(c + id) = (ac - bd) + i(ad + bc), each operation rounded to
// single precision.
inline complex_sp cmul(complex_sp x, complex_sp y) {
  const float a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
  const float ac = a * c, bd = b * d, ad = a * d, bc = b * c;
  return {ac - bd, ad + bc};
}

}  // namespace semitri
