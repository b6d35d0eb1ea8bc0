// End-to-end runs of the bundled examples: the pn diode on its gmsh mesh at
// equilibrium and the MOS capacitor on its structured mesh over the gate
// sweep. Each runs the program in a scratch folder, checks that every result
// file exists with its layout and checks the physics with Boltzmann
// statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "common/constants.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

namespace fs = std::filesystem;

using test::table_of;

// Copies the example folder into the scratch folder, appends the extra
// cards to the deck and runs it; returns the exit status.
int run_example(const test::ScratchDir& dir, const std::string& name, const std::string& extra,
                std::string& console) {
  test::copy_example(dir, name);
  std::ofstream(dir.path() / (name + ".inp"), std::ios::app) << extra;
  return test::run_binary(name + ".inp", console);
}

void expect_result_files(const test::ScratchDir& dir, const std::string& base,
                         const std::string& tag) {
  for (const char* s : {".tri", ".Par.set", ".Par.setEL", ".fermi", ".iv", ".ivall", ".Nsum",
                        ".Nsum2", ".QE", ".IQEALL"})
    EXPECT_TRUE(fs::exists(dir.path() / (base + s))) << base + s;
  for (const char* s : {".fet", ".jn", ".e", ".inf"})
    EXPECT_TRUE(fs::exists(dir.path() / (base + "." + tag + s))) << tag + s;
}

TEST(Examples, PnDiodeAtEquilibrium) {
  test::ScratchDir dir("example-pn");
  std::string console;
  ASSERT_EQ(run_example(dir, "pn-diode", "$iffermiboltzman\n", console), 0) << console;
  const std::string tag = "vd0.000vg0.000vs0.000";
  expect_result_files(dir, "pn-diode", tag);
  EXPECT_NE(console.find("-Solve "), std::string::npos);
  EXPECT_NE(console.find("Finished Vd=   0.000 Vg=   0.000 Vs=   0.000"), std::string::npos);
  // Built-in potential: the band edge at the two contacts (x = 0 and 2 um).
  const auto fet = table_of(dir.read("pn-diode." + tag + ".fet"));
  ASSERT_FALSE(fet.empty());
  // The dopants are not all ionised (0.045 eV levels): the built-in
  // potential is that of the ionised densities at the contacts.
  double left = 0, right = 0, na = 0, nd = 0, netq = 0;
  for (const auto& r : fet) {
    ASSERT_EQ(r.size(), 22u);
    EXPECT_EQ(r[8], 0.0);  // efn
    EXPECT_EQ(r[9], 0.0);  // efp
    if (r[0] == 0.0) left = r[2], na = -r[6];
    if (std::abs(r[0] - 2e-4) < 1e-12) right = r[2], nd = r[6];
  }
  EXPECT_GT(na, 0.5e17);
  EXPECT_GT(nd, 0.5e17);
  const double kt = kBoltzmannEv * 300.0;
  const auto par = table_of(dir.read("pn-diode.Par.set"));
  const double ni = par.front()[18];
  const double vbi = kt * std::log(na * nd / (ni * ni));
  EXPECT_NEAR((left - right) / vbi, 1.0, 0.005);
  // No net charge: the region sums of electrons, holes and dopants cancel.
  const auto nsum2 = table_of(dir.read("pn-diode.Nsum2"));
  ASSERT_EQ(nsum2.size(), 3u);
  netq = nsum2[0][5] - nsum2[0][4] + nsum2[0][6];
  EXPECT_LT(std::abs(netq), 1e-4 * std::abs(nsum2[2][3]));
  // One row per point in the summary files, below the header.
  EXPECT_EQ(table_of(dir.read("pn-diode.iv"), 1).size(), 1u);
}

TEST(Examples, MosCapacitorGateSweep) {
  test::ScratchDir dir("example-mos");
  std::string console;
  ASSERT_EQ(run_example(dir, "mos-capacitor", "$iffermiboltzman\n", console), 0) << console;
  expect_result_files(dir, "mos-capacitor", "vd0.000vg-2.000vs0.000");
  const auto iv = table_of(dir.read("mos-capacitor.iv"), 1);
  ASSERT_EQ(iv.size(), 17u);
  // The surface band bending grows with the gate voltage through depletion
  // into inversion, where it saturates near twice the Fermi potential.
  std::vector<double> bending;
  for (const auto& row : iv) {
    const double vg = row[0];
    char buf[64];
    std::snprintf(buf, sizeof buf, "vd0.000vg%.3fvs0.000", vg);
    const auto fet = table_of(dir.read(std::string("mos-capacitor.") + buf + ".fet"));
    ASSERT_FALSE(fet.empty()) << buf;
    // Bulk: the back contact; surface: the topmost silicon node.
    double bulk = 0, surf = 0, ysurf = -1.0;
    for (const auto& r : fet) {
      if (r[0] != 0.0) continue;
      if (r[1] == 0.0) bulk = r[2];
      if (r[21] == 1 && r[1] > ysurf) ysurf = r[1], surf = r[2];
    }
    bending.push_back(bulk - surf);
    for (int k = 3; k < 9; ++k) EXPECT_EQ(row[k], 0.0);
  }
  for (size_t k = 1; k < bending.size(); ++k) EXPECT_GT(bending[k], bending[k - 1] - 1e-4);
  const double kt = kBoltzmannEv * 300.0;
  const double ni = table_of(dir.read("mos-capacitor.Par.set")).front()[18];
  const double twophif = 2.0 * kt * std::log(1e17 / ni);
  EXPECT_GT(bending.back(), 0.9 * twophif);
  EXPECT_LT(bending.back(), twophif + 10 * kt);
  EXPECT_LT(bending.front(), 0.0);  // accumulation at -2 V
}

}  // namespace
}  // namespace semitri

