#include "solver/bias_tag.hpp"

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "solver/state.hpp"

namespace semitri {

namespace {

// "name" followed by v in a fixed-point field of the given width with three
// decimals; only the trailing blanks are removed.
std::string piece(const char* name, double v, int width) {
  std::string f = format_record("(F" + std::to_string(width) + ".3)", {v});
  if (!f.empty() && f.back() == '\n') f.pop_back();
  return trim_right(std::string(name) + f);
}

// Width of the drain and gate pieces; the gate has its own lower bound of the
// F7.3 band.
int drain_gate_width(double v, double f7lower) {
  if (v >= 0.0 && v < 10.0) return 5;
  if ((v >= 10.0 && v < 100.0) || (v > sp(-9.995) && v < 0.0)) return 6;
  if ((v >= 100.0 && v < 1000.0) || (v > f7lower && v <= -10.0)) return 7;
  return 8;
}

int source_width(double v) {
  if (v >= 0.0 && v < 10.0) return 5;
  if (v >= 10.0 || (v > sp(-9.995) && v < 0.0)) return 6;
  return 7;
}

}  // namespace

std::string make_biastag(double vd, double vg, double vs, int loop) {
  std::string tag = piece("vd", vd, drain_gate_width(vd, sp(-99.995)));
  tag += piece("vg", vg, drain_gate_width(vg, sp(-99.9995)));
  tag += piece("vs", vs, source_width(vs));
  if (loop >= 1 && loop <= 99) tag += "-Loop-" + std::to_string(loop);
  return pad(tag, kBiasTagLength);
}

std::string bias_file_name(const std::string& outfilename, const std::string& biastag,
                           const std::string& suffix) {
  return trim_right(outfilename) + "." + trim_right(biastag) + suffix;
}

std::string setup_file_name(const std::string& outfilename, const std::string& suffix) {
  return trim_right(outfilename) + suffix;
}

}  // namespace semitri
