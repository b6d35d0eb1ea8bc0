/*
 * Solves the electron states on vertical lines through the mesh and carries their density back to
 * the mesh nodes. For each anchor node, calwave2 gathers the nodes at the same x, interpolates
 * their band edge, quasi-Fermi level and mass onto an equally spaced grid, solves there and maps
 * the result back into mesh.qdens and sim.xsection.qdensderiv. Grid points run downwards while
 * gathered nodes run upwards in y, and both are counted from 1. The two check functions test the
 * probe depth and the extent of the lines separately, so that bad input can stop the run before a
 * solve.
 */
#include "quantum/cross_section_lines.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

#include "common/console.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "numerics/table_search.hpp"
#include "quantum/quantum_density.hpp"
#include "quantum/schrod.hpp"
#include "run/simulation.hpp"
#include "solver/result_file.hpp"

namespace semitri {

namespace {

constexpr int kMaxLineStates = 200;  // states asked for on every line

// The side file of the quantum correction, opened for the records of one
// call: they go to the end of the file created since its output channel was
// last taken by another file, or start the file anew.
constexpr const char* kSideFile = "fort.12";

// The flag is passed to the open before it is set, so the first call starts the file and later
// calls append, until crosssectionschrod clears the flag.
std::ofstream open_side_file(Simulation& sim) {
  std::ofstream f = open_result_file(sim.out, kSideFile, "side", sim.xsection.sidefileopen);
  sim.xsection.sidefileopen = true;
  return f;
}

// The step of the line grid, dy = schrodnpar(1) / (n - 1).
double line_step(const Settings& s) { return s.schrodnpar[1] / (s.nschpoint - 1); }

// The line that stops a run whose line leaves the nodes of its column.
constexpr const char* kOutOfRange =
    "error out of range when interoplate v,Ef,and m0 in calwave2, program stop";

}  // namespace

bool is_anchor_code(int code) {
  switch (code) {
    case 2: case 4: case 7: case 21: case 22: case 28: case 78: case 218: case 228:
      return true;
    default:
      return false;
  }
}

std::vector<AnchorLine> anchor_lines(const Mesh& mesh) {
  std::vector<AnchorLine> lines;
  for (int k = 1; k <= mesh.nobject; ++k) {
    const int code = mesh.objectinfo(3, k);
    if (!is_anchor_code(code)) continue;
    // Row 1 of objectinfo is the object's node count and row 3 its type code. A node listed by two
    // anchor objects yields two lines.
    for (int j = 1; j <= mesh.objectinfo(1, k); ++j) {
      AnchorLine a;
      a.object = k;
      a.node = mesh.objectnode(j, k);
      a.x = mesh.xnode(a.node);
      a.endflag = code == 7 ? 0 : 1;
      lines.push_back(a);
    }
  }
  return lines;
}

// Needs at least two points, because line_step divides by n - 1. A length of 1e-5 cm with 101
// points gives a step of 1e-7 cm, and the last point lies exactly that length below the first, up
// to rounding.
LineGrid line_grid(const Settings& s) {
  LineGrid g;
  g.n = s.nschpoint;
  g.dy = line_step(s);
  g.y.allocate(g.n);
  for (int j = 1; j <= g.n; ++j) g.y(j) = s.schrodnpar[2] - (j - 1) * g.dy;
  return g;
}

// Keeps a reference to the mesh, which must outlive this object and keep its coordinates
// unchanged, or the sorted order no longer fits the searches.
LineColumns::LineColumns(const Mesh& mesh) : mesh_(mesh) {
  order_.resize(static_cast<size_t>(std::max(0, mesh.nnode)));
  for (int i = 1; i <= mesh.nnode; ++i) order_[static_cast<size_t>(i - 1)] = i;
  // std::sort is not stable, so the node number as last key makes the order of coincident nodes
  // reproducible.
  std::sort(order_.begin(), order_.end(), [&](int a, int b) {
    if (mesh.xnode(a) != mesh.xnode(b)) return mesh.xnode(a) < mesh.xnode(b);
    if (mesh.ynode(a) != mesh.ynode(b)) return mesh.ynode(a) < mesh.ynode(b);
    return a < b;
  });
}

// Two binary searches cut out the block of equal x. There is no tolerance, so x should be copied
// from xnode, as anchor_lines does; a recomputed value may find nothing and return an empty list.
std::vector<int> LineColumns::nodes_at(double x) const {
  const auto lo = std::lower_bound(order_.begin(), order_.end(), x,
                                   [&](int a, double v) { return mesh_.xnode(a) < v; });
  const auto hi = std::upper_bound(lo, order_.end(), x,
                                   [&](double v, int a) { return v < mesh_.xnode(a); });
  return std::vector<int>(lo, hi);
}

void interpolate_line(std::ostream& out, const std::vector<double>& ys, const Array2<double>& vals,
                      const LineGrid& g, Array2<double>& grid, bool tell_point) {
  const int count = static_cast<int>(ys.size());
  const int nv = vals.extent(2);
  grid.allocate(g.n, nv);
  for (int j = 1; j <= g.n; ++j) {
    const double y = g.y(j);
    int lo = 1, hi = count;
    // The search gives positions in ys counted from 1, with 0 for a neighbour it did not find. Two
    // positions lead to interpolation, one to a copy of that node's values, none to a stop.
    searchtable(out, y, ys.data(), lo, hi, count, 1);
    if (lo != 0 && hi != 0) {
      for (int c = 1; c <= nv; ++c)
        grid(j, c) = linearinterp(y, vals(lo, c), vals(hi, c), ys[static_cast<size_t>(lo - 1)],
                                  ys[static_cast<size_t>(hi - 1)]);
    } else if (lo != 0 || hi != 0) {
      const int i = lo != 0 ? lo : hi;
      for (int c = 1; c <= nv; ++c) grid(j, c) = vals(i, c);
    } else {
      say(out, kOutOfRange);
      if (tell_point) say(out, " The unable found point is ", y);
      stop_run(1);
    }
  }
}

// Leaves value untouched when it returns false, so callers can preset what a node outside the grid
// shall hold.
bool grid_value_at(const LineGrid& g, const Array1<double>& f, double y, double& value) {
  const double ytop = g.y(1), ybottom = g.y(g.n);
  // Written as a negated test so that a NaN is rejected too.
  if (!(y >= ybottom && y <= ytop)) return false;
  const double p = std::abs(y - ytop) / g.dy;
  // p counts steps down from the top. With the top at 10, a step of 2 and y = 7, p is 1.5, the
  // points are 2 and 3 (y = 8 and 6) and the weight is 0.5. The cap at n catches a p rounded just
  // past the last point.
  const int j1 = std::min(g.n, static_cast<int>(std::floor(p)) + 1);
  const int j2 = std::min(g.n, static_cast<int>(std::ceil(p)) + 1);
  // On a grid point both indices agree, and the formula below would divide zero by zero.
  if (j1 == j2)
    value = f(j1);
  else
    value = f(j1) + (y - g.y(j1)) / (g.y(j2) - g.y(j1)) * (f(j2) - f(j1));
  return true;
}

void map_line_to_nodes(const Mesh& mesh, const std::vector<int>& nodes, const LineGrid& g,
                       const Array1<double>& dens, double etop, Array2<double>& qdens) {
  for (int node : nodes) {
    double value = 0.0;
    // Nodes above or below the line keep the zero filled in before the loop over the lines.
    if (!grid_value_at(g, dens, mesh.ynode(node), value)) continue;
    qdens(1, node) = value;
    qdens(2, node) = etop;
  }
}

bool grid_index(double q, int n, int& j) {
  // Rejects NaN and infinity, and bounds q so that the rounded value fits an int. Here j stays as
  // it was, whereas a failure of the range test below leaves an out-of-range j behind.
  if (!(std::abs(q) < 1e9)) return false;
  j = static_cast<int>(std::lround(q)) + 1;
  return j >= 1 && j <= n;
}

void check_probe_depth(Simulation& sim) {
  const Settings& s = sim.settings;
  // The step of the line grid, without the grid: the point count is
  // checked against the mesh only once the mesh is read, so nothing is
  // sized from it here.
  const int n = s.nschpoint;
  const double dy = line_step(s);
  int j0 = 0;
  // Because of the rounding, a depth less than half a step beyond either end still counts as the
  // end point.
  if (!grid_index(s.schrodnpar[3] / dy, n, j0))
    stop_run(sim.out, {"Error in $useschrodn: the probe depth " + free_item(s.schrodnpar[3]) +
                       " cm lies outside the cross-section line, which runs from 0 to " +
                       free_item(s.schrodnpar[1]) + " cm below its first point, Program stop"});
}

void check_line_range(Simulation& sim) {
  const Settings& s = sim.settings;
  const Mesh& mesh = sim.mesh;
  if (!s.useschrodn && !s.outputwave) return;
  const std::string card = s.useschrodn ? "$useschrodn" : "$outputwave";
  const LineGrid g = line_grid(s);
  const LineColumns columns(mesh);
  // NaN differs from every number, so the first line is never skipped.
  double last_x = std::numeric_limits<double>::quiet_NaN();
  for (const AnchorLine& line : anchor_lines(mesh)) {
    // Only consecutive repeats are skipped; an x that returns with a later object is checked again
    // with the same outcome.
    if (line.x == last_x) continue;  // one column per x
    last_x = line.x;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int node : columns.nodes_at(line.x)) {
      lo = std::min(lo, mesh.ynode(node));
      hi = std::max(hi, mesh.ynode(node));
    }
    // The line runs from g.y(1) down to g.y(n); each of its points takes
    // its values between two nodes of the column.
    if (g.y(1) <= hi && g.y(g.n) >= lo) continue;
    say(sim.out, kOutOfRange);
    stop_run(sim.out,
             {"Error in " + card + ": the cross-section line of object " +
              std::to_string(line.object) + " at x = " + free_item(line.x) + " cm runs from y = " +
              free_item(g.y(1)) + " down to y = " + free_item(g.y(g.n)) +
              " cm, and the mesh nodes at that x lie from y = " + free_item(hi) + " down to y = " +
              free_item(lo) + " cm: the line must lie inside the mesh, Program stop"});
  }
}

