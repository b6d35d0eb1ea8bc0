/*
 * Evaluates polynomials at single points, point vectors and masked points, and forms running
 * partial sums. The public functions at the end pick an element type, and where needed a set of
 * operations, and pass on to the templates. polyeval chooses horner or fold by coefficient count;
 * polyevalvec also weighs the number of points, and polyevalmask calls it on a compacted vector.
 * These choices fix the order of rounding, so moving a threshold can change the last bits.
 */
#include "numerics/polynomials.hpp"

#include <vector>

#include "numerics/size_check.hpp"

namespace semitri {

namespace {

// Arithmetic of a value type X with coefficients of type C.
struct RealOps {
  template <class T>
  static T mul(T a, T b) { return a * b; }
  template <class T>
  static T lift(T c) { return c; }
};
struct ComplexOps {
  static complex_sp mul(complex_sp a, complex_sp b) { return cmul(a, b); }
  // A real coefficient becomes complex with imaginary part 0, so the same templates serve a
  // complex x with real coefficients.
  static complex_sp lift(float c) { return {c, 0.0f}; }
  static complex_sp lift(complex_sp c) { return c; }
};

// Reads c(n) first, so c must not be empty; polyeval checks that. For c = (1, 2, 3) at x = 2: 3,
// then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
template <class Ops, class X, class C>
X horner(X x, VecView<const C> c) {
  const int n = c.size();
  X r = Ops::lift(c(n));
  for (int i = n - 1; i >= 1; --i) r = Ops::mul(r, x) + Ops::lift(c(i));
  return r;
}

// Needs at least one coefficient: with n = 0, h would stay 0 and the loop would never end.
template <class Ops, class X, class C>
X fold(X x, VecView<const C> c) {
  int n = c.size();
  std::vector<X> w(static_cast<size_t>(n) + 2);
  for (int i = 1; i <= n; ++i) w[i] = Ops::lift(c(i));
  X p = x;
  for (;;) {
    // An odd n pairs its last value with this slot, which may still hold a value from a longer
    // pass. Nine values shrink to 5, 3, 2, 1.
    w[n + 1] = X{};
    const int h = (n + 1) / 2;
    // Working in place is sound because ascending i overwrites no slot that a later pair still
    // reads.
    for (int i = 1; i <= h; ++i) w[i] = w[2 * i - 1] + Ops::mul(p, w[2 * i]);
    if (h == 1) break;
    p = Ops::mul(p, p);
    n = h;
  }
  return w[1];
}

template <class Ops, class X, class C>
X polyeval(X x, VecView<const C> c) {
  const int n = c.size();
  if (n <= 0) return X{};
  return n < 8 ? horner<Ops>(x, c) : fold<Ops>(x, c);
}

template <class T>
Array1<T> polyevalvec(VecView<const T> x, VecView<const T> c) {
  const int npt = x.size(), m = c.size();
  Array1<T> r = new_vector<T>(npt);
  if (m <= 0) return r;
  if (m < npt || m < 8) {
    for (int k = 1; k <= npt; ++k) r(k) = c(m);
    for (int i = m - 1; i >= 1; --i)
      for (int k = 1; k <= npt; ++k) r(k) = r(k) * x(k) + c(i);
  } else {
    for (int k = 1; k <= npt; ++k) r(k) = fold<RealOps>(x(k), c);
  }
  return r;
}

// The method depends on the number of selected points: with 10 coefficients and 20 points, 5 of
// them selected, the selection is folded, while the full vector would use Horner.
template <class T>
Array1<T> polyevalmask(std::ostream& out, VecView<const T> x, VecView<const T> c,
                       VecView<const logical4> mask, const char* tag) {
  assert_eq2(out, x.size(), mask.size(), tag);
  const int npt = x.size();
  Array1<T> r = new_vector<T>(npt);
  if (c.size() <= 0) return r;
  std::vector<T> selected;
  for (int k = 1; k <= npt; ++k)
    if (is_true(mask(k))) selected.push_back(x(k));
  const Array1<T> v = polyevalvec<T>(VecView<const T>(selected), c);
  int s = 0;
  for (int k = 1; k <= npt; ++k)
    if (is_true(mask(k))) r(k) = v(++s);
  return r;
}

template <class Ops, class T>
Array1<T> partials(VecView<const T> a, T x) {
  const int n = a.size();
  Array1<T> u = new_vector<T>(n);
  if (n <= 0) return u;
  u(1) = a(1);
  if (n < 8) {
    for (int j = 2; j <= n; ++j) u(j) = Ops::mul(u(j - 1), x) + a(j);
    return u;
  }
  const int h = n / 2;
  Array1<T> b(h);
  for (int i = 1; i <= h; ++i) b(i) = Ops::mul(a(2 * i - 1), x) + a(2 * i);
  // b holds the polynomial in x^2, so v(i) is the partial sum u(2i): v(1) = a(1) x + a(2).
  const Array1<T> v = partials<Ops>(VecView<const T>(b), Ops::mul(x, x));
  for (int i = 1; i <= h; ++i) u(2 * i) = v(i);
  // The bound keeps 2i + 1 within n: n = 8 fills 3, 5, 7, and n = 9 also fills 9.
  for (int i = 1; i <= (n - 1) / 2; ++i) u(2 * i + 1) = Ops::mul(u(2 * i), x) + a(2 * i + 1);
  return u;
}

}  // namespace

float realpolyeval(float x, VecView<const float> c) { return polyeval<RealOps>(x, c); }
double dblpolyeval(double x, VecView<const double> c) { return polyeval<RealOps>(x, c); }
complex_sp realpolyevalcplx(complex_sp x, VecView<const float> c) {
  return polyeval<ComplexOps>(x, c);
}
complex_sp cplxpolyeval(complex_sp x, VecView<const complex_sp> c) {
  return polyeval<ComplexOps>(x, c);
}

Array1<float> realpolyevalvec(VecView<const float> x, VecView<const float> c) {
  return polyevalvec<float>(x, c);
}
Array1<double> dblpolyevalvec(VecView<const double> x, VecView<const double> c) {
  return polyevalvec<double>(x, c);
}

Array1<float> realpolyevalmask(std::ostream& out, VecView<const float> x, VecView<const float> c,
                               VecView<const logical4> mask) {
  return polyevalmask<float>(out, x, c, mask, "realpolyevalmask");
}
Array1<double> dblpolyevalmask(std::ostream& out, VecView<const double> x,
                               VecView<const double> c, VecView<const logical4> mask) {
  return polyevalmask<double>(out, x, c, mask, "dblpolyevalmask");
}

Array1<float> realpolypartials(VecView<const float> a, float x) {
  return partials<RealOps>(a, x);
}
Array1<complex_sp> cplxpolypartials(VecView<const complex_sp> a, complex_sp x) {
  return partials<ComplexOps>(a, x);
}

}  // namespace semitri
