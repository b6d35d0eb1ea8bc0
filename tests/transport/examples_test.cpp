// End-to-end runs of the biased examples: the resistor's drain current
// against q mu N W V / L times the discretisation factor of the exponential
// fitting, the pn diode's forward characteristic (ideality 1, short-diode
// saturation current) and reverse saturation, and the MOSFET's transfer and
// output characteristics with Kirchhoff's law at every point. Each runs the
// program on the example's deck in a scratch folder, with Boltzmann
// statistics and no recombination, and reads the ".iv" summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/constants.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

const double kT = kBoltzmannEv * 300.0;
const double kQ = kElementaryCharge;

// ".iv" columns.
enum { Vg, Vd, Vs, Jng, Jnd, Jns, Jpg, Jpd, Jps, Error, MaxT, AverageT, Count };

using test::table_of;

// Runs one deck of an example folder in the scratch folder; returns the
// rows of its ".iv" file.
std::vector<std::vector<double>> run_deck(const test::ScratchDir& dir, const std::string& example,
                                          const std::string& deck, const std::string& out) {
  test::copy_example(dir, example);
  // The machine is shared: a few threads unless the caller chose.
  setenv("OMP_NUM_THREADS", "3", 0);
  std::string console;
  const int status = test::run_binary(deck, console);
  EXPECT_EQ(status, 0) << console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
  return table_of(dir.read(out + ".iv"), 1);
}

// Every point converged within the deck's iteration limit.
void expect_converged(const std::vector<std::vector<double>>& iv, double convtol, int maxiter) {
  for (const auto& r : iv) {
    ASSERT_EQ(r.size(), 13u);
    EXPECT_LE(std::abs(r[Error]), convtol) << "Vg " << r[Vg] << " Vd " << r[Vd];
    EXPECT_LT(r[Count], maxiter) << "Vg " << r[Vg] << " Vd " << r[Vd];
  }
}

TEST(TransportExamples, ResistorCurrentIsTheOhmicCurrentTimesTheFittingFactor) {
  test::ScratchDir dir("example-resistor");
  const auto iv = run_deck(dir, "resistor", "resistor.inp", "resistor");
  ASSERT_EQ(iv.size(), 6u);
  expect_converged(iv, 1e-7, 300);
  const double mu = 1000.0, n = 1e15, w = 1e-4, len = 5e-4;
  for (const auto& r : iv) {
    const double v = r[Vd];
    if (v == 0.0) continue;
    const double delta = v / (50 * kT);
    const double factor = std::pow(2.0 * std::sinh(0.5 * delta) / delta, 2);
    const double want = kQ * mu * n * w * v / len * factor;
    // The drain takes in electrons: its electron current is negative.
    EXPECT_NEAR(-r[Jnd] / want, 1.0, 0.01) << "Vd " << v;
    EXPECT_NEAR(r[Jnd] + r[Jns], 0.0, 1e-9 * want);
  }
}

// The p side (anode, drain) and the n side (cathode, source) of the diode:
// 1e17 ionised dopants each, 3 um long, 0.1 um wide.
struct Diode {
  double na = 1e17, nd = 1e17, base = 3e-4, width = 1e-5;
  double mun = 1000.0, mup = 400.0;
  // ni^2 of the deck's material (masses 1.08, 1.08, 0.49, 0.16; gap 1.12).
  double ni2() const {
    const double g = 4829363996718209.0 * std::pow(300.0, 1.5);
    const double nc = g * 1.08 * std::sqrt(1.08);
    const double nv = g * (0.49 * std::sqrt(0.49) + 0.16 * std::sqrt(0.16));
    return nc * nv * std::exp(-1.12 / kT);
  }
  // The short-diode saturation current with the quasi-neutral widths of the
  // depletion approximation at bias v.
  double saturation(double v) const {
    const double eps = 11.7 * 8.85e-14;
    const double vbi = kT * std::log(na * nd / ni2());
    const double wdep = std::sqrt(2.0 * eps * (vbi - v) / kQ * (1.0 / na + 1.0 / nd));
    const double xp = wdep * nd / (na + nd), xn = wdep * na / (na + nd);
    return kQ * ni2() * width * (mun * kT / (na * (base - xp)) + mup * kT / (nd * (base - xn)));
  }
};

