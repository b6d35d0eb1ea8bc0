// The quantum deck of the MOS capacitor example end to end: the
// Schrodinger-Poisson loop at every gate voltage in inversion against the
// classical run of the same deck, and its cross-section outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;
constexpr double kNm = 1e-7;
const char* const kBase = "mos-capacitor-quantum";

// Copies the example into the scratch folder and runs its quantum deck,
// with the lines from `cut` on removed and `extra` appended.
int run_quantum_deck(const test::ScratchDir& dir, const std::string& cut,
                     const std::string& extra, std::string& console) {
  const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "mos-capacitor";
  for (const auto& e : fs::directory_iterator(src))
    fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ifstream in(dir.path() / (std::string(kBase) + ".inp"));
  std::string deck;
  for (std::string line; std::getline(in, line);) {
    if (!cut.empty() && line.rfind(cut, 0) == 0) break;
    deck += line + "\n";
  }
  std::ofstream(dir.path() / "deck.inp") << deck << extra;
  return test::run_binary("deck.inp", console);
}

struct Node {
  double y, ec, n;
  int region;
};

// The nodes of the column x = 0.5 um of a field file, by ascending y.
std::vector<Node> column(const std::string& text) {
  std::vector<Node> c;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    if (v.size() < 22 || std::abs(v[0] - 0.5e-4) > 1e-12) continue;
    c.push_back({v[1], v[2], v[4], static_cast<int>(v[21])});
  }
  std::sort(c.begin(), c.end(), [](const Node& a, const Node& b) { return a.y < b.y; });
  return c;
}

// Electron sheet density of the silicon (y <= 0), trapezoidal.
double sheet(const std::vector<Node>& c) {
  double s = 0.0;
  for (size_t i = 0; i + 1 < c.size() && c[i + 1].y <= 0.0; ++i)
    s += 0.5 * (c[i].n + c[i + 1].n) * (c[i + 1].y - c[i].y);
  return s;
}

const Node& top_silicon(const std::vector<Node>& c) {
  size_t k = 0;
  for (size_t i = 0; i < c.size(); ++i)
    if (c[i].region == 1) k = i;
  return c[k];
}

std::string fet_name(double vg) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(3);
  s << kBase << ".vd0.000vg" << vg << "vs0.000.fet";
  return s.str();
}

// In inversion the loop converges at every gate voltage; the bound states
// push the electrons off the interface: the density at the interface drops
// far below the classical one and peaks about a nanometre inside the
// silicon, while the sheet density of strong inversion stays within a few
// percent.
TEST(SchrodPoissonMos, InversionLayerAgainstTheClassicalRun) {
  test::ScratchDir qdir("sp-mos-quantum");
  std::string qcon;
  ASSERT_EQ(run_quantum_deck(qdir, "", "", qcon), 0) << qcon;
  EXPECT_FALSE(test::has(qcon, "Schrodinger-Poisson loop stopped")) << qcon;
  const std::string qiv = qdir.read(std::string(kBase) + ".iv");
  std::vector<std::vector<Node>> quantum;
  for (double vg : {0.5, 1.0, 1.5, 2.0}) quantum.push_back(column(qdir.read(fet_name(vg))));
  EXPECT_TRUE(fs::exists(qdir.path() / "fort.12"));

  test::ScratchDir cdir("sp-mos-classical");
  std::string ccon;
  ASSERT_EQ(run_quantum_deck(cdir, "$useschrodn", "", ccon), 0) << ccon;

  // Every bias point of the ".iv" summary met the tolerance 1e-6.
  std::istringstream iv(qiv);
  std::string header;
  std::getline(iv, header);
  int points = 0;
  for (std::string line; std::getline(iv, line); ++points) {
    std::istringstream l(line);
    double v[10];
    for (double& x : v) l >> x;
    EXPECT_LE(std::abs(v[9]), 1e-6) << line;
  }
  EXPECT_EQ(points, 4);

  int k = 0;
  for (double vg : {0.5, 1.0, 1.5, 2.0}) {
    SCOPED_TRACE(vg);
    const std::vector<Node>& q = quantum[static_cast<size_t>(k++)];
    const std::vector<Node> c = column(cdir.read(fet_name(vg)));
    ASSERT_FALSE(q.empty());
    ASSERT_EQ(q.size(), c.size());
    EXPECT_LT(top_silicon(q).n, 0.05 * top_silicon(c).n);
    // Strong inversion: the threshold shift of the subbands is a small part
    // of the gate overdrive.
    if (vg >= 1.5) {
      EXPECT_NEAR(sheet(q) / sheet(c), 1.0, 0.06);
    }
    const Node* peak = &q[0];
    for (const Node& nd : q)
      if (nd.n > peak->n) peak = &nd;
    EXPECT_LT(peak->y, -0.5 * kNm);
    EXPECT_GT(peak->y, -2.5 * kNm);
  }
}

