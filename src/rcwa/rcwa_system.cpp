// The boundary system of one pass: continuity of Ey and of the normalised
// magnetic field at every interface, the source sheet's own waves on the
// right-hand side, its solve, and the power balance of the source layer that
// normalises the solution to the power the source emits.
//
// Unknowns in blocks of N: c_1 (up-going waves of the top half-space,
// referred to interface 1), a_l and b_l of every finite layer l (down-going
// set referred to its top, up-going set referred to its bottom), c_L
// (down-going waves of the bottom half-space, referred to interface L-1).
// Interface q has its Ey rows at offset 2(q-1)N and its magnetic rows at
// (2q-1)N; each equation reads upper layer minus lower layer. A grazing mode
// of a finite layer (wk.grazing) has the amplitudes of its two standing
// waves, referred to the top of the layer, in the places of a_l and b_l.
#include <cmath>
#include <string>

#include "common/console.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {

namespace {

// Adds the fields of layer l at its top (top = true) or bottom interface,
// times sign, into the rows of interface q.
void put_layer(const RcwaStack& st, RcwaWork& wk, int l, bool top, double sign, int q) {
  const int N = st.N, L = st.L, C = st.C;
  const int re = 2 * (q - 1) * N, rh = (2 * q - 1) * N;
  const int ca = (2 * l - 3) * N, cb = (2 * l - 2) * N;
  Array2<Complex>& a = wk.sysmat;
  // The standing waves of a grazing mode at the top or the bottom of layer l.
  auto standing = [&](Complex q) {
    return rcwa_standing(q, top ? 0.0 : wk.k0 * (*st.thickness)(l));
  };
  if (l == 1) {  // E = c_1, H = -kztop c_1 at its bottom
    for (int j = 1; j <= N; ++j) {
      a(re + j, j) += sign;
      a(rh + j, j) += -sign * wk.kztop(j);
    }
  } else if (l <= C) {  // patterned: modes of wmat with qvec and xvec
    for (int j = 1; j <= N; ++j) {
      const Complex qj = wk.qvec(j, l), xj = wk.xvec(j, l), qx = qj * xj;
      if (wk.grazing(j, l)) {
        const RcwaStanding e = standing(qj);
        for (int i = 1; i <= N; ++i) {
          const Complex w = sign * wk.wmat(i, j, l);
          a(re + i, ca + j) += w * e.c;
          a(re + i, cb + j) += w * e.s;
          a(rh + i, ca + j) += w * e.hc;
          a(rh + i, cb + j) += w * e.hs;
        }
        continue;
      }
      for (int i = 1; i <= N; ++i) {
        const Complex w = sign * wk.wmat(i, j, l);
        if (top) {
          a(re + i, ca + j) += w;
          a(re + i, cb + j) += w * xj;
          a(rh + i, ca + j) += w * qj;
          a(rh + i, cb + j) -= w * qx;
        } else {
          a(re + i, ca + j) += w * xj;
          a(re + i, cb + j) += w;
          a(rh + i, ca + j) += w * qx;
          a(rh + i, cb + j) -= w * qj;
        }
      }
    }
  } else if (l < L) {  // uniform layer of finite thickness: plane waves
    const int u = l - C;
    for (int j = 1; j <= N; ++j) {
      const Complex pj = wk.kzu(j, u), uj = wk.xu(j, u);
      if (wk.grazing(j, l)) {
        const RcwaStanding e = standing(pj);
        a(re + j, ca + j) += sign * e.c;
        a(re + j, cb + j) += sign * e.s;
        a(rh + j, ca + j) += sign * e.hc;
        a(rh + j, cb + j) += sign * e.hs;
      } else if (top) {
        a(re + j, ca + j) += sign;
        a(re + j, cb + j) += sign * uj;
        a(rh + j, ca + j) += sign * pj;
        a(rh + j, cb + j) -= sign * (pj * uj);
      } else {
        a(re + j, ca + j) += sign * uj;
        a(re + j, cb + j) += sign;
        a(rh + j, ca + j) += sign * (pj * uj);
        a(rh + j, cb + j) -= sign * pj;
      }
    }
  } else {  // bottom half-space: E = c_L, H = kzu c_L at its top
    const int u = L - C;
    for (int j = 1; j <= N; ++j) {
      a(re + j, ca + j) += sign;
      a(rh + j, ca + j) += sign * wk.kzu(j, u);
    }
  }
}

}  // namespace