TEST(TransportExamples, PnDiodeForwardIdealityAndSaturationCurrent) {
  test::ScratchDir dir("example-pn-forward");
  const auto iv = run_deck(dir, "pn-diode", "pn-diode-forward.inp", "pn-diode-forward");
  ASSERT_EQ(iv.size(), 15u);
  expect_converged(iv, 1e-7, 400);
  const Diode d;
  auto current = [&](size_t k) { return -(iv[k][Jnd] - iv[k][Jpd]); };  // into the anode
  // Below 0.1 V the current (some 1e-15 A) lies within the rounding of the
  // majority-carrier contact current, which takes either sign there however
  // tightly the point is converged; from 0.1 V on it rises.
  for (size_t k = 3; k < iv.size(); ++k) EXPECT_GT(current(k), current(k - 1));
  // The ideal region, 0.25 to 0.6 V: ideality factor 1 within 2 %.
  for (size_t k = 5; k <= 12; ++k) {
    const double ideality =
        (iv[k][Vd] - iv[k - 1][Vd]) / (kT * std::log(current(k) / current(k - 1)));
    EXPECT_NEAR(ideality, 1.0, 0.02) << "Vd " << iv[k][Vd];
  }
  // The saturation current within 5 % of the short-diode value.
  for (size_t k = 6; k <= 10; ++k) {
    const double v = iv[k][Vd];
    const double is = current(k) / std::expm1(v / kT);
    EXPECT_NEAR(is / d.saturation(v), 1.0, 0.05) << "Vd " << v;
  }
}

TEST(TransportExamples, PnDiodeReverseCurrentSaturates) {
  test::ScratchDir dir("example-pn-reverse");
  const auto iv = run_deck(dir, "pn-diode", "pn-diode-reverse.inp", "pn-diode-reverse");
  ASSERT_EQ(iv.size(), 11u);
  expect_converged(iv, 1e-7, 400);
  const Diode d;
  // The reverse current: the minority carriers of each side leave through
  // their own contact (electrons at the anode, holes at the cathode); their
  // sum is the terminal current, and each is far above the rounding of the
  // majority-carrier terms.
  auto reverse = [&](size_t k) { return iv[k][Jnd] + iv[k][Jps]; };
  for (size_t k = 1; k < iv.size(); ++k) {
    const double v = iv[k][Vd];
    EXPECT_NEAR(reverse(k) / (-std::expm1(v / kT) * d.saturation(v)), 1.0, 0.05) << "Vd " << v;
    // Beyond a few kT the current stays put (the bases shorten a little as
    // the depletion layer widens).
    if (v < -0.25) {
      EXPECT_NEAR(reverse(k) / reverse(k - 1), 1.0, 0.01) << "Vd " << v;
    }
  }
  EXPECT_NEAR(reverse(10) / reverse(3), 1.0, 0.03);
}

