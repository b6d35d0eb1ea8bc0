// The start-up build of the Fermi-Dirac table: the plain slice, the loop
// over the regions' alloy types with the reuse of equal materials, and the
// rules that the region builds share.
#include "materials/fermi_table.hpp"

#include <algorithm>
#include <cmath>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/fermi_integral.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace alloy {

double row_step(const Array3<double>& tab) { return tab(2, 1, 0) - tab(1, 1, 0); }

void energy_column(Array3<double>& tab, int slice) {
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i) tab(i, 1, slice) = tab(i, 1, 0);
}

void empty_slice(Array3<double>& tab, int slice) {
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i) {
    tab(i, 1, slice) = tab(i, 1, 0);
    tab(i, 2, slice) = 0.0;
    tab(i, 3, slice) = 0.0;
    tab(i, 4, slice) = 0.0;
  }
}

void ratio_column(Array3<double>& tab, int slice) {
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i)
    tab(i, 4, slice) = tab(i, 2, slice) * kTwoOverSqrtPi / std::exp(tab(i, 1, slice));
}

void central_difference(Array3<double>& tab, int slice, double h) {
#pragma omp parallel for schedule(static)
  for (int i = 2; i <= kFermiRows - 1; ++i)
    tab(i, 3, slice) = (tab(i + 1, 2, slice) - tab(i - 1, 2, slice)) / h * 0.5;
  tab(1, 3, slice) = tab(2, 3, slice);
  tab(kFermiRows, 3, slice) = tab(kFermiRows - 1, 3, slice);
}

void backward_difference(Array3<double>& tab, int slice, double h) {
#pragma omp parallel for schedule(static)
  for (int i = 2; i <= kFermiRows; ++i)
    tab(i, 3, slice) = (tab(i, 2, slice) - tab(i - 1, 2, slice)) / h;
  tab(1, 3, slice) = tab(2, 3, slice);
}

void copy_slice(Array3<double>& tab, int from, int to) {
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kFermiRows; ++i)
    for (int c = 1; c <= 4; ++c) tab(i, c, to) = tab(i, c, from);
}

int trunc_clamped(double q, int lo, int hi) {
  if (!(q > lo)) return lo;
  if (!(q < hi)) return hi;
  return std::clamp(static_cast<int>(q), lo, hi);
}

double band_factor(double mass, double t) {
  const double g = 4.899317527370169e-20 * t / 2.722047104785824e-30;
  return mass * (std::sqrt(g) * g + std::sqrt(g) * g);
}

double subband_occupation(double x) {
  if (x <= -20.0) return std::exp(x);
  // ln(e^x + 1) = x + ln(1 + e^-x), the second form where e^x overflows.
  if (x > 700.0) return x + std::log1p(std::exp(-x));
  return std::log(std::exp(x) + 1.0);
}

}  // namespace alloy

namespace {

// The last earlier region whose alloy material equals that of region r (same
// type, the type's values and the masses it compares), 0 for none; prints
// " found alloy r k" for every match.
int found_alloy(const Settings& s, int r, std::ostream& os) {
  const int type = s.alloytype(r);
  int npar = 0, mass_lo = 1, mass_hi = 4;
  switch (type) {
    case 11: case 13: npar = 3; mass_lo = 1; mass_hi = 2; break;
    case 21: case 23: npar = 3; mass_lo = 3; mass_hi = 4; break;
    case 31: case 33: npar = 6; break;
    case 41: npar = 8; break;
    default: return 0;
  }
  int match = 0;
  for (int k = 1; k < r; ++k) {
    if (s.alloytype(k) != type) continue;
    bool same = true;
    for (int j = 1; j <= npar && same; ++j) same = s.alloypar(j, k) == s.alloypar(j, r);
    for (int m = mass_lo; m <= mass_hi && same; ++m) same = s.effmass(m, k) == s.effmass(m, r);
    if (same) {
      say(os, "found alloy", r, k);
      match = k;
    }
  }
  return match;
}

// Region r takes the slices that its type builds from region k.
void reuse_region(const Settings& s, int r, int k, Array3<double>& tab) {
  const int n = s.ntotalregion;
  const int type = s.alloytype(r);
  const bool electrons = type != 21 && type != 23;
  const bool holes = type != 11 && type != 13;
  if (electrons)
    alloy::copy_slice(tab, k, r);
  else
    alloy::empty_slice(tab, r);
  if (holes)
    alloy::copy_slice(tab, n + k, n + r);
  else
    alloy::empty_slice(tab, n + r);
}

}  // namespace

