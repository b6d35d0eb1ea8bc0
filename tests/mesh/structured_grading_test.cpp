// Graded divisions of the structured grid: the uniform, geometric, symmetric
// and periodic step patterns, the fall-backs to equal steps, the exact
// section ends, and the step, period and count checks.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {
namespace {

// One axis of a structured grid as a test case gives it: n section boundaries in nodes need at
// least n - 1 entries in div, and the same in type and ratio when these are not empty. Empty ones
// leave the mesh at its defaults, so an ungraded case can be written as {{0, 1, 3}, {2, 4}}.
struct Axis {
  std::vector<double> nodes;
  std::vector<int> div;
  std::vector<int> type = {};
  std::vector<double> ratio = {};
  bool gradual = false;
};

// Copies the 0-based vectors of the case into the 1-based mesh tables of the axis that x selects.
// The tables per section have one entry fewer than the nodes, so a single node gives tables of
// length zero and the second loop does not run.
void set_axis(StructuredMesh& sm, bool x, const Axis& a) {
  const int nsec = static_cast<int>(a.nodes.size());
  (x ? sm.xsec : sm.ysec) = nsec;
  Array1<double>& nodes = x ? sm.xsecnode : sm.ysecnode;
  Array1<int>& div = x ? sm.xdiv : sm.ydiv;
  Array1<int>& type = x ? sm.xdivtype : sm.ydivtype;
  Array1<double>& ratio = x ? sm.xdivratio : sm.ydivratio;
  nodes.allocate(nsec);
  div.allocate(nsec - 1);
  type.allocate(nsec - 1);
  ratio.allocate(nsec - 1);
  // A ratio of 1 is the neutral value: a case that names no ratios must not grade its steps.
  ratio.fill(1.0);
  (x ? sm.xsecstep : sm.ysecstep).allocate(nsec - 1);
  for (int i = 1; i <= nsec; ++i) nodes(i) = a.nodes[i - 1];
  for (int i = 1; i < nsec; ++i) {
    div(i) = a.div[i - 1];
    if (!a.type.empty()) type(i) = a.type[i - 1];
    if (!a.ratio.empty()) ratio(i) = a.ratio[i - 1];
  }
  (x ? sm.xgradualdiv : sm.ygradualdiv) = a.gradual;
}

// Result of one grading run. A status of -1 means that no stop was thrown; after a stop it holds
// the status the stop carried, and out keeps the console text in both cases.
struct Graded {
  StructuredMesh sm;
  std::ostringstream out;
  int status = -1;
};

// Fills both axes, grades them and turns a RunStop into a status, so that one test can check the
// exit code and the messages together. Any other exception passes through and fails the test.
void grade(Graded& g, const Axis& x, const Axis& y) {
  // The stop messages quote this name, and StopsWithTheirMessages searches for it, so the two must
  // change together.
  g.sm.meshsettingname = "grid.set";
  set_axis(g.sm, true, x);
  set_axis(g.sm, false, y);
  try {
    gradeddivisions(g.sm, g.out);
  } catch (const RunStop& s) {
    g.status = s.status();
  }
}

// The plain partner for the axis that is not under test: one division, hence two grid lines and no
// grading of its own.
const Axis kUnitY{{0.0, 1.0}, {1}};
const Axis kUnitX{{0.0, 1.0}, {1}};

std::vector<double> steps(const Array1<double>& grid, int n) {
  std::vector<double> s;
  for (int i = 2; i <= n; ++i) s.push_back(grid(i) - grid(i - 1));
  return s;
}

TEST(StructuredGrading, StepPatternsOfEachDivision) {
  struct Case {
    const char* what;
    bool on_x;
    Axis axis;
    std::vector<double> want;
  };
  // Ratio 2 over four symmetric divisions has the weights 1, 2, 2, 1 with the sum 6, so on a unit
  // length the steps are 1/6, 1/3, 1/3, 1/6. Ratio 0.5 turns the pattern round: 1, 0.5, 0.5, 1
  // over 3.
  const double t = 1.0 / 3, s = 1.0 / 6;
  const std::vector<Case> cases = {
      {"uniform, two sections", true, {{0, 1, 3}, {2, 4}}, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}},
      {"geometric", true, {{0, 1}, {3}, {1}, {2.0}, true}, {1.0 / 7, 2.0 / 7, 4.0 / 7}},
      {"ratio within 1e-5 of 1: uniform", true, {{0, 1}, {3}, {1}, {1.000001}, true}, {t, t, t}},
      {"two x divisions: uniform", true, {{0, 1}, {2}, {1}, {2.0}, true}, {0.5, 0.5}},
      {"grading section absent: uniform", true, {{0, 1}, {3}, {1}, {2.0}, false}, {t, t, t}},
      {"type 0: uniform", true, {{0, 1}, {3}, {0}, {2.0}, true}, {t, t, t}},
      {"negative type: uniform", true, {{0, 1}, {3}, {-2}, {2.0}, true}, {t, t, t}},
      {"symmetric, even", true, {{0, 1}, {4}, {2}, {2.0}, true}, {s, t, t, s}},
      {"symmetric, odd", true, {{0, 1}, {5}, {2}, {2.0}, true}, {0.1, 0.2, 0.4, 0.2, 0.1}},
      {"symmetric, three", true, {{0, 1}, {3}, {2}, {2.0}, true}, {0.25, 0.5, 0.25}},
      {"symmetric, fine middle", true, {{0, 1}, {4}, {2}, {0.5}, true}, {t, s, s, t}},
      {"periodic", true, {{0, 3}, {12}, {3}, {2.0}, true},
       {s, t, t, s, s, t, t, s, s, t, t, s}},
      {"periodic type with ratio 1: uniform, no count check", true,
       {{0, 1}, {8}, {3}, {1.0}, true}, std::vector<double>(8, 0.125)},
      {"y geometric with two divisions", false, {{0, 1}, {2}, {1}, {2.0}, true}, {t, 2 * t}},
      {"y symmetric with one division", false, {{0, 1}, {1}, {2}, {2.0}, true}, {1.0}},
      {"y symmetric, even", false, {{0, 1}, {4}, {2}, {2.0}, true}, {s, t, t, s}},
      {"y type 5: uniform", false, {{0, 1}, {2}, {5}, {2.0}, true}, {0.5, 0.5}},
      {"y grading section absent", false, {{0, 1}, {2}, {1}, {2.0}, false}, {0.5, 0.5}},
      {"section with no division moves the last line", true, {{0, 1, 2}, {2, 0}}, {0.5, 1.5}},
  };
  for (const Case& c : cases) {
    Graded g;
    grade(g, c.on_x ? c.axis : kUnitX, c.on_x ? kUnitY : c.axis);
    ASSERT_EQ(g.status, -1) << c.what << "\n" << g.out.str();
    const Array1<double>& grid = c.on_x ? g.sm.xgrid : g.sm.ygrid;
    const int n = c.on_x ? g.sm.nxgrid : g.sm.nygrid;
    // The count must match before the loop below may index want by the position in got.
    ASSERT_EQ(n, static_cast<int>(c.want.size()) + 1) << c.what;
    const std::vector<double> got = steps(grid, n);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-14) << c.what << " step " << i + 1;
    EXPECT_EQ(grid(1), c.axis.nodes.front()) << c.what;
    // Exact comparison, unlike the steps: a sum of rounded steps could miss the boundary by a last
    // digit, an assigned end cannot.
    EXPECT_EQ(grid(n), c.axis.nodes.back()) << c.what << ": the section end is assigned";
    EXPECT_EQ(g.out.str(), "") << c.what;
  }
}