// scripts/diode-current forms the current of the bundled pn diode from its
// minority-carrier contact terms and the net recombination of ".Nsum",
// I = q int(R - G) - Jnd - Jps. Without recombination it follows
// J0 (exp(V/kT) - 1) at 0.05 V, where I is some 5e-16 A/cm and the terminal
// current is lost in the rounding of the majority currents; with
// Shockley-Read-Hall recombination the integral carries a large part of the
// current, and I equals the terminal current wherever that is resolved.
TEST(TransportExamples, DiodeCurrentBelowTheRoundingFloor) {
  for (const bool srh : {false, true}) {
    SCOPED_TRACE(srh ? "with recombination" : "no recombination");
    test::ScratchDir dir(std::string("example-diode-current") + (srh ? "-srh" : ""));
    test::copy_example(dir, "pn-diode");
    std::ofstream(dir.path() / "pn-diode-forward.inp", std::ios::app)
        << "$drainbias\n0.0 0.3 0.05\n" << (srh ? "$ifschockley\n" : "");
    setenv("OMP_NUM_THREADS", "3", 0);
    std::string console;
    ASSERT_EQ(test::run_binary("pn-diode-forward.inp", console), 0) << console;
    const std::string script =
        std::string(SEMITRI_SOURCE_DIR) + "/scripts/diode-current pn-diode-forward";
    const int rc = test::run_binary_command(script, console);
    if (rc == 127) GTEST_SKIP() << "no python3 to run the script";
    ASSERT_EQ(rc, 0) << console;
    // Vg Vd Vs, the terminal current, q int(R - G), I.
    const auto rows = table_of(console, 1);
    ASSERT_EQ(rows.size(), 7u) << console;
    const auto& top = rows.back();
    EXPECT_NEAR(top[5] / top[3], 1.0, 1e-3);
    if (!srh) {
      const double j0 = top[5] / std::expm1(top[1] / kT);
      for (const auto& r : rows) {
        EXPECT_EQ(r[4], 0.0);
        if (r[1] > 0.0) {
          EXPECT_NEAR(r[5] / (j0 * std::expm1(r[1] / kT)), 1.0, 0.01) << "Vd " << r[1];
        }
      }
      EXPECT_LT(rows[1][5], 1e-15);
    } else {
      for (size_t k = 5; k < rows.size(); ++k) {
        EXPECT_NEAR(rows[k][5] / rows[k][3], 1.0, 0.01) << "Vd " << rows[k][1];
        EXPECT_GT(rows[k][4], 0.3 * rows[k][5]) << "Vd " << rows[k][1];
      }
    }
  }
}

// The threaded loops of a bias point (densities, density sums, assembly,
// currents, field-file formatting) give the same bits whatever the size of
// their teams: with the default thread setting the teams follow the
// machine's load from loop to loop. The pn diode widened to 36 columns
// (17,280 triangles, 8,917 nodes) is swept at teams of 1, 2 and 3 threads;
// every result file must be the same bytes.
TEST(TransportExamples, ResultsDoNotDependOnTheTeamSize) {
  const char* before = std::getenv("OMP_NUM_THREADS");
  const std::string kept = before ? before : "";
  std::map<std::string, std::string> first;
  for (const char* threads : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    test::ScratchDir dir(std::string("example-teams-") + threads);
    test::copy_example(dir, "pn-diode");
    std::string set = dir.read("pn-diode-iv.set");
    const std::string xdiv = "$xdiv\n2\n";
    ASSERT_NE(set.find(xdiv), std::string::npos);
    set.replace(set.find(xdiv), xdiv.size(), "$xdiv\n36\n");
    dir.write("pn-diode-iv.set", set);
    std::ofstream(dir.path() / "pn-diode-forward.inp", std::ios::app)
        << "$drainbias\n0.0 0.2 0.1\n$ifschockley\n";
    setenv("OMP_NUM_THREADS", threads, 1);
    std::string console;
    const int status = test::run_binary("pn-diode-forward.inp", console);
    if (before) setenv("OMP_NUM_THREADS", kept.c_str(), 1); else unsetenv("OMP_NUM_THREADS");
    ASSERT_EQ(status, 0) << console;
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("pn-diode-forward.", 0) == 0 && name != "pn-diode-forward.inp")
        files[name] = test::file_text(e.path());
    }
    ASSERT_EQ(files.count("pn-diode-forward.vd0.200vg0.000vs0.000.fet"), 1u);
    ASSERT_EQ(table_of(files["pn-diode-forward.iv"], 1).size(), 3u);
    if (first.empty()) {
      first = files;
      continue;
    }
    ASSERT_EQ(files.size(), first.size());
    for (const auto& [name, text] : files) EXPECT_TRUE(text == first[name]) << name;
  }
}

// Sum of the terminal currents of a row (A per unit depth).
double kirchhoff(const std::vector<double>& r) {
  return r[Jng] + r[Jnd] + r[Jns] - r[Jpg] - r[Jpd] - r[Jps];
}

