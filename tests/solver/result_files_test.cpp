// The set-up and per-bias result files of an equilibrium run: line counts,
// column counts and widths, vshift on the energy columns, the region sums,
// and a restart from the ".fet" file of the same mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include <omp.h>

#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "run/main_program.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_file.hpp"
#include "solver/device_fixture.hpp"
#include "solver/results_fields.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::Device;
using test::DeviceLayout;
using test::Side;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  for (std::string w; in >> w;) v.push_back(std::stod(w));
  return v;
}

DeviceLayout diode() {
  DeviceLayout d;
  d.nx = 30;
  d.ny = 2;
  d.width = 1e-4;
  d.height = 1e-5;
  d.regions = {test::silicon(-1e17), test::silicon(1e17)};
  d.elem_region = [](double x, double) { return x < 0.5e-4 ? 1 : 2; };
  d.contacts = {{3, Side::left}, {4, Side::right}};
  return d;
}

const char* kTag = "dev.vd0.000vg0.000vs0.000";

TEST(ResultFiles, LayoutsOfAnEquilibriumRun) {
  const DeviceLayout d = diode();
  Device dev(d);
  test::ScratchDir dir("layouts");
  biassweep(dev.sim);
  const int nn = dev.sim.mesh.nnode, ne = dev.sim.mesh.nelem;
  struct FileCase {
    std::string name;
    size_t lines, columns, width;  // width 0: not checked
  } files[] = {
      {"dev.tri", static_cast<size_t>(ne), 3, 26},
      {"dev.Par.set", static_cast<size_t>(nn), 21, 314},
      {"dev.Par.setEL", static_cast<size_t>(ne), 11, 16 * 2 + 2 + 11 + 8 * 15 - 1},
      {"dev.fermi", 1000, 4, 12 * 3 + 3 + 18},
      {std::string(kTag) + ".fet", static_cast<size_t>(nn), 22, 2 * 17 + 19 * 15 + 10},
      {std::string(kTag) + ".jn", static_cast<size_t>(ne), 6, 2 * 16 + 4 * 14 - 1},
      {std::string(kTag) + ".e", static_cast<size_t>(ne), 10, 2 * 17 + 8 * 14 - 1},
  };
  for (const FileCase& f : files) {
    const auto l = lines_of(dir.read(f.name));
    ASSERT_EQ(l.size(), f.lines) << f.name;
    for (const std::string& line : {l.front(), l.back()}) {
      EXPECT_EQ(numbers_of(line).size(), f.columns) << f.name;
      if (f.width) {
        EXPECT_EQ(line.size(), f.width) << f.name << ": " << line;
      }
    }
  }
  // Boltzmann statistics: column 2 of ".fermi" is exp(eta), column 4 is 1.
  const auto fermi = lines_of(dir.read("dev.fermi"));
  const auto first = numbers_of(fermi.front()), last = numbers_of(fermi.back());
  EXPECT_EQ(first[0], -499.0);
  EXPECT_EQ(last[0], 500.0);
  EXPECT_NEAR(numbers_of(fermi[499])[1], 1.0, 1e-6);
  EXPECT_EQ(first[3], 1.0);
  // ".inf": the closing region-sum lines, and no heat file.
  const auto inf = lines_of(dir.read(std::string(kTag) + ".inf"));
  EXPECT_EQ(inf.front(), "parameter region No. is    2");
  EXPECT_EQ(inf[inf.size() - 4], "Summation of all parameteres in each region");
  EXPECT_EQ(numbers_of(inf.back()).size(), 8u);
  EXPECT_TRUE(dir.read(std::string(kTag) + ".heat").empty());
  // Summary rows: the count column holds the iterations of the point.
  const auto iv = lines_of(dir.read("dev.iv"));
  ASSERT_EQ(iv.size(), 2u);
  const auto row = numbers_of(iv[1]);
  EXPECT_EQ(row[12], dev.sim.state.iteration);
  for (int k = 3; k < 9; ++k) EXPECT_EQ(row[k], 0.0);
}

// The energy columns of ".fet" carry vshift, so the file is the same for
// any vshift; the Fermi levels read 0.
TEST(ResultFiles, FetEnergiesIncludeVshift) {
  std::vector<std::vector<double>> rows[2];
  const double shifts[2] = {0.0, 0.35};
  for (int k = 0; k < 2; ++k) {
    Device dev(diode());
    dev.sim.settings.vshift = shifts[k];
    test::ScratchDir dir("vshift");
    biassweep(dev.sim);
    EXPECT_DOUBLE_EQ(dev.sim.systems.efn(5), -shifts[k]);
    for (const auto& l : lines_of(dir.read(std::string(kTag) + ".fet")))
      rows[k].push_back(numbers_of(l));
  }
  ASSERT_EQ(rows[0].size(), rows[1].size());
  for (size_t i = 0; i < rows[0].size(); ++i)
    for (int c : {2, 8, 9, 16}) EXPECT_NEAR(rows[0][i][c], rows[1][i][c], 2e-5) << i << " " << c;
  EXPECT_EQ(rows[1][3][8], 0.0);
}

