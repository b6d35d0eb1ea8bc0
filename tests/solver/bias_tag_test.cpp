// The bias tag: field widths by value band, single-precision band limits,
// asterisks on overflow, the loop piece and the 30-character cut.
#include "solver/bias_tag.hpp"

#include <gtest/gtest.h>

namespace semitri {
namespace {

// Checks make_biastag against a table of voltages and loop numbers, then bias_file_name on one
// tag. The width is chosen before rounding, so 9.9996 gets five places, rounds to 10.000 and turns
// into asterisks. Loop numbers 0, -1 and 100 add no loop piece.
TEST(BiasTag, PiecesFollowTheWidthBands) {
  struct Case {
    double vd, vg, vs;
    int loop;
    const char* tag;
  } cases[] = {
      {0.5, 1.0, 0.0, 0, "vd0.500vg1.000vs0.000"},
      {-0.25, 0.0, 0.0, 0, "vd-0.250vg0.000vs0.000"},
      {12.5, 0.0, 0.0, 0, "vd12.500vg0.000vs0.000"},
      {-12.5, 0.0, 0.0, 0, "vd-12.500vg0.000vs0.000"},
      {1500.0, 0.0, 0.0, 0, "vd1500.000vg0.000vs0.000"},
      {10.0, 0.0, 0.0, 0, "vd10.000vg0.000vs0.000"},
      {-10.0, 0.0, 0.0, 0, "vd-10.000vg0.000vs0.000"},
      {-9.997, 0.0, -9.997, 0, "vd  -9.997vg0.000vs -9.997"},
      {-99.997, -99.997, 0.0, 0, "vd -99.997vg-99.997vs0.000"},
      {9.9996, 0.0, 150.0, 0, "vd*****vg0.000vs******"},
      {0.0, 0.0, 0.0, 3, "vd0.000vg0.000vs0.000-Loop-3"},
      {0.0, 0.0, 0.0, 12, "vd0.000vg0.000vs0.000-Loop-12"},
      {0.0, 0.0, 0.0, 100, "vd0.000vg0.000vs0.000"},
      {0.0, 0.0, 0.0, -1, "vd0.000vg0.000vs0.000"},
      {12.5, 12.5, 1.0, 12, "vd12.500vg12.500vs1.000-Loop-1"},
  };
  for (const Case& c : cases) {
    const std::string tag = make_biastag(c.vd, c.vg, c.vs, c.loop);
    // The tag is blank-padded to 30 characters. The last case would need 8 + 8 + 7 + 8 = 31, so
    // "-Loop-12" loses its final digit.
    ASSERT_EQ(tag.size(), 30u);
    EXPECT_EQ(tag.substr(0, tag.find_last_not_of(' ') + 1), c.tag) << c.vd << " " << c.vg;
  }
  // Trailing blanks of both the name and the tag must be dropped before joining.
  EXPECT_EQ(bias_file_name("dev  ", make_biastag(0.5, 1.0, 0.0, 0), ".fet"),
            "dev.vd0.500vg1.000vs0.000.fet");
}

}  // namespace
}  // namespace semitri
