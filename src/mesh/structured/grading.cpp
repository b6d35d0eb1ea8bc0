// Graded divisions: the x and y grid lines of the structured mesh. Each
// section is cut into equal steps, or, when the axis's grading section was
// given, into geometric, symmetric or (x only) periodic steps. Section ends
// are assigned exactly; the lines inside a section are running sums.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {

namespace {

constexpr double kMinStep = 1e-5;     // micrometres (0.01 nm)
constexpr double kUnitRatio = 1e-5;   // |r - 1| at or below this: no grading

double ipow(double r, int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= r;
  return p;
}

enum class Division { uniform, geometric, symmetric, periodic };

// The division of one axis into its grid lines.
class AxisDivider {
 public:
  AxisDivider(bool x_axis, Array1<double>& grid, std::ostream& out, std::string file)
      : x_(x_axis), grid_(grid), out_(out), file_(std::move(file)) {}

  void append(double d) {
    ++k_;
    grid_(k_) = grid_(k_ - 1) + d;
  }
  int& k() { return k_; }

  // The step check. `warning` selects the warning lines; `show_d` appends the
  // failing step to the section line (periodic division).
  void check(double d, int section, double r, int warning, bool show_d = false) {
    if (d >= kMinStep) return;
    if (x_) {
      say(out_, "Warning, using the $xgradualdiv, your ratio is too large or small so that some "
                "dx is smaller than 0.01nm");
    } else if (warning == kGeometricY) {
      say(out_, "Warning, using the $ygradualdiv, your ratio is too large or small so that some "
                "dxis smaller than 0.01nm");
    } else if (warning == kSplitY) {
      say(out_, "Warning, using the $ygradualdiv, your ratio is too large or small so that ");
      say(out_, "some dx is smaller than 0.01nm");
    } else {
      say(out_, "Warning, using the $ygradualdiv, your ratio is too large or small so that some "
                "dx is smaller than 0.01nm");
    }
    if (show_d)
      say(out_, "The section number is ", section, " And your ratio is ", r, d);
    else
      say(out_, "The section number is ", section, " And your ratio is ", r);
    say(out_, "This will cause the numerical instability");
    stop_run(out_, {std::string("Error in the mesh setting file ") + file_ + ", section " +
                    (x_ ? "$xgradualdiv" : "$ygradualdiv") + ": the ratio of section " +
                    std::to_string(section) + " makes a step below 0.01 nm"},
             1);
  }

  static constexpr int kPlain = 0, kGeometricY = 1, kSplitY = 2;

  void geometric(double len, int n, double r, int sec) {
    double d = len * (1 - r) / (1 - ipow(r, n));
    for (int s = 0; s < n; ++s) {
      append(d);
      d *= r;
      check(d, sec, r, kGeometricY);
    }
  }

  // Rising and falling runs of a symmetric division of q steps starting
  // from d; `periodic` selects the checks of the periodic division.
  void symmetric_runs(double d, int q, double r, int sec, bool periodic) {
    if (q % 2 == 0) {
      const int m = q / 2;
      for (int s = 0; s < m; ++s) {
        append(d);
        d *= r;
        check(d, sec, r, kPlain, periodic);
      }
      for (int s = 0; s < m; ++s) {
        d /= r;
        check(d, sec, r, kSplitY);
        append(d);
      }
    } else {
      const int b = (q + 1) / 2, a = (q - 1) / 2;
      for (int s = 0; s < b; ++s) {
        append(d);
        d *= r;
        check(d, sec, r, kPlain);
      }
      d /= r;
      for (int s = 0; s < a; ++s) {
        d /= r;
        check(d, sec, r, kPlain, periodic);
        append(d);
      }
    }
  }

  // First step of a symmetric section of length len and n steps.
  static double symmetric_first(double len, int n, double r) {
    if (n % 2 == 0) return len * (1 - r) / (1 - ipow(r, n / 2)) / 2;
    const int b = (n + 1) / 2, a = (n - 1) / 2;
    return len * (1 - r) / (2 - ipow(r, a) - ipow(r, b));
  }

  // First step of each period of a periodic section of length len, t
  // periods of q steps.
  static double periodic_first(double len, int t, int q, double r) {
    if (q % 2 == 0) return (1 - r) * (len / 2 / t) / (1 - ipow(r, q / 2));
    const int b = (q + 1) / 2, a = (q - 1) / 2;
    return (len / t) * (1 - r) / (2 - ipow(r, a) - ipow(r, b));
  }

 private:
  bool x_;
  Array1<double>& grid_;
  std::ostream& out_;
  std::string file_;  // the setting file, for messages
  int k_ = 1;
};

void check_counts(const Array1<int>& div, int nsec, const char* section, const std::string& file,
                  std::ostream& out) {
  for (int i = 1; i <= nsec; ++i)
    if (div(i) < 0)
      stop_run(out,
               {"Error in the mesh setting file " + file + ", section " + section +
                ": the division number of section " + std::to_string(i) +
                " is negative: " + std::to_string(div(i))},
               1);
}

}  // namespace

