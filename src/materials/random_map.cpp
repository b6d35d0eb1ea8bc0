#include "materials/random_map.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "run/settings_material.hpp"

namespace semitri {

namespace {

// ceil(q) as a grid count, or a stop naming the map when it does not fit.
int grid_count(std::ostream& out, double q, int map, const char* what) {
  const double c = std::ceil(q);
  if (!(c >= 0.0 && c < 1e9)) {
    say(out, "random map generation error in map", map, ": the", what, "of", c,
        "points is too large, please increase p1 or decrease p3");
    say(out, "program stop");
    stop_run(out, {"Error in $RandomizedR: map " + std::to_string(map) +
                   " (its values p1 and p3) gives no grid that fits the mesh"},
             1);
  }
  return static_cast<int>(c);
}

// Gaussian weights exp(-(d h)^2 / (2 p3^2)) for d = 0..reach.
std::vector<double> weights(int reach, double h, double p3) {
  std::vector<double> w(static_cast<size_t>(reach) + 1);
  for (int d = 0; d <= reach; ++d)
    w[static_cast<size_t>(d)] =
        std::exp(-(static_cast<double>(d) * d * h * h) / (2.0 * p3 * p3));
  return w;
}

}  // namespace

void mapgeneration(RandomMapGrid& g, const MaterialSettings& s, const Mesh& mesh, int map,
                   std::mt19937_64& rng, std::ostream& out) {
  const double p1 = s.randommappar(1, map) * 1e-4;
  const double p2 = s.randommappar(2, map);
  const double p3 = s.randommappar(3, map) * sp(1e-4);
  if (!(p3 > 0.0)) {
    say(out, "random map generation parameter error in p3, it should be > 0 ");
    say(out, "program stop");
    stop_run(out, {"Error in $RandomizedR: value 3 (p3) of map " + std::to_string(map) + " is " +
                   free_item(s.randommappar(3, map)) + ", it must be larger than 0"},
             1);
  }
  if (!(p1 > 0.0)) {
    say(out, "random map generation parameter error in p1, it should be > 0 ");
    say(out, "program stop");
    stop_run(out, {"Error in $RandomizedR: value 1 (p1) of map " + std::to_string(map) + " is " +
                   free_item(s.randommappar(1, map)) + ", it must be larger than 0"},
             1);
  }
  g.dx = g.dy = p1;

  double xmin = mesh.xnode(1), xmax = mesh.xnode(1);
  double ymin = mesh.ynode(1), ymax = mesh.ynode(1);
  for (int i = 2; i <= mesh.nnode; ++i) {
    xmin = std::min(xmin, mesh.xnode(i));
    xmax = std::max(xmax, mesh.xnode(i));
    ymin = std::min(ymin, mesh.ynode(i));
    ymax = std::max(ymax, mesh.ynode(i));
  }
  g.x0 = xmin - 10.0 * p1;
  g.x1 = xmax + 10.0 * p1;
  g.y0 = ymin - 10.0 * p1;
  g.y1 = ymax + 10.0 * p1;
  g.nx = grid_count(out, (g.x1 - g.x0) / g.dx, map, "x grid") + 1;
  g.ny = grid_count(out, (g.y1 - g.y0) / g.dy, map, "y grid") + 1;
  g.x1 = g.x0 + (g.nx - 1) * g.dx;
  g.y1 = g.y0 + (g.ny - 1) * g.dy;
  const int nx = g.nx, ny = g.ny;

  g.randomgrid.deallocate();
  allocate_or_stop(out, "the random map grid of map " + std::to_string(map) + " (" +
                            std::to_string(nx) + " x " + std::to_string(ny) + " points)",
                   [&] { g.randomgrid.allocate(2, nx, ny); });
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) g.randomgrid(1, i, j) = uniform01(rng) <= p2 ? 1.0 : 0.0;

