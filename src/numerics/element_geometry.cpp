/*
 * Computes the areas and linear shape functions of the mesh triangles from their node coordinates.
 * Vertex numbers are checked first, then a parallel loop fills the per-triangle arrays in the
 * mesh. Degenerate triangles are noted in the loop and reported after it.
 */
#include "numerics/element_geometry.hpp"

#include <climits>
#include <cmath>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

double trianglearea(double x1, double y1, double x2, double y2, double x3, double y3) {
  return std::abs((x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1)) / 2.0;
}

// With the edges from vertex 1 to vertices 2 and 3 this equals trianglearea: edges (3, 0) and (0,
// 4) give 6.
double trianglearea2(double a, double b, double c, double d) {
  return std::abs(a * d - b * c) / 2.0;
}

void check_triangle_nodes(std::ostream& out, const Mesh& mesh) {
  for (int e = 1; e <= mesh.nelem; ++e)
    for (int v = 1; v <= 3; ++v) {
      const int node = mesh.elemnode(v, e);
      if (node < 1 || node > mesh.nnode)
        stop_run(out, {free_line("Triangle", e, "has the vertex node", node,
                                 "outside the mesh nodes 1 to", mesh.nnode).substr(1)});
    }
}

void calculatearea(std::ostream& out, Mesh& mesh) {
  say(out, "calculating the area size of the element!");
  // This must come before the loop, which uses the vertex numbers as indices into xnode and ynode
  // without testing them.
  check_triangle_nodes(out, mesh);
  // The minimum reduction makes the reported triangle independent of the number of threads.
  int degenerate = INT_MAX;  // lowest triangle with D = 0
#pragma omp parallel for schedule(static) reduction(min : degenerate) num_threads(loop_team(mesh.nelem))
  for (int e = 1; e <= mesh.nelem; ++e) {
    const int n1 = mesh.elemnode(1, e), n2 = mesh.elemnode(2, e), n3 = mesh.elemnode(3, e);
    const double x1 = mesh.xnode(n1), y1 = mesh.ynode(n1);
    const double x2 = mesh.xnode(n2), y2 = mesh.ynode(n2);
    const double x3 = mesh.xnode(n3), y3 = mesh.ynode(n3);
    mesh.elemarea(e) = trianglearea(x1, y1, x2, y2, x3, y3);
    // D keeps the orientation that elemarea loses: (0, 0), (1, 0), (0, 1) run counter-clockwise
    // and give D = -1 with area 0.5.
    const double d = y1 * (x2 - x3) + (y3 - y2) * x1 + (x3 * y2 - x2 * y3);
    mesh.elemdet(e) = d;
    if (d == 0.0) {
      degenerate = std::min(degenerate, e);
      continue;
    }
    // Reversing the vertex order flips both numerator and D, so each vertex keeps its shape
    // function. In the example above, vertex 1 gets 1, -1, -1, which is 1 - x - y: one at its own
    // vertex and zero at the others.
    mesh.elemcoef(1, 1, e) = (x3 * y2 - x2 * y3) / d;
    mesh.elemcoef(2, 1, e) = (y3 - y2) / d;
    mesh.elemcoef(3, 1, e) = (x2 - x3) / d;
    mesh.elemcoef(1, 2, e) = (x1 * y3 - x3 * y1) / d;
    mesh.elemcoef(2, 2, e) = (y1 - y3) / d;
    mesh.elemcoef(3, 2, e) = (x3 - x1) / d;
    mesh.elemcoef(1, 3, e) = (x2 * y1 - x1 * y2) / d;
    mesh.elemcoef(2, 3, e) = (y2 - y1) / d;
    mesh.elemcoef(3, 3, e) = (x1 - x2) / d;
  }
  if (degenerate != INT_MAX) {
    const int e = degenerate;
    stop_run(out, {free_line("Triangle", e, "with the nodes", mesh.elemnode(1, e),
                             mesh.elemnode(2, e), mesh.elemnode(3, e),
                             "has collinear vertices (zero area)").substr(1)});
  }
  say(out, "End Calculating the area size");
}

void calculatearea(Simulation& sim) { calculatearea(sim.out, sim.mesh); }

}  // namespace semitri
