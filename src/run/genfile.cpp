// The generation-profile file reader.
//
// Layout: two header lines; nx, x0, x1 (um); ny, y0, y1 (um); then for each
// x point in turn the ny values of that column of the grid, each group
// starting on a new line. The grid is regular and is placed in the device
// in cm; a node inside it (bounds included) gets the bilinear interpolation
// of the four corners of its cell, a node outside gets 0.
#include "run/genfile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/array.hpp"
#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"

namespace semitri {

namespace {

[[noreturn]] void genfile_fault(std::ostream& out, const std::string& name,
                                const std::string& what) {
  say(out, "Error in the generation file " + name + ": " + what);
  stop_run(1);
}

// Checks one axis of the grid: at least 2 points and an increasing range,
// so that the step is positive.
void check_axis(std::ostream& out, const std::string& name, const char* axis, int n,
                double lo, double hi) {
  const std::string a(axis);
  if (n < 2)
    genfile_fault(out, name,
                  "n" + a + " = " + std::to_string(n) + ", the grid needs at least 2 " + a +
                      " points");
  if (!(hi >= lo))
    genfile_fault(out, name,
                  "the " + a + " range is reversed (" + a + "0 = " + free_item(lo) + ", " + a +
                      "1 = " + free_item(hi) + "), it must increase");
  if (!(hi > lo))
    genfile_fault(out, name,
                  "the " + a + " range " + free_item(lo) + " to " + free_item(hi) +
                      " is empty, the grid step would be zero");
}

// Cell of a coordinate inside [lo, lo + (n - 1) step]: 1 .. n - 1. A point on
// an inner grid line may go to either neighbour: the interpolation is
// continuous there.
int cell_index(double v, double lo, double step, int n) {
  const double q = std::floor((v - lo) / step);
  if (!(q >= 0.0)) return 1;
  if (q >= double(n - 1)) return n - 1;
  return int(q) + 1;
}

}  // namespace

void readgenfile(std::ostream& out, const std::string& genfile, int gentype,
                 const double genvalues[5], int nnode, std::span<const double> xnode,
                 std::span<const double> ynode, std::span<double> rate) {
  if (gentype != 1 && gentype != 2) return;
  if (nnode < 0 || xnode.size() < size_t(nnode) || ynode.size() < size_t(nnode) ||
      rate.size() < size_t(nnode))
    throw std::invalid_argument("readgenfile: node arrays shorter than the node count");

  const std::string name = trim_right(genfile);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(name, ec))
    stop_run(out, {"Can not find the input file of generation.",
                   name.empty() ? "The name line of $usegenfile is blank"
                                : "Error in $usegenfile: there is no file " + name},
             1);
  if (!(genvalues[2] > 0.0))
    genfile_fault(out, name,
                  "the wavelength " + free_item(genvalues[2]) + " m must be positive");
  std::ifstream in(name);
  if (!in) {
    say(out, "Error! Cannot open the generation file", name);
    stop_run(1);
  }
  say(out, "Start to read the input file of generation.");

  FileLines src(in, out, name);
  std::string header;
  for (int k = 0; k < 2; ++k)
    if (!src.next_line(header)) genfile_fault(out, name, "the file ends in its header lines");
  int nx = 0, ny = 0;
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  if (list_read(src, std::vector<ListTarget>{&nx, &x0, &x1}) != 0)
    genfile_fault(out, name, "cannot read nx, x0, x1 (line " + std::to_string(src.line_no) + ")");
  if (list_read(src, std::vector<ListTarget>{&ny, &y0, &y1}) != 0)
    genfile_fault(out, name, "cannot read ny, y0, y1 (line " + std::to_string(src.line_no) + ")");
  check_axis(out, name, "x", nx, x0, x1);
  check_axis(out, name, "y", ny, y0, y1);

  // value(j, i) is grid point (i, j): the y index runs fastest.
  Array2<double> value(ny, nx);
  for (int i = 1; i <= nx; ++i) {
    if (list_read(src, list_targets(value.ptr(1, i), ny)) != 0)
      genfile_fault(out, name,
                    "cannot read the " + std::to_string(ny) + " values of x point " +
                        std::to_string(i) + " (line " + std::to_string(src.line_no) + ")");
  }

  const double scale = genvalues[1] / (kPlanckTimesLight / genvalues[2]);
  for (auto& v : value.vec()) v *= scale;

  double gx0 = kMicronToCm * x0, gx1 = kMicronToCm * x1;
  double gy0 = kMicronToCm * y0, gy1 = kMicronToCm * y1;
  if (gentype == 2) {
    gx0 = kMicronToCm * genvalues[3];
    gx1 = kMicronToCm * (genvalues[3] - x0 + x1);
    gy0 = kMicronToCm * genvalues[4];
    gy1 = kMicronToCm * (genvalues[4] - y0 + y1);
  }
  const double dx = std::abs(gx1 - gx0) / (nx - 1);
  const double dy = std::abs(gy1 - gy0) / (ny - 1);

  for (int n = 1; n <= nnode; ++n) {
    const double x = xnode[size_t(n - 1)], y = ynode[size_t(n - 1)];
    double r = 0.0;
    if (gx0 <= x && x <= gx1 && gy0 <= y && y <= gy1) {
      const int i = cell_index(x, gx0, dx, nx);
      const int j = cell_index(y, gy0, dy, ny);
      for (int ci = i; ci <= i + 1; ++ci) {
        const double wx = 1.0 - std::abs(x - (gx0 + (ci - 1) * dx)) / dx;
        for (int cj = j; cj <= j + 1; ++cj) {
          const double wy = 1.0 - std::abs(y - (gy0 + (cj - 1) * dy)) / dy;
          r += value(cj, ci) * wx * wy;
        }
      }
    }
    rate[size_t(n - 1)] = r;
  }
  say(out, "done!");
}

}  // namespace semitri
