// The side kernels bott and topp (rcwa_side.hpp): one implementation over
// the two layer lists.
//
// Per wavelength: the zone indices of the local layers, the Fourier
// coefficients of each described layer's permittivity and its Toeplitz
// matrix, the lateral wave number of every angle. Per angle: the eigenmodes
// of every described layer, the normal wave numbers of the orders in the
// exit layer and in the source layer's zone-1 medium, the top-hat amplitudes
// of the incident wave, and the interface-matching system, solved for the
// reflected mode amplitudes and the transmitted order amplitudes. After the
// last angle of the wavelength: the three waves on the lateral grid, their
// fluxes and the three tables. A grazing mode of a layer between the source
// layer and the exit layer has the amplitudes of its standing waves
// (rcwa_standing, referred to the layer's entry interface) in the places of
// its forward and backward amplitudes.
#include "rcwa/rcwa_side.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_dense.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {
namespace {

enum class Side { bottom, top };

constexpr double kSixE17 = 5.999999905840497e17;  // 6e17 in single precision
constexpr int kGrid = 201;                        // points of the lateral grid

class SideKernel {
 public:
  SideKernel(Side side, std::ostream& out, const RcwaSideInputs& in, RcwaSideOutputs& res)
      : side_(side), out_(out), in_(in), res_(res) {}

  std::vector<int> run() {
    std::vector<int> leftout;
    const int W = in_.lamdalength, A = in_.anglelength;
    res_.reflectance.allocate(W, A);
    res_.transmittance.allocate(W, A);
    res_.absorptance.allocate(W, A);
    res_.omega.allocate(W);
    if (res_.anglekx.extent() != std::max(A, 0)) res_.anglekx.allocate(A);
    if (W >= 1) {
      sizes();
      allocate();
      for (int iw = 1; iw <= W; ++iw) {
        wavelength_setup(iw);
        std::string failure;
        for (int ia = 1; ia <= A && failure.empty(); ++ia) {
          orders(ia);
          failure = layer_modes(iw, ia);
          if (!failure.empty()) break;
          outer_media(ia);
          failure = matching_system(iw, ia);
        }
        if (!failure.empty()) {  // the wavelength is left out: its tables are NaN
          say(out_, std::string(name()) + ": " + rcwa_left_out(failure));
          leftout.push_back(iw);
          const double nan = std::numeric_limits<double>::quiet_NaN();
          for (int ia = 1; ia <= A; ++ia)
            res_.reflectance(iw, ia) = res_.transmittance(iw, ia) = res_.absorptance(iw, ia) = nan;
          continue;
        }
        tables(iw);
      }
    }
    say(out_, side_ == Side::bottom ? "bot" : "top");
    return leftout;
  }

 private:
  const char* name() const { return side_ == Side::bottom ? "BOTT" : "TOPP"; }

  // Stack layer of local layer j.
  int layer_of(int j) const { return side_ == Side::bottom ? s_ + j - 1 : s_ - j + 1; }

  void sizes() {
    M_ = in_.fourier;
    s_ = in_.source;
    nord_ = 2 * M_ + 1;
    nrange_ = side_ == Side::bottom ? in_.totallayer - s_ : s_ - 1;
    if (M_ < 0 || s_ < 1 || s_ > in_.totallayer || nrange_ < 1)
      stop_run(out_,
               {std::string("Error! ") + name() + " needs a Fourier order of at least 0 and " +
                "a layer between the source layer " + std::to_string(s_) +
                " and its exit layer; the stack has " + std::to_string(in_.totallayer) +
                " layers"},
               1);
    nsys_ = 2 * nord_ * nrange_;
  }

  void allocate() {
    const int A = in_.anglelength, n = nrange_, N = nord_;
    rangeindex_.allocate(n + 1);
    rangeoxide_.allocate(n + 1);
    rangedielec_.allocate(n + 1);
    rangethick_.allocate(n + 1);
    rangekn_.allocate(n + 1);
    epsfourier_.allocate(4 * M_ + 1, n);
    epsmat_.allocate(N, N, n);
    kx_.allocate(N);
    kxtab_.allocate(N, A);
    eigwork_.allocate(N, N);
    eigvec_.allocate(N, N);
    eigval_.allocate(N);
    wmat_.allocate(N, N, n);
    qmode_.allocate(N, n);
    phasefac_.allocate(N, n);
    grazing_.allocate(N, n);
    kzexitvec_.allocate(N);
    kzsourcevec_.allocate(N);
    incampvec_.allocate(N);
    wsourcetab_.allocate(N, N, A);
    qsourcetab_.allocate(N, A);
    kzexit_.allocate(N, A);
    incamp_.allocate(N, A);
    kzsource_.allocate(N, A);
    sysmat_.allocate(nsys_, nsys_);
    sysrhs_.allocate(nsys_);
    rtab_.allocate(N, A);
    ttab_.allocate(N, A);
    phase_.allocate(N, kGrid);
  }

