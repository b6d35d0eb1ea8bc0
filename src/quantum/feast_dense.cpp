// The dense routine of the eigensolver layer: for problems small enough for
// dense storage, the interval's pairs come from one symmetric-definite
// eigensolve of the whole pencil, with the same status codes as the sparse
// routine.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/fortran_libs.hpp"
#include "quantum/feast_internal.hpp"
#include "quantum/feast_layer.hpp"

namespace semitri {

using namespace feast_detail;

void dfeast_sygv(const char* uplo, const int* n, const double* a, const int* lda,
                 const double* b, const int* ldb, int* fpm, double* epsout, int* loop,
                 const double* emin, const double* emax, const int* m0, double* e, double* x,
                 int* m, double* res, int* info) {
  *epsout = 0.0;
  *loop = 0;
  FeastParams p;
  *info = check_arguments(*n, fpm, *emin, *emax, *m0, p);
  if (*n >= 1 && *m0 >= 1 && *m0 <= *n)
    clear_outputs(*n, *m0, e, x, res, m);
  else
    *m = 0;
  if (*info != 0) return;
  const int nn = *n;
  if (uplo == nullptr || (uplo[0] != 'F' && uplo[0] != 'f') || *lda < nn || *ldb < nn) {
    *info = -1;
    return;
  }
  // Copies in full storage (the eigensolve overwrites its matrices).
  const long long size = static_cast<long long>(nn) * nn;
  std::vector<double> aa(size), bb(size);
  for (int j = 0; j < nn; ++j)
    for (int i = 0; i < nn; ++i) {
      aa[i + static_cast<long long>(j) * nn] = a[i + static_cast<long long>(j) * *lda];
      bb[i + static_cast<long long>(j) * nn] = b[i + static_cast<long long>(j) * *ldb];
      if (!std::isfinite(aa[i + static_cast<long long>(j) * nn]) ||
          !std::isfinite(bb[i + static_cast<long long>(j) * nn])) {
        *info = -1;
        return;
      }
    }
  const std::vector<double> a0 = aa, b0 = bb;
  std::vector<double> w(nn);
  const int itype = 1;
  int lwork = -1, liwork = -1, st = 0, iquery = 0;
  double query = 0.0;
  dsygvd_(&itype, "V", "U", &nn, aa.data(), &nn, bb.data(), &nn, w.data(), &query, &lwork,
          &iquery, &liwork, &st, 1, 1);
  lwork = std::max(1, static_cast<int>(query));
  liwork = std::max(1, iquery);
  std::vector<double> work(lwork);
  std::vector<int> iwork(liwork);
  dsygvd_(&itype, "V", "U", &nn, aa.data(), &nn, bb.data(), &nn, w.data(), work.data(), &lwork,
          iwork.data(), &liwork, &st, 1, 1);
  *loop = 1;
  if (st > nn) {  // the factorisation of B failed
    *info = -3;
    return;
  }
  if (st != 0) {
    *info = -2;
    return;
  }
  // The eigenvalues come ascending; the vectors are B-orthonormal.
  int count = 0;
  const double scale = std::max(std::abs(*emin), std::abs(*emax));
  for (int i = 0; i < nn; ++i) {
    if (w[i] < *emin || w[i] > *emax) continue;
    if (count < *m0) {
      e[count] = w[i];
      double* xc = x + static_cast<long long>(count) * nn;
      std::copy(aa.begin() + static_cast<long long>(i) * nn,
                aa.begin() + static_cast<long long>(i + 1) * nn, xc);
      // Relative residual |A x - w B x| / max(|A x|, |w| |B x|, scale |B x|).
      double rr = 0.0, na = 0.0, nb = 0.0;
      for (int r = 0; r < nn; ++r) {
        double ax = 0.0, bx = 0.0;
        for (int c = 0; c < nn; ++c) {
          ax += a0[r + static_cast<long long>(c) * nn] * xc[c];
          bx += b0[r + static_cast<long long>(c) * nn] * xc[c];
        }
        rr += (ax - w[i] * bx) * (ax - w[i] * bx);
        na += ax * ax;
        nb += bx * bx;
      }
      const double den =
          std::max({std::sqrt(na), std::abs(w[i]) * std::sqrt(nb), scale * std::sqrt(nb)});
      res[count] = den > 0.0 ? std::sqrt(rr) / den : 0.0;
    }
    ++count;
  }
  *m = std::min(count, *m0);
  *info = count == 0 ? 1 : (count > *m0 ? 3 : 0);
}

}  // namespace semitri