// The rounding floor of the terminal currents of the MOSFET example, A per
// cm of depth: the rounding of the quasi-Fermi levels (1e-16 eV) times the
// conductance of the thinnest cells, the 0.1 nm cells of the n+ wells at the
// silicon surface (about 1e-11 A per cm of depth, measured with the
// tolerance at 1e-9 as well as at 1e-6).
constexpr double kMosfetCurrentFloor = 1e-10;

// The terminal currents balance within the resolution of the currents: a
// millionth of the drain current, and above it the rounding floor.
void expect_kirchhoff(const std::vector<std::vector<double>>& iv) {
  for (const auto& r : iv)
    EXPECT_LE(std::abs(kirchhoff(r)), 1e-6 * std::abs(r[Jnd]) + kMosfetCurrentFloor)
        << "Vg " << r[Vg] << " Vd " << r[Vd];
}

TEST(TransportExamples, MosfetTurnsOnAboveThreshold) {
  test::ScratchDir dir("example-mosfet-idvg");
  const auto iv = run_deck(dir, "mosfet", "mosfet.inp", "mosfet");
  ASSERT_EQ(iv.size(), 21u);
  expect_converged(iv, 1e-6, 400);
  // The first point starts from the linear guess; the exact Newton step
  // takes it to the tolerance in a few tens of iterations.
  EXPECT_LT(iv[0][Count], 60);
  expect_kirchhoff(iv);
  auto id = [&](size_t k) { return -iv[k][Jnd]; };
  // The current grows with the gate voltage wherever it stands above the
  // rounding floor (from about 0.2 V on).
  for (size_t k = 1; k < iv.size(); ++k) {
    if (id(k - 1) > kMosfetCurrentFloor) {
      EXPECT_GT(id(k), id(k - 1)) << "Vg " << iv[k][Vg];
    }
  }
  EXPECT_GT(id(2), kMosfetCurrentFloor);
  // Below threshold the current grows exponentially (the subthreshold slope
  // of a 20 nm oxide on 1e17 acceptors: 80 to 150 mV per decade) ...
  for (size_t k = 3; k <= 7; ++k) {
    const double slope = 0.1 / std::log10(id(k) / id(k - 1));
    EXPECT_GT(slope, 0.08) << "Vg " << iv[k][Vg];
    EXPECT_LT(slope, 0.15) << "Vg " << iv[k][Vg];
  }
  // ... above it linearly, with a threshold (the intercept of the line
  // through the points of 1.5 and 2 V) between 0.6 and 1.2 V.
  const double g = (id(20) - id(15)) / 0.5;
  const double vt = 2.0 - id(20) / g;
  EXPECT_GT(vt, 0.6);
  EXPECT_LT(vt, 1.2);
  EXPECT_NEAR((id(20) - id(19)) / (id(16) - id(15)), 1.0, 0.3);
  EXPECT_GT(id(20) / id(0), 1e6);
}

TEST(TransportExamples, MosfetOutputCharacteristicSaturates) {
  test::ScratchDir dir("example-mosfet-idvd");
  const auto iv = run_deck(dir, "mosfet", "mosfet-idvd.inp", "mosfet-idvd");
  ASSERT_EQ(iv.size(), 25u);
  expect_converged(iv, 1e-6, 400);
  expect_kirchhoff(iv);
  auto id = [&](size_t k) { return -iv[k][Jnd]; };
  for (size_t k = 1; k < iv.size(); ++k) EXPECT_GT(id(k), id(k - 1)) << "Vd " << iv[k][Vd];
  // The output conductance at 1.2 V is a small fraction of that at 0 V.
  const double glin = (id(1) - id(0)) / 0.05, gsat = (id(24) - id(23)) / 0.05;
  EXPECT_LT(gsat, 0.15 * glin);
  EXPECT_GT(gsat, 0.0);
}

