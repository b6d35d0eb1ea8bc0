// One call of the RCWA emission kernel on a 10-layer stack (top half-space,
// five patterned layers, three uniform layers, bottom half-space), one
// wavelength and one angle, so the time is the time per wavelength and
// angle, for Fourier orders M = 10, 20 and 40 (N = 2M+1 = 21, 41, 81 orders;
// boundary system of order 2N(L-1) = 378, 738, 1458).
//
//   Rcwa/Co       the whole kernel call
//   Rcwa/Eigen    the five layer eigen decompositions of the pass
//   Rcwa/Solve    the dense solve of the pass's boundary system
//
// Dense LU and eigen decompositions cost N^3: doubling N should multiply each
// figure by about 8.
#include <benchmark/benchmark.h>

#include <sstream>

#include "../tests/rcwa/kernel_fixture.hpp"
#include "rcwa/rcwa_stack.hpp"

namespace semitri {
namespace {

rcwa_test::StackCase ten_layers(int m) {
  rcwa_test::StackCase c;
  c.thickness = {200.0, 120.0, 150.0, 100.0, 180.0, 90.0, 140.0, 110.0, 160.0, 200.0};
  c.na = {1.0, 3.4, 2.4, 3.4, 2.0, 3.4, 1.45, 2.2, 1.6, 1.5};
  c.nb = {1.0, 1.5, 1.6, Complex(2.0, 0.01), 1.5, 1.7, 1.45, 2.2, 1.6, 1.5};
  c.nc = {1.0, 1.0, 1.2, 1.0, Complex(1.3, 0.02), 1.0, 1.45, 2.2, 1.6, 1.5};
  c.nz = {5, 6, 8, 5, 9, 5, 7, 6, 8, 0};
  c.cavityend = 6;
  c.source = 3;
  c.fourier = m;
  c.angle = {14.0};
  c.sourceamp = {1.0};
  return c;
}

void co_call(benchmark::State& state) {
  const rcwa_test::StackCase c = ten_layers(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto r = rcwa_test::run_co(c);
    benchmark::DoNotOptimize(r.toppower(1));
  }
  state.counters["N"] = 2 * c.fourier + 1;
  state.counters["n"] = 2 * (2 * c.fourier + 1) * (c.layers() - 1);
}

// One pass set up to its boundary system.
struct PassFixture {
  rcwa_test::StackCase c;
  rcwa_test::KernelArgs g;
  RcwaStack st;
  RcwaWork wk;
  Array1<double> omega, interfacez, kxangle;
  double sourcez = 0.0;
  std::ostringstream os;
  explicit PassFixture(int m)
      : c(ten_layers(m)),
        g(c),
        st(rcwa_test::make_stack(g, c)),
        wk(st),
        omega(1),
        interfacez(g.L - 1),
        kxangle(1) {
    rcwa_interface_depths(st, wk);
    rcwa_wavelength_setup(st, 1, wk, omega, interfacez, sourcez, kxangle);
    rcwa_pass_modes(st, 1, 1, kxangle(1), wk);
    rcwa_assemble(st, wk);
  }
};

void eigen_decompositions(benchmark::State& state) {
  PassFixture f(static_cast<int>(state.range(0)));
  const int N = f.st.N;
  for (auto _ : state) {
    for (int j = 2; j <= f.st.C; ++j) {
      for (int col = 1; col <= N; ++col)
        for (int r = 1; r <= N; ++r) f.wk.eigwork(r, col) = f.wk.epsmat(r, col, j);
      for (int r = 1; r <= N; ++r) f.wk.eigwork(r, r) -= f.wk.kx2(r);
      benchmark::DoNotOptimize(rcwazgeev(f.wk.eigwork, f.st.M, f.wk.eigvecwork, f.wk.eigvalwork));
    }
  }
}

void system_solve(benchmark::State& state) {
  PassFixture f(static_cast<int>(state.range(0)));
  const Array2<Complex> matrix = f.wk.sysmat;
  const Array1<Complex> rhs = f.wk.sysrhs;
  for (auto _ : state) {
    f.wk.sysmat = matrix;
    f.wk.sysrhs = rhs;
    benchmark::DoNotOptimize(rcwazgesv(f.st.n, f.wk.sysmat, f.wk.sysrhs.data()));
  }
}

BENCHMARK(co_call)->Name("Rcwa/Co")->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(eigen_decompositions)
    ->Name("Rcwa/Eigen")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(system_solve)
    ->Name("Rcwa/Solve")
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace semitri

BENCHMARK_MAIN();
