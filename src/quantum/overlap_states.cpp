// Electron-hole overlaps of the bound states: normalisation of every state
// by the vertex rule, quasi-Fermi level averages, overlap integrals and the
// files of normalised states.
#include <cmath>
#include <vector>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "quantum/bound_state.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"

namespace semitri {

namespace {

// Integral of w f g over the mesh by the vertex rule (w = 1 when null): each
// triangle adds A/3 times the sum of (w f g) at its three vertices, in
// triangle order.
double vertex_integral(const Mesh& mesh, const double* f, const double* g,
                       const double* w = nullptr) {
  double sum = 0.0;
  for (int e = 1; e <= mesh.nelem; ++e) {
    double t = 0.0;
    for (int v = 1; v <= 3; ++v) {
      const int i = mesh.elemnode(v, e) - 1;
      t += (w ? w[i] : 1.0) * f[i] * g[i];
    }
    sum += mesh.elemarea(e) / 3.0 * t;
  }
  return sum;
}

// Normalises columns 1..count of w to unit integral of psi^2 and sets
// level(k) to the integral of fermi psi^2 over that of psi^2. A column
// whose norm is zero or not finite holds no state: it is set to zero, its
// level to 0, and reported in bad.
void normalise(const Mesh& mesh, const Array1<double>& fermi, Array2<double>& w, int count,
               Array1<double>& level, std::vector<char>& bad) {
  const int n = w.extent(1);
  bad.assign(static_cast<size_t>(count > 0 ? count : 0), 0);
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= count; ++k) {
    double* psi = w.ptr(1, k);
    const double norm = vertex_integral(mesh, psi, psi);
    const double avg = vertex_integral(mesh, psi, psi, fermi.data());
    if (!(norm > 0.0) || !std::isfinite(norm) || !std::isfinite(avg)) {
      for (int i = 0; i < n; ++i) psi[i] = 0.0;
      level(k) = 0.0;
      bad[k - 1] = 1;
      continue;
    }
    const double f = 1.0 / std::sqrt(norm);
    for (int i = 0; i < n; ++i) psi[i] *= f;
    level(k) = avg / norm;
  }
}

void report_bad(std::ostream& out, const std::vector<char>& bad, const char* kind) {
  for (size_t k = 0; k < bad.size(); ++k)
    if (bad[k])
      say(out, "Warning!", kind, "state", static_cast<int>(k + 1),
          "has no norm: it is written as zeros");
}

}  // namespace

void calculateelspec(Simulation& sim) {
  const Mesh& mesh = sim.mesh;
  BoundStates& bs = sim.boundstates;
  const Systems& sys = sim.systems;
  const int n = sys.sprselectron.n;
  const int nel = bs.nelfound, nho = bs.nholefound;
  bs.efnstate.fill(0.0);
  bs.efpstate.fill(0.0);
  std::vector<char> badel, badho;
  normalise(mesh, sys.efn, bs.wavel, nel, bs.efnstate, badel);
  normalise(mesh, sys.efp, bs.wavhole, nho, bs.efpstate, badho);
  report_bad(sim.out, badel, "electron");
  report_bad(sim.out, badho, "hole");
  bs.ehoverlap.fill(0.0);
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= nel; ++k)
    for (int l = 1; l <= nho; ++l)
      bs.ehoverlap(k, l) = vertex_integral(mesh, bs.wavel.ptr(1, k), bs.wavhole.ptr(1, l));

  const std::string overlap_name = bound_state_file(sim, ".Eigen-overlap");
  const std::string wv_name = bound_state_file(sim, ".wv");
  const std::string wvp_name = bound_state_file(sim, ".wvP");
  std::ofstream fo = open_result_file(sim.out, overlap_name, "result");
  std::ofstream fw = open_result_file(sim.out, wv_name, "result");
  std::ofstream fp = open_result_file(sim.out, wvp_name, "result");
  for (int k = 1; k <= nel; ++k)
    for (int l = 1; l <= nho; ++l)
      write_record(fo, "(I4,1X,I4,1X,5(ES14.5E3,1X))",
                   {k, l, bs.eigenel(k), bs.eigenhole(l), bs.efnstate(k), bs.efpstate(l),
                    std::abs(bs.ehoverlap(k, l))});
  std::vector<FmtValue> row;
  for (int i = 1; i <= n; ++i) {
    row.clear();
    for (int k = 1; k <= nel; ++k) row.emplace_back(bs.wavel(i, k));
    write_record(fw, "(101(ES14.5E3,1X))", row);
    row.clear();
    for (int l = 1; l <= nho; ++l) row.emplace_back(bs.wavhole(i, l));
    write_record(fp, "(101(ES14.5E3,1X))", row);
  }
  close_result_file(sim.out, fo, overlap_name, "result");
  close_result_file(sim.out, fw, wv_name, "result");
  close_result_file(sim.out, fp, wvp_name, "result");
}

}  // namespace semitri
