/*
 * Supplies the inner product, matrix products and triangular solves on compressed rows. The row
 * pointers and columns keep their 1-based values and are lowered by one at each use. The symmetric
 * product and the solves pick out one triangle by comparing column with row, so one array can hold
 * both factors.
 */
#include "collections/csr_ops.hpp"

namespace semitri {

// The loops run on 0-based addresses of the 1-based arrays: entry k of a is
// a.data()[k - 1].

double vector_dot(int n, const double* u, const double* v) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += u[i] * v[i];
  return s;
}

void csr_gemv(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
              const double* u, double* v) {
  const double* av = a.data();
  const int* iav = ia.data();
  const int* jav = ja.data();
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // With ia = 1, 3, 4 the first row covers k = 0 and 1, the second k = 2.
    for (int k = iav[i] - 1; k < iav[i + 1] - 1; ++k) s += av[k] * u[jav[k] - 1];
    v[i] = s;
  }
}

void csr_symv_upper(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                    const double* u, double* v) {
  const double* av = a.data();
  const int* iav = ia.data();
  const int* jav = ja.data();
  for (int i = 0; i < n; ++i) v[i] = 0.0;
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int k = iav[i] - 1; k < iav[i + 1] - 1; ++k) {
      const int j = jav[k] - 1;
      // Skips rather than stops, since the lower entries come first in a row.
      if (j < i) continue;
      s += av[k] * u[j];
      // A stored off-diagonal entry also stands for its mirror image; the diagonal counts once.
      if (j > i) v[j] += av[k] * u[i];
    }
    // Adds, because earlier rows may already have contributed to v[i].
    v[i] += s;
  }
}

void csr_trsv_lower_unit(int n, const Array1<double>& a, const Array1<int>& ia,
                         const Array1<int>& ja, const double* u, double* v) {
  const double* av = a.data();
  const int* iav = ia.data();
  const int* jav = ja.data();
  for (int i = 0; i < n; ++i) {
    double s = u[i];
    for (int k = iav[i] - 1; k < iav[i + 1] - 1; ++k) {
      const int j = jav[k] - 1;
      // Increasing columns mean that nothing below the diagonal follows. The v[j] used before this
      // point are final.
      if (j >= i) break;
      s -= av[k] * v[j];
    }
    v[i] = s;
  }
}

void csr_trsv_upper(int n, const Array1<double>& a, const Array1<int>& ia, const Array1<int>& ja,
                    const double* u, double* v) {
  const double* av = a.data();
  const int* iav = ia.data();
  const int* jav = ja.data();
  // Goes upward so that each v[j] with j > i is known; a row is read from its last entry back to
  // the diagonal.
  for (int i = n - 1; i >= 0; --i) {
    double s = u[i];
    double diag = 0.0;
    for (int k = iav[i + 1] - 2; k >= iav[i] - 1; --k) {
      const int j = jav[k] - 1;
      if (j < i) break;
      if (j == i)
        diag = av[k];
      else
        s -= av[k] * v[j];
    }
    v[i] = s / diag;
  }
}

}  // namespace semitri