void build_plain_fermi_slice(Array3<double>& tab, std::ostream& os) {
  Array2<int> status(3, kFermiRows);
#pragma omp parallel
  {
    FermiIntegralWork work;  // one set of work arrays per thread
    // Rows above eta = -40 cost several times more than the closed form
    // below, so small chunks spread them over the threads.
#pragma omp for schedule(static, 64)
    for (int i = 1; i <= kFermiRows; ++i) {
      const double eta = fermi_row_eta(i);
      tab(i, 1, 0) = eta;
      if (eta >= -40.0) {
        double f = 0.0, df = 0.0;
        const auto st = fermiintegral(eta, f, df, work, nullptr);
        for (int k = 0; k < 3; ++k) status(k + 1, i) = st[k];
        tab(i, 2, 0) = f;
        tab(i, 3, 0) = df;
      } else {
        const double f = std::exp(eta) * 0.8862269254527579;
        tab(i, 2, 0) = f;
        tab(i, 3, 0) = f;
      }
      tab(i, 4, 0) = tab(i, 2, 0) * 1.1283791670955126 / std::exp(tab(i, 1, 0));
    }
  }
  for (int i = 1; i <= kFermiRows; ++i)
    for (int k = 1; k <= 3; ++k)
      if (status(k, i) != 0)
        say(os, "Exitting with error set to ", status(k, i), " with level ",
            status(k, i) == 6 ? 1 : 0);
}

void build_alloy_slices(const Settings& s, Array3<double>& tab, std::ostream& os) {
  const int n = s.ntotalregion;
  for (int r = 1; r <= n; ++r) {
    switch (s.alloytype(r)) {
      case 2: case 3:
        alloy::build_band_profile(s, r, tab);
        break;
      case 11: case 13: case 21: case 23: case 31: case 33:
        if (const int k = found_alloy(s, r, os); k > 0)
          reuse_region(s, r, k, tab);
        else
          alloy::build_band_tail(s, r, tab, os);
        break;
      case 41:
        if (const int k = found_alloy(s, r, os); k > 0)
          reuse_region(s, r, k, tab);
        else
          alloy::build_quantum_well(s, r, tab, os);
        break;
      default:
        alloy::empty_slice(tab, r);
        alloy::empty_slice(tab, n + r);
        break;
    }
  }
}

void fermiintegrandload(Simulation& sim) {
  const Settings& s = sim.settings;
  Array3<double>& tab = sim.statistics.fermitab;
  const bool alloy = s.doealloyfluc && s.ntotalregion >= 1;
  const int top_slice = alloy ? 2 * s.ntotalregion : 0;
  if (!tab.allocated() || tab.extent(1) != kFermiRows || tab.extent(2) != 4 ||
      tab.lbound(3) != 0 || tab.ubound(3) < top_slice) {
    say(sim.out, "Error, ferm array is not decleared");
    stop_run(1);
  }
  say(sim.out, "Load Fermi Table");
  // Under Boltzmann statistics every statistics function takes its closed
  // form and no stage reads the plain slice, so it is not built.
  if (!s.iffermiboltzman || alloy) build_plain_fermi_slice(tab, sim.out);
  say(sim.out, "End Loading Fermi table");
  if (alloy) build_alloy_slices(s, tab, sim.out);
}

}  // namespace semitri
