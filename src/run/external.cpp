// Stand-ins for the outside modules: each tells which program to run
// instead and stops, except the NEGF step, which leaves its marker file.
#include "run/external.hpp"

#include <algorithm>
#include <cstdio>

#include "common/console.hpp"
#include "common/stop.hpp"

namespace semitri {

// Declared [[noreturn]], so the body must end in a call that does not return; coming back from
// here would be undefined behaviour.
void callparametermod(std::ostream& out) {
  stop_run(out,
           {"You should not call zorv.exe to run parameter_mod module. You should use "
            "zorv-dyna.exe to run it.",
            "The card $assignparbyfunc asks for this outside module, which this build does not "
            "contain"},
           1);
}

void callgeneration(std::ostream& out, double, double, double, double& rate, int) {
  // The zero has to be stored first, since nothing after stop_run is reached. The position and
  // node arguments are unnamed because the result does not depend on them.
  rate = 0.0;
  stop_run(out,
           {"You should not call 2D-zorv.exe to run callgeneration. You should use "
            "2D-zorv-dyna.exe to run it.",
            "The card $usegenfunc asks for this outside module, which this build does not "
            "contain"},
           1);
}

void callspecgeneration(std::ostream& out, int nnode, std::span<double> rate) {
  // The sign is tested before the cast, because a negative nnode would become a huge size_t. The
  // span length is the other bound: nnode 10 with 6 entries clears 6, and nnode -1 clears none.
  const size_t n = nnode > 0 ? std::min(size_t(nnode), rate.size()) : 0;
  for (size_t i = 0; i < n; ++i) rate[i] = 0.0;
  stop_run(out,
           {"You should not call 2D-zorv.exe  to run callspecgeneration. You should use "
            "2D-zorv-dyna.exe to run it.",
            "The cards $usegenfunc and $usegenspecfunc ask for this outside module, which this "
            "build does not contain"},
           1);
}

// No argument but the stream is used, so the first call ends the run whatever the element, fields
// or temperature.
void emunfunc(std::ostream& out, int, double, double, double, double, double) {
  stop_run(out,
           {" ", std::string(72, '*'),
            " Error! This version does not support using external libemufunc.so module",
            " You might accidentally set $useemunfunc  to activate using external module",
            " Please execute kelpra-dyna.exe instead or remove this setting", " Program Stop! "},
           1);
}

void emupfunc(std::ostream& out, int, double, double, double, double, double) {
  stop_run(out, {"You should call the system default module!",
                 "The card $useemupfunc asks for an outside hole mobility module, which this "
                 "build does not contain"},
           1);
}

void updatetaunp(std::ostream& out) {
  stop_run(out,
           {"you called the system's update-taunp function, but you should use "
            "2D-zorv-dyna.exe file",
            "The card $usedynataunrfunc asks for this outside module, which this build does not "
            "contain"},
           1);
}

std::string negf_marker_name(const std::string& outfilename, const std::string& biastag) {
  // Each part is trimmed before joining, so that blank padding does not end up inside the file
  // name: "run1  " and "vg2 " give "run1.vg2.NEGF.EXAMPLE". Leading blanks are kept, and an empty
  // tag leaves two dots in a row.
  return trim_right(outfilename) + "." + trim_right(biastag) + ".NEGF.EXAMPLE";
}

void callnegf(std::ostream& out, const std::string& outfilename, const std::string& biastag) {
  const std::string name = negf_marker_name(outfilename, biastag);
  // Append mode creates the file when it is absent and leaves the content
  // of an existing one alone.
  std::FILE* f = std::fopen(name.c_str(), "a");
  // The stop also keeps a null pointer from reaching fclose below.
  if (f == nullptr) {
    say(out, "Error! Cannot create the file", name);
    stop_run(1);
  }
  // Nothing is written between open and close, so a new marker has zero length. Control then goes
  // back to the caller, and calling again with the same names leaves the same single file.
  std::fclose(f);
}

// The numeric parameters are unnamed because no factor is computed: there is no value to hand
// back, and the only effect is the message and the stop with status 1.
void fieldmobilitynstub(std::ostream& out, double, int, double, double) {
  stop_run(out, {"You should not call the system default module"}, 1);
}

void fieldmobilitypstub(std::ostream& out, double, int, double, double) {
  stop_run(out, {"You should not call the system default module"}, 1);
}

}  // namespace semitri
