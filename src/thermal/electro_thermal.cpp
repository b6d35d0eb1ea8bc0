/*
 * Evolves the lattice temperature of one bias point in time and solves the electrical state again
 * when the window has warmed enough or the step count asks for it. Each pass of the loop in
 * electrothermalsolve first decides on a re-solve from the mean left by the step before, then
 * takes one heat step. A re-solve renews the band parameters, iterates Poisson and continuity, and
 * writes a pair of files named by bias and step. The functions share tlattice and devicetemp, so
 * the order of these steps matters.
 */
#include "thermal/electro_thermal.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/bias_point.hpp"
#include "solver/poisson_assembly.hpp"
#include "solver/poisson_newton.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "thermal/device_window.hpp"
#include "thermal/heat_names.hpp"
#include "thermal/heat_solve.hpp"
#include "thermal/heat_time.hpp"
#include "thermal/thermal_dos.hpp"
#include "transport/continuity.hpp"
#include "transport/element_current.hpp"
#include "transport/mobility.hpp"

namespace semitri {

namespace {

constexpr double kResolveRise = 30.0;  // K of window warming that forces a re-solve
constexpr int kMinIterations = 5;      // as the bias-point iteration
constexpr double kTinyCurrent = 1e-99;

const char* kCoarseStepTag =
    "the electro-thermal tag tells bias points apart by 0.1 V (F4.1 and F3.1 fields) and time "
    "steps up to 99999 (I5) only";

// chanavewin holds the left, right, upper and lower limits in places 1 to 4, so y is compared with
// w[4] first. The tests are strict: a node on the border keeps its own temperature.
bool in_channel(const Settings& s, double x, double y) {
  const double* w = s.chanavewin;
  return w[1] < x && x < w[2] && w[4] < y && y < w[3];
}

// A value that is not a number fails the comparison and so stays visible in the file.
double shown_current(double j) { return std::abs(j) < kTinyCurrent ? 0.0 : j; }

void write_tandv(Simulation& sim, const std::string& name) {
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  std::ofstream f = open_result_file(sim.out, name, "result");
  for (int i = 1; i <= m.nnode; ++i)
    if (in_window_strictly(sim.settings, m.xnode(i), m.ynode(i)))
      write_record(f, "(5(ES14.5E3,1X))",
                   {m.xnode(i), m.ynode(i), sys.tlattice(i), sys.potential(i), m.ndens(i)});
  close_result_file(sim.out, f, name, "result");
}

void write_jemu(Simulation& sim, const std::string& name) {
  const Mesh& m = sim.mesh;
  std::ofstream f = open_result_file(sim.out, name, "result");
  for (int e = 1; e <= m.nelem; ++e) {
    if (!in_window_strictly(sim.settings, m.xelem(e), m.yelem(e))) continue;
    const double mux = elementmobility(sim.out, sim.settings, m, e, 1);
    const double muy = elementmobility(sim.out, sim.settings, m, e, 2);
    write_record(f, "(10(ES14.5E3,1X))",
                 {m.xelem(e), m.yelem(e), shown_current(m.elemfield(e, 5)),
                  shown_current(m.elemfield(e, 6)), m.elemfield(e, 1), m.elemfield(e, 2), mux,
                  muy, shown_current(m.elemfield(e, 7)), shown_current(m.elemfield(e, 8))});
  }
  close_result_file(sim.out, f, name, "result");
}

void write_step_files(Simulation& sim, const std::string& tag) {
  const std::string& base = sim.settings.outfilename;
  const std::string tandv = bias_file_name(base, tag, ".TandV");
  const std::string jemu = bias_file_name(base, tag, ".JEMu");
  // One claim covers both files, since their names differ in the ending alone. It has to come
  // before the writing, so that a repeated tag stops the run while the earlier pair is still
  // intact.
  claim_heat_file(sim, tandv, kCoarseStepTag);
  write_tandv(sim, tandv);
  write_jemu(sim, jemu);
}

// The electrical state at the present temperatures. Returns whether the
// last Poisson update met the tolerance, as a bias point is judged.
bool resolve(Simulation& sim, double vd, double vg, double vs, double& err, double& damping,
             double tol) {
  const Settings& s = sim.settings;
  err = 1.0;
  // j is raised before use, so the first update is number 2 and a maxiter of 100 allows 99
  // updates. With a maxiter of 1 or less none is made, and the start error of 1 counts as
  // unconverged for a tol below 1.
  int j = 1;
  while (j < s.maxiter) {
    ++j;
    poissonnewton(sim, j, err, damping);
    if (!std::isfinite(err))
      stop_run(sim.out, {free_line("Error! the Poisson update is not a finite number at "
                                   "iteration", j, "of the electro-thermal re-solve at Vd=", vd,
                                   "Vg=", vg, "Vs=", vs)
                             .substr(1)});
    if (carries_current(sim)) {
      evaluate_carrier_densities(sim);
      ddsolve(sim);
      ddsolvehole(sim);
      calculateej(sim);
    }
    if (j % 500 == 0) writeresults(sim, j, err, vg, vs, vd, 0);
    // j - 1 is the number of updates made, so the earliest exit is at j = 6. A smaller maxiter
    // ends the loop sooner, and the return value then judges the error alone.
    if (std::abs(err) <= tol && j - 1 >= kMinIterations) break;
  }
  return std::abs(err) <= tol;
}

// A re-solve that ended at maxiter: said on the console and counted with the
// bias points that did not converge, so that the run's status tells it.
void report_unconverged_resolve(Simulation& sim, double vd, double vg, double vs, int c,
                                double err) {
  say(sim.out, "Warning: the electro-thermal re-solve at heat step", c, "did not converge in",
      std::max(0, sim.settings.maxiter - 1), "iterations; the last Poisson error is", err);
  sim.state.unconvergedpoints.push_back({vd, vg, vs, std::max(0, sim.settings.maxiter - 1),
                                         "of the re-solve at heat step " + std::to_string(c)});
}

}  // namespace

// The warming test is strict and one-sided: with a reference of 300 K, a mean of 330 K does not
// trigger it, 330.5 K does, and cooling does not. u must not be 0, as the remainder is taken
// first.
bool electrothermal_resolve_due(int c, int u, double mean, double reference) {
  return c % u == 0 || mean - reference > kResolveRise || c == 100 || c == 200 || c == 300 ||
         c == 400;
}

void electrothermalsolve(Simulation& sim, std::string& tag, double vd, double vg, double vs,
                         int& step, double& err, double& damping, double tol) {
  Settings& s = sim.settings;
  Systems& sys = sim.systems;
  const Mesh& m = sim.mesh;
  const int u = heat_save_interval(s);
  sys.tlattice.fill(s.heattinit);
  double mean = s.heattinit, reference = s.heattinit;
  step = 0;
  tag = electrothermal_tag(vd, vg, vs, step);
  // The step 0 pair shows the uniform start temperature beside the potential left by the bias
  // point, as no re-solve has run yet.
  write_step_files(sim, tag);
  step = 1;
  for (int c = 1; c <= s.heatnsteps; ++c) {
    step = c;
    if (electrothermal_resolve_due(c, u, mean, reference)) {
      s.devicetemp = mean;
      reference = mean;
      if (s.usechannelavet)
        for (int i = 1; i <= m.nnode; ++i) {
          // The electrical solve sees a flat channel at the window mean, but the heat equation
          // must go on from the real profile. The field is therefore saved here and put back after
          // the re-solve, before the files are written.
          sys.tlatticesave(i) = sys.tlattice(i);
          if (in_channel(s, m.xnode(i), m.ynode(i))) sys.tlattice(i) = mean;
        }
      // The band parameters of the temperatures the electrical state is
      // solved at: a re-solve before the first heat step would otherwise see
      // those of the bias point's temperatures.
      element_temperatures(sim);
      updatethermaldos(sim);
      tag = electrothermal_tag(vd, vg, vs, c);
      if (!resolve(sim, vd, vg, vs, err, damping, tol))
        report_unconverged_resolve(sim, vd, vg, vs, c, err);
      if (s.usechannelavet)
        for (int i = 1; i <= m.nnode; ++i) sys.tlattice(i) = sys.tlatticesave(i);
      write_step_files(sim, tag);
    }
    heattimestep(sim, vd, vg, vs, c * s.heattstep, mean, err);
  }
  step = s.heatnsteps + 1;
  sim.thermal.heatfactors.release();
}

void electrothermal_after_point(Simulation& sim, double vd, double vg, double vs) {
  std::string tag;
  int step = 0;
  electrothermalsolve(sim, tag, vd, vg, vs, step, sim.state.error, sim.state.damping,
                      sim.settings.convtol);
}

// Unlike the re-solve in electrothermalsolve, this overwrites the channel nodes without saving
// them.
void channelaveraget(Simulation& sim) {
  const Settings& s = sim.settings;
  if (!s.usechannelavet) return;
  const Mesh& m = sim.mesh;
  Systems& sys = sim.systems;
  for (int i = 1; i <= m.nnode; ++i)
    if (in_channel(s, m.xnode(i), m.ynode(i))) sys.tlattice(i) = s.devicetemp;
  element_temperatures(sim);
  updatethermaldos(sim);
}

}  // namespace semitri