void rcwa_assemble(const RcwaStack& st, RcwaWork& wk) {
  const int N = st.N, L = st.L;
  wk.sysmat.fill(0.0);
  wk.sysrhs.fill(0.0);
  for (int q = 1; q <= L - 1; ++q) {
    put_layer(st, wk, q, false, 1.0, q);
    put_layer(st, wk, q + 1, true, -1.0, q);
  }
  // The source's own waves, carried half the source layer to its two
  // boundaries: up-going at interface s-1 (layer s below it), down-going at
  // interface s (layer s above it).
  const int R = 2 * N * (st.s - 2);
  for (int j = 1; j <= N; ++j) {
    const Complex es = wk.srcexp(j) * wk.srcamp(j);
    wk.sysrhs(R + j) += es;
    wk.sysrhs(R + N + j) -= es * wk.kzsrc(j);
    wk.sysrhs(R + 2 * N + j) -= es;
    wk.sysrhs(R + 3 * N + j) -= es * wk.kzsrc(j);
  }
}

std::string rcwa_pass_solve(const RcwaStack& st, int iwl, int ia, RcwaWork& wk) {
  rcwa_assemble(st, wk);
  double rcond = 1.0;
  const int info = rcwazgesv(st.n, wk.sysmat, wk.sysrhs.data(), &rcond);
  if (info != 0)
    return rcwa_solve_failure("The boundary system", info, st.n, rcond, (*st.lamda)(iwl),
                              (*st.angle)(ia));
  for (int i = 1; i <= st.n; ++i) wk.syssol(i) = wk.sysrhs(i);
  return {};
}

RcwaBalance rcwa_pass_balance(const RcwaStack& st, int iwl, int ia, const RcwaWork& wk) {
  const int N = st.N, s = st.s;
  const double k0 = (*st.k0)(iwl);
  const int oa = (2 * s - 3) * N, ob = (2 * s - 2) * N;
  RcwaBalance b;
  Array2<Complex> phi(N, kRcwaXPoints);
  rcwa_mode_profiles(st, wk, s, phi);
  for (int k = 1; k <= kRcwaXPoints; ++k) {
    Complex se = 0.0, sh = 0.0, ed = 0.0, hd = 0.0, eu = 0.0, hu = 0.0;
    for (int j = 1; j <= N; ++j) {
      const Complex t = wk.srcamp(j) * wk.fourierx(j, k) * wk.srcexp(j);
      se += t;
      sh += k0 * wk.kzsrc(j) * t;
    }
    for (int i = 1; i <= N; ++i) {
      const Complex pf = phi(i, k) * wk.xvec(i, s), qpf = k0 * wk.qvec(i, s) * pf;
      ed += pf * wk.syssol(oa + i);
      hd += qpf * wk.syssol(oa + i);
      eu += pf * wk.syssol(ob + i);
      hu += qpf * wk.syssol(ob + i);
    }
    const double wt = rcwa_period_weight(k);
    b.fluxdownout += wt * rcwa_flux_term(se + ed, sh + hd);
    b.fluxupout += wt * rcwa_flux_term(se + eu, sh + hu);
    b.fluxupmode += wt * rcwa_flux_term(eu, hu);
    b.fluxdownmode += wt * rcwa_flux_term(ed, hd);
    b.srcflux += wt * rcwa_flux_term(se, sh);
  }
  const double fdo = std::abs(b.fluxdownout), fuo = std::abs(b.fluxupout);
  const double fum = std::abs(b.fluxupmode), fdm = std::abs(b.fluxdownmode);
  b.emitpower = ((fdo - fum) - fdm) + fuo;

  bool source = false;
  for (int j = 1; j <= N; ++j) source = source || wk.srcamp(j) != 0.0;
  if (!std::isfinite(b.emitpower) || !std::isfinite(b.srcflux)) {
    b.failure = "The power balance of the source layer is not finite" +
                rcwa_pass_place((*st.lamda)(iwl), (*st.angle)(ia));
    return b;
  }
  // The emitted power is a difference of fluxes; below this share of them it
  // is rounding, and the source emits nothing at this angle.
  const double scale = fdo + fuo + fum + fdm;
  if (!source) {
    b.emitnorm = 0.0;
  } else if (!(b.emitpower > 1e-10 * scale)) {
    b.nopower = true;
    b.emitnorm = 0.0;
  } else {
    b.emitnorm = std::sqrt((std::abs(b.srcflux) + std::abs(b.srcflux)) / b.emitpower);
    b.emits = true;
  }
  return b;
}