// A second run started from the first run's ".fet" begins at the converged
// state: its first Newton update is already below the tolerance.
TEST(ResultFiles, RestartFromFetStartsConverged) {
  test::ScratchDir dir("restart");
  {
    Device dev(diode());
    biassweep(dev.sim);
  }
  Device dev(diode());
  dev.sim.settings.initialfile = std::string(kTag) + ".fet";
  biassweep(dev.sim);
  const std::string con = dev.console.str();
  const size_t at = con.find("Step=    1");
  ASSERT_NE(at, std::string::npos);
  const double first = std::stod(con.substr(con.find("Error=", at) + 6, 11));
  EXPECT_LT(std::abs(first), 1e-4);
  EXPECT_EQ(con.find("open initial field Error"), std::string::npos);
}

// Region sums: integrals of the vertex means, and the first holding window.
TEST(ResultFiles, RegionAndWindowSums) {
  DeviceLayout d = diode();
  Device dev(d);
  Simulation& sim = dev.sim;
  Mesh& m = sim.mesh;
  m.ndens.fill(2e15);
  m.iondop.fill(1e17);
  Settings& s = sim.settings;
  s.assignsumrange = true;
  s.nsumrange = 2;
  for (auto* a : {&s.sumxleft, &s.sumxright, &s.sumytop, &s.sumybottom}) a->allocate(2);
  for (auto* a : {&s.winsumn, &s.winsump, &s.winsumrad, &s.winsumgen, &s.winsumsrh,
                  &s.winsumauger, &s.winsumdop, &s.winsumposq, &s.winsumnegq, &s.winsumtrap})
    a->allocate(2);
  // Window 1: the left quarter; window 2 overlaps it and covers the left half.
  s.sumxleft(1) = -1.0, s.sumxright(1) = 0.25e-4, s.sumybottom(1) = -1.0, s.sumytop(1) = 1.0;
  s.sumxleft(2) = -1.0, s.sumxright(2) = 0.5e-4, s.sumybottom(2) = -1.0, s.sumytop(2) = 1.0;
  fill_region_sums(sim);
  const double half = 0.5 * d.width * d.height;
  EXPECT_NEAR(s.regsumn(1), 2e15 * half, 1e-9 * 2e15 * half);
  EXPECT_NEAR(s.regsumn(1) + s.regsumn(2), 4e15 * half, 1e-9 * 4e15 * half);
  EXPECT_NEAR(s.winsumn(1), s.regsumn(1), 1e-9 * s.regsumn(1));  // counted once
  EXPECT_EQ(s.winsumn(2), 0.0);
  // Net charge by sign: positive where the dopants outweigh the electrons.
  EXPECT_NEAR(s.regsumposq(2), (1e17 - 2e15) * half, 1e-9 * 1e17 * half);
  EXPECT_EQ(s.regsumnegq(2), 0.0);
}

// The snapshot written by the writer thread holds the state at the call,
// whatever the caller changes meanwhile, and ends as the same files as a
// direct write of that state.
TEST(ResultFiles, SnapshotWriterLeavesTheFilesOfTheStateAtTheCall) {
  Device dev(diode());
  test::ScratchDir dir("snapshot");
  Simulation& sim = dev.sim;
  sim.settings.ifpulsemode = true;
  sim.settings.ifimpaction = true;
  biassweep(sim);
  const char* suffixes[] = {".fet", ".pulsevc", ".jn", ".e", ".pulsee", ".inf"};
  writeresults(sim, 7, 1.5e-3, 0.0, 0.0, 0.0, 0);
  std::vector<std::string> direct;
  for (const char* suffix : suffixes) direct.push_back(dir.read(std::string(kTag) + suffix));
  std::filesystem::remove(std::string(kTag) + ".fet");
  write_snapshot(sim, 7, 1.5e-3, 0.0, 0.0, 0.0, 0);
  // The iteration goes on while the files are written.
  for (int i = 1; i <= sim.mesh.nnode; ++i) {
    sim.systems.potential(i) += 0.25;
    sim.mesh.ndens(i) *= 3.0;
  }
  for (int e = 1; e <= sim.mesh.nelem; ++e) sim.mesh.elemfield(e, 5) += 1.0;
  writeresults(sim, 0, 0.0, 0.0, 0.0, 0.0, 0);  // waits for the snapshot
  for (size_t k = 0; k < direct.size(); ++k)
    EXPECT_EQ(dir.read(std::string(kTag) + suffixes[k]), direct[k]) << suffixes[k];
}

