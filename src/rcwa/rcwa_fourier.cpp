// Set-up of a kernel call and of each wavelength: argument checks, work
// arrays, interface depths, permittivity Fourier coefficients and Toeplitz
// matrices, layer wavenumbers and the in-plane wavenumber of each angle.
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {

// Sizes every array from counts that must already be final: rcwa_check_stack sets st.n and st.nzs,
// so it has to run before this constructor.
RcwaWork::RcwaWork(const RcwaStack& st) {
  const int N = st.N, C = st.C, L = st.L, n = st.n;
  // A Toeplitz entry needs the difference of two orders, each in -M..M, so h runs over -2M..2M.
  // With M = 2 that is 9 coefficients for a 5 x 5 matrix.
  epscoef.allocate(4 * st.M + 1, C);
  epsmat.allocate(N, N, C);
  klayer.allocate(L);
  interfacez.allocate(L - 1);
  kx.allocate(N);
  kx2.allocate(N);
  eigwork.allocate(N, N);
  eigvecwork.allocate(N, N);
  eigvalwork.allocate(N);
  wmat.allocate(N, N, C);
  qvec.allocate(N, C);
  xvec.allocate(N, C);
  kztop.allocate(N);
  // Column u belongs to layer C + u, so the uniform layers C+1..L take L - C columns.
  kzu.allocate(N, L - C);
  xu.allocate(N, L - C);
  grazing.allocate(N, L);
  srcamp.allocate(N);
  kzsrc.allocate(N);
  srcexp.allocate(N);
  fourierx.allocate(N, kRcwaXPoints);
  sysmat.allocate(n, n);
  sysrhs.allocate(n);
  syssol.allocate(n);
  sourcelayerz.allocate(st.nzs);
}

// Coefficient h of the permittivity, the squared index. The zones are symmetric about x = 0, so
// only cosines survive and each zone adds the difference of the sines at its edges. w1 and w2 are
// full widths, and the result is the same for h and -h.
Complex rcwa_zone_coefficient(int h, Complex na, Complex nb, Complex nc, double w1, double w2,
                              double period, double p) {
  const Complex ea = na * na, eb = nb * nb, ec = nc * nc;
  // The general formula would be 0/0 here; its limit is the mean weighted by width. Widths 100 and
  // 150 in a period of 400 give weights 0.25, 0.125 and 0.625.
  if (h == 0) return (w1 * ea + (w2 - w1) * eb + (period - w2) * ec) / period;
  const double s1 = std::sin(h * (p * w1) / period);
  const double s2 = std::sin(h * (p * w2) / period);
  // This is sin(h p), which vanishes only for an exact pi; the p passed in leaves a small
  // remainder.
  const double s3 = std::sin(h * (p * period) / period);
  return (ea * s1 + eb * (s2 - s1) + ec * (s3 - s2)) / (p * h);
}

void rcwa_interface_depths(const RcwaStack& st, RcwaWork& wk) {
  const Array1<double>& d = *st.thickness;
  double sum = 0.0;
  // Subtracting d(1) puts z = 0 below layer 1: thicknesses 100, 20, 30 give depths 0, 20, 50.
  for (int i = 1; i <= st.L - 1; ++i) {
    sum += d(i);
    wk.interfacez(i) = sum - d(1);
  }
  // Reads the interface above layer s, so s must be at least 2, as rcwa_check_stack ensures.
  wk.sourcez = 0.5 * d(st.s) + wk.interfacez(st.s - 1);
  for (int i = 1; i <= st.nzs; ++i)
    wk.sourcelayerz(i) = rcwa_even_point(i, st.nzs, wk.interfacez(st.s - 1), wk.interfacez(st.s));
}

// Needs rcwa_interface_depths to have run, since it copies those depths to the caller. The
// coefficients, matrices and layer wavenumbers in wk are overwritten on each call, so they serve
// one wavelength at a time; kxangle likewise keeps only the latest wavelength's values.
void rcwa_wavelength_setup(const RcwaStack& st, int iwl, RcwaWork& wk, Array1<double>& omega,
                           Array1<double>& interfacez, double& sourcez, Array1<double>& kxangle) {
  const int M = st.M, N = st.N, L = st.L, C = st.C;
  const double p = st.pi;
  // 2 pi c / lamda with c taken as about 3e17 nm/s; lamda = 600 gives about 3.14e15 rad/s.
  omega(iwl) = (p * 5.999999905840497e17) / (*st.lamda)(iwl);

  for (int i = 1; i <= L - 1; ++i) interfacez(i) = wk.interfacez(i);
  sourcez = wk.sourcez;

  wk.epscoef.fill(0.0);
  const Complex na1 = (*st.indexa)(1, iwl);
  // Layer 1 is uniform: only h = 0, stored at index 2M + 1, is set, and the fill above leaves its
  // other orders at zero.
  wk.epscoef(2 * M + 1, 1) = na1 * na1;
  for (int j = 2; j <= C; ++j)
    for (int h = -2 * M; h <= 2 * M; ++h)
      wk.epscoef(h + 2 * M + 1, j) =
          rcwa_zone_coefficient(h, (*st.indexa)(j, iwl), (*st.indexb)(j, iwl), (*st.indexc)(j, iwl),
                                st.width, st.oxide2, st.period, p);
  // c - r spans -2M..2M, so the index stays in 1..4M+1. For M = 1, row 3, column 1 reads entry 1,
  // and the diagonal reads entry 3, the mean.
  for (int j = 1; j <= C; ++j)
    for (int c = 1; c <= N; ++c)
      for (int r = 1; r <= N; ++r) wk.epsmat(r, c, j) = wk.epscoef(c - r + 2 * M + 1, j);

  const double k0 = (*st.k0)(iwl);
  for (int l = 1; l <= L; ++l) wk.klayer(l) = k0 * (*st.indexa)(l, iwl);
  const double deg = p / 180.0;
  // The angle is measured inside the source layer's material A. Taking the real part keeps kx real
  // when that material absorbs.
  for (int ia = 1; ia <= st.A; ++ia)
    kxangle(ia) = wk.klayer(st.s).real() * std::sin(deg * (*st.angle)(ia));
}

namespace {

// Does not return, so each check below may rely on the ones before it.
[[noreturn]] void refuse(std::ostream& os, const RcwaStack& st, const std::string& what) {
  stop_run(os, {"RCWA kernel " + st.kernel + ": " + what}, 1);
}

std::string num(long long v) { return free_item(v); }

}  // namespace

// Stores the addresses of the arrays, not copies, so they must outlive the returned stack. Nothing
// is checked here, and n and nzs are left for rcwa_check_stack to set.
RcwaStack rcwa_stack_of(const std::string& kernel, int lamdalength, int totallayer, int anglelength,
                        const Array1<int>& sourceposition, const Array1<double>& lamda,
                        const Array1<double>& k0, const Array2<Complex>& indexa,
                        const Array2<Complex>& indexb, const Array2<Complex>& indexc,
                        const Array1<double>& thickness, const Array1<double>& xgrid, double width,
                        double oxide2, double period, int fourier, int cavityend, double pi,
                        const Array1<double>& angle, const Array1<Complex>& sourceamp,
                        const Array1<int>& nzlayer) {
  RcwaStack st;
  st.kernel = kernel;
  st.W = lamdalength;
  st.L = totallayer;
  st.A = anglelength;
  st.M = fourier;
  st.N = 2 * fourier + 1;
  st.C = cavityend;
  // An empty list gives 0, which avoids reading a missing entry; rcwa_check_stack then refuses it.
  st.s = sourceposition.extent() >= 1 ? sourceposition(sourceposition.lbound()) : 0;
  st.width = width;
  st.oxide2 = oxide2;
  st.period = period;
  st.pi = pi;
  st.lamda = &lamda;
  st.k0 = &k0;
  st.indexa = &indexa;
  st.indexb = &indexb;
  st.indexc = &indexc;
  st.thickness = &thickness;
  st.xgrid = &xgrid;
  st.angle = &angle;
  st.sourceamp = &sourceamp;
  st.nzlayer = &nzlayer;
  return st;
}

// The order matters: counts come first, then array extents, and only then the elements, so no loop
// reads past an array. st is not const because the last lines complete it.
void rcwa_check_stack(std::ostream& os, RcwaStack& st, const Array1<int>& sourceposition,
                      const Array1<double>& omega, const Array1<double>& interfacez,
                      const Array1<double>& kxangle) {
  const int W = st.W, L = st.L, A = st.A;
  if (W < 0) refuse(os, st, "lamdalength = " + num(W) + " is negative");
  if (A < 0) refuse(os, st, "anglelength = " + num(A) + " is negative");
  if (st.M < 0) refuse(os, st, "fourier = " + num(st.M) + " is negative");
  if (L < 4)
    refuse(
        os, st,
        "totallayer = " + num(L) + " leaves no patterned and no uniform layer (at least 4 layers)");
  if (st.C < 2 || st.C > L - 2)
    refuse(os, st, "cavityend = " + num(st.C) + " must lie in 2.." + num(L - 2));
  // Comes before the range test so that an empty list is reported as such and not as layer 0.
  if (sourceposition.extent() < 1) refuse(os, st, "sourceposition is empty");
  if (st.s < 2 || st.s > st.C)
    refuse(os, st, "sourceposition(1) = " + num(st.s) + " must lie in 2..cavityend = " + num(st.C));
  // The negated comparison also refuses NaN, which would pass a plain period <= 0 test.
  if (!(st.period > 0.0) || !std::isfinite(st.period))
    refuse(os, st, "period = " + free_item(st.period) + " must be positive");
  if (!(st.width >= 0.0 && st.width <= st.oxide2 && st.oxide2 <= st.period))
    refuse(os, st,
           "the zone widths must satisfy 0 <= width <= oxide2 <= period (width "
           "= " +
               free_item(st.width) + ", oxide2 = " + free_item(st.oxide2) + ")");
  if (!(st.pi > 0.0) || !std::isfinite(st.pi))
    refuse(os, st, "pi = " + free_item(st.pi) + " must be positive");
  // 2N(L-1) must stay a 32-bit order for the dense solve.
  if (2.0 * (2.0 * st.M + 1.0) * (L - 1.0) > 46340.0)
    refuse(os, st,
           "fourier = " + num(st.M) + " with " + num(L) +
               " layers gives a boundary system too large to solve");

  struct Need {
    const char* name;
    long long have, need;
  };
  const Need needs[] = {
      {"lamda", st.lamda->extent(), W},
      {"k0", st.k0->extent(), W},
      {"omega", omega.extent(), W},
      {"thickness", st.thickness->extent(), L},
      {"interfacez", interfacez.extent(), L - 1},
      {"xgrid", st.xgrid->extent(), kRcwaXPoints},
      {"kxangle", kxangle.extent(), A},
      {"angle", st.angle->extent(), A},
      {"sourceamp", st.sourceamp->extent(), A},
      {"nzlayer", st.nzlayer->extent(), L},
  };
  // Extents are lower bounds: a longer array passes and its extra entries are ignored.
  for (const Need& nd : needs)
    if (nd.have < nd.need)
      refuse(
          os, st,
          std::string(nd.name) + " has " + num(nd.have) + " entries, " + num(nd.need) + " needed");
  const Array2<Complex>* idx[] = {st.indexa, st.indexb, st.indexc};
  const char* idxname[] = {"indexa", "indexb", "indexc"};
  for (int i = 0; i < 3; ++i)
    if (idx[i]->extent(1) < L || idx[i]->extent(2) < W)
      refuse(os, st, std::string(idxname[i]) + " is smaller than (totallayer, lamdalength)");

  // Zero is allowed, and the two interfaces of such a layer then share a depth.
  for (int l = 1; l <= L; ++l) {
    const double d = (*st.thickness)(l);
    if (!(d >= 0.0) || !std::isfinite(d))
      refuse(os, st,
             "thickness(" + num(l) + ") = " + free_item(d) + " must be finite and not negative");
  }
  // Stops at L - 1 because the bottom half-space has no map rows, although the array must still
  // hold L entries.
  for (int l = 1; l <= L - 1; ++l)
    if ((*st.nzlayer)(l) < 0)
      refuse(os, st, "nzlayer(" + num(l) + ") = " + num((*st.nzlayer)(l)) + " is negative");
  auto finite = [](Complex z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); };
  for (int i = 0; i < 3; ++i)
    for (int w = 1; w <= W; ++w)
      for (int l = 1; l <= L; ++l)
        if (!finite((*idx[i])(l, w)))
          refuse(os, st,
                 std::string(idxname[i]) + "(" + num(l) + ", " + num(w) + ") is not finite");
  for (int a = 1; a <= A; ++a)
    if (!std::isfinite((*st.angle)(a)) || !finite((*st.sourceamp)(a)))
      refuse(os, st, "angle(" + num(a) + ") and sourceamp(" + num(a) + ") must be finite");
  for (int k = 1; k <= kRcwaXPoints; ++k)
    if (!std::isfinite((*st.xgrid)(k))) refuse(os, st, "xgrid(" + num(k) + ") is not finite");
  // Both values end up as divisors, lamda in omega and k0 in the mode set-up, so zero must not
  // pass.
  for (int w = 1; w <= W; ++w) {
    const double lam = (*st.lamda)(w), k0 = (*st.k0)(w);
    if (!(lam > 0.0) || !std::isfinite(lam) || !(k0 > 0.0) || !std::isfinite(k0))
      refuse(os, st,
             "wavelength " + num(w) + ": lamda = " + free_item(lam) + " and k0 = " + free_item(k0) +
                 " must be positive");
  }
  st.nzs = (*st.nzlayer)(st.s);
  // Two unknowns per order at each of the L - 1 interfaces: M = 2 and L = 5 give 2 * 5 * 4 = 40.
  // The size check above caps n at 46340, whose square still fits a 32-bit int.
  st.n = 2 * st.N * (L - 1);
}

}  // namespace semitri