TEST(StructuredGrading, SectionEndsAreExactAndStepsAddUp) {
  // Several graded sections in a row, with awkward lengths.
  Graded g;
  grade(g,
        {{0.0, 0.1, 0.37, 1.0, 2.3}, {7, 9, 12, 13}, {1, 2, 4, 2}, {1.3, 0.77, 1.9, 1.1}, true},
        {{-0.2, 0.13, 0.5}, {5, 6}, {1, 2}, {0.6, 1.4}, true});
  ASSERT_EQ(g.status, -1) << g.out.str();
  // Line numbers of the section ends are running sums of the divisions, starting at 1: 1 + 7 = 8,
  // 8 + 9 = 17, 17 + 12 = 29, 29 + 13 = 42.
  const int xends[] = {1, 8, 17, 29, 42};
  const double xs[] = {0.0, 0.1, 0.37, 1.0, 2.3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g.sm.xgrid(xends[i]), xs[i]);
  EXPECT_EQ(g.sm.nxgrid, 42);
  EXPECT_EQ(g.sm.nygrid, 12);
  EXPECT_EQ(g.sm.ygrid(6), 0.13);
  EXPECT_EQ(g.sm.ygrid(12), 0.5);
  for (int i = 2; i <= g.sm.nxgrid; ++i) EXPECT_GT(g.sm.xgrid(i), g.sm.xgrid(i - 1));
  for (int i = 2; i <= g.sm.nygrid; ++i) EXPECT_GT(g.sm.ygrid(i), g.sm.ygrid(i - 1));
  // The symmetric section mirrors its steps; the last step before an
  // assigned end differs from its pattern only by rounding.
  const std::vector<double> st = steps(g.sm.xgrid, g.sm.nxgrid);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(st[7 + k], st[7 + 8 - k], 1e-14);
  // Four identical periods in the periodic section.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(st[16 + k], st[16 + 3 + k], 1e-14);
}

