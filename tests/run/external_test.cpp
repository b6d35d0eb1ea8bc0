// The entry points of the outside modules: each stop prints its lines, and
// the NEGF step leaves one marker file per bias tag without touching an
// existing one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "run/external.hpp"
#include "support/deck_run.hpp"

namespace semitri {
namespace {

using test::ScratchDir;

// Runs f on a fresh console; returns the stop status (-1 when f returned).
int run_entry(const std::function<void(std::ostream&)>& f, std::string& console) {
  // The text is copied after the try block, so what f printed before it stopped is kept.
  // Exceptions other than RunStop pass through to the test framework.
  std::ostringstream out;
  int status = -1;
  try {
    f(out);
  } catch (const RunStop& s) {
    status = s.status();
  }
  console = out.str();
  return status;
}

TEST(ExternalModules, EntryPointsPrintWhatToRunAndStop) {
  // The console is compared character by character, so the blanks at line ends, the 72 stars and
  // the double spaces all matter.
  const std::string emun =
      "  \n " + std::string(72, '*') +
      "\n  Error! This version does not support using external libemufunc.so module\n"
      "  You might accidentally set $useemunfunc  to activate using external module\n"
      "  Please execute kelpra-dyna.exe instead or remove this setting\n"
      "  Program Stop! \n";
  // The outputs start at 5.0, so the zeros found at the end must have been written by the entry
  // points.
  double rate = 5.0;
  std::vector<double> rates(4, 5.0);
  // The lambdas give entry points with different arguments one signature. Those of the two
  // generation entries capture by reference, so they write into rate and rates above.
  struct Case {
    const char* name;
    std::function<void(std::ostream&)> call;
    std::string console;
  } cases[] = {
      {"callparametermod", [](std::ostream& o) { callparametermod(o); },
       " You should not call zorv.exe to run parameter_mod module. You should use "
       "zorv-dyna.exe to run it.\n The card $assignparbyfunc asks for this outside module, which "
       "this build does not contain\n"},
      {"callgeneration", [&](std::ostream& o) { callgeneration(o, 1e-4, 2e-4, 0.0, rate, 1); },
       " You should not call 2D-zorv.exe to run callgeneration. You should use "
       "2D-zorv-dyna.exe to run it.\n The card $usegenfunc asks for this outside module, which "
       "this build does not contain\n"},
      {"callspecgeneration", [&](std::ostream& o) { callspecgeneration(o, 3, rates); },
       " You should not call 2D-zorv.exe  to run callspecgeneration. You should use "
       "2D-zorv-dyna.exe to run it.\n The cards $usegenfunc and $usegenspecfunc ask for this "
       "outside module, which this build does not contain\n"},
      {"emunfunc", [](std::ostream& o) { emunfunc(o, 1, 1e4, 0.0, 300.0, 0.0, 0.0); }, emun},
      {"emupfunc", [](std::ostream& o) { emupfunc(o, 1, 1e4, 0.0, 300.0, 0.0, 0.0); },
       " You should call the system default module!\n The card $useemupfunc asks for an outside "
       "hole mobility module, which this build does not contain\n"},
      {"updatetaunp", [](std::ostream& o) { updatetaunp(o); },
       " you called the system's update-taunp function, but you should use 2D-zorv-dyna.exe "
       "file\n The card $usedynataunrfunc asks for this outside module, which this build does "
       "not contain\n"},
      {"fieldmobilitynstub", [](std::ostream& o) { fieldmobilitynstub(o, 0.0, 1, 1.0, 2.0); },
       " You should not call the system default module\n"},
      {"fieldmobilitypstub", [](std::ostream& o) { fieldmobilitypstub(o, 0.0, 1, 1.0, 2.0); },
       " You should not call the system default module\n"},
  };
  for (const auto& c : cases) {
    std::string console;
    // A status of 1 means the entry stopped; one that merely returned would give -1.
    EXPECT_EQ(run_entry(c.call, console), 1) << c.name;
    EXPECT_EQ(console, c.console) << c.name;
  }
  // The generation entries clear their outputs before they stop.
  EXPECT_EQ(rate, 0.0);
  // The count passed was 3, so the first three elements are cleared and the fourth keeps its 5.0.
  EXPECT_EQ(rates, (std::vector<double>{0.0, 0.0, 0.0, 5.0}));
}

TEST(ExternalModules, NegfMarkerFilePerBiasTag) {
  ScratchDir dir("negf");
  // This marker exists beforehand with one byte in it, which would be lost if the step opened the
  // file for writing afresh.
  dir.write("dev.vd1.000vg1.000vs0.000.NEGF.EXAMPLE", "x");
  // The middle tag and the name "dev   " end in blanks. They must be trimmed for the name to meet
  // the existing marker; otherwise a second file would appear beside it.
  for (const char* tag : {"vd0.500vg1.000vs0.000", "vd1.000vg1.000vs0.000  ",
                          "vd1.500vg1.000vs0.000"}) {
    std::string console;
    EXPECT_EQ(run_entry([&](std::ostream& o) { callnegf(o, "dev   ", tag); }, console), -1);
    EXPECT_EQ(console, "");
  }
  namespace fs = std::filesystem;
  EXPECT_EQ(negf_marker_name("dev ", "vd0.500vg1.000vs0.000"),
            "dev.vd0.500vg1.000vs0.000.NEGF.EXAMPLE");
  // The ASSERT comes first because file_size throws when the file is missing. These relative names
  // rely on the scratch folder being the working directory.
  ASSERT_TRUE(fs::exists("dev.vd0.500vg1.000vs0.000.NEGF.EXAMPLE"));
  EXPECT_EQ(fs::file_size("dev.vd0.500vg1.000vs0.000.NEGF.EXAMPLE"), 0u);
  EXPECT_EQ(fs::file_size("dev.vd1.500vg1.000vs0.000.NEGF.EXAMPLE"), 0u);
  EXPECT_EQ(dir.read("dev.vd1.000vg1.000vs0.000.NEGF.EXAMPLE"), "x");
  int markers = 0;
  // ends_with adds 1 per match. Two new markers and the existing one make 3, and a name with its
  // blanks left in would make 4.
  for (const auto& e : fs::directory_iterator(dir.path()))
    markers += e.path().string().ends_with(".NEGF.EXAMPLE");
  EXPECT_EQ(markers, 3);

  // A marker that cannot be created stops the run with its name.
  std::string console;
  // The folder does not exist, so creating the file fails and the step must stop with status 1
  // instead of returning.
  EXPECT_EQ(run_entry([](std::ostream& o) { callnegf(o, "no-such-dir/dev", "vd0"); }, console), 1);
  EXPECT_EQ(console, " Error! Cannot create the file no-such-dir/dev.vd0.NEGF.EXAMPLE\n");
}

}  // namespace
}  // namespace semitri