void calwave2(Simulation& sim, double, double, double) {
  const Settings& s = sim.settings;
  Mesh& mesh = sim.mesh;
  const Systems& sys = sim.systems;
  // Both results start from zero at each call, so nodes on no line, outside the grid or on a line
  // without states carry no correction from an earlier call.
  mesh.qdens.fill(0.0);
  Array1<double>& qderiv = sim.xsection.qdensderiv;
  if (qderiv.extent() != mesh.totalnode) qderiv.allocate(mesh.totalnode);
  qderiv.fill(0.0);
  const std::vector<AnchorLine> lines = anchor_lines(mesh);
  std::ofstream side = open_side_file(sim);
  const int nl = static_cast<int>(lines.size());
  write_record(side, "(" + count_field(3, nl) + ")", {nl});
  const LineGrid g = line_grid(s);
  // The index starts at 1 for a rejected depth, and the clamp catches one written out of range, so
  // ec(j0) stays within the grid.
  int j0 = 1;
  grid_index(s.schrodnpar[3] / g.dy, g.n, j0);
  j0 = std::clamp(j0, 1, g.n);
  Array2<double> psi, grid;
  Array1<double> energy, ns(std::max(g.n, kMaxLineStates)), dens(g.n),
      deriv(g.n);
  Array1<double> ec(g.n), ef(g.n), me(g.n);
  const LineColumns columns(mesh);
  for (const AnchorLine& line : lines) {
    const std::vector<int> nodes = columns.nodes_at(line.x);
    const int count = static_cast<int>(nodes.size());
    std::vector<double> ys(nodes.size());
    Array2<double> vals(count, 3);
    for (int i = 1; i <= count; ++i) {
      const int node = nodes[static_cast<size_t>(i - 1)];
      ys[static_cast<size_t>(i - 1)] = mesh.ynode(node);
      // The same shift goes onto the band edge and the quasi-Fermi level, so their distance, which
      // sets the filling, is unchanged: 0.3 and 0.1 shifted by 0.5 become 0.8 and 0.6.
      vals(i, 1) = sys.potential(node) + s.vshift;
      vals(i, 2) = sys.efn(node) + s.vshift;
      vals(i, 3) = mesh.massnode(1, node);
    }
    interpolate_line(sim.out, ys, vals, g, grid, false);
    for (int j = 1; j <= g.n; ++j) {
      ec(j) = grid(j, 1);
      ef(j) = grid(j, 2);
      me(j) = grid(j, 3);
    }
    // Passed in as the limit and returned as the number of states found, so it must be reset for
    // every line.
    int nst = kMaxLineStates;
    schrod(g.n, me, ec, psi, energy, nst, g.dy, line.endflag);
    quantumdensityn(psi, energy, nst, g.dy, g.n, ns, me, ef, dens, s.devicetemp);
    // Written before the test for states, so the file holds as many line records as its count
    // announces. The factor 1e4 turns cm into micrometres.
    write_record(side, "(2(ES14.7,1X))", {line.x * 1e4, ec(j0)});
    // Without a state, energy(nst) below would be read at index 0.
    if (nst == 0) continue;
    map_line_to_nodes(mesh, nodes, g, dens, energy(nst), mesh.qdens);
    quantumdensityn_deriv(psi, energy, nst, g.dy, g.n, me, ef, deriv, s.devicetemp);
    // The return value can be ignored: a node outside the grid keeps its zero.
    for (int node : nodes) grid_value_at(g, deriv, mesh.ynode(node), qderiv(node));
  }
  close_result_file(sim.out, side, kSideFile, "side");
}

}  // namespace semitri
