// Structured node grid and triangulation: every grid point outside the
// empty regions (or snapped out of one) becomes a node, numbered first along
// the direction with fewer grid lines; every cell is cut along its A-D
// diagonal and keeps the triangles that lie outside every empty region. Where
// a cell loses one side, its two remaining corners are pulled toward it.
#include <cmath>

#include "common/constants.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {

namespace {

constexpr double kPullGap = 1e-5;  // micrometres
constexpr int kPullSteps = 20;

struct Corner {
  int ix, iy;
};

class Triangulator {
 public:
  explicit Triangulator(StructuredMesh& sm) : sm_(sm) {}

  bool present(Corner c) const { return sm_.gridnode(c.ix, c.iy) != -1; }
  double px(Corner c) const { return sm_.gridxy(1, c.ix, c.iy); }
  double py(Corner c) const { return sm_.gridxy(2, c.ix, c.iy); }
  int node(Corner c) const { return sm_.gridnode(c.ix, c.iy); }

  bool outside(double x, double y) {
    checkemptyshape(sm_, x, y, sm_.flags);
    return sm_.flags.keepnode;
  }

  bool centroid_outside(Corner a, Corner b, Corner c) {
    return outside((px(a) + px(b) + px(c)) / 3, (py(a) + py(b) + py(c)) / 3);
  }

  // The three near-corner points 0.6 P + 0.2 (Q + R) of triangle (p, q, r)
  // all lie outside every empty region (the group flag keepall).
  bool near_corners_outside(Corner p, Corner q, Corner r) {
    const double w6 = sp(0.6), w2 = sp(0.2);
    sm_.flags.keepall = true;
    checkemptyshape(sm_, w6 * px(p) + w2 * (px(q) + px(r)), w6 * py(p) + w2 * (py(q) + py(r)),
                    sm_.flags);
    checkemptyshape(sm_, w6 * px(q) + w2 * (px(p) + px(r)), w6 * py(q) + w2 * (py(p) + py(r)),
                    sm_.flags);
    checkemptyshape(sm_, w6 * px(r) + w2 * (px(p) + px(q)), w6 * py(r) + w2 * (py(p) + py(q)),
                    sm_.flags);
    return sm_.flags.keepall;
  }

  void make(Corner a, Corner b, Corner c) {
    ++sm_.ngentri;
    sm_.gentri(1, sm_.ngentri) = node(a);
    sm_.gentri(2, sm_.ngentri) = node(b);
    sm_.gentri(3, sm_.ngentri) = node(c);
  }

  // Pulls the present corner p toward the missing corner q along x
  // (coord 1) or y (coord 2), in the direction dir (+1 or -1).
  void pull(Corner p, Corner q, int coord, double dir) {
    const double qc = sm_.gridxy(coord, q.ix, q.iy);
    double& pc = sm_.gridxy(coord, p.ix, p.iy);
    auto beyond = [&] { return dir * (qc - pc) > kPullGap; };
    if (!beyond()) return;
    const double s = (qc - pc) / kPullSteps;
    int count = 0;
    bool last_outside = true;
    do {
      const double c = pc + s;
      last_outside = coord == 1 ? outside(c, py(p)) : outside(px(p), c);
      if (last_outside) pc = c;
      ++count;
    } while (last_outside && beyond() && count < kPullSteps);
  }

  void cell(int i, int j) {
    const Corner a{i, j}, b{i + 1, j}, c{i, j + 1}, d{i + 1, j + 1};
    const bool abd = centroid_outside(a, b, d);
    const bool adc = centroid_outside(a, d, c);
    const bool abc = centroid_outside(a, b, c);
    const bool bdc = centroid_outside(b, d, c);
    const bool pa = present(a), pb = present(b), pc = present(c), pd = present(d);
    const int count = pa + pb + pc + pd;
    if (count == 4) {
      if (abd && near_corners_outside(a, b, d)) make(a, b, d);
      if (adc && near_corners_outside(d, a, c)) make(d, c, a);
    } else if (count == 3) {
      if (!pd && abc) make(a, b, c);
      if (!pc && abd) make(a, b, d);
      if (!pb && adc) make(a, d, c);
      if (!pa && bdc) make(c, b, d);
    } else if (count == 2) {
      if (!pc && !pd) {
        pull(a, c, 2, 1.0);  // upward
        pull(b, d, 2, 1.0);
      } else if (!pa && !pb) {
        pull(c, a, 2, -1.0);  // downward
        pull(d, b, 2, -1.0);
      } else if (!pa && !pc) {
        pull(b, a, 1, -1.0);  // to the left
        pull(d, c, 1, -1.0);
      } else if (!pb && !pd) {
        pull(a, b, 1, 1.0);  // to the right
        pull(c, d, 1, 1.0);
      }
    }
  }

 private:
  StructuredMesh& sm_;
};

}  // namespace

void structuredgrid(StructuredMesh& sm) {
  const int nx = sm.nxgrid, ny = sm.nygrid;
  const int nlist = 4 * (nx + ny);
  sm.objbndnode.allocate(nlist, sm.maxob + 2);
  sm.objbndedge.allocate(2, nlist, sm.maxob + 2);
  sm.gridnode.allocate(nx + 10, ny + 10);
  sm.gridnode.fill(-1);
  sm.gridxy.allocate(2, nx + 10, ny + 10);
  sm.gentri.allocate(3, (2 * nx + 20) * (ny + 10));
  sm.ngennode = 0;
  sm.ngentri = 0;

  auto place = [&](int ix, int iy) {
    GridPoint& p = sm.point;
    p.gridix = ix;
    p.gridiy = iy;
    p.gridpx = sm.xgrid(ix);
    p.gridpy = sm.ygrid(iy);
    checkemptyshape(sm, p.gridpx, p.gridpy, sm.flags);
    if (!sm.flags.keepnode) snapnodetoshape(sm, sm.xgrid, sm.ygrid, nx, ny, p, sm.flags);
    if (sm.flags.keepnode) sm.gridnode(ix, iy) = sm.ngennode++;
    sm.gridxy(1, ix, iy) = p.gridpx;
    sm.gridxy(2, ix, iy) = p.gridpy;
  };
  if (nx < ny) {
    for (int iy = 1; iy <= ny; ++iy)
      for (int ix = 1; ix <= nx; ++ix) place(ix, iy);
  } else {
    for (int ix = 1; ix <= nx; ++ix)
      for (int iy = 1; iy <= ny; ++iy) place(ix, iy);
  }

  Triangulator tri(sm);
  for (int i = 1; i <= nx - 1; ++i)
    for (int j = 1; j <= ny - 1; ++j) tri.cell(i, j);
}

}  // namespace semitri
