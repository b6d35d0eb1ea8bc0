// The device window of $xend and $yend (cm): x from xend[1] to xend[2], y
// from yend[2] (lower) to yend[1] (upper). The heat-only power fills it with
// its border; the device temperature is the mean over its strict inside.
#pragma once

#include "run/settings.hpp"

namespace semitri {

inline bool in_window_with_border(const Settings& s, double x, double y) {
  return s.xend[1] <= x && x <= s.xend[2] && s.yend[2] <= y && y <= s.yend[1];
}

inline bool in_window_strictly(const Settings& s, double x, double y) {
  return s.xend[1] < x && x < s.xend[2] && s.yend[2] < y && y < s.yend[1];
}

}  // namespace semitri