  // Gaussian smoothing over the window of five lengths on each side. The
  // weight is a product of an x and a y factor and the window a rectangle
  // clipped to the grid, so the normalised sum is taken one direction at a
  // time: first along y into `along_y`, then along x. Each pass divides by
  // its own weight sum, so a field of ones stays exactly 1.
  const int wx = grid_count(out, p3 / g.dx, map, "smoothing window");
  const int wy = grid_count(out, p3 / g.dy, map, "smoothing window");
  const int rx = 5 * wx, ry = 5 * wy;
  const std::vector<double> ex = weights(rx, g.dx, p3);
  const std::vector<double> ey = weights(ry, g.dy, p3);
  std::vector<double> along_y(static_cast<size_t>(nx) * static_cast<size_t>(ny));
  auto at = [ny](int i, int j) {
    return static_cast<size_t>(i - 1) * static_cast<size_t>(ny) + static_cast<size_t>(j - 1);
  };
#pragma omp parallel for schedule(static)
  for (int k = 1; k <= nx; ++k)
    for (int j = 1; j <= ny; ++j) {
      double t = 0.0, n = 0.0;
      for (int l = std::max(1, j - ry); l <= std::min(ny, j + ry); ++l) {
        const double w = ey[static_cast<size_t>(std::abs(l - j))];
        t += w * g.randomgrid(1, k, l);
        n += w;
      }
      along_y[at(k, j)] = t / n;
    }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nx; ++i) {
    const int klo = std::max(1, i - rx), khi = std::min(nx, i + rx);
    double n = 0.0;
    for (int k = klo; k <= khi; ++k) n += ex[static_cast<size_t>(std::abs(k - i))];
    for (int j = 1; j <= ny; ++j) {
      double t = 0.0;
      for (int k = klo; k <= khi; ++k)
        t += ex[static_cast<size_t>(std::abs(k - i))] * along_y[at(k, j)];
      g.randomgrid(2, i, j) = t / n;
    }
  }
}

int getrandomregion(RandomMapGrid& g, MaterialSettings& s, const Mesh& mesh, int map,
                    int node, std::mt19937_64& rng, std::ostream& out) {
  const int n = s.randompar;
  // The deck reader refuses an empty list; without candidates there is no
  // region to give.
  if (n < 1)
    stop_run(out, {"Error in $RandomizedR, the candidate region list is empty, Program stop"}, 1);
  if (s.randommapint(2, map) != 1) {
    const double r = uniform01(rng);
    const int k = std::max(1, static_cast<int>(std::ceil(r * n)));
    return s.randomregionlist(std::min(k, n));
  }
  if (s.randommapflag(map) == 0) {
    mapgeneration(g, s, mesh, map, rng, out);
    s.randommapflag(map) = -1;
  }
  const double qx = (mesh.xnode(node) - g.x0) / g.dx;
  const double qy = (mesh.ynode(node) - g.y0) / g.dy;
  // The margin of ten steps keeps every node inside the grid; the clamp
  // only guards the conversion.
  const int i = static_cast<int>(std::clamp(std::floor(qx), 0.0, g.nx - 2.0)) + 1;
  const int j = static_cast<int>(std::clamp(std::floor(qy), 0.0, g.ny - 2.0)) + 1;
  const double fx = qx - (i - 1), fy = qy - (j - 1);
  const Array3<double>& a = g.randomgrid;
  const double v = (1.0 - fx) * (1.0 - fy) * a(2, i, j) + fx * (1.0 - fy) * a(2, i + 1, j) +
                   (1.0 - fx) * fy * a(2, i, j + 1) + fx * fy * a(2, i + 1, j + 1);
  const double p4 = s.randommappar(4, map), p5 = s.randommappar(5, map);
  double t = p4;
  for (int k = 1; k <= n; ++k) {
    t += p5;
    if (t > v) return s.randomregionlist(k);
  }
  return s.randomregionlist(n);
}

}  // namespace semitri
