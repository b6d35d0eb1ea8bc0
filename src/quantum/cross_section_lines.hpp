// Vertical cross-section lines through the device: one line through every
// node of the mesh objects that anchor them (contacts among them), an
// equally spaced grid along each line, the interpolation of node values onto
// the grid and the mapping of a grid density back onto the nodes; and the
// quantum correction of the electron density on these lines (calwave2).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/array.hpp"

namespace semitri {

struct Mesh;
struct Settings;
struct Simulation;

// The type codes of the objects that anchor lines: 2, 4, 7, 21, 22, 28, 78,
// 218, 228.
bool is_anchor_code(int code);

// One line per entry of an anchor object's node list, objects in order.
struct AnchorLine {
  int object = 0;  // the anchor object
  int node = 0;    // the anchor node
  double x = 0.0;  // its x coordinate, cm
  // States that reach the first grid points are kept on lines of the code 7
  // objects (0), discarded on the others (1).
  int endflag = 1;
};
std::vector<AnchorLine> anchor_lines(const Mesh& mesh);

// The grid of every line: n = nschpoint points y_j = schrodnpar(2) - (j - 1)
// dy, dy = schrodnpar(1) / (n - 1), running downwards.
struct LineGrid {
  int n = 0;
  double dy = 0.0;
  Array1<double> y;
};
LineGrid line_grid(const Settings& s);

// The nodes of every vertical line: for an x, the nodes whose xnode equals
// it exactly, sorted by ascending y (nodes of equal y in node order), so
// that their y list serves as an ascending table whatever the numbering of
// the mesh. Built once per pass over the lines.
class LineColumns {
 public:
  explicit LineColumns(const Mesh& mesh);
  std::vector<int> nodes_at(double x) const;

 private:
  const Mesh& mesh_;
  std::vector<int> order_;  // node numbers sorted by (x, y, number)
};

// vals(i, c): value c of the i-th gathered node (y ascending in ys); returns
// grid(j, c) at the grid points, linear in y between the two bracketing
// nodes, a node's own values at an exact hit. A grid point outside the
// nodes stops the run with the line "error out of range when interoplate
// v,Ef,and m0 in calwave2, program stop" and, with tell_point, a line
// naming the point.
void interpolate_line(std::ostream& out, const std::vector<double>& ys, const Array2<double>& vals,
                      const LineGrid& g, Array2<double>& grid, bool tell_point);

// Writes the grid density dens and the highest state energy etop into
// qdens(1..2, node) for every node of the line (ascending-y order as
// gathered) whose y lies within the grid.
void map_line_to_nodes(const Mesh& mesh, const std::vector<int>& nodes, const LineGrid& g,
                       const Array1<double>& dens, double etop, Array2<double>& qdens);

// The grid values f interpolated to a node at y of the line as
// map_line_to_nodes does it; false for a y outside the grid.
bool grid_value_at(const LineGrid& g, const Array1<double>& f, double y, double& value);

// The nearest integer, halves away from zero, of a value that must lie in
// 1..n after adding 1; false when it does not (or is not a number).
bool grid_index(double q, int n, int& j);

// The quantum correction of the electron density for the present potential
// and electron quasi-Fermi level: on every line, the electron states of the
// conduction-band profile filled from the quasi-Fermi level; qdens(1) their
// density at the nodes of the line, qdens(2) the energy of the highest state
// (on the scale potential + vshift), 0 at nodes on no line. Appends the line
// count and one record per line to the side file "fort.12". Also writes
// sim.xsection.qdensderiv, the derivative of qdens(1) at fixed states. vg,
// vs, vd take no part in the computation.
void calwave2(Simulation& sim, double vg, double vs, double vd);

// Stops the run unless the probe depth schrodnpar(3) of the side-file
// record lies on the line (0 to schrodnpar(1)); the deck reader checks it
// once the deck is read.
void check_probe_depth(Simulation& sim);

// The set-up check of the cross-section lines ($useschrodn, $outputwave),
// before the first bias point: the line of every anchor node must run
// inside the mesh nodes of its column, where its values are interpolated.
// A line that leaves the mesh stops the run naming the card and the line's
// coordinates.
void check_line_range(Simulation& sim);

}  // namespace semitri