TEST(StructuredGrading, StopsWithTheirMessages) {
  struct Case {
    const char* what;
    Axis x, y;
    std::vector<std::string> lines;  // texts the console must contain
  };
  // Numbers behind some cases: ratio 0.01 over three divisions gives steps near 0.99, 0.0099 and
  // 0.000099; the next term, near 9.9e-7, belongs to no step but is still tested. Symmetric ratio
  // 1000 over six divisions has the weights 1, 1000, 1e6 and back, so its end steps are near 5e-7.
  // Two sections of 2e9 divisions give 4000000001 lines, a count that only a sum wider than 32
  // bits can report.
  const std::vector<Case> cases = {
      {"period count below three periods", {{0, 1}, {8}, {3}, {2.0}, true}, kUnitY,
       {"Error, Setting x div number 8 should be larger than 3 x gradual period( 1 )= 3",
        "The mod(xdiv,xdivtype(i)) should be zero"}},
      {"period count not a multiple", {{0, 1}, {10}, {3}, {2.0}, true}, kUnitY,
       {"Error, Setting x div number 10 should be larger than 3 x gradual period( 1 )= 3"}},
      {"x step below 0.01 nm", {{0, 1, 2}, {2, 30}, {0, 1}, {1.0, 0.5}, true}, kUnitY,
       {"Warning, using the $xgradualdiv, your ratio is too large or small so that some dx is "
        "smaller than 0.01nm",
        "The section number is  2  And your ratio is  0.5", "This will cause the numerical instability"}},
      {"the unused step after a rising run is checked too", {{0, 1}, {3}, {1}, {0.01}, true},
       kUnitY, {"The section number is  1  And your ratio is  0.01"}},
      {"y geometric", kUnitX, {{0, 1}, {30}, {1}, {0.5}, true},
       {"Warning, using the $ygradualdiv, your ratio is too large or small so that some dxis "
        "smaller than 0.01nm"}},
      {"y symmetric rising run", kUnitX, {{0, 1}, {6}, {2}, {0.001}, true},
       {"Warning, using the $ygradualdiv, your ratio is too large or small so that some dx is "
        "smaller than 0.01nm"}},
      {"y symmetric falling run, even count", kUnitX, {{0, 1}, {6}, {2}, {1000.0}, true},
       {"Warning, using the $ygradualdiv, your ratio is too large or small so that \n some dx is "
        "smaller than 0.01nm"}},
      {"negative x division", {{0, 1, 2}, {2, -1}}, kUnitY,
       {"Error in the mesh setting file grid.set, section $xdiv: the division number of "
        "section 2 is negative: -1"}},
      {"negative y division", kUnitX, {{0, 1}, {-3}},
       {"Error in the mesh setting file grid.set, section $ydiv", "section 1", "-3"}},
      // Sums past 2^31 and grids past the node limit stop before any table.
      {"x divisions beyond 2^31", {{0, 1, 2}, {2000000000, 2000000000}}, kUnitY,
       {"Error in the mesh setting file grid.set, sections $xdiv and $ydiv: the divisions give "
        "4000000001 x 2 grid lines"}},
      {"a grid beyond the node limit", {{0, 1}, {100000}}, {{0, 1}, {100000}},
       {"the divisions give 100001 x 100001 grid lines, more than a mesh of 400000000"}},
  };
  for (const Case& c : cases) {
    Graded g;
    grade(g, c.x, c.y);
    EXPECT_EQ(g.status, 1) << c.what;
    // The texts are fragments that may stand anywhere in the console; their order is not checked.
    for (const std::string& l : c.lines)
      EXPECT_NE(g.out.str().find(l), std::string::npos) << c.what << ": " << l << "\n" << g.out.str();
  }
}

TEST(StructuredGrading, SizeWarningsOnly) {
  Graded g;
  // Brackets both limits with two runs: 1001 x lines warn while 500 y lines do not, then 1000 x
  // lines are silent while 501 y lines warn. Comparing the whole console also shows that the other
  // axis adds nothing.
  grade(g, {{0, 1}, {1000}}, {{0, 1}, {499}});
  EXPECT_EQ(g.status, -1);
  EXPECT_EQ(g.out.str(), " The x division might be too large  !   1001\n");
  Graded h;
  grade(h, {{0, 1}, {999}}, {{0, 1}, {500}});
  EXPECT_EQ(h.out.str(), " The y division might be too large  !   501\n");
}

TEST(StructuredGrading, SingleLineAxis) {
  Graded g;
  // One boundary and no divisions: the only line must come from the node itself, as there is no
  // section whose end could set it.
  grade(g, {{0.7}, {}}, kUnitY);
  ASSERT_EQ(g.status, -1);
  EXPECT_EQ(g.sm.nxgrid, 1);
  EXPECT_EQ(g.sm.xgrid(1), 0.7);
}

}  // namespace
}  // namespace semitri
