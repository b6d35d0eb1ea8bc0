// The line Schrodinger problems of electrons and holes against analytic
// wells, their symmetry and the end windows that drop unbound states.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "quantum/schrod.hpp"

namespace semitri {
namespace {

constexpr double kNm = 1e-7;                        // cm
const double kKinetic = kHbar2 / kTwoM0 / (kNm * kNm);  // hbar^2 / 2 m0 in eV nm^2

struct Line {
  int n;
  double dx;  // cm
  Array1<double> m, v, e;
  Array2<double> psi;
  int nst = 0;
  Line(int points, double spacing, double mass) : n(points), dx(spacing), m(points), v(points) {
    m.fill(mass);
  }
  // x of point i in nm, from 0.
  double x(int i) const { return (i - 1) * dx / kNm; }
  void profile(const std::function<double(double)>& f) {
    for (int i = 1; i <= n; ++i) v(i) = f(x(i));
  }
  void electrons(int want = 200, int endflag = 1) {
    nst = want;
    schrod(n, m, v, psi, e, nst, dx, endflag);
  }
  void holes(int want = 200, int endflag = 1) {
    nst = want;
    schrod_hole(n, m, v, psi, e, nst, dx, endflag);
  }
};

// The bound levels of a square well of width a (nm), depth v0 (eV) and mass
// m, from k tan(ka/2) = kappa (even) and -k cot(ka/2) = kappa (odd).
std::vector<double> finite_well_levels(double a, double v0, double m) {
  std::vector<double> levels;
  auto f = [&](double e, bool even) {
    const double k = std::sqrt(m * e / kKinetic), kappa = std::sqrt(m * (v0 - e) / kKinetic);
    return even ? k * std::sin(k * a / 2) - kappa * std::cos(k * a / 2)
                : -k * std::cos(k * a / 2) - kappa * std::sin(k * a / 2);
  };
  const int steps = 20000;
  for (bool even : {true, false})
    for (int s = 0; s < steps; ++s) {
      double lo = v0 * s / steps + 1e-15, hi = v0 * (s + 1) / steps - 1e-15;
      if ((f(lo, even) > 0) == (f(hi, even) > 0)) continue;
      for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        ((f(mid, even) > 0) == (f(lo, even) > 0) ? lo : hi) = mid;
      }
      levels.push_back(0.5 * (lo + hi));
    }
  std::sort(levels.begin(), levels.end());
  return levels;
}

// A square well of 10 nm and 0.3 eV in the middle of an 80 nm line: its
// levels, the count 1 + floor(a sqrt(2 m m0 V0) / (pi hbar)), second-order
// convergence in dx, unit norms and orthogonal states.
TEST(Schrod, FiniteSquareWellMatchesTheTranscendentalEquation) {
  const double a = 10.0, v0 = 0.3, mass = 0.067, length = 80.0;
  const std::vector<double> exact = finite_well_levels(a, v0, mass);
  const int count = 1 + static_cast<int>(a * std::sqrt(mass * v0 / kKinetic) / M_PI);
  ASSERT_EQ(static_cast<int>(exact.size()), count);
  std::vector<double> error[2];
  for (int refine = 0; refine < 2; ++refine) {
    const double dx = (refine ? 0.1 : 0.2) * kNm;
    const int n = static_cast<int>(std::lround(length * kNm / dx)) + 1;
    Line l(n, dx, mass);
    // The edges fall halfway between points: the well holds a / dx points.
    const double h = dx / kNm;
    l.profile([&](double x) { return std::abs(x - 40.0 + h / 2) < a / 2 ? 0.0 : v0; });
    l.electrons();
    ASSERT_EQ(l.nst, count);
    for (int k = 1; k <= l.nst; ++k) {
      error[refine].push_back(l.e(k) - exact[k - 1]);
      EXPECT_NEAR(l.e(k), exact[k - 1], 2e-3 * exact[k - 1]) << k;
      if (k > 1) {
        EXPECT_GT(l.e(k), l.e(k - 1));
      }
      for (int j = 1; j <= l.nst; ++j) {
        double dot = 0.0;
        for (int i = 1; i <= n; ++i) dot += l.psi(i, k) * l.psi(i, j) * dx;
        EXPECT_NEAR(dot, k == j ? 1.0 : 0.0, 1e-8) << k << " " << j;
      }
    }
  }
  for (int k = 0; k < count; ++k) {
    const double ratio = error[0][static_cast<size_t>(k)] / error[1][static_cast<size_t>(k)];
    EXPECT_GT(ratio, 3.0) << k;
    EXPECT_LT(ratio, 5.0) << k;
  }
}

// The harmonic oscillator V = (1/2) m w^2 (x - xc)^2 with hbar w = 20 meV:
// E_k = hbar w (k + 1/2).
TEST(Schrod, HarmonicOscillatorLevels) {
  const double mass = 0.067, hw = 0.02;
  const double l2 = 2.0 * kKinetic / (mass * hw);  // oscillator length^2, nm^2
  // 120 nm: the eighth state has no weight left at the ends of the line.
  Line l(1201, 0.1 * kNm, mass);
  l.profile([&](double x) { return 0.5 * hw * (x - 60.0) * (x - 60.0) / l2; });
  l.electrons(8);
  ASSERT_EQ(l.nst, 8);
  for (int k = 1; k <= 8; ++k) EXPECT_NEAR(l.e(k), hw * (k - 0.5), 3e-4 * hw * (k - 0.5)) << k;
}

// A profile symmetric about the middle of the line, with one mass: the
// mirror image of a state is a state of the same energy, so the states are
// even and odd about the middle in turn, from an even ground state up.
TEST(Schrod, SymmetricProfileGivesStatesOfAlternateParity) {
  // 40 nm in 0.25 nm steps, the middle at point 81: a 12 nm well of 0.4 eV
  // with a 0.1 eV step 8 nm wide at its bottom (edges between points). The
  // vectors agree with their mirror images to the accuracy of the
  // eigenvalues, about 1e-7 of their peak.
  Line l(161, 0.25 * kNm, 0.1);
  l.profile([](double x) {
    const double d = std::abs(x - 20.0);
    return d < 4.1 ? 0.1 : d < 6.1 ? 0.0 : 0.4;
  });
  l.electrons();
  ASSERT_GE(l.nst, 3);
  for (int k = 1; k <= l.nst; ++k) {
    const double parity = k % 2 == 1 ? 1.0 : -1.0;
    double peak = 0.0;
    for (int i = 1; i <= l.n; ++i) peak = std::max(peak, std::abs(l.psi(i, k)));
    for (int i = 1; i <= l.n; ++i)
      ASSERT_NEAR(l.psi(l.n + 1 - i, k), parity * l.psi(i, k), 1e-6 * peak) << k << " " << i;
  }
}

// The hole problem of a valence profile is the electron problem of the
// mirrored profile, with the energies negated back: the same states.
TEST(Schrod, HoleStatesMirrorTheElectronStates) {
  Line el(120, 0.25 * kNm, 0.3), hole(120, 0.25 * kNm, 0.3);
  for (int i = 1; i <= 120; ++i) {
    el.m(i) = hole.m(i) = 0.2 + 0.1 * std::sin(0.1 * i);
    const double x = el.x(i);
    // Two wells of different depth in a 1 eV barrier, 1.1 eV below zero.
    el.v(i) = (std::abs(x - 10) < 3 ? 0.0 : std::abs(x - 19) < 2 ? 0.2 : 1.0) - 1.1;
    hole.v(i) = -el.v(i);
  }
  el.electrons();
  hole.holes();
  ASSERT_GT(hole.nst, 2);
  ASSERT_EQ(hole.nst, el.nst);
  for (int k = 1; k <= hole.nst; ++k) {
    EXPECT_EQ(hole.e(k), -el.e(k)) << k;
    if (k > 1) {
      EXPECT_LT(hole.e(k), hole.e(k - 1));  // descending on the electron scale
    }
    for (int i = 1; i <= 120; ++i) EXPECT_EQ(hole.psi(i, k), el.psi(i, k));
  }
}

// Flat profiles have no window; the end windows drop the states that keep
// weight on the first 3 points (endflag 1 only) or on the last 4 points; the
// entry count truncates to the lowest states.
TEST(Schrod, EmptyWindowEndWindowsAndTruncation) {
  Line flat(30, 0.5 * kNm, 0.2);
  flat.profile([](double) { return 0.4; });
  flat.electrons();
  EXPECT_EQ(flat.nst, 0);

  // A well of 6 nm that starts at the first point, or ends at the last one,
  // of a 40 nm line with a 0.5 eV barrier.
  auto well_at = [](bool start) {
    Line l(161, 0.25 * kNm, 0.2);
    l.profile([&](double x) { return (start ? x < 6.0 : x > 34.0) ? 0.0 : 0.5; });
    return l;
  };
  struct Case {
    bool start;
    int endflag;
    bool kept;
  };
  for (const Case c : {Case{true, 1, false}, Case{true, 0, true}, Case{false, 1, false},
                       Case{false, 0, false}}) {
    SCOPED_TRACE(std::string(c.start ? "start" : "end") + " endflag " + std::to_string(c.endflag));
    Line l = well_at(c.start);
    l.electrons(200, c.endflag);
    EXPECT_EQ(l.nst > 0, c.kept);
  }

  Line well(161, 0.25 * kNm, 0.2);
  well.profile([](double x) { return std::abs(x - 20.0) < 5.0 ? 0.0 : 0.5; });
  well.electrons();
  const int all = well.nst;
  ASSERT_GE(all, 3);
  const double e1 = well.e(1), e2 = well.e(2);
  well.electrons(2);
  EXPECT_EQ(well.nst, 2);
  EXPECT_EQ(well.e(1), e1);
  EXPECT_EQ(well.e(2), e2);
  for (int k = 1; k <= 2; ++k) {
    double s = 0.0;
    for (int i = 1; i <= 161; ++i) s += well.psi(i, k) * well.psi(i, k) * well.dx;
    EXPECT_NEAR(s, 1.0, 1e-12);
  }
}

// A hole line like the cross-section of an inverted MOS capacitor: 3 nm of
// oxide, then silicon whose valence edge rises by 0.4 eV over 21 nm into the
// bulk, with a hole well of 6 nm and 0.4 eV on the way. On a 0.4 nm grid the
// heavy-hole band of the grid is only 4u/m = 1.9 eV wide, narrower than the
// window of the line, and the top of that band binds states of its own near
// the oxide (they alternate in sign from point to point). The states kept on
// that grid are the well's, as on a 0.1 nm grid, where the band is 31 eV
// wide and holds nothing of the kind.
TEST(Schrod, StatesOfTheGridBandTopAreDropped) {
  auto valence = [](double x) {
    if (x < 3.0) return -6.0;
    if (std::abs(x - 14.0) < 3.0) return -0.6;
    return -1.2 + 0.4 * (x - 3.0) / 21.0;
  };
  auto states = [&](double step) {
    const int n = static_cast<int>(std::lround(24.0 / step)) + 1;
    Line l(n, step * kNm, 0.49);
    l.profile(valence);
    for (int i = 1; i <= n; ++i)
      if (l.x(i) < 3.0) l.m(i) = 0.5;
    l.holes();
    std::vector<double> e;
    for (int k = 1; k <= l.nst; ++k) e.push_back(l.e(k));
    return std::make_pair(e, grid_band_below_window(n, l.m, l.v, l.dx, -1.0));
  };
  const auto [fine, fine_coarse] = states(0.1);
  const auto [coarse, coarse_coarse] = states(0.4);
  EXPECT_FALSE(fine_coarse);
  EXPECT_TRUE(coarse_coarse);
  ASSERT_GE(fine.size(), 2u);
  ASSERT_EQ(coarse.size(), fine.size());
  for (size_t k = 0; k < fine.size(); ++k) {
    EXPECT_GT(fine[k], -0.8) << k;  // bound in the well, above the bulk edge
    EXPECT_NEAR(coarse[k], fine[k], 0.01) << k;
  }
}

// The other side of the filter: a state of the profile that the grid's band
// top only bounds in part stays. A well 12 nm wide and 0.2 eV deep with a
// notch of 2 nm and 0.5 eV at its centre, mass 1: on a 0.8 nm grid the band
// (4u/m = 0.24 eV) cannot reach the well's levels in the notch, which the
// grid turns into a barrier, so each level decays there above the band top
// about as much as it does below the band bottom in the well's walls. The
// levels are still those of the fine grid.
TEST(Schrod, WellLevelsSplitByAnUnresolvedNotchStay) {
  auto levels = [](double step) {
    const int n = static_cast<int>(std::lround(30.0 / step)) + 1;
    Line l(n, step * kNm, 1.0);
    l.profile([](double x) {
      return std::abs(x - 15.0) < 1.0 ? -0.5 : (std::abs(x - 15.0) < 6.0 ? -0.2 : 0.0);
    });
    l.electrons();
    std::vector<double> e;
    for (int k = 1; k <= l.nst; ++k)
      if (l.e(k) > -0.2) e.push_back(l.e(k));  // the levels above the notch
    return std::make_pair(e, grid_band_below_window(n, l.m, l.v, l.dx, 1.0));
  };
  const auto [fine, fine_coarse] = levels(0.1);
  const auto [coarse, coarse_coarse] = levels(0.8);
  EXPECT_FALSE(fine_coarse);
  EXPECT_TRUE(coarse_coarse);
  ASSERT_EQ(fine.size(), 7u);
  ASSERT_GE(coarse.size(), fine.size());
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(coarse[k], fine[k], 0.01) << k;
}

// spuriousremove with an empty end window keeps every state; it normalises
// each state to sum z^2 dx = 1 and moves the kept ones forward in order.
TEST(Schrod, SpuriousRemoveKeepsOrderAndNormalises) {
  const int n = 10;
  const double dx = 1e-7;
  Array1<double> w(3);
  Array2<double> z(n, 3);
  for (int k = 1; k <= 3; ++k) {
    w(k) = k;
    for (int i = 1; i <= n; ++i) z(i, k) = 1.0;
  }
  // State 2 is confined to the middle and only it survives the windows.
  for (int i = 1; i <= n; ++i) z(i, 2) = (i == 5 || i == 6) ? 1.0 : 0.0;
  Array1<double> w0 = w;
  Array2<double> z0 = z;
  EXPECT_EQ(spuriousremove(w0, 3, n, dx, z0, 0, 1), 3);
  EXPECT_NEAR(z0(1, 1) * z0(1, 1) * dx * n, 1.0, 1e-12);
  EXPECT_EQ(spuriousremove(w, 3, n, dx, z, 3, 1), 1);
  EXPECT_EQ(w(1), 2.0);
  EXPECT_NEAR(z(5, 1), 1.0 / std::sqrt(2.0 * dx), 1e-6);
}

}  // namespace
}  // namespace semitri