// A Schottky diode of a doped wide-gap semiconductor (gap 4.8 eV: ni is
// far below 1e-20 cm^-3) under a gate biased alone: the gate nodes carry
// electrons, so the continuity equations are solved and the forward current
// flows from the gate to the ohmic back contact, rising as exp(V / kT).
// Both a plain gate (code 2, a fixed-density contact: the diffusion-theory
// current) and a code-22 gate, whose electrons see the Schottky term, carry
// it, and so does a plain gate on a 20 nm undoped cap of the same material,
// whose carriers come from the gate barrier alone. The mesh is fine (1 nm)
// in the 0.2 um below the gate.
TEST(TransportExamples, WideGapSchottkyDiodeUnderAGateBiasCarriesItsCurrent) {
  for (auto [code, cap] : {std::pair{2, false}, std::pair{22, false}, std::pair{2, true}}) {
    SCOPED_TRACE(std::to_string(code) + (cap ? " undoped cap" : ""));
    test::ScratchDir dir("example-wide-gap-" + std::to_string(code) + (cap ? "-cap" : ""));
    dir.write("schottky.set",
              "$xsecysecmaxob\n2 3 2\n$xnode\n0.0\n1.0\n$ynode\n0.0\n0.8\n1.0\n$xdiv\n2\n"
              "$ydiv\n16\n200\n$xd\n0.0 1.0\n0.0 1.0\n$contact\n" +
                  std::to_string(code) + "\n3\n$bottomcontactnum\n1\n");
    const std::string layer = " 0.0 4.8 10.0 10.0 0.5 0.3 0.3 1.0 0.1 0.0 100.0 10.0 1e-7 1e-7\n";
    const std::string regions =
        cap ? "$totalregion\n2\n$ranges\n0.0 1.0 0.98 0.0\n0.0 1.0 1.0 0.98\n$parameters\n1e17" +
                  layer + "0.0" + layer
            : "$totalregion\n1\n$ranges\n0.0 1.0 1.0 0.0\n$parameters\n1e17" + layer;
    dir.write("schottky.inp",
              regions +
              "$opertemp\n300\n$Schottky\n1.0\n$gatebias\n0.0 0.3 0.1\n$drainbias\n"
              "0.0 0.0 0.1\n$sourcebias\n0.0\n$infile\nschottky.set\n2\n$outfile\nschottky\n"
              "$errors\n1e-7\n$maxiterations\n300\n$iffermiboltzman\n");
    setenv("OMP_NUM_THREADS", "3", 0);
    std::string console;
    ASSERT_EQ(test::run_binary("schottky.inp", console), 0)
        << console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
    const auto iv = table_of(dir.read("schottky.iv"), 1);
    ASSERT_EQ(iv.size(), 4u);
    expect_converged(iv, 1e-7, 300);
    auto gate = [&](size_t k) { return iv[k][Jng] - iv[k][Jpg]; };
    auto source = [&](size_t k) { return iv[k][Jns] - iv[k][Jps]; };
    for (size_t k = 1; k < iv.size(); ++k) EXPECT_LT(gate(k), 0.0) << "Vg " << iv[k][Vg];
    EXPECT_NEAR(gate(3) + source(3), 0.0, 1e-3 * std::abs(gate(3)));
    const double ideality = 0.1 / (kT * std::log(gate(3) / gate(2)));
    EXPECT_NEAR(ideality, 1.0, 0.05);
    if (code != 2 || cap) continue;
    // Diffusion theory: q mu Nc Emax exp(-phi / kT) exp(V / kT) times the
    // width, with Nc of the mass 0.3 and the depletion field at the gate.
    const double nc = 4829363996718209.0 * std::pow(300.0, 1.5) * 0.3 * std::sqrt(0.3);
    const double vbi = 1.0 - kT * std::log(nc / 1e17);
    const double emax = std::sqrt(2.0 * kQ * 1e17 * (vbi - 0.3) / (10.0 * 8.854e-14));
    const double want = kQ * 100.0 * nc * emax * std::exp((0.3 - 1.0) / kT) * 1e-4;
    EXPECT_NEAR(-gate(3) / want, 1.0, 0.15);
  }
}