  // Zone indices, thicknesses, permittivity matrices, layer wave numbers and
  // the lateral wave number of every angle at wavelength iw.
  void wavelength_setup(int iw) {
    const double pi = in_.pi, w = in_.width, o = in_.oxide2, P = in_.period;
    res_.omega(iw) = (kSixE17 * pi) / in_.lamda2(iw);
    for (int j = 1; j <= nrange_ + 1; ++j) {
      const int L = layer_of(j);
      rangeindex_(j) = in_.layerindex(L, iw);
      rangeoxide_(j) = in_.oxideindex(L, iw);
      rangedielec_(j) = in_.dielecindex(L, iw);
      rangethick_(j) = Complex(in_.thickness(L), 0.0);
    }
    // Fourier coefficients of the even three-zone profile, orders -2M .. 2M.
    for (int j = 1; j <= nrange_; ++j) {
      for (int k = 1; k <= 4 * M_ + 1; ++k)
        epsfourier_(k, j) = rcwa_zone_coefficient(k - 2 * M_ - 1, rangeindex_(j), rangeoxide_(j),
                                                  rangedielec_(j), w, o, P, pi);
      for (int c = 1; c <= nord_; ++c)
        for (int r = 1; r <= nord_; ++r) epsmat_(r, c, j) = epsfourier_(c - r + 2 * M_ + 1, j);
    }
    k0_ = in_.wavenumber(iw);
    for (int j = 1; j <= nrange_ + 1; ++j) rangekn_(j) = k0_ * rangeindex_(j);
    const double deg = pi / 180.0;
    for (int ia = 1; ia <= in_.anglelength; ++ia)
      res_.anglekx(ia) = rangekn_(1).real() * std::sin(in_.angle2(ia) * deg);
  }

  // Lateral wave numbers of the orders at angle ia; row i is order i - M - 1.
  void orders(int ia) {
    const double twopi = 2.0 * in_.pi;
    for (int i = 1; i <= nord_; ++i) {
      const double m = i - M_ - 1;
      kx_(i) = Complex(res_.anglekx(ia) - m * twopi / in_.period, 0.0);
      kxtab_(i, ia) = kx_(i);
    }
  }

  // Eigenmodes of every described layer: E_j - Kx^2 gives the eigenvectors
  // W_j and the squares of the normalised normal wave numbers q.
  std::string layer_modes(int iw, int ia) {
    for (int j = 1; j <= nrange_; ++j) {
      for (int c = 1; c <= nord_; ++c)
        for (int r = 1; r <= nord_; ++r) eigwork_(r, c) = epsmat_(r, c, j);
      for (int r = 1; r <= nord_; ++r) eigwork_(r, r) -= kx_(r) * kx_(r) / k0_ / k0_;
      const double noise = rcwa_eigen_noise(eigwork_, nord_);
      const int info = rcwazgeev(eigwork_, M_, eigvec_, eigval_);
      if (info != 0) return rcwa_eigen_failure(info, in_.lamda2(iw), in_.angle2(ia), layer_of(j));
      const Complex t = Complex(0.0, 1.0) * rangethick_(j) * k0_;
      for (int n = 1; n <= nord_; ++n) {
        for (int r = 1; r <= nord_; ++r) wmat_(r, n, j) = eigvec_(r, n);
        qmode_(n, j) = rcwa_decaying_sqrt(eigval_(n), noise);
        phasefac_(n, j) = std::exp(qmode_(n, j) * t);
        // The source layer has no thickness in the system: nothing grazes there.
        grazing_(n, j) = j >= 2 && rcwa_grazes(qmode_(n, j), k0_ * rangethick_(j).real());
      }
    }
    for (int n = 1; n <= nord_; ++n) {
      for (int r = 1; r <= nord_; ++r) wsourcetab_(r, n, ia) = wmat_(r, n, 1);
      qsourcetab_(n, ia) = qmode_(n, 1);
    }
    return {};
  }

