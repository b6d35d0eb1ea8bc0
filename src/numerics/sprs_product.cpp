/*
 * Multiplies a compressed-row matrix by a vector, with the rows shared among threads. The two
 * public routines check the lengths first and then pass val or val2 to one common kernel. Each row
 * writes its own element of b, so no locking is needed, but b must not overlap x, which other rows
 * are still reading.
 */
#include "numerics/sprs_product.hpp"

#include "common/threads.hpp"
#include "numerics/size_check.hpp"

namespace semitri {

namespace {

void csr_product(const sprsmatrix& a, const Array1<double>& values, const Array1<double>& x,
                 Array1<double>& b) {
  const int n = a.n;
  const int* rowptr = a.rowptr.data();
  const int* jcol = a.jcol.data();
  const double* v = values.data();
  const double* xv = x.data();
  double* bv = b.data();
#pragma omp parallel for schedule(static) num_threads(loop_team(n))
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    // The stored indices count from 1 and the raw pointers from 0: rowptr values 1 and 3 give k =
    // 0 and 1.
    for (int k = rowptr[i] - 1; k < rowptr[i + 1] - 1; ++k) s += v[k] * xv[jcol[k] - 1];
    bv[i] = s;
  }
}

}  // namespace

void sprsax_dp(std::ostream& out, const sprsmatrix& a, const Array1<double>& x,
               Array1<double>& b) {
  assert_eq3(out, a.n, static_cast<int>(x.size()), static_cast<int>(b.size()), "sprsax_dp");
  csr_product(a, a.val, x, b);
}

void sprsax2_dp(std::ostream& out, const sprsmatrix& a, const Array1<double>& x,
                Array1<double>& b) {
  assert_eq3(out, a.n, static_cast<int>(x.size()), static_cast<int>(b.size()), "sprsax2_dp");
  csr_product(a, a.val2, x, b);
}

}  // namespace semitri