// The Schottky-diode example: n silicon (1e16 donors) under a 0.7 eV barrier
// of code 22, swept forward by the gate. Its saturation current is the
// thermionic-emission current A* T^2 exp(-phi/kT) (A* = 120 m, m = 1.08)
// times the width, lowered by the diffusion through the depletion layer to
// 1/(1 + vR/vD) of it (vR = A* T^2/(q Nc), vD = mu Emax at the contact). The
// same device with an ohmic drain held at the barrier ($adddrainSB) gives
// the diffusion-theory current q mu Nc Emax exp(-phi/kT) (exp(V/kT) - 1),
// an order of magnitude more.
TEST(TransportExamples, SchottkyDiodeFollowsThermionicEmission) {
  const double nd = 1e16, phi = 0.7, mu = 1000.0, width = 1e-4;
  const double eps = 11.7 * 8.85e-14;
  const double nc = 4829363996718209.0 * std::pow(300.0, 1.5) * 1.08 * std::sqrt(1.08);
  const double richardson = 120.0 * 1.08 * 300.0 * 300.0;  // A* T^2, A/cm^2
  const double te = richardson * std::exp(-phi / kT) * width;
  const double vbi = phi - kT * std::log(nc / nd);
  auto emax = [&](double v) { return std::sqrt(2.0 * kQ * nd * (vbi - v - kT) / eps); };
  const double vr = richardson / (kQ * nc);

  test::ScratchDir dir("example-schottky");
  const auto iv = run_deck(dir, "schottky-diode", "schottky-diode.inp", "schottky-diode");
  ASSERT_EQ(iv.size(), 7u);
  expect_converged(iv, 1e-7, 400);
  auto current = [&](size_t k) { return iv[k][Jpg] - iv[k][Jng]; };  // into the device
  for (size_t k = 1; k < iv.size(); ++k) {
    const double v = iv[k][Vg];
    // Kirchhoff, up to the rounding floor of the majority current at the
    // ohmic contact (about 1e-14 A/cm here).
    EXPECT_NEAR(current(k) + iv[k][Jps] - iv[k][Jns], 0.0, 1e-6 * current(k) + 1e-13)
        << "Vg " << v;
    const double saturation = current(k) / std::expm1(v / kT);
    EXPECT_GT(saturation / te, 0.85) << "Vg " << v;
    EXPECT_LT(saturation / te, 0.95) << "Vg " << v;
    if (v < 0.15) {
      EXPECT_NEAR(saturation / (te / (1.0 + vr / (mu * emax(v)))), 1.0, 0.01) << "Vg " << v;
    }
  }

  // The drain contact held at the barrier, swept by the drain instead.
  std::ofstream(dir.path() / "schottky-diode.set", std::ios::trunc)
      << "$xsecysecmaxob\n2 3 2\n$xnode\n0.0\n1.0\n$ynode\n0.0\n1.5\n2.0\n$xdiv\n2\n$ydiv\n"
         "30\n250\n$xd\n0.0 1.0\n0.0 1.0\n$contact\n4\n3\n$bottomcontactnum\n1\n";
  std::ofstream(dir.path() / "schottky-diode.inp", std::ios::app)
      << "$gatebias\n0.0 0.0 0.1\n$drainbias\n0.1 0.1 0.1\n$adddrainSB\n0.7\n$outfile\n"
         "schottky-sb\n";
  std::string console;
  ASSERT_EQ(test::run_binary("schottky-diode.inp", console), 0) << console;
  const auto sb = table_of(dir.read("schottky-sb.iv"), 1);
  ASSERT_EQ(sb.size(), 1u);
  const double diffusion =
      kQ * mu * nc * emax(0.1) * std::exp(-phi / kT) * std::expm1(0.1 / kT) * width;
  const double isb = sb[0][Jpd] - sb[0][Jnd];
  EXPECT_NEAR(isb / diffusion, 1.0, 0.1);
  EXPECT_GT(isb / current(2), 10.0);
}

}  // namespace
}  // namespace semitri