  // Normal wave numbers of the orders in the exit layer and in the source
  // layer's zone-1 medium, on the same branch as the modes, and the incident
  // amplitudes.
  void outer_media(int ia) {
    const Complex Ke = rangekn_(nrange_ + 1), Ks = rangekn_(1);
    for (int i = 1; i <= nord_; ++i) {
      kzexitvec_(i) = rcwa_decaying_sqrt(Ke * Ke - kx_(i) * kx_(i)) / k0_;
      kzsourcevec_(i) = rcwa_decaying_sqrt(Ks * Ks - kx_(i) * kx_(i)) / k0_;
      kzexit_(i, ia) = kzexitvec_(i);
      kzsource_(i, ia) = kzsourcevec_(i);
    }
    // Fourier coefficients of a field of amplitude a on |x| < width/2. The
    // tables are ratios of fluxes and do not depend on a; an angle whose
    // source amplitude is 0 takes a unit amplitude, so that its reflectance
    // and transmittance are those of the structure and not 0/0.
    const Complex a = in_.sourceamp(ia) == Complex() ? Complex(1.0, 0.0) : in_.sourceamp(ia);
    const double pi = in_.pi, piw = pi * in_.width;
    for (int m = -M_; m <= M_; ++m) {
      incampvec_(m + M_ + 1) =
          m == 0 ? in_.width * a / in_.period
                 : a / pi / static_cast<double>(m) * std::sin(piw * m / in_.period);
      incamp_(m + M_ + 1, ia) = incampvec_(m + M_ + 1);
    }
  }

  // Adds sign * W_j D into the block (row block rb, column block cb), D the
  // diagonal of per-mode factors.
  template <class F>
  void put_block(int rb, int cb, int j, double sign, F factor) {
    const int r0 = (rb - 1) * nord_, c0 = (cb - 1) * nord_;
    for (int p = 1; p <= nord_; ++p) {
      const Complex d = sign * factor(p);
      for (int r = 1; r <= nord_; ++r) sysmat_(r0 + r, c0 + p) = wmat_(r, p, j) * d;
    }
  }

  // The matching system: at each interface k (between local layers k and
  // k+1) the order components of the field (row block 2k-1) and of its flux
  // partner (row block 2k) agree. Unknowns: r (column block 1, source-layer
  // modes travelling back), u_j and v_j (blocks 2j-2 and 2j-1, the forward
  // and backward modes of layer j), t (block 2n, exit-layer orders).
  std::string matching_system(int iw, int ia) {
    const int n = nrange_;
    sysmat_.fill(Complex());
    sysrhs_.fill(Complex());
    auto q = [&](int j) { return [this, j](int p) { return qmode_(p, j); }; };
    auto x = [&](int j) { return [this, j](int p) { return phasefac_(p, j); }; };
    auto qx = [&](int j) { return [this, j](int p) { return qmode_(p, j) * phasefac_(p, j); }; };
    auto one = [](int) { return Complex(1.0, 0.0); };
    for (int k = 1; k <= n; ++k) {
      const int rf = 2 * k - 1, rh = 2 * k;
      // Near side: layer k.
      if (k == 1) {
        put_block(rf, 1, 1, 1.0, one);
        put_block(rh, 1, 1, -1.0, q(1));
      } else {
        put_block(rf, 2 * k - 2, k, 1.0, x(k));
        put_block(rf, 2 * k - 1, k, 1.0, one);
        put_block(rh, 2 * k - 2, k, 1.0, qx(k));
        put_block(rh, 2 * k - 1, k, -1.0, q(k));
      }
      // Far side: layer k+1, or the exit layer's plane waves.
      if (k == n) {
        const int c0 = (2 * n - 1) * nord_;
        for (int i = 1; i <= nord_; ++i) {
          sysmat_((rf - 1) * nord_ + i, c0 + i) = Complex(-1.0, 0.0);
          sysmat_((rh - 1) * nord_ + i, c0 + i) = -kzexitvec_(i);
        }
      } else {
        put_block(rf, 2 * k, k + 1, -1.0, one);
        put_block(rf, 2 * k + 1, k + 1, -1.0, x(k + 1));
        put_block(rh, 2 * k, k + 1, -1.0, q(k + 1));
        put_block(rh, 2 * k + 1, k + 1, 1.0, qx(k + 1));
      }
    }
    // Grazing modes: the columns of u_j and v_j hold the standing waves c and
    // s of the mode, at the entry interface j-1 (far side) and at the exit
    // interface j (near side).
    for (int j = 2; j <= n; ++j)
      for (int p = 1; p <= nord_; ++p) {
        if (!grazing_(p, j)) continue;
        const RcwaStanding in = rcwa_standing(qmode_(p, j), 0.0);
        const RcwaStanding out = rcwa_standing(qmode_(p, j), k0_ * rangethick_(j).real());
        put_column(2 * j - 3, 2 * j - 2, j, p, -in.c);
        put_column(2 * j - 3, 2 * j - 1, j, p, -in.s);
        put_column(2 * j - 2, 2 * j - 2, j, p, -in.hc);
        put_column(2 * j - 2, 2 * j - 1, j, p, -in.hs);
        put_column(2 * j - 1, 2 * j - 2, j, p, out.c);
        put_column(2 * j - 1, 2 * j - 1, j, p, out.s);
        put_column(2 * j, 2 * j - 2, j, p, out.hc);
        put_column(2 * j, 2 * j - 1, j, p, out.hs);
      }
    for (int i = 1; i <= nord_; ++i) {
      sysrhs_(i) = -incampvec_(i);
      sysrhs_(nord_ + i) = -(incampvec_(i) * kzsourcevec_(i));
    }
    double rcond = 1.0;
    const int info = rcwazgesv(nsys_, sysmat_, sysrhs_.data(), &rcond);
    if (info != 0)
      return rcwa_solve_failure("The matching system", info, nsys_, rcond, in_.lamda2(iw),
                                in_.angle2(ia));
    for (int i = 1; i <= nord_; ++i) {
      rtab_(i, ia) = sysrhs_(i);
      ttab_(i, ia) = sysrhs_(nsys_ - nord_ + i);
    }
    return {};
  }

