// The segment driver of the transient: the time segments of the deck in
// order, each with its step length, waveform and target contact; per step
// the new contact voltage and light level, one implicit time step, the
// region sums, one row of ".timesum.timeiv", one console line and, at the
// save interval, a snapshot of every node quantity.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/linear_solve.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"
#include "solver/result_names.hpp"
#include "solver/results_fields.hpp"
#include "transient/transient.hpp"

namespace semitri {

namespace {

// The oscillation of a time step beyond the stability limit of the explicit
// space charge. The charge q of a region of relaxation time tau follows
// q_new = q - (dt / 2 tau) (q + q_prev) (the Poisson potential lags one step
// behind the charge, and the trapezoidal rule averages the fluxes of two
// levels), whose roots are complex of modulus sqrt(dt / 2 tau) up to
// dt = 11.7 tau (one real root lies below -1 beyond it): past dt = 2 tau the
// terminal currents swing around their mean with a period of four steps,
// falling to two as the step grows. A current oscillates when, over the last kSwingWindow steps, it
// changed its sign at least kSwingSigns times and strayed from its mean by
// more than kSwingFactor times the mean, at kSwingSteps steps in a row. A
// swing below kSwingShare of the largest terminal current of the window does
// not count: the gate current of an insulated gate, some 1e-40 A, flips its
// sign from step to step beside source currents of 1e-7 A in runs that go
// on smoothly.
constexpr int kSwingWindow = 8;
constexpr int kSwingSigns = 3;
constexpr double kSwingFactor = 10.0;
constexpr int kSwingSteps = 4;
constexpr double kSwingShare = 1e-6;

// One terminal's net current over the steps of a segment.
struct SwingWatch {
  const char* name;
  double values[kSwingWindow] = {};
  int count = 0;   // steps taken
  int run = 0;     // steps in a row that showed the swing
  int signs = 0;   // sign changes in the window of the last step
  double mean = 0.0, swing = 0.0;
  // Takes the current of a step.
  void take(double now) {
    values[count % kSwingWindow] = now;
    ++count;
  }
  // The largest magnitude of the window.
  double largest() const {
    double a = 0.0;
    for (const double v : values) a = std::max(a, std::abs(v));
    return a;
  }
  // True once the current has swung, by more than floor, kSwingSteps steps
  // in a row.
  bool swung(double floor) {
    if (count < kSwingWindow) return false;
    signs = 0;
    mean = 0.0;
    swing = 0.0;
    for (int j = 0; j < kSwingWindow; ++j) {
      const double v = values[(count + j) % kSwingWindow];
      mean += v / kSwingWindow;
      if (j > 0 && v * values[(count + j - 1) % kSwingWindow] < 0.0) ++signs;
    }
    for (const double v : values) swing = std::max(swing, std::abs(v - mean));
    const bool now = signs >= kSwingSigns && swing > kSwingFactor * std::abs(mean) && swing > floor;
    run = now ? run + 1 : 0;
    return run >= kSwingSteps;
  }
};

std::string rtrim(std::string s) {
  const size_t end = s.find_last_not_of(' ');
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

double region_total(const Settings& s, const Array1<double>& win, const Array1<double>& reg) {
  const Array1<double>& t = s.assignsumrange ? win : reg;
  double sum = 0.0;
  for (int r = 1; r <= std::min(s.ntotalregion, t.extent()); ++r) sum += t(r);
  return sum;
}

void write_timesum_row(std::ostream& f, const Simulation& sim, double t) {
  const Settings& s = sim.settings;
  const State& st = sim.state;
  const TransientState& tr = sim.transient;
  write_record(f, "(3(ES17.8E3,1X),20(ES14.5E3,1X))",
               {tr.timevgate, tr.timevdrain, tr.timevsource, st.curngate, st.curndrain,
                st.curnsource, st.curpgate, st.curpdrain, st.curpsource, t,
                s.timesegdt(tr.itimeseg), s.devicetemp,
                region_total(s, s.winsumrad, s.regsumrad),
                region_total(s, s.winsumsrh, s.regsumsrh),
                region_total(s, s.winsumauger, s.regsumauger),
                region_total(s, s.winsumgen, s.regsumgen) * s.lightscale});
}

void write_snapshot(Simulation& sim, const std::string& name) {
  const Settings& s = sim.settings;
  const Mesh& m = sim.mesh;
  const Systems& sys = sim.systems;
  const double vs = s.vshift;
  const Array1<double>& trap = s.timewithtrapdetrap ? m.trapocc : m.trapoccsave;
  std::ofstream f = open_result_file(sim.out, name, "result");
  for (int i = 1; i <= m.nnode; ++i)
    write_record(f, "(2(ES16.8,1X),19(ES14.5E3,1X),1(I10,1X))",
                 {m.xnode(i), m.ynode(i), sys.potential(i) + vs, sys.poisupdate(i), m.ndens(i),
                  m.pdens(i), m.iondop(i), m.dopextra(i), sys.efn(i) + vs, sys.efp(i) + vs,
                  trap(i), m.ratenode(i, 4) * s.lightscale, m.ratenode(i, 1), m.ratenode(i, 2),
                  m.ratenode(i, 3), sys.tlattice(i), sys.potential(i) + vs - m.gapnode(i),
                  sys.landpotn(i) + vs, sys.landpothh(i) + vs, sys.landpotlh(i) + vs,
                  sys.excitondens(i), m.noderegion(i)});
  close_result_file(sim.out, f, name, "result");
}

}  // namespace

double resolution_step(double t) {
  const double a = std::abs(t);
  return std::nextafter(a, std::numeric_limits<double>::infinity()) - a;
}

bool segment_waveform(const Settings& s, int k, double t, double prev, double& value,
                      double& lightscale) {
  const double theta = ((t * kTwoPiSingle) * s.timesegfreq(k)) + s.timesegphase(k);
  const double offset = s.timesegoffset(k), amp = s.timesegamp(k);
  switch (s.timesegwave(k)) {
    case 1:
      value = offset;
      return false;
    case 2:
      value = offset + 0.5 * amp * std::sin(theta);
      return false;
    case 3:
      value = offset + amp * (std::trunc(0.5 * std::sin(theta) + 1.0) - 0.5);
      return false;
    case 4:
      value = offset;
      lightscale = 0.0;
      return true;
    case 5:
    case 7:
      value = offset;
      lightscale = 0.5 * std::cos(theta) + 0.5;
      return false;
    case 6:
    case 8:
      value = offset;
      lightscale = std::round(0.5 * std::cos(theta) + 0.5);
      return false;
    default:
      value = prev;
      return false;
  }
}

std::string snapshot_piece(int n, double t) {
  int digits = 1;
  for (int v = n; v >= 10; v /= 10) ++digits;
  const std::string layout = "(I" + std::to_string(digits) + ",'.',ES11.5)";
  std::string piece = format_record(layout, {n, t});
  while (!piece.empty() && (piece.back() == '\n' || piece.back() == ' ')) piece.pop_back();
  return piece;
}

void sumregions(Simulation& sim) { fill_region_sums(sim); }

void start_transient_state(Simulation& sim) {
  const Mesh& m = sim.mesh;
  TransientState& tr = sim.transient;
  const int nn = m.totalnode;
  for (Array1<double>* a : {&tr.potentialprev, &tr.efiterprev, &tr.landshiftnprev,
                            &tr.landshifthhprev, &tr.landshiftlhprev})
    a->allocate(nn);
  tr.timematval.allocate(sim.systems.sprselectron.len);
  tr.timevdrain = sim.settings.vdrain;
  tr.timevgate = sim.state.vgate;
  tr.timevsource = sim.settings.vsource;
  tr.fillvdrain = tr.timevdrain;
  tr.fillvgate = tr.timevgate;
  tr.fillvsource = tr.timevsource;
  tr.itimeseg = 0;
  tr.innerpasses = 0;
  tr.segmentlimit = 0.0;
  tr.recomb.clear();
  tr.lumpedn.clear();
  tr.lumpedp.clear();
  tr.heatedn = HeatedRows();
  tr.heatedp = HeatedRows();
  sim.mesh.trapoccsave = sim.mesh.trapocc;
}

void transientsolve(Simulation& sim) {
  Settings& s = sim.settings;
  TransientState& tr = sim.transient;
  start_transient_state(sim);
  const std::string tag = rtrim(sim.state.biastag);
  const std::string sumname = bias_file_name(s.outfilename, tag, ".timesum.timeiv");
  std::ofstream sum = open_result_file(sim.out, sumname, "result");

  double t = 0.0, end = 0.0, value = 0.0;
  int step = 0, snapshot = 0;
  for (int k = 1; k <= s.ntimeseg; ++k) {
    end += s.timesegdur(k);
    if (end < t) continue;
    tr.itimeseg = k;
    const double dt = s.timesegdt(k);
    // The stability limit of the explicit space charge from the densities
    // the segment starts from; each step refreshes it from its own start.
    tr.chargelimit = explicit_charge_limit(sim);
    tr.segmentlimit = tr.chargelimit;
    bool warned = false;
    const auto warn_limit = [&] {
      if (warned || !(dt > tr.chargelimit)) return;
      warned = true;
      tr.segmentlimit = tr.chargelimit;
      say(sim.out, "Warning! the time step " + free_item(dt) + " s of segment " +
                       std::to_string(k) + " exceeds " + free_item(tr.chargelimit) +
                       " s, the stability limit of the explicit space charge of the Poisson "
                       "step (twice the shortest dielectric relaxation time of the device): "
                       "the steps oscillate with a growing amplitude, unless the triangles "
                       "that set it lie in a thin inversion or accumulation layer, which may "
                       "stand longer steps");
    };
    warn_limit();
    SwingWatch watch[] = {{"gate"}, {"drain"}, {"source"}};
    do {
      // A step below the resolution of the time would repeat the time
      // without end (the deck reader refuses such segments; the time
      // reached after an overshoot may still be coarser).
      if (std::abs(dt) >= sp(1e-30) && t + dt == t)
        stop_run(sim.out,
                 {"Error! the time step " + free_item(dt) + " s of segment " + std::to_string(k) +
                      " does not advance the time " + free_item(t) +
                      " s: it is below the resolution of the time there",
                  "Use a time step of at least " + free_item(resolution_step(t)) +
                      " s for the segment"});
      t += dt;
      if (segment_waveform(s, k, t, value, value, s.lightscale))
        say(sim.out, end, s.timesegdur(k), 0.0);
      switch (s.timesegtarget(k)) {
        case 2: case 21: tr.timevgate = value; break;
        case 3: tr.timevsource = value; break;
        case 4: tr.timevdrain = value; break;
        default: break;
      }
      ++step;
      timesolve(sim, step);
      sumregions(sim);
      write_timesum_row(sum, sim, t);
      if (!sum) stop_run(sim.out, {"Error! Cannot write the result file " + sumname});
      const State& st = sim.state;
      write_record(sim.out,
                   "('The step  is ',I8,', time is ',ES14.6,', Vg=',ES12.4,', Vd=',ES12.4,"
                   "', Vs=',ES11.3,', JG=',ES10.3,', JD=',ES11.3,', JS=',ES11.3)",
                   {step, t, tr.timevgate, tr.timevdrain, tr.timevsource,
                    st.curngate - st.curpgate, st.curndrain - st.curpdrain,
                    st.curnsource - st.curpsource});
      if (s.savetimestep2d && s.savetimestep >= 1 && step % s.savetimestep == 0) {
        ++snapshot;
        write_snapshot(sim, bias_file_name(s.outfilename, tag,
                                           ".time_" + snapshot_piece(snapshot, t) + ".time.fet"));
      }
      warn_limit();
      // Beyond the stability limit the currents swing from step to step;
      // the run stops once they do, with the row of the step written.
      const double current[] = {st.curngate - st.curpgate, st.curndrain - st.curpdrain,
                                st.curnsource - st.curpsource};
      double largest = 0.0;
      for (int c = 0; c < 3; ++c) {
        watch[c].take(current[c]);
        largest = std::max(largest, watch[c].largest());
      }
      for (int c = 0; c < 3; ++c) {
        if (!watch[c].swung(kSwingShare * largest) || !(dt > tr.chargelimit)) continue;
        sum.flush();
        stop_run(sim.out,
                 {"Error! the transient oscillates: the " + std::string(watch[c].name) +
                      " current changed its sign " + std::to_string(watch[c].signs) +
                      " times in the last " + std::to_string(kSwingWindow) +
                      " steps, swinging by up to " + free_item(watch[c].swing) +
                      " A around its mean of " + free_item(watch[c].mean) + " A, in time step " +
                      std::to_string(step) + " of segment " + std::to_string(k),
                  "The time step " + free_item(dt) + " s exceeds " + free_item(tr.segmentlimit) +
                      " s, the stability limit of the explicit space charge of the Poisson "
                      "step (twice the shortest dielectric relaxation time of the device); use "
                      "a time step below it"});
      }
      if (std::abs(dt) < sp(1e-30)) {
        say(sim.out, "dt=0, program stop", k, dt);
        stop_run(sim.out, {"Error in $solvetimestep2D: segment " + std::to_string(k) +
                           " has no time step"},
                 1);
      }
    } while (end >= t);
  }
  tr.segmentlimit = 0.0;
  close_result_file(sim.out, sum, sumname, "result");
  int status = 0;
  solvelinearsystem(sim, 83, status);
  tr.potentialprev.deallocate();
}

}  // namespace semitri
