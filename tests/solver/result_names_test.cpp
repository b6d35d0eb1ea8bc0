// Result-file names: the bias tag of the voltages and the loop number, the
// names built on the output base name, and the mesh files of the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"
#include "solver/result_names.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

TEST(ResultNames, BiasTagFieldsAndWidths) {
  struct Case {
    double vd, vg, vs;
    int loop;
    std::string tag;
  };
  const std::vector<Case> cases = {
      {0.5, 1, 0, 0, "vd0.500vg1.000vs0.000"},
      {-0.25, 1, 0, 0, "vd-0.250vg1.000vs0.000"},
      {12.5, 1, 0, 0, "vd12.500vg1.000vs0.000"},
      {-12.5, 1, 0, 0, "vd-12.500vg1.000vs0.000"},
      {1500, 1, 0, 0, "vd1500.000vg1.000vs0.000"},
      {10, 0, 0, 0, "vd10.000vg0.000vs0.000"},
      {-10, 0, 0, 0, "vd-10.000vg0.000vs0.000"},
      {0, 0, 0, 3, "vd0.000vg0.000vs0.000-Loop-3"},
      {0, 0, 0, 12, "vd0.000vg0.000vs0.000-Loop-12"},
      {0, 0, 0, 0, "vd0.000vg0.000vs0.000"},
      {0, 0, 0, -1, "vd0.000vg0.000vs0.000"},
      // Loops from 100 on keep their number apart from loop 0.
      {0, 0, 0, 99, "vd0.000vg0.000vs0.000-Loop-99"},
      {0, 0, 0, 100, "vd0.000vg0.000vs0.000-Loop-100"},
      {0.5, 1, 0, 12345, "vd0.500vg1.000vs0.000-Loop-12345"},
      // Values that their fields hold without blanks keep the field's text:
      // the edges of every band, the gate's seven-column band reaching
      // further down than the drain's.
      {9.9994, 0, 0, 0, "vd9.999vg0.000vs0.000"},
      {-9.9949, -9.9949, -9.9949, 0, "vd-9.995vg-9.995vs-9.995"},
      {99.9994, 999.9994, 0, 0, "vd99.999vg999.999vs0.000"},
      {-99.9949, -99.9994, 0, 0, "vd-99.995vg-99.999vs0.000"},
      {9999.9994, -999.9994, 0, 0, "vd9999.999vg-999.999vs0.000"},
      {0, 0, 1e6, 0, "vd0.000vg0.000vs1000000.000"},
      // Values that their fields would hold only after leading blanks, between
      // the single-precision bound -9.995 and -10 (and -99.995 and -100 for
      // the drain), take the columns they need.
      {-9.997, 0, 0, 0, "vd-9.997vg0.000vs0.000"},
      {0, 0, -9.997, 0, "vd0.000vg0.000vs-9.997"},
      {0, -9.997, 0, 0, "vd0.000vg-9.997vs0.000"},
      {-99.997, -99.997, 0, 0, "vd-99.997vg-99.997vs0.000"},
      // Values that round past their field: no asterisks, and two of them no
      // longer share a name.
      {9.9996, 0, 0, 0, "vd10.000vg0.000vs0.000"},
      {99.9996, 999.9996, 0, 0, "vd100.000vg1000.000vs0.000"},
      {-9.99499, 0, -99.9996, 0, "vd-9.995vg0.000vs-100.000"},
      {0, 0, 150, 0, "vd0.000vg0.000vs150.000"},
      {0, 0, 151, 0, "vd0.000vg0.000vs151.000"},
      {-12345.5, -1500, 0, 0, "vd-12345.500vg-1500.000vs0.000"},
      {0, 0, 12.5, 0, "vd0.000vg0.000vs12.500"},
      // A tag longer than its 30 columns is kept whole, so that the passes
      // of a trap-memory run keep apart.
      {1500, 1500, -12.345, 12, "vd1500.000vg1500.000vs-12.345-Loop-12"},
  };
  for (const Case& c : cases) {
    const std::string tag = biastag(c.vg, c.vs, c.vd, c.loop);
    EXPECT_EQ(tag.size(), std::max<size_t>(30u, c.tag.size()));
    EXPECT_EQ(trim_right(tag), c.tag) << c.vd << " " << c.vg << " " << c.vs << " " << c.loop;
  }
}

