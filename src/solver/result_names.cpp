#include "solver/result_names.hpp"

#include <cstdio>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"

namespace semitri {

namespace {

// One field of the tag: the label and the value in a field of `width` columns with
// three decimals, its trailing blanks removed. A value that its field holds only
// with leading blanks, or not at all (asterisks, e.g. 9.9996 rounded to 10.000
// in five columns), is written with three decimals in the columns it needs:
// a name then never holds blanks or asterisks, and two voltages that differ in
// their three decimals never share one.
std::string tag_field(const char* label, double v, int width) {
  const std::string layout = "(F" + std::to_string(width) + ".3)";
  std::string field = format_record(layout, {v});
  if (!field.empty() && field.back() == '\n') field.pop_back();
  field = trim_right(field);
  if (field.empty() || field.front() == ' ' || field.find('*') != std::string::npos) {
    char buf[400];  // the widest double with three decimals fits
    std::snprintf(buf, sizeof buf, "%.3f", v);
    field = buf;
  }
  return label + field;
}

// Width of the drain and gate fields; `neg7` is the lower bound of the
// seven-column band of negative values.
int voltage_width(double v, double neg7) {
  if (0 <= v && v < 10) return 5;
  if ((10 <= v && v < 100) || (sp(-9.995) < v && v < 0)) return 6;
  if ((100 <= v && v < 1000) || (neg7 < v && v <= -10)) return 7;
  return 8;
}

int source_width(double v) {
  if (0 <= v && v < 10) return 5;
  if (v >= 10 || (sp(-9.995) < v && v < 0)) return 6;
  return 7;
}

}  // namespace

std::string bias_voltage(double v) { return tag_field("", v, voltage_width(v, sp(-99.995))); }

std::string biastag(double vg, double vs, double vd, int loop) {
  std::string tag = tag_field("vd", vd, voltage_width(vd, sp(-99.995)));
  tag += tag_field("vg", vg, voltage_width(vg, sp(-99.9995)));
  tag += tag_field("vs", vs, source_width(vs));
  // The pass number of a trap-memory sweep or the ion stage must survive in
  // the name, so a tag is never cut (a longer one is kept whole) and every
  // loop number from 1 on gets its piece: loops 100 and up would otherwise
  // overwrite the files of loop 0.
  if (loop >= 1) tag += "-Loop-" + std::to_string(loop);
  return tag.size() >= kBiasTagWidth ? tag : pad(tag, kBiasTagWidth);
}

std::string bias_file_name(const std::string& outfilename, const std::string& tag,
                           const std::string& suffix) {
  return trim_right(outfilename) + "." + trim_right(tag) + suffix;
}

std::string setup_file_name(const std::string& outfilename, const std::string& suffix) {
  return trim_right(outfilename) + suffix;
}

}  // namespace semitri