// A probe depth of "fort.12" off the cross-section line stops the run when
// the deck has been read, before the first bias point (a deck whose later
// $outputwave card sets the line values is checked with those).
TEST(SchrodPoissonMos, ProbeDepthOffTheLineStopsBeforeTheSweep) {
  for (const char* lines : {"$useschrodn\n56 2e-7 2.2e-6 3e-6\n",
                            "$useschrodn\n56 2e-7 2.2e-6 0.0\n$outputwave\n56 2e-7 2.2e-6 -1e-7\n"}) {
    test::ScratchDir dir("sp-mos-probe");
    std::string con;
    EXPECT_EQ(run_quantum_deck(dir, "$useschrodn", lines, con), 1) << con;
    EXPECT_TRUE(test::has(con, "Error in $useschrodn: the probe depth")) << con;
    EXPECT_FALSE(test::has(con, "guessing the potential profile")) << con;
  }
}

// The same deck with $outputwave at 2 V: every cross-section file, the
// spectra, and a lowest subband that sits above the interface band edge by
// about the triangular-well energy (hbar^2/2m)^(1/3) (9 pi q F / 8)^(2/3).
// The inversion layer repels the holes: no heavy-hole state is bound on the
// lines, and the 0.4 nm grid, whose own heavy-hole band is narrower than the
// line's window, binds none of its own at its band top either (the run warns
// about that grid), so no pair gives luminescence.
TEST(SchrodPoissonMos, CrossSectionOutputsInStrongInversion) {
  test::ScratchDir dir("sp-mos-wave");
  std::string con;
  ASSERT_EQ(run_quantum_deck(dir, "$gatebias",
                             "$gatebias\n2.0 2.0 0.5\n$drainbias\n0.0 0.0 0.1\n$sourcebias\n0.0\n"
                             "$infile\nmos-capacitor-quantum.set\n2\n$outfile\n"
                             "mos-capacitor-quantum\n$errors\n1e-6\n$useschrodn\n"
                             "56 2e-7 2.2e-6 0.0\n$outputwave\n56 2e-7 2.2e-6 0.0\n"
                             "$eigencalEl\n1 1 0.01\n",
                             con),
            0)
      << con;
  const std::string base = std::string(kBase) + ".vd0.00vg2.00vs0.00";
  for (const char* s : {".wv", ".1dwv", ".1dwvhh", ".1dwvlh", ".1dEin", ".1dEihh", ".1dEilh",
                        ".1dschn", ".1dschp", ".n2d", ".1doverlap", ".1doverlaplh", ".1dPL",
                        ".1dPLnm", ".1dRad", ".fee", ".1dinfo"})
    EXPECT_TRUE(fs::exists(dir.path() / (base + s))) << s;
  EXPECT_FALSE(fs::exists(dir.path() / (base + ".1dgain")));
  EXPECT_EQ(dir.read(base + ".1dPL").substr(0, 15), "    5     6000\n");
  std::istringstream peak(dir.read(std::string(kBase) + ".1DPLpeak"));
  double vg = 0, vd = 0, vs = 0, lambda = 0;
  double height = -1;
  peak >> vg >> vd >> vs >> lambda >> height;
  EXPECT_EQ(vg, 2.0);
  EXPECT_GT(lambda, 0.0);
  EXPECT_EQ(height, 0.0);
  std::istringstream eihh(dir.read(base + ".1dEihh"));
  int lines = 0;
  for (std::string line; std::getline(eihh, line); ++lines) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double e; l >> e;) v.push_back(e);
    EXPECT_EQ(v.size(), 1u) << line;  // the x of the line alone
  }
  EXPECT_EQ(lines, 5);
  EXPECT_TRUE(test::has(con, " Warning: on cross-section line 1 (x = 0 um) the heavy-hole band"))
      << con;
  EXPECT_TRUE(test::has(con, "nschpoint of $outputwave"));

  // The surface field from the oxide field; the band edge at the interface
  // extrapolated from the top silicon node.
  const std::vector<Node> c = column(dir.read(fet_name(2.0)));
  double e0 = 0, e1 = 0;
  for (const Node& nd : c) {
    if (std::abs(nd.y) < 1e-13) e0 = nd.ec;
    if (std::abs(nd.y - kNm) < 1e-13) e1 = nd.ec;
  }
  const double field = 3.9 / 11.7 * (e0 - e1) / kNm;  // V/cm in the silicon
  const Node& top = top_silicon(c);
  const double ec_interface = top.ec + field * top.y;
  std::istringstream ein(dir.read(base + ".1dEin"));
  double x = -1, level = 0;
  for (std::string line; std::getline(ein, line);) {
    std::istringstream l(line);
    l >> x >> level;
    if (std::abs(x - 0.5e-4) < 1e-12) break;
  }
  ASSERT_NEAR(x, 0.5e-4, 1e-12);
  const double kinetic = 4.3322724e-31 / 1.137128357286798e-15 / 1.08;  // eV cm^2
  const double estimate =
      std::cbrt(kinetic) * std::pow(9.0 * M_PI * field / 8.0, 2.0 / 3.0);
  EXPECT_NEAR((level - ec_interface) / estimate, 1.0, 0.2)
      << level << " " << ec_interface << " " << estimate;
}

}  // namespace
}  // namespace semitri