TEST(ResultNames, FileNames) {
  const std::string tag = biastag(1, 0, 0.5, 0);
  EXPECT_EQ(bias_file_name("dev   ", tag, ".fet"), "dev.vd0.500vg1.000vs0.000.fet");
  EXPECT_EQ(setup_file_name("dev  ", ".tri"), "dev.tri");
  EXPECT_EQ(bias_file_name("out/dev", biastag(1, 0, 0.5, 2), ".jn"),
            "out/dev.vd0.500vg1.000vs0.000-Loop-2.jn");
}

// A mesh of one triangle, in cm.
void one_triangle(Mesh& m) {
  allocatemesh(m, 3, 1, 0, 1, 0);
  m.xnode(2) = 2e-4;
  m.ynode(3) = 1.5e-4;
  m.elemnode(1, 1) = 1;
  m.elemnode(2, 1) = 2;
  m.elemnode(3, 1) = 3;
}

TEST(ResultNames, WriterModes) {
  test::ScratchDir dir("writeresults");
  std::ostringstream out;
  Simulation sim(out, 1);
  one_triangle(sim.mesh);
  sim.settings.outfilename = "dev";
  // Mode 0 and modes below -3 write nothing.
  writeresults(sim, 0, 0.0, 1.0, 0.0, 0.5, 0);
  writeresults(sim, -4, 0.0, 1.0, 0.0, 0.5, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // The mesh files of $makemesh and $checkmesh.
  writeresults(sim, -3, 0.0, 0.0, 0.0, 0.0, 0);
  const std::string nodes =
      " 0.00000000E+000  0.00000000E+000\n"
      " 2.00000000E-004  0.00000000E+000\n"
      " 0.00000000E+000  1.50000000E-004\n";
  EXPECT_EQ(dir.read("dev.tri"), "       1        2        3\n");
  EXPECT_EQ(dir.read("dev.msh.set"), nodes);
  writeresults(sim, -2, 0.0, 0.0, 0.0, 0.0, 0);
  EXPECT_EQ(dir.read("Exam-mesh.tri.set"), "       1        2        3\n");
  EXPECT_EQ(dir.read("Exam-mesh.msh.set"), nodes);
  // The set-up files: one line per triangle or node, 1000 lines of ".fermi".
  sim.settings.iffermiboltzman = true;
  sim.settings.opertemp = 300.0;
  writeresults(sim, -1, 0.0, 0.0, 0.0, 0.0, 0);
  auto count = [&](const std::string& name) {
    const std::string t = dir.read(name);
    return std::count(t.begin(), t.end(), '\n');
  };
  EXPECT_EQ(count("dev.tri"), 1);
  EXPECT_EQ(count("dev.Par.setEL"), 1);
  EXPECT_EQ(count("dev.Par.set"), 3);
  EXPECT_EQ(count("dev.fermi"), 1000);
  // Every call rebuilds the tag.
  writeresults(sim, 0, 0.0, 1.0, 0.0, 0.5, 2);
  EXPECT_EQ(trim_right(sim.state.biastag), "vd0.500vg1.000vs0.000-Loop-2");
  // A file that cannot be opened stops with its name.
  sim.settings.outfilename = "no-such-folder/dev";
  int status = -1;
  try {
    writeresults(sim, -3, 0.0, 0.0, 0.0, 0.0, 0);
  } catch (const RunStop& s) {
    status = s.status();
  }
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.str().find(" Error! Cannot open the result file no-such-folder/dev.tri\n"),
            std::string::npos);
}

}  // namespace
}  // namespace semitri
