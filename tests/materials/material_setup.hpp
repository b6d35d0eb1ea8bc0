// Test support for the material set-up: a deck with the mandatory cards
// around the cards of a test, read into a fresh run, and a mesh on it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "numerics/mesh_fixture.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri::test {

// The cards every deck needs, for n regions, then the test's own cards.
inline std::string material_deck(int nregion, const std::string& cards,
                                 const std::string& meshfile = "none.msh") {
  return "$totalregion\n" + std::to_string(nregion) +
         "\n$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 1\n$drainbias\n0 0 1\n"
         "$sourcebias\n0\n$infile\n" + meshfile + "\n3\n$outfile\nout\n" +
         cards;
}

// One $parameters row: doping, donor energy and band gap as given, the
// other columns the typical silicon values (masses, permittivity, mobilities).
inline std::string parameter_row(double doping, double energy, double gap,
                                 double mun = 1400.0) {
  std::ostringstream r;
  r << doping << ' ' << energy << ' ' << gap
    << " 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0 " << mun << " 450 1e-7 1e-7\n";
  return r.str();
}

// A profile file of rows of three numbers (with its row count first) in
// the temporary folder, removed with the object.
class TempProfile {
 public:
  TempProfile(const std::string& name, const std::vector<std::array<double, 3>>& rows)
      : path_(::testing::TempDir() + "semitri-material-" + std::to_string(::getpid()) + "-" +
              name) {
    std::ofstream out(path_);
    out.precision(17);
    out << rows.size() << '\n';
    for (const auto& r : rows) out << r[0] << ' ' << r[1] << ' ' << r[2] << '\n';
  }
  ~TempProfile() { std::remove(path_.c_str()); }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct SetupFixture {
  std::ostringstream console;
  Simulation sim;
  explicit SetupFixture(uint64_t seed = 12345) : sim(console, seed) {}

  // Reads the deck; a deck that stops fails the test.
  void read(const std::string& deck) {
    std::istringstream in(deck);
    try {
      read_deck(sim, in);
    } catch (const RunStop&) {
      FAIL() << "the deck stopped:\n" << console.str();
    }
  }

  // Runs loadparameter: the stop status (-1 when it returned) and what it
  // printed.
  struct Result {
    int status = -1;
    std::string console;
  };
  Result load() {
    const std::string::size_type from = console.str().size();
    Result r;
    try {
      loadparameter(sim);
    } catch (const RunStop& s) {
      r.status = s.status();
    }
    r.console = console.str().substr(from);
    return r;
  }
};

}  // namespace semitri::test
