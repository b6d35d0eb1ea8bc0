// Test support for the RCWA driver: a writer of parameter files from their
// values, a small valid stack, and runs of the reader on a text.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

#include "common/stop.hpp"
#include "rcwa/rcwa_param.hpp"
#include "support/deck_run.hpp"

namespace semitri::test {

inline std::string real_text(double x) {
  char b[32];
  std::snprintf(b, sizeof b, "%.17g", x);
  return b;
}

// The parameter file of the values: the counts first, then every card the
// values have (the oxide cards only with the oxide flag, the absorption
// table only with its flag).
inline std::string rcwa_file_text(const RcwaParams& p) {
  std::ostringstream f;
  auto card = [&](const char* word) { f << "$RCWA" << word << "\n"; };
  auto list = [&](const Array<double, 1>& a) {
    for (int i = 1; i <= a.extent(); ++i) f << (i > 1 ? " " : "") << real_text(a(i));
    f << "\n";
  };
  auto table = [&](const char* word, const Array<double, 2>& a) {
    card(word);
    for (int l = 1; l <= a.extent(1); ++l) {
      for (int k = 1; k <= a.extent(2); ++k) f << (k > 1 ? ", " : "") << real_text(a(l, k));
      f << "\n";
    }
  };
  auto value = [&](const char* word, const std::string& v) {
    card(word);
    f << v << "\n";
  };
  f << "remarks may stand between the cards\n";
  value("totallayer", std::to_string(p.totallayer));
  value("lamdalength", std::to_string(p.lamdalength));
  value("anglelength", std::to_string(p.anglelength));
  value("sourcelength", std::to_string(p.sourcelength));
  value("fourier", std::to_string(p.fourier));
  card("angle2");
  list(p.angle2);
  card("thickness");
  for (int l = 1; l <= p.totallayer; ++l) f << real_text(p.thickness(l)) << "\n";
  value("width", real_text(p.width));
  value("oxide2", real_text(p.oxide2));
  value("period", real_text(p.period));
  card("sourceposition");
  for (int i = 1; i <= p.sourcelength; ++i) f << p.sourceposition(i) << " ";
  f << "\n";
  card("sourceintensereal");
  list(p.sourceintensereal);
  card("sourceintenseimage");
  list(p.sourceintenseimage);
  card("lamda2");
  list(p.lamda2);
  table("refractiveindexreal", p.refractiveindexreal);
  table("refractiveindeximage", p.refractiveindeximage);
  if (p.absorptionflag) table("absorption2", p.absorption2);
  table("dielectric", p.dielecreal);
  table("dielecabsorption", p.dielecabsorption);
  if (p.oxideflag) {
    table("oxidedielectric", p.oxidedielectric);
    table("oxideabsorption", p.oxideabsorption);
  }
  value("cavitystart", std::to_string(p.cavitystart));
  value("cavityend", std::to_string(p.cavityend));
  value("rcaa", p.rcwaoutname);
  return f.str();
}

// A valid file: 4 layers, 2 wavelengths, 2 angles, a source in layer 2.
inline const std::string kSmallStack =
    "An RCWA stack of four layers\n"
    "$RCWAtotallayer\n4\n"
    "$RCWAlamdalength\n2\n"
    "$RCWAfourier\n1\n"
    "$RCWAanglelength\n2\n"
    "$RCWAangle2\n-10 10\n"
    "$RCWAthickness\n1000\n500\n300\n2000\n"
    "$RCWAwidth\n400\n"
    "$RCWAperiod\n1000\n"
    "$RCWAsourcelength\n1\n"
    "$RCWAsourceposition\n2\n"
    "$RCWAsourceintensereal\n1 1\n"
    "$RCWAsourceintenseimage\n0 0\n"
    "$RCWAlamda2\n500 600\n"
    "$RCWArefractiveindexreal\n1 1\n3.5 3.4\n2 2\n1.5 1.5\n"
    "$RCWArefractiveindeximage\n0 0\n0.1 0.05\n0 0\n0 0\n"
    "$RCWAdielectric\n1 1\n1 1\n2 2\n1.5 1.5\n"
    "$RCWAdielecabsorption\n0 0\n0 0\n0 0\n0 0\n"
    "$RCWAcavitystart\n2\n"
    "$RCWAcavityend\n2\n"
    "$RCWArcaa\nsmall\n";

struct ParamRead {
  int status = -1;  // -1: read and checked; else the stop status
  std::string console;
  RcwaParams p;
};

// Reads (and checks) the text as a parameter file in the current folder.
inline ParamRead read_param_text(const std::string& text, bool check = true) {
  {
    std::ofstream("case.par") << text;
  }
  ParamRead r;
  std::ostringstream out;
  try {
    r.p = read_rcwa_params(out, "case.par  ");
    if (check) check_rcwa_stack(out, r.p, "case.par");
  } catch (const RunStop& s) {
    r.status = s.status();
  }
  r.console = out.str();
  return r;
}

}  // namespace semitri::test
