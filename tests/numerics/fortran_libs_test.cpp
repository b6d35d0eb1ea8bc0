// The declarations of the Fortran libraries: small problems with known
// answers through each declared eigen and dense routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

#include "numerics/fortran_libs.hpp"

namespace {

using cd = std::complex<double>;

// Checks the declared dense and ARPACK routines against small matrices with known eigenvalues or
// solutions. Each dense block hands LAPACK column-major arrays, scalars by pointer and, for
// character arguments, their lengths by value at the end; info starts at -1, so a first call that
// never sets it fails. The ARPACK test runs the reverse-communication loop, doing the matrix
// product itself, then passes the same work arrays to the extraction routine.
TEST(FortranLibs, DenseLapackRoutines) {
  {  // symmetric eigenvalues of [[2, 1], [1, 2]]: 1 and 3
    const int n = 2;
    int lwork = 16, info = -1;
    std::vector<double> a{2, 1, 1, 2}, w(2), work(16);
    dsyev_("V", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(w[0], 1.0, 1e-14);
    EXPECT_NEAR(w[1], 3.0, 1e-14);
  }
  {  // A x = lambda B x with B = 2 I: eigenvalues 1/2 and 3/2
    const int n = 2, itype = 1;
    int lwork = 16, info = -1;
    std::vector<double> a{2, 1, 1, 2}, b{2, 0, 0, 2}, w(2), work(16);
    dsygv_(&itype, "N", "U", &n, a.data(), &n, b.data(), &n, w.data(), work.data(), &lwork,
           &info, 1, 1);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(w[0], 0.5, 1e-14);
    EXPECT_NEAR(w[1], 1.5, 1e-14);
  }
  {  // nonsymmetric pencil (diag(2, 3), I)
    const int n = 2, one = 1;
    int lwork = 64, info = -1;
    std::vector<double> a{2, 0, 1, 3}, b{1, 0, 0, 1}, ar(2), ai(2), be(2), vl(4), vr(4), work(64);
    dggev_("N", "V", &n, a.data(), &n, b.data(), &n, ar.data(), ai.data(), be.data(), vl.data(),
           &one, vr.data(), &n, work.data(), &lwork, &info, 1, 1);
    EXPECT_EQ(info, 0);
    std::vector<double> lam{ar[0] / be[0], ar[1] / be[1]};
    std::sort(lam.begin(), lam.end());
    EXPECT_NEAR(lam[0], 2.0, 1e-13);
    EXPECT_NEAR(lam[1], 3.0, 1e-13);
  }
  {  // complex eigenvalues of [[0, -1], [1, 0]]: +-i; and a complex solve
    const int n = 2, one = 1, nrhs = 1;
    int lwork = 16, info = -1;
    std::vector<cd> a{0.0, 1.0, -1.0, 0.0}, w(2), vl(1), vr(4), work(16);
    std::vector<double> rwork(4);
    zgeev_("N", "V", &n, a.data(), &n, w.data(), vl.data(), &one, vr.data(), &n, work.data(),
           &lwork, rwork.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(std::abs(w[0].imag()), 1.0, 1e-14);
    EXPECT_NEAR(w[0].imag() + w[1].imag(), 0.0, 1e-14);
    // By columns m is [[1+i, 2], [0, 2i]], so x2 = 4i / 2i = 2 and x1 = (3 + i - 4) / (1 + i) = i.
    std::vector<cd> m{cd(1, 1), cd(0, 0), cd(2, 0), cd(0, 2)}, b{cd(3, 1), cd(0, 4)};
    std::vector<int> ipiv(2);
    zgesv_(&n, &nrhs, m.data(), &n, ipiv.data(), b.data(), &n, &info);
    EXPECT_EQ(info, 0);
    // zgesv has overwritten m with its LU factors and b with the solution, so the residuals use
    // literal entries.
    const cd x1 = b[0], x2 = b[1];
    EXPECT_NEAR(std::abs(cd(1, 1) * x1 + 2.0 * x2 - cd(3, 1)), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(cd(0, 2) * x2 - cd(0, 4)), 0.0, 1e-14);
  }
}

// The three largest eigenvalues of diag(1..n) (symmetric Lanczos) and of an
// upper bidiagonal matrix with the same diagonal (Arnoldi).
TEST(FortranLibs, ArpackReverseCommunication) {
  const int n = 60, nev = 3, ncv = 12, ldv = n;
  const double tol = 0.0;
  for (bool symmetric : {true, false}) {
    int ido = 0, info = 0;
    std::vector<double> resid(n), v(static_cast<size_t>(n) * ncv), workd(3 * n);
    // The least lengths ARPACK accepts: 12 * 20 = 240 for dsaupd, 432 + 72 = 504 for dnaupd.
    const int lworkl = symmetric ? ncv * (ncv + 8) : 3 * ncv * ncv + 6 * ncv;
    std::vector<double> workl(lworkl);
    // Exact shifts, at most 500 restarts, and mode 1, the standard problem. ARPACK writes results
    // back into iparam, so each pass sets it anew.
    int iparam[11] = {1, 0, 500, 0, 0, 0, 1, 0, 0, 0, 0};
    int ipntr[14] = {0};
    while (true) {
      if (symmetric)
        dsaupd_(&ido, "I", &n, "LA", &nev, &tol, resid.data(), &ncv, v.data(), &ldv, iparam,
                ipntr, workd.data(), workl.data(), &lworkl, &info, 1, 2);
      else
        dnaupd_(&ido, "I", &n, "LM", &nev, &tol, resid.data(), &ncv, v.data(), &ldv, iparam,
                ipntr, workd.data(), workl.data(), &lworkl, &info, 1, 2);
      // Both -1 and 1 ask for y = A x; another value, 99 when finished, ends the loop and leaves
      // the verdict in info.
      if (ido != -1 && ido != 1) break;
      // ipntr holds 1-based Fortran positions in workd, hence the - 1.
      const double* x = workd.data() + ipntr[0] - 1;
      double* y = workd.data() + ipntr[1] - 1;
      // The last row has no right neighbour, so the guard keeps x[i + 1] out of foreign workspace.
      // The matrix stays upper triangular, so its eigenvalues are still 1 to 60.
      for (int i = 0; i < n; ++i) y[i] = (i + 1.0) * x[i] + (!symmetric && i + 1 < n ? 0.5 * x[i + 1] : 0.0);
    }
    ASSERT_EQ(info, 0);
    const int rvec = 1;
    std::vector<int> select(ncv);
    std::vector<double> found;
    if (symmetric) {
      std::vector<double> d(nev), z(static_cast<size_t>(n) * nev);
      const double sigma = 0.0;
      // The arguments from resid to workl must arrive exactly as the last dsaupd call left them.
      dseupd_(&rvec, "A", select.data(), d.data(), z.data(), &ldv, &sigma, "I", &n, "LA", &nev,
              &tol, resid.data(), &ncv, v.data(), &ldv, iparam, ipntr, workd.data(), workl.data(),
              &lworkl, &info, 1, 1, 2);
      found = d;
    } else {
      // One place more than nev, because dneupd may return an extra value to keep a complex
      // conjugate pair together.
      std::vector<double> dr(nev + 1), di(nev + 1), z(static_cast<size_t>(n) * (nev + 1)),
          workev(3 * ncv);
      const double sr = 0.0, si = 0.0;
      dneupd_(&rvec, "A", select.data(), dr.data(), di.data(), z.data(), &ldv, &sr, &si,
              workev.data(), "I", &n, "LM", &nev, &tol, resid.data(), &ncv, v.data(), &ldv, iparam,
              ipntr, workd.data(), workl.data(), &lworkl, &info, 1, 1, 2);
      found.assign(dr.begin(), dr.begin() + nev);
      for (int k = 0; k < nev; ++k) EXPECT_NEAR(di[k], 0.0, 1e-10);
    }
    EXPECT_EQ(info, 0);
    std::sort(found.begin(), found.end());
    EXPECT_NEAR(found[0], n - 2.0, 1e-8) << symmetric;
    EXPECT_NEAR(found[1], n - 1.0, 1e-8) << symmetric;
    EXPECT_NEAR(found[2], n, 1e-8) << symmetric;
  }
}

}  // namespace
