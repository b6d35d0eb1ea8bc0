/*
 * Supplies small dense helpers on vectors and matrices indexed from 1: outer combinations, indexed
 * scatter updates, diagonal edits, triangle masks, roots of unity and a norm. Many named functions
 * are thin fronts that hand an operation, and where lengths must agree also their own name as a
 * tag, to the templates outer, scatter and get_diag. Nothing is kept between calls; results go
 * into a new array or into the storage behind the caller's view.
 */
#include "numerics/outer_ops.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/size_check.hpp"

namespace semitri {

namespace {

// Entry (i, j) is op(a(i), b(j)), with a along the rows, so argument order matters for quotients
// and differences. With a = (6, 8) and b = (2, 4) the quotient has 6 / 4 = 1.5 at (1, 2) and 8 / 2
// = 4 at (2, 1). The lengths may differ.
template <class R, class T, class Op>
Array2<R> outer(VecView<const T> a, VecView<const T> b, Op op) {
  Array2<R> m = new_matrix<R>(a.size(), b.size());
  for (int j = 1; j <= b.size(); ++j)
    for (int i = 1; i <= a.size(); ++i) m(i, j) = op(a(i), b(j));
  return m;
}

// Entries are applied one after another, so repeated indices accumulate, and an index outside dest
// is skipped. Adding source (5, 7, 9) at index (2, 2, 4) to three zeros gives (0, 12, 0).
template <class T, class Update>
void scatter(std::ostream& out, VecView<T> dest, VecView<const T> source, VecView<const int> index,
             const char* tag, Update update) {
  const int n = assert_eq2(out, source.size(), index.size(), tag);
  for (int j = 1; j <= n; ++j) {
    const int i = index(j);
    if (i >= 1 && i <= dest.size()) dest(i) = update(dest(i), source(j));
  }
}

// Any comparison with NaN is false, so s is returned when either value is NaN: a NaN in dest is
// replaced, one in source is stored.
template <class T>
T larger(T d, T s) {
  return d > s ? d : s;
}

// The shorter side, so the diagonal edits also accept rectangular matrices: 3 by 5 has a diagonal
// of 3. get_diag instead asks for equal sides.
int diagonal_length(const MatView<float>& m) { return std::min(m.rows(), m.cols()); }

template <class T>
Array1<T> get_diag(std::ostream& out, MatView<const T> mat, const char* tag) {
  const int n = assert_eq2(out, mat.rows(), mat.cols(), tag);
  Array1<T> d = new_vector<T>(n);
  for (int j = 1; j <= n; ++j) d(j) = mat(j, j);
  return d;
}

// Signed overflow is undefined in C++, so the subtraction is done unsigned, modulo 2^32. The
// smallest int minus 1 wraps to 2147483647.
int wrap_sub(int a, int b) {
  return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

// Element j holds w^(j-1), where w is the complex number at angle 2 pi / n; nn is the count of
// values and need not equal n.
Array1<complex_sp> unityroots(int n, int nn) {
  // No values asked for: nothing to set, not even the first.
  Array1<complex_sp> v = new_vector<complex_sp>(nn);
  if (nn < 1) return v;
  v(1) = {1.0f, 0.0f};
  const float theta = 6.2831855f / static_cast<float>(n);
  // Each pass starts with k known powers, takes w^k directly from cosine and sine, and multiplies
  // it by the known ones to fill up to 2k values. This keeps the chains of products short, so
  // rounding builds up slowly. For nn = 6, k = 1 sets v(2), k = 2 sets v(3) and v(4), and k = 4
  // sets v(5) and v(6), where min cuts the pass off at nn.
  for (int k = 1; k < nn; k *= 2) {
    const float a = static_cast<float>(k) * theta;
    v(k + 1) = {std::cos(a), std::sin(a)};
    for (int j = 1; j <= std::min(2 * k, nn) - k - 1; ++j) v(k + 1 + j) = cmul(v(k + 1), v(1 + j));
  }
  return v;
}

Array2<float> realouterproduct(VecView<const float> a, VecView<const float> b) {
  return outer<float>(a, b, [](float x, float y) { return x * y; });
}
Array2<double> dblouterproduct(VecView<const double> a, VecView<const double> b) {
  return outer<double>(a, b, [](double x, double y) { return x * y; });
}
Array2<float> realouterquotient(VecView<const float> a, VecView<const float> b) {
  return outer<float>(a, b, [](float x, float y) { return x / y; });
}
Array2<float> realoutersum(VecView<const float> a, VecView<const float> b) {
  return outer<float>(a, b, [](float x, float y) { return x + y; });
}
Array2<float> realouterdiff(VecView<const float> a, VecView<const float> b) {
  return outer<float>(a, b, [](float x, float y) { return x - y; });
}
Array2<double> dblouterdiff(VecView<const double> a, VecView<const double> b) {
  return outer<double>(a, b, [](double x, double y) { return x - y; });
}
Array2<int> intouterdiff(VecView<const int> a, VecView<const int> b) {
  return outer<int>(a, b, wrap_sub);
}
Array2<logical4> logouterand(VecView<const logical4> a, VecView<const logical4> b) {
  return outer<logical4>(a, b, [](logical4 x, logical4 y) { return x & y; });
}

void scatter_add_r(std::ostream& out, VecView<float> dest, VecView<const float> source,
                   VecView<const int> index) {
  scatter(out, dest, source, index, "scatter_add_r", [](float d, float s) { return d + s; });
}
void scatter_add_d(std::ostream& out, VecView<double> dest, VecView<const double> source,
                   VecView<const int> index) {
  scatter(out, dest, source, index, "scatter_add_d", [](double d, double s) { return d + s; });
}
void scatter_max_r(std::ostream& out, VecView<float> dest, VecView<const float> source,
                   VecView<const int> index) {
  scatter(out, dest, source, index, "scatter_max_r", larger<float>);
}
void scatter_max_d(std::ostream& out, VecView<double> dest, VecView<const double> source,
                   VecView<const int> index) {
  scatter(out, dest, source, index, "scatter_max_d", larger<double>);
}

void diagadd_rv(std::ostream& out, MatView<float> mat, VecView<const float> diag) {
  // diag must be as long as the shorter side of mat, not as its row count.
  const int n = assert_eq2(out, diag.size(), diagonal_length(mat), "diagadd_rv");
  for (int j = 1; j <= n; ++j) mat(j, j) = mat(j, j) + diag(j);
}
void diagaddscalar(MatView<float> mat, float s) {
  for (int j = 1; j <= diagonal_length(mat); ++j) mat(j, j) = mat(j, j) + s;
}
void diagmult_rv(std::ostream& out, MatView<float> mat, VecView<const float> diag) {
  const int n = assert_eq2(out, diag.size(), diagonal_length(mat), "diagmult_rv");
  for (int j = 1; j <= n; ++j) mat(j, j) = mat(j, j) * diag(j);
}
void diagmultscalar(MatView<float> mat, float s) {
  for (int j = 1; j <= diagonal_length(mat); ++j) mat(j, j) = mat(j, j) * s;
}
Array1<float> get_diag_rv(std::ostream& out, MatView<const float> mat) {
  return get_diag<float>(out, mat, "get_diag_rv");
}
Array1<double> get_diag_dv(std::ostream& out, MatView<const double> mat) {
  return get_diag<double>(out, mat, "get_diag_dv");
}
void put_diag_rv(std::ostream& out, VecView<const float> diag, MatView<float> mat) {
  const int n = assert_eq2(out, diag.size(), diagonal_length(mat), "put_diag_rv");
  for (int j = 1; j <= n; ++j) mat(j, j) = diag(j);
}
void putdiagscalar(float s, MatView<float> mat) {
  for (int j = 1; j <= diagonal_length(mat); ++j) mat(j, j) = s;
}
void unitmatrix(MatView<float> mat) {
  for (int j = 1; j <= mat.cols(); ++j)
    for (int i = 1; i <= mat.rows(); ++i) mat(i, j) = 0.0f;
  for (int j = 1; j <= diagonal_length(mat); ++j) mat(j, j) = 1.0f;
}

// extra counts the diagonals added to the strict upper triangle: 0 leaves the main diagonal out, 1
// includes it, and 2 adds the one below. With extra = 1, (2, 2) gives 0 < 1, true, and (3, 2)
// gives 1 < 1, false.
Array2<logical4> uppertrianglemask(int j, int k, int extra) {
  Array2<logical4> m = new_matrix<logical4>(j, k);
  for (int c = 1; c <= k; ++c)
    for (int r = 1; r <= j; ++r) m(r, c) = r - c < extra ? kTrue : kFalse;
  return m;
}
// Mirror image of the upper mask: extra = 0 is the strict lower triangle, and with 1 the main
// diagonal joins, since 0 > -1.
Array2<logical4> lowertrianglemask(int j, int k, int extra) {
  Array2<logical4> m = new_matrix<logical4>(j, k);
  for (int c = 1; c <= k; ++c)
    for (int r = 1; r <= j; ++r) m(r, c) = r - c > -extra ? kTrue : kFalse;
  return m;
}

// Accumulates the squares in single precision; an empty vector gives 0, and (3, 4) gives the root
// of 25, which is 5.
float realtwonorm(VecView<const float> v) {
  float s = 0.0f;
  for (int i = 1; i <= v.size(); ++i) s += v(i) * v(i);
  return std::sqrt(s);
}

}  // namespace semitri
