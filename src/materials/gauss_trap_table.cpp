/*
 * Tabulates the thermal occupancy of Gaussian-distributed trap levels by region and answers
 * lookups from that table. gausstrapload has to fill the table before the two lookup functions
 * read it. The width enters in units of kT at the operating temperature, while a lookup scales its
 * energy by the temperature passed in.
 */
#include "materials/gauss_trap_table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "materials/alloy_tables.hpp"
#include "materials/statistics_functions.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

constexpr double kTrapStep = 0.025;
constexpr double kTrapEdge = 249.0;

bool has_table(int type) {
  switch (type) {
    case 1: case 2: case 11: case 12: case 21: case 22: return true;
    default: return false;
  }
}

// Columns 2 and 3 of region r for the width (eV) and degeneracy g.
void occupancy_columns(Array3<double>& tab, int r, double width, double g, double opertemp) {
  // The floor keeps sigma, and with it the sample spacing d, above zero, since both are divisors
  // further down.
  const double floor_width = sp(0.001);
  const double w = width < floor_width ? floor_width : width;
  const double sigma = w / opertemp / kBoltzmannEv;
  const double d = sigma / 100.0;
  constexpr int kFar = 1 << 30;
  // With d a hundredth of sigma the quotient is about 1000, so some 2001 samples cover ten sigma
  // either side whatever the width.
  const int kmin = alloy::trunc_clamped(-10.0 * sigma / d, -kFar, kFar);
  const int kmax = alloy::trunc_clamped(10.0 * sigma / d, -kFar, kFar);
  std::vector<double> xk, wk;
  for (int k = kmin; k <= kmax; ++k) {
    const double x = k * d;
    xk.push_back(x);
    wk.push_back(std::exp(-(x * x) / (2.0 * sigma * sigma)));
  }
  const size_t nk = xk.size();
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= kTrapDosRows; ++i) {
    const double eta = tab(i, 1, r);
    double sum = 0.0;
    for (size_t k = 0; k < nk; ++k) sum += wk[k] / (g * std::exp(xk[k] - eta) + 1.0);
    // The constant is sqrt(2 pi), which makes this a rectangle sum over a Gaussian of unit area.
    tab(i, 2, r) = sum / 2.5066282749176025 / sigma * d;
  }
  const double h = tab(2, 1, r) - tab(1, 1, r);
  // Row 1 has no predecessor and keeps the 0 from the earlier fill.
  for (int i = 2; i <= kTrapDosRows; ++i) tab(i, 3, r) = (tab(i, 2, r) - tab(i - 1, 2, r)) / h;
}

}  // namespace

void gausstrapload(Simulation& sim) {
  const Settings& s = sim.settings;
  Array3<double>& tab = sim.statistics.trapdostab;
  const int n = std::max(0, s.ntotalregion);
  if (!tab.allocated()) tab.allocate(kTrapDosRows, 4, n);
  tab.fill(0.0);
#pragma omp parallel for schedule(static)
  for (int r = 1; r <= n; ++r)
    for (int i = 1; i <= kTrapDosRows; ++i) tab(i, 1, r) = (i - kTrapZeroRow) * kTrapStep;

  // Regions beyond the Gaussian-trap tables (none without the card) have no
  // distribution.
  const int ntyped = std::min(n, s.gtraptype.extent());
  for (int r = 1; r <= ntyped; ++r) {
    const int type = s.gtraptype(r);
    if (!has_table(type)) continue;
    int match = 0;
    for (int j = 1; j < r; ++j) {
      if (s.gtraptype(j) == type && s.gtrapdegen(j, 1) == s.gtrapdegen(r, 1) &&
          s.gtrapwidth(j, 1) == s.gtrapwidth(r, 1)) {
        say(sim.out, "found alloy", r, j);
        match = j;
      }
    }
    // The matched region comes earlier in the loop, so its slice is already complete.
    if (match > 0) {
#pragma omp parallel for schedule(static)
      for (int i = 1; i <= kTrapDosRows; ++i)
        for (int c = 1; c <= 4; ++c) tab(i, c, r) = tab(i, c, match);
    } else {
      occupancy_columns(tab, r, s.gtrapwidth(r, 1), s.gtrapdegen(r, 1), s.opertemp);
    }
  }
}

double trapoccupancy(const Statistics& st, double e, double t, int region) {
  double eta = e / kBoltzmannEv / t;
  if (eta > kTrapEdge) eta = kTrapEdge;
  if (eta < -kTrapEdge) return 0.0;
  if (eta == kTrapEdge) return 1.0;
  // Only -249 <= eta < 249 gets here; the table runs to 250, which leaves 40 spare rows at either
  // end.
  return table_lookup(st.trapdostab, kTrapDosRows, 2, region, eta);
}

double trapoccupancyderiv(const Statistics& st, double e, double t, int region) {
  const double kt = kBoltzmannEv * t;
  const double eta = e / kt;
  if (eta < -kTrapEdge || eta >= kTrapEdge) return 0.0;
  // Column 3 is per unit of eta; the division by kT makes it per eV.
  return table_lookup(st.trapdostab, kTrapDosRows, 3, region, eta) / kt;
}

}  // namespace semitri