  // Column p of the block (row block rb, column block cb) = W_j(:, p) value.
  void put_column(int rb, int cb, int j, int p, Complex value) {
    const int r0 = (rb - 1) * nord_, c0 = (cb - 1) * nord_;
    for (int r = 1; r <= nord_; ++r) sysmat_(r0 + r, c0 + p) = wmat_(r, p, j) * value;
  }

  // The incident, reflected and transmitted waves on the lateral grid, their
  // fluxes over one period (the trapezoid sum of rcwa_period_weight, as in the
  // emission kernel) and the three tables at wavelength iw.
  void tables(int iw) {
    const Complex I(0.0, 1.0);
    for (int ia = 1; ia <= in_.anglelength; ++ia) {
      for (int p = 1; p <= kGrid; ++p)
        for (int i = 1; i <= nord_; ++i) phase_(i, p) = std::exp(I * in_.xgrid(p) * kxtab_(i, ia));
      Complex finc, fref, ftr;
      for (int p = 1; p <= kGrid; ++p) {
        Complex ei, hi, er, hr, et, ht;
        for (int i = 1; i <= nord_; ++i) {
          const Complex ph = phase_(i, p);
          ei += incamp_(i, ia) * ph;
          hi += incamp_(i, ia) * kzsource_(i, ia) * ph;
          et += ttab_(i, ia) * ph;
          ht += ttab_(i, ia) * kzexit_(i, ia) * ph;
        }
        for (int k = 1; k <= nord_; ++k) {
          Complex u;
          for (int i = 1; i <= nord_; ++i) u += phase_(i, p) * wsourcetab_(i, k, ia);
          er += u * rtab_(k, ia);
          hr += u * qsourcetab_(k, ia) * rtab_(k, ia);
        }
        hi *= k0_;
        hr *= -k0_;
        ht *= k0_;
        const double weight = rcwa_period_weight(p);
        finc += weight * ei * std::conj(hi);
        fref += weight * er * std::conj(hr);
        ftr += weight * et * std::conj(ht);
      }
      const double R = std::abs(fref.real() / finc.real());
      const double T = std::abs(ftr.real() / finc.real());
      res_.reflectance(iw, ia) = R;
      res_.transmittance(iw, ia) = T;
      res_.absorptance(iw, ia) = 1.0 - R - T;
    }
  }

  Side side_;
  std::ostream& out_;
  const RcwaSideInputs& in_;
  RcwaSideOutputs& res_;

  int M_ = 0, s_ = 0, nord_ = 1, nrange_ = 0, nsys_ = 0;
  double k0_ = 0.0;
  Array<Complex, 1> rangeindex_, rangeoxide_, rangedielec_, rangethick_, rangekn_;
  Array<Complex, 2> epsfourier_;
  Array<Complex, 3> epsmat_;
  Array<Complex, 1> kx_;
  Array<Complex, 2> kxtab_;
  Array<Complex, 2> eigwork_, eigvec_;
  Array<Complex, 1> eigval_;
  Array<Complex, 3> wmat_;
  Array<Complex, 2> qmode_, phasefac_;
  Array<int, 2> grazing_;  // (nord, nrange): mode p of local layer j grazes
  Array<Complex, 1> kzexitvec_, kzsourcevec_, incampvec_;
  Array<Complex, 3> wsourcetab_;
  Array<Complex, 2> qsourcetab_, kzexit_, incamp_, kzsource_;
  Array<Complex, 2> sysmat_;
  Array<Complex, 1> sysrhs_;
  Array<Complex, 2> rtab_, ttab_;
  Array<Complex, 2> phase_;
};

}  // namespace

std::vector<int> bott(std::ostream& out, const RcwaSideInputs& in, RcwaSideOutputs& res) {
  return SideKernel(Side::bottom, out, in, res).run();
}

std::vector<int> topp(std::ostream& out, const RcwaSideInputs& in, RcwaSideOutputs& res) {
  return SideKernel(Side::top, out, in, res).run();
}

}  // namespace semitri