void gradeddivisions(StructuredMesh& sm, std::ostream& out) {
  const int nxs = sm.xsec - 1, nys = sm.ysec - 1;
  const std::string file = trim_right(sm.meshsettingname);
  check_counts(sm.xdiv, nxs, "$xdiv", file, out);
  check_counts(sm.ydiv, nys, "$ydiv", file, out);

  // 1. Uniform steps.
  for (int i = 1; i <= nxs; ++i)
    if (sm.xdiv(i) > 0)
      sm.xsecstep(i) = (sm.xsecnode(i + 1) - sm.xsecnode(i)) / static_cast<double>(sm.xdiv(i));
  for (int j = 1; j <= nys; ++j)
    if (sm.ydiv(j) > 0)
      sm.ysecstep(j) = (sm.ysecnode(j + 1) - sm.ysecnode(j)) / static_cast<double>(sm.ydiv(j));

  // 2. Counts and storage.
  // The sums and the sizes made from them in 64 bits, checked before any
  // table is made: the grid of (nx + 10) (ny + 10) points and its
  // (2 nx + 20) (ny + 10) triangles must be indexable.
  int64_t nx = 1, ny = 1;
  for (int i = 1; i <= nxs; ++i) nx += sm.xdiv(i);
  for (int j = 1; j <= nys; ++j) ny += sm.ydiv(j);
  if ((nx + 10) * (ny + 10) > kMaxNode ||
      (2 * nx + 20) * (ny + 10) > std::numeric_limits<int>::max())
    stop_run(out, {"Error in the mesh setting file " + file +
                   ", sections $xdiv and $ydiv: the divisions give " +
                   std::to_string(nx) + " x " + std::to_string(ny) +
                   " grid lines, more than a mesh of " + std::to_string(kMaxNode) +
                   " nodes can hold"},
             1);
  sm.nxgrid = static_cast<int>(nx);
  sm.nygrid = static_cast<int>(ny);
  sm.xgrid.allocate(sm.nxgrid);
  sm.ygrid.allocate(sm.nygrid);

  // 3. X grid lines.
  {
    AxisDivider ax(true, sm.xgrid, out, file);
    sm.xgrid(1) = sm.xsecnode(1);
    for (int i = 1; i <= nxs; ++i) {
      const double len = sm.xsecnode(i + 1) - sm.xsecnode(i);
      const int n = sm.xdiv(i), t = sm.xdivtype(i);
      const double r = sm.xdivratio(i);
      const bool graded = std::abs(r - 1) > kUnitRatio;
      Division div = Division::uniform;
      if (sm.xgradualdiv) {
        if (t == 1 && graded && n >= 3) div = Division::geometric;
        if (t == 2 && graded && n >= 3) div = Division::symmetric;
        if (t >= 3 && graded) {
          if (n < 3 * t || n % t != 0) {
            say(out, "Error, Setting x div number", n, "should be larger than 3 x gradual period(",
                i, ")=", t);
            say(out, "The mod(xdiv,xdivtype(i)) should be zero");
            stop_run(out, {"Error in the mesh setting file " + file +
                           ", sections $xdiv and $xgradualdiv: section " + std::to_string(i) +
                           " has " + std::to_string(n) + " divisions and the grading type " +
                           std::to_string(t)},
                     1);
          }
          div = Division::periodic;
        }
      }
      switch (div) {
        case Division::uniform:
          for (int s = 0; s < n; ++s) ax.append(sm.xsecstep(i));
          break;
        case Division::geometric:
          ax.geometric(len, n, r, i);
          break;
        case Division::symmetric:
          ax.symmetric_runs(AxisDivider::symmetric_first(len, n, r), n, r, i, false);
          break;
        case Division::periodic: {
          const int q = n / t;
          const double d0 = AxisDivider::periodic_first(len, t, q, r);
          for (int p = 0; p < t; ++p) ax.symmetric_runs(d0, q, r, i, true);
          break;
        }
      }
      sm.xgrid(ax.k()) = sm.xsecnode(i + 1);
    }
  }

  // 4. Y grid lines: graded whatever the division count; no periodic kind.
  {
    AxisDivider ay(false, sm.ygrid, out, file);
    sm.ygrid(1) = sm.ysecnode(1);
    for (int j = 1; j <= nys; ++j) {
      const double len = sm.ysecnode(j + 1) - sm.ysecnode(j);
      const int n = sm.ydiv(j), t = sm.ydivtype(j);
      const double r = sm.ydivratio(j);
      const bool graded = sm.ygradualdiv && std::abs(r - 1) > kUnitRatio;
      if (graded && t == 1) {
        ay.geometric(len, n, r, j);
      } else if (graded && t == 2) {
        ay.symmetric_runs(AxisDivider::symmetric_first(len, n, r), n, r, j, false);
      } else {
        for (int s = 0; s < n; ++s) ay.append(sm.ysecstep(j));
      }
      sm.ygrid(ay.k()) = sm.ysecnode(j + 1);
    }
  }

  // 5. Size warnings.
  if (sm.nxgrid > 1000) say(out, "The x division might be too large  !  ", sm.nxgrid);
  if (sm.nygrid > 500) say(out, "The y division might be too large  !  ", sm.nygrid);
}

}  // namespace semitri
