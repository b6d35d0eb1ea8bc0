// Entry points of the user modules that this build does not contain: the
// parameter modification, the generation functions, the outside mobility
// functions, the dynamic lifetime update and the NEGF step. Each entry point
// but callnegf prints which program to use instead and stops the run
// (status 1); callnegf leaves an empty marker file and returns.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace semitri {

// Parameter modification after the material set-up ($assignparbyfunc).
[[noreturn]] void callparametermod(std::ostream& out);

// Generation rate at one node ($usegenfunc): sets `rate` to 0, then stops.
[[noreturn]] void callgeneration(std::ostream& out, double x, double y, double z, double& rate,
                                 int node);

// Generation rates of all nodes ($usegenspecfunc): sets the first nnode
// entries of `rate` to 0, then stops.
[[noreturn]] void callspecgeneration(std::ostream& out, int nnode, std::span<double> rate);

// Outside electron and hole mobility of a triangle ($useemufunc,
// $useemunfunc, $useemupfunc); a module would return cm^2/(V s).
[[noreturn]] void emunfunc(std::ostream& out, int elem, double field1, double field2,
                           double temperature, double x, double y);
[[noreturn]] void emupfunc(std::ostream& out, int elem, double field1, double field2,
                           double temperature, double x, double y);

// Dynamic lifetime update of every iteration ($usedynataunrfunc).
[[noreturn]] void updatetaunp(std::ostream& out);

// NEGF step after a converged bias point ($call2DNEGF): opens
// outfilename + "." + biastag + ".NEGF.EXAMPLE" (trailing blanks of both
// names dropped) without truncating it and closes it at once, so that an
// absent file is created empty and an existing one keeps its content. A file
// that cannot be created stops the run with a message naming it.
void callnegf(std::ostream& out, const std::string& outfilename, const std::string& biastag);

// The name callnegf creates.
std::string negf_marker_name(const std::string& outfilename, const std::string& biastag);

// Field-dependent mobility factors that nothing calls.
[[noreturn]] void fieldmobilitynstub(std::ostream& out, double unused, int region,
                                     double field1, double field2);
[[noreturn]] void fieldmobilitypstub(std::ostream& out, double unused, int region,
                                     double field1, double field2);

}  // namespace semitri