// A snapshot that cannot be written stops the run with the file's name, at
// the next write of result files, and so does the sweep that makes it.
TEST(ResultFiles, SnapshotThatCannotBeWrittenStopsTheRun) {
  {
    Device dev(diode());
    test::ScratchDir dir("snapshot-fails");
    std::filesystem::create_directory(std::string(kTag) + ".jn");
    EXPECT_THROW(biassweep(dev.sim), RunStop);
    EXPECT_NE(dev.console.str().find("Cannot open the result file " + std::string(kTag) + ".jn"),
              std::string::npos)
        << dev.console.str();
  }
  Device dev(diode());
  test::ScratchDir dir("snapshot-fails-later");
  biassweep(dev.sim);
  std::filesystem::remove(std::string(kTag) + ".inf");
  std::filesystem::create_directory(std::string(kTag) + ".inf");
  write_snapshot(dev.sim, 2, 0.0, 0.0, 0.0, 0.0, 0);
  try {
    writeresults(dev.sim, 2, 0.0, 0.0, 0.0, 0.0, 0);
    ADD_FAILURE() << "the failed snapshot did not stop the run";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.status(), 1);
  }
  EXPECT_NE(dev.console.str().find("Cannot open the result file " + std::string(kTag) + ".inf"),
            std::string::npos);
}

// A run that stops for another reason while a snapshot is being written
// returns with the snapshot's files complete, or, when they could not be
// written, with their message on the console as well as its own.
TEST(ResultFiles, RunStoppedDuringASnapshotFinishesItOrSaysItsFailure) {
  const char* suffixes[] = {".fet", ".jn", ".e", ".inf"};
  for (const bool writable : {true, false}) {
    Device dev(diode());
    test::ScratchDir dir(writable ? "stop-in-snapshot" : "stop-in-failed-snapshot");
    Simulation& sim = dev.sim;
    biassweep(sim);
    writeresults(sim, 3, 2.5e-3, 0.0, 0.0, 0.0, 0);
    std::vector<std::string> direct;
    for (const char* suffix : suffixes) {
      direct.push_back(dir.read(std::string(kTag) + suffix));
      std::filesystem::remove(std::string(kTag) + suffix);
    }
    if (!writable) std::filesystem::create_directory(std::string(kTag) + ".jn");
    Stages st;
    auto none = [](Simulation&) {};
    st.readpar = [](Simulation&, const std::string&) {};
    st.fermiintegrandload = st.gausstrapload = st.meshgeneration = st.loadgmshmesh =
        st.readsetmesh = st.setquadrature = st.loadparameter = st.calculatearea =
            st.initialtotalmatrix = st.setflbp = st.cavitysolve = st.heatsweep = none;
    st.biassweep = [](Simulation& s) {
      write_snapshot(s, 3, 2.5e-3, 0.0, 0.0, 0.0, 0);
      stop_run(s.out, {"a later stop"});
    };
    EXPECT_EQ(run_semitri(sim, {"dev.inp"}, st), 1);
    const std::string console = dev.console.str();
    EXPECT_NE(console.find(" a later stop\n"), std::string::npos) << console;
    const bool said = console.find("Cannot open the result file " + std::string(kTag) + ".jn") !=
                      std::string::npos;
    EXPECT_EQ(said, !writable) << console;
    if (!writable) continue;
    for (size_t k = 0; k < direct.size(); ++k)
      EXPECT_EQ(dir.read(std::string(kTag) + suffixes[k]), direct[k]) << suffixes[k];
  }
}

TEST(ResultFiles, RowsFormattedInParallelKeepTheirOrder) {
  // More rows than a few rounds of parallel blocks, some of them empty.
  const int n = 5 * kItemsPerThread + 17;
  auto row = [](int i, std::string& text) {
    if (i % 7 != 3) append_record(text, "(I8,1X,ES14.5E3)", {i, 1.0 / i});
  };
  std::string serial;
  for (int i = 1; i <= n; ++i) row(i, serial);
  const int old = omp_get_max_threads();
  omp_set_num_threads(4);
  std::ostringstream parallel;
  write_rows(parallel, n, row);
  omp_set_num_threads(old);
  EXPECT_EQ(parallel.str(), serial);
}

}  // namespace
}  // namespace semitri