namespace semitri {
namespace {

// The pn diode deck as it stands (Fermi-Dirac statistics) converges, and its
// built-in potential is within a percent of the Boltzmann value at this
// non-degenerate doping.
TEST(Examples, PnDiodeWithFermiDiracStatistics) {
  test::ScratchDir dir("example-pn-fd");
  std::string console;
  ASSERT_EQ(run_example(dir, "pn-diode", "", console), 0) << console;
  EXPECT_EQ(console.find("did not converge"), std::string::npos);
  const auto fet = table_of(dir.read("pn-diode.vd0.000vg0.000vs0.000.fet"));
  double left = 0, right = 0, na = 0, nd = 0;
  for (const auto& r : fet) {
    if (r[0] == 0.0) left = r[2], na = -r[6];
    if (std::abs(r[0] - 2e-4) < 1e-12) right = r[2], nd = r[6];
  }
  const double kt = kBoltzmannEv * 300.0;
  const double ni = table_of(dir.read("pn-diode.Par.set")).front()[18];
  EXPECT_NEAR((left - right) / (kt * std::log(na * nd / (ni * ni))), 1.0, 0.01);
}

// A sweep whose points cannot meet the tolerance in the iteration limit
// writes every point, names them all at the end and ends with status 2.
TEST(Examples, UnconvergedPointsAreNamedAndEndWithStatusTwo) {
  test::ScratchDir dir("example-pn-unconverged");
  std::string console;
  const int status = run_example(
      dir, "pn-diode", "$iffermiboltzman\n$drainbias\n0.0 0.1 0.1\n$maxiterations\n6\n"
                       "$errors\n1e-30\n",
      console);
  EXPECT_EQ(status, 2) << console;
  EXPECT_NE(console.find(" Warning! 2 bias points did not converge within 6 iterations, (Vd, "
                         "Vg, Vs) = (0"),
            std::string::npos)
      << console;
  const auto iv = table_of(dir.read("pn-diode.iv"), 1);
  ASSERT_EQ(iv.size(), 2u);
  EXPECT_EQ(iv[1][12], 6.0);  // the count column
  EXPECT_TRUE(fs::exists(dir.path() / "pn-diode.vd0.100vg0.000vs0.000.fet"));
}

// The 14 V rule: a drain sweep that starts more than 14 V from where the
// last one ended starts again from the flat, charge-neutral state. The
// first point of the second gate value then does not depend on the path of
// the first sweep to -15 V (one step or two): same iterations, same result.
// The anode is no contact here (code 0), so that the far points stay
// solvable; 13 V away the two paths would leave the point different states
// to start from.
TEST(Examples, FarStartOfASweepResetsTheState) {
  std::vector<std::vector<double>> rows[2];
  const char* steps[2] = {"-15", "-7.5"};
  for (int k = 0; k < 2; ++k) {
    test::ScratchDir dir("example-reset-" + std::to_string(k));
    const fs::path src = fs::path(SEMITRI_SOURCE_DIR) / "examples" / "pn-diode";
    for (const auto& e : fs::directory_iterator(src))
      fs::copy_file(e.path(), dir.path() / e.path().filename());
    std::string set = dir.read("pn-diode-iv.set");
    const size_t at = set.find("$contact\n3\n4\n");
    ASSERT_NE(at, std::string::npos);
    set.replace(at, 13, "$contact\n3\n0\n");
    dir.write("pn-diode-iv.set", set);
    std::ofstream(dir.path() / "pn-diode-reverse.inp", std::ios::app)
        << "$gatebias\n0.0 0.1 0.1\n$drainbias\n0.0 -15 " << steps[k] << "\n";
    std::string console;
    const int status = test::run_binary("pn-diode-reverse.inp", console);
    EXPECT_TRUE(status == 0 || status == 2)
        << status << console.substr(console.size() > 3000 ? console.size() - 3000 : 0);
    rows[k] = table_of(dir.read("pn-diode-reverse.iv"), 1);
    ASSERT_EQ(rows[k].size(), k == 0 ? 4u : 6u);
  }
  const auto& one_step = rows[0][2];  // Vg 0.1, Vd 0
  const auto& two_steps = rows[1][3];
  EXPECT_EQ(one_step[0], 0.1);
  EXPECT_EQ(two_steps[1], 0.0);
  EXPECT_EQ(one_step, two_steps);
  EXPECT_LT(one_step[12], 400.0);  // it converged
}

}  // namespace
}  // namespace semitri
