/*
 * Builds progressions and cumulative sums and products, using short running loops for small sizes
 * and regrouped operations for larger ones. The public functions choose the element type and the
 * operations: plain for floating point, wrapping for integers, cmul for complex values. arithmetic
 * and geometric double the finished part of the vector on each pass, while cumulative halves its
 * input by recursion. dblvecgeomprogression applies the geometric scheme to matrix columns, with a
 * separate factor for each row.
 */
#include "numerics/progressions.hpp"

#include <algorithm>
#include <cstdint>

#include "numerics/size_check.hpp"

namespace semitri {

namespace {

// Integer operations that wrap around on overflow (two's complement).
int wrap_add(int a, int b) {
  // Signed overflow is undefined in C++, while unsigned arithmetic is modulo 2^32: 2147483647 + 1
  // becomes -2147483648.
  return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int wrap_mul(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

struct Plain {
  template <class T>
  static T add(T a, T b) { return a + b; }
  template <class T>
  static T mul(T a, T b) { return a * b; }
};
// The block loops step t once more after the last block; wrapping keeps that unused step defined
// for integers too.
struct Wrapping {
  static int add(int a, int b) { return wrap_add(a, b); }
  static int mul(int a, int b) { return wrap_mul(a, b); }
};
// Has no add, so it fits geometric but not arithmetic.
struct Complex {
  static complex_sp mul(complex_sp a, complex_sp b) { return cmul(a, b); }
};

template <class Ops, class T>
Array1<T> arithmetic(T first, T increment, int n) {
  Array1<T> v = new_vector<T>(n);
  if (n <= 0) return v;
  v(1) = first;
  if (n <= 16) {
    for (int k = 2; k <= n; ++k) v(k) = Ops::add(v(k - 1), increment);
    return v;
  }
  for (int k = 2; k <= 8; ++k) v(k) = Ops::add(v(k - 1), increment);
  T t = Ops::mul(static_cast<T>(8), increment);
  // On entry to each pass v(1..k) is final and t stands for k times the increment. For n = 20, k =
  // 8 fills 9 to 16 from 1 to 8, then k = 16 fills 17 to 20 from 1 to 4; m cuts the last block
  // short.
  for (int k = 8; k < n; k *= 2) {
    const int m = std::min(k, n - k);
    for (int i = 1; i <= m; ++i) v(k + i) = Ops::add(t, v(i));
    t = Ops::add(t, t);
  }
  return v;
}

template <class Ops, class T>
Array1<T> geometric(T first, T factor, int n) {
  Array1<T> v = new_vector<T>(n);
  if (n <= 0) return v;
  v(1) = first;
  if (n <= 4) {
    for (int k = 2; k <= n; ++k) v(k) = Ops::mul(v(k - 1), factor);
    return v;
  }
  v(2) = Ops::mul(first, factor);
  T t = Ops::mul(factor, factor);
  // Here t stands for factor^k, so it must be squared whenever k doubles. For n = 7, k = 2 fills 3
  // and 4, then k = 4 fills 5 to 7.
  for (int k = 2; k < n; k *= 2) {
    const int m = std::min(k, n - k);
    for (int i = 1; i <= m; ++i) v(k + i) = Ops::mul(t, v(i));
    t = Ops::mul(t, t);
  }
  return v;
}

// op must be associative up to rounding, since pairs are combined before they meet the running
// value.
template <class T, class Op>
Array1<T> cumulative(VecView<const T> arr, T seed, Op op, int threshold) {
  const int n = arr.size();
  Array1<T> u = new_vector<T>(n);
  if (n == 0) return u;
  u(1) = op(seed, arr(1));
  if (n < threshold) {
    for (int j = 2; j <= n; ++j) u(j) = op(u(j - 1), arr(j));
    return u;
  }
  const int h = n / 2;
  Array1<T> p(h);
  for (int i = 1; i <= h; ++i) p(i) = op(arr(2 * i - 1), arr(2 * i));
  // The seed enters here and in u(1), but not in the pairs, so each result contains it once. With
  // 17 values and threshold 16, q has 8 entries for positions 2 to 16, and the loop after them
  // fills 3 to 17.
  const Array1<T> q = cumulative<T>(VecView<const T>(p), seed, op, threshold);
  for (int i = 1; i <= h; ++i) u(2 * i) = q(i);
  for (int i = 1; i <= (n - 1) / 2; ++i) u(2 * i + 1) = op(u(2 * i), arr(2 * i + 1));
  return u;
}

}  // namespace

Array1<float> realprogression(float first, float increment, int n) {
  return arithmetic<Plain>(first, increment, n);
}
Array1<double> dblprogression(double first, double increment, int n) {
  return arithmetic<Plain>(first, increment, n);
}
Array1<int> intprogression(int first, int increment, int n) {
  return arithmetic<Wrapping>(first, increment, n);
}

Array1<float> realgeomprogression(float first, float factor, int n) {
  return geometric<Plain>(first, factor, n);
}
Array1<double> dblgeomprogression(double first, double factor, int n) {
  return geometric<Plain>(first, factor, n);
}
Array1<int> intgeomprogression(int first, int factor, int n) {
  return geometric<Wrapping>(first, factor, n);
}
Array1<complex_sp> cplxgeomprogression(complex_sp first, complex_sp factor, int n) {
  return geometric<Complex>(first, factor, n);
}

Array2<double> dblvecgeomprogression(std::ostream& out, VecView<const double> first,
                                     VecView<const double> factor, int n) {
  const int m = first.size();
  // factor is read for the first m values: it must hold them.
  assert_eq2(out, std::min(factor.size(), m), m, "dblvecgeomprogression");
  Array2<double> v = new_matrix<double>(m, n);
  if (n <= 0) return v;
  for (int r = 1; r <= m; ++r) v(r, 1) = first(r);
  if (n <= 4) {
    for (int k = 2; k <= n; ++k)
      for (int r = 1; r <= m; ++r) v(r, k) = v(r, k - 1) * factor(r);
    return v;
  }
  // Slot 0 stays unused so that t[r] matches the 1-based row r.
  std::vector<double> t(static_cast<size_t>(m) + 1);
  for (int r = 1; r <= m; ++r) {
    v(r, 2) = first(r) * factor(r);
    t[r] = factor(r) * factor(r);
  }
  // Before each pass t[r] stands for factor(r)^k and columns 1 to k are final. For n = 6, columns
  // 3 and 4 come from 1 and 2, then 5 and 6 again from 1 and 2.
  for (int k = 2; k < n; k *= 2) {
    const int c = std::min(k, n - k);
    for (int i = 1; i <= c; ++i)
      for (int r = 1; r <= m; ++r) v(r, k + i) = v(r, i) * t[r];
    for (int r = 1; r <= m; ++r) t[r] = t[r] * t[r];
  }
  return v;
}

Array1<float> realcumsum(VecView<const float> arr, float seed) {
  return cumulative<float>(arr, seed, [](float a, float b) { return a + b; }, 16);
}

Array1<int> intcumsum(VecView<const int> arr, int seed) {
  // Wrapping addition is exactly associative, so the pairing gives the same integers as a plain
  // running sum.
  return cumulative<int>(arr, seed, wrap_add, 16);
}

Array1<float> realcumproduct(VecView<const float> arr, float seed) {
  // With seed 2 and arr = (3, 4) the result is (6, 24): the seed is multiplied in but gets no
  // element of its own.
  return cumulative<float>(arr, seed, [](float a, float b) { return a * b; }, 8);
}

}  // namespace semitri