RcwaBalance rcwa_pass(std::ostream& os, bool report, const RcwaStack& st, int iwl, int ia,
                      double kxangle, RcwaWork& wk) {
  RcwaBalance b;
  b.failure = rcwa_pass_modes(st, iwl, ia, kxangle, wk);
  if (b.failure.empty()) b.failure = rcwa_pass_solve(st, iwl, ia, wk);
  if (b.failure.empty()) b = rcwa_pass_balance(st, iwl, ia, wk);
  if (report && !b.failure.empty()) say(os, rcwa_left_out(b.failure));
  if (report && b.nopower)
    say(os, "No power leaves the source layer" +
                rcwa_pass_place((*st.lamda)(iwl), (*st.angle)(ia)) + "; the angle adds nothing");
  return b;
}

std::string rcwa_left_out(const std::string& failure) {
  return failure + "; the wavelength is left out (its results are NaN)";
}

void rcwa_scale_solution(RcwaWork& wk, double emitnorm) {
  for (int i = 1; i <= wk.syssol.extent(); ++i) wk.syssol(i) *= emitnorm;
}

void rcwa_mode_profiles(const RcwaStack& st, const RcwaWork& wk, int layer, Array2<Complex>& u) {
  const int N = st.N;
  rcwa_transposed_product(N, kRcwaXPoints, N, wk.wmat.ptr(1, 1, layer), N, wk.fourierx.data(), N,
                          0.0, u.data(), u.extent(1));
}

void rcwa_add_direct_field(const RcwaStack& st, int iwl, const RcwaWork& wk, double emitnorm,
                           Array2<Complex>& ey, Array2<Complex>* hx) {
  const int N = st.N, nzs = st.nzs;
  if (nzs <= 0) return;
  const double k0 = (*st.k0)(iwl);
  const Complex i1(0.0, 1.0);
  // ge(j, iz), gh(j, iz): amplitude of order j at depth point iz.
  Array2<Complex> ge(N, nzs), gh(N, nzs);
  for (int iz = 1; iz <= nzs; ++iz) {
    const double dz = wk.sourcelayerz(iz) - wk.sourcez;
    const double sb = rcwastep(dz), sa = rcwastep(wk.sourcez - wk.sourcelayerz(iz));
    for (int j = 1; j <= N; ++j) {
      const Complex a = emitnorm * wk.srcamp(j), kz = k0 * wk.kzsrc(j);
      // A wave is only evaluated on its own side, where it decays away from
      // the plane: on the other side its factor could overflow.
      const Complex down = sb > 0.0 ? sb * a * std::exp(i1 * k0 * dz * wk.kzsrc(j)) : Complex(0.0);
      const Complex up = sa > 0.0 ? sa * a * std::exp(-i1 * k0 * dz * wk.kzsrc(j)) : Complex(0.0);
      ge(j, iz) = down + up;
      gh(j, iz) = kz * (down - up);
    }
  }
  rcwa_transposed_product(nzs, kRcwaXPoints, N, ge.data(), N, wk.fourierx.data(), N, 1.0, ey.data(),
                          ey.extent(1));
  if (hx)
    rcwa_transposed_product(nzs, kRcwaXPoints, N, gh.data(), N, wk.fourierx.data(), N, 1.0,
                            hx->data(), hx->extent(1));
}

}  // namespace semitri
