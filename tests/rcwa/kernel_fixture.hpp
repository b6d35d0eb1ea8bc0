// A small layered stack and the argument arrays of the two RCWA kernels,
// with helpers that call them and keep what they return.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/array.hpp"
#include "common/stop.hpp"
#include "rcwa/rcwa_kernels.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace rcwa_test {

using semitri::Array1;
using semitri::Array2;
using semitri::Array3;
using Complex = std::complex<double>;

// Layer l has indices na[l-1], nb[l-1], nc[l-1] at every wavelength.
struct StackCase {
  std::vector<double> lamda{600.0};
  std::vector<double> thickness{200.0, 150.0, 120.0, 180.0, 100.0};
  std::vector<Complex> na{1.5, 1.5, 1.5, 1.5, 1.5};
  std::vector<Complex> nb, nc;  // empty: same as na
  std::vector<int> nz{5, 7, 9, 5, 3};
  std::vector<double> angle{0.0};
  std::vector<Complex> sourceamp{1.0};
  int fourier = 0;
  int cavityend = 3;
  int source = 2;
  double width = 200.0, oxide2 = 300.0, period = 500.0;
  double pi = M_PI;
  double mu0 = 1.2598000433852014e-15;

  int layers() const { return static_cast<int>(thickness.size()); }
  int rows() const {
    int s = 0;
    for (int l = 0; l < layers() - 1; ++l) s += nz[static_cast<size_t>(l)];
    return s;
  }
  // First map row of the source layer, minus one.
  int source_offset() const {
    int s = 0;
    for (int l = 0; l < source - 1; ++l) s += nz[static_cast<size_t>(l)];
    return s;
  }
};

struct KernelResult {
  Array1<double> omega, interfacez, kxangle, mapz, sourcepower, toppower, bottompower, peak;
  double sourcez = 0.0;
  Array3<Complex> eymap, hxmap;
  Array2<double> topemission, bottomemission;
  std::string console;
  int stop_status = -1;  // the status of a stopped run, -1 when it ran through
};

struct KernelArgs {
  int W, L, A, srclen = 1, cavitystart = 2, S;
  Array1<int> sourceposition, nzlayer;
  Array1<double> lamda, k0, thickness, xgrid, angle;
  Array2<Complex> indexa, indexb, indexc;
  Array1<Complex> sourceamp;

  explicit KernelArgs(const StackCase& c)
      : W(static_cast<int>(c.lamda.size())),
        L(c.layers()),
        A(static_cast<int>(c.angle.size())),
        S(c.rows()) {
    sourceposition.allocate(1);
    sourceposition(1) = c.source;
    nzlayer.allocate(L);
    thickness.allocate(L);
    indexa.allocate(L, W);
    indexb.allocate(L, W);
    indexc.allocate(L, W);
    for (int l = 1; l <= L; ++l) {
      const size_t i = static_cast<size_t>(l - 1);
      nzlayer(l) = c.nz[i];
      thickness(l) = c.thickness[i];
      for (int w = 1; w <= W; ++w) {
        indexa(l, w) = c.na[i];
        indexb(l, w) = c.nb.empty() ? c.na[i] : c.nb[i];
        indexc(l, w) = c.nc.empty() ? c.na[i] : c.nc[i];
      }
    }
    lamda.allocate(W);
    k0.allocate(W);
    for (int w = 1; w <= W; ++w) {
      lamda(w) = c.lamda[static_cast<size_t>(w - 1)];
      k0(w) = 2.0 * c.pi / lamda(w);
    }
    xgrid.allocate(201);
    for (int i = 1; i <= 201; ++i) xgrid(i) = (i - 1) * c.period / 200.0 - c.period / 2.0;
    angle.allocate(A);
    sourceamp.allocate(A);
    for (int a = 1; a <= A; ++a) {
      angle(a) = c.angle[static_cast<size_t>(a - 1)];
      sourceamp(a) = c.sourceamp[static_cast<size_t>(a - 1)];
    }
  }

  KernelResult outputs() const {
    KernelResult r;
    r.omega.allocate(W);
    r.interfacez.allocate(L - 1);
    r.kxangle.allocate(A);
    r.mapz.allocate(S);
    r.sourcepower.allocate(W);
    r.toppower.allocate(W);
    r.bottompower.allocate(W);
    r.peak.allocate(W);
    r.eymap.allocate(S, 201, W);
    r.hxmap.allocate(S, 201, W);
    r.topemission.allocate(A, W);
    r.bottomemission.allocate(A, W);
    return r;
  }
};

// The kernels' view of the arguments, for calling the phases of a pass.
inline semitri::RcwaStack make_stack(const KernelArgs& g, const StackCase& c) {
  semitri::RcwaStack st =
      semitri::rcwa_stack_of("TEST", g.W, g.L, g.A, g.sourceposition, g.lamda, g.k0, g.indexa,
                             g.indexb, g.indexc, g.thickness, g.xgrid, c.width, c.oxide2, c.period,
                             c.fourier, c.cavityend, c.pi, g.angle, g.sourceamp, g.nzlayer);
  st.nzs = c.nz[static_cast<size_t>(c.source - 1)];
  st.n = 2 * st.N * (g.L - 1);
  return st;
}

// Runs one kernel call on a console of its own, keeping what it printed and
// the status of a stop.
inline void capture(KernelResult& r, const std::function<void(std::ostream&)>& call) {
  std::ostringstream os;
  try {
    call(os);
  } catch (const semitri::RunStop& stop) {
    r.stop_status = stop.status();
  }
  r.console = os.str();
}

// change, when given, alters the arguments before the call.
inline KernelResult run_co(const StackCase& c,
                           const std::function<void(KernelArgs&)>& change = nullptr) {
  KernelArgs g(c);
  if (change) change(g);
  KernelResult r = g.outputs();
  capture(r, [&](std::ostream& os) {
    semitri::co(os, g.W, g.L, g.srclen, g.A, g.sourceposition, r.omega, g.lamda, g.k0, g.indexa,
                g.thickness, r.interfacez, r.sourcez, g.xgrid, c.width, c.period, r.kxangle,
                c.fourier, g.cavitystart, c.cavityend, c.pi, g.angle, g.sourceamp, g.nzlayer, g.S,
                r.eymap, r.hxmap, r.mapz, g.indexc, r.sourcepower, r.toppower, r.bottompower, c.mu0,
                r.topemission, r.bottomemission, g.indexb, c.oxide2);
  });
  return r;
}

// report: whether the kernel prints the lines of its passes.
inline KernelResult run_peak2(const StackCase& c,
                              const std::function<void(KernelArgs&)>& change = nullptr,
                              bool report = true) {
  KernelArgs g(c);
  if (change) change(g);
  KernelResult r = g.outputs();
  capture(r, [&](std::ostream& os) {
    semitri::peak2(os, g.W, g.L, g.srclen, g.A, g.sourceposition, r.omega, g.lamda, g.k0, g.indexa,
                   g.thickness, r.interfacez, r.sourcez, g.xgrid, c.width, c.period, r.kxangle,
                   c.fourier, g.cavitystart, c.cavityend, c.pi, g.angle, g.sourceamp, g.nzlayer,
                   r.peak, g.indexc, g.indexb, c.oxide2, report);
  });
  return r;
}

}  // namespace rcwa_test
