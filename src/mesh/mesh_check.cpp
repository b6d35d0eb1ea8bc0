#include "mesh/mesh_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

#include "common/console.hpp"
#include "common/stop.hpp"

namespace semitri {
namespace {

class Problems {
 public:
  explicit Problems(int limit) : limit_(std::max(1, limit)) {}
  void add(const std::string& line) {
    if (static_cast<int>(lines_.size()) < limit_ - 1) lines_.push_back(line);
    else ++more_;
  }
  std::vector<std::string> finish() {
    if (more_ > 0) lines_.push_back("... and " + std::to_string(more_) + " more problems");
    return std::move(lines_);
  }

 private:
  int limit_;
  int more_ = 0;
  std::vector<std::string> lines_;
};

std::string str(long long v) { return std::to_string(v); }

// A length in cm as micrometres, with six digits.
std::string um(double cm) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", cm * 1e4);
  return text;
}

uint64_t edge_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}


// A side of the mesh used by one triangle, from (x1, y1) to (x2, y2), with
// its triangle on its left.
struct BoundaryEdge {
  double x1, y1, x2, y2;
};

// How a triangle is named in the messages: its number, its line in the mesh
// file when the source keeps it, and its corners in micrometres.
std::string triangle_name(const Mesh& m, int e) {
  std::string s = "triangle " + str(e);
  if (m.elemfileline.extent() == m.nelem && m.elemfileline(e) > 0)
    s += " (line " + str(m.elemfileline(e)) + " of the file)";
  s += " with the corners";
  for (int v = 1; v <= 3; ++v) {
    const int n = m.elemnode(v, e);
    s += " (" + um(m.xnode(n)) + ", " + um(m.ynode(n)) + ")";
  }
  return s + " um";
}

// The triangles tile the device when the sum of their areas equals the area
// that the boundary edges enclose. Directed with their triangles on the
// left, the boundary edges wind once around every point that the triangles
// cover once, and twice around a point that two triangles cover; the sum of
// the areas is the integral of the winding number, the enclosed area the
// measure of the points it winds around at least once. Both are taken over
// vertical strips between the x values of the edge ends: inside a strip the
// edges do not cross (on a sound mesh), so the covered length is linear in
// x and its value at the middle of the strip is exact. Returns the problem
// line naming the triangles around the largest overlap, or "" for a tiling.
// total is the sum of the triangles' areas.
std::string tiling_fault(const Mesh& m, const std::vector<BoundaryEdge>& boundary,
                         double total) {
  struct Span {
    double xa, ya, xb, yb;  // xa < xb
    int dir;                // +1 when the edge runs towards larger x
  };
  std::vector<Span> spans;
  std::vector<double> xs;
  for (const BoundaryEdge& be : boundary) {
    if (be.x1 == be.x2) continue;  // a vertical edge bounds no strip
    if (be.x1 < be.x2)
      spans.push_back({be.x1, be.y1, be.x2, be.y2, 1});
    else
      spans.push_back({be.x2, be.y2, be.x1, be.y1, -1});
    xs.push_back(be.x1);
    xs.push_back(be.x2);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(spans.begin(), spans.end(), [](const Span& l, const Span& r) { return l.xa < r.xa; });
  double enclosed = 0.0, worst = 0.0, worst_x = 0.0, worst_y = 0.0;
  std::vector<int> active;
  std::vector<std::pair<double, int>> cross;
  size_t next = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    const double xa = xs[k], xb = xs[k + 1], xm = 0.5 * (xa + xb);
    active.erase(std::remove_if(active.begin(), active.end(),
                                [&](int i) { return spans[static_cast<size_t>(i)].xb <= xa; }),
                 active.end());
    while (next < spans.size() && spans[next].xa <= xa) active.push_back(static_cast<int>(next++));
    cross.clear();
    for (int i : active) {
      const Span& sp = spans[static_cast<size_t>(i)];
      cross.emplace_back(sp.ya + (sp.yb - sp.ya) * (xm - sp.xa) / (sp.xb - sp.xa), sp.dir);
    }
    std::sort(cross.begin(), cross.end());
    int wind = 0;
    double covered = 0.0;
    for (size_t j = 0; j < cross.size(); ++j) {
      const double len = j > 0 ? cross[j].first - cross[j - 1].first : 0.0;
      if (wind >= 1) covered += len;
      if (wind >= 2 && len * (xb - xa) > worst) {
        worst = len * (xb - xa);
        worst_x = xm;
        worst_y = 0.5 * (cross[j].first + cross[j - 1].first);
      }
      wind += cross[j].second;
    }
    enclosed += covered * (xb - xa);
  }
  if (!(total - enclosed > 1e-8 * total)) return "";
  // The triangles that cover the middle of the largest overlap.
  std::vector<int> over;
  for (int e = 1; e <= m.nelem && over.size() < 3; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    auto turn = [&](int p, int q) {
      return (m.xnode(q) - m.xnode(p)) * (worst_y - m.ynode(p)) -
             (m.ynode(q) - m.ynode(p)) * (worst_x - m.xnode(p));
    };
    const double d1 = turn(a, b), d2 = turn(b, c), d3 = turn(c, a);
    if ((d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0)) over.push_back(e);
  }
  std::string s = "the triangles do not tile the device: their areas add up to " +
                  um(total * 1e4) + " um^2, the boundary edges enclose " +
                  um(enclosed * 1e4) + " um^2";
  if (worst > 0.0) {
    s += "; at (" + um(worst_x) + ", " + um(worst_y) + ") um";
    for (size_t i = 0; i < over.size(); ++i)
      s += (i == 0 ? " " : " and ") + triangle_name(m, over[i]);
    s += over.size() > 1 ? " overlap" : " overlaps another triangle";
  }
  return s;
}

}  // namespace

std::vector<std::string> check_mesh(const Mesh& m, const MeshCheckOptions& opt,
                                    int max_problems) {
  Problems p(max_problems);
  const int nn = std::max(0, m.nnode), ne = std::max(0, m.nelem), no = std::max(0, m.nobject);

  if (m.nnode != m.totalnode || m.nelem != m.totalelem || m.nobject != m.totalobject)
    p.add("the counts nnode, nelem, nobject (" + str(m.nnode) + ", " + str(m.nelem) + ", " +
          str(m.nobject) + ") differ from totalnode, totalelem, totalobject (" +
          str(m.totalnode) + ", " + str(m.totalelem) + ", " + str(m.totalobject) + ")");
  bool shapes_ok = m.xnode.extent() == nn && m.ynode.extent() == nn &&
                   m.elemnode.extent(1) == 3 && m.elemnode.extent(2) == ne &&
                   m.objectinfo.extent(1) == 3 && m.objectinfo.extent(2) == no;
  if (!shapes_ok) {
    p.add("the node, triangle or object arrays do not have the extents of the counts");
    return p.finish();
  }
  const bool lists_ok =
      no == 0 || (m.objectnode.extent(2) == no && m.objectedge.extent(1) == 3 &&
                  m.objectedge.extent(3) == no && m.flbp.extent(1) == 2 &&
                  m.flbp.extent(2) == 30 && m.flbp.extent(3) == m.objectnode.extent(1) &&
                  m.flbp.extent(4) == no);
  if (!lists_ok) p.add("the object lists objectnode, objectedge, flbp are missing or misshapen");

  auto in_range = [&](int v) { return v >= 1 && v <= nn; };

  // Triangles: node numbers, use of every node, area and orientation.
  std::vector<char> used(static_cast<size_t>(nn) + 1, 0);
  std::map<int, int> surface_sign;  // surface -> sign of its first triangle
  for (int i = 1; i <= nn; ++i)
    if (!std::isfinite(m.xnode(i)) || !std::isfinite(m.ynode(i)))
      p.add("node " + str(i) + " has the coordinates " + std::to_string(m.xnode(i)) + " " +
            std::to_string(m.ynode(i)) + ", not finite numbers");
  // Every side of a triangle: (smaller node, larger node, triangle, third
  // node); the third node is 0 for the sides of a zero-area triangle, which
  // count as edges of the mesh but take no part in the fold test.
  struct Side {
    uint64_t key;
    int elem, third;
  };
  std::vector<Side> sides;
  sides.reserve(static_cast<size_t>(ne) * 3);
  bool tiling_ready = true;  // every triangle sound and no side folded
  double area_sum = 0.0;     // of the triangles with an area, for the tiling check
  for (int e = 1; e <= ne; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    if (!in_range(a) || !in_range(b) || !in_range(c)) {
      tiling_ready = false;
      p.add("triangle " + str(e) + " has the node numbers " + str(a) + " " + str(b) + " " +
            str(c) + ", outside 1.." + str(nn));
      continue;
    }
    used[a] = used[b] = used[c] = 1;
    const double x1 = m.xnode(a), y1 = m.ynode(a);
    const double x2 = m.xnode(b) - x1, y2 = m.ynode(b) - y1;
    const double x3 = m.xnode(c) - x1, y3 = m.ynode(c) - y1;
    const double det = x2 * y3 - x3 * y2;
    const double scale = std::max({x2 * x2 + y2 * y2, x3 * x3 + y3 * y3,
                                   (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2)});
    if (!(std::abs(det) > 1e-12 * scale)) {
      tiling_ready = false;
      p.add("triangle " + str(e) + " (nodes " + str(a) + " " + str(b) + " " + str(c) +
            ") has zero area");
      sides.push_back({edge_key(a, b), e, 0});
      sides.push_back({edge_key(b, c), e, 0});
      sides.push_back({edge_key(c, a), e, 0});
      continue;
    }
    area_sum += 0.5 * std::abs(det);
    sides.push_back({edge_key(a, b), e, c});
    sides.push_back({edge_key(b, c), e, a});
    sides.push_back({edge_key(c, a), e, b});
    if (opt.consistent_orientation) {
      const int sign = det > 0 ? 1 : -1;
      const int surface = ne == m.elemsurface.extent() ? m.elemsurface(e) : 0;
      auto [it, fresh] = surface_sign.emplace(surface, sign);
      if (!fresh && it->second != sign)
        p.add("triangle " + str(e) + " of surface " + str(surface) +
              " is oriented against the first triangle of its surface");
    }
  }
  // Two triangles on one side of a shared edge overlap: the mesh is folded
  // (a moved node or a triangle turned over), whatever the node order.
  std::sort(sides.begin(), sides.end(), [](const Side& l, const Side& r) {
    return l.key != r.key ? l.key < r.key : l.elem < r.elem;
  });
  auto side_of = [&](const Side& s) {
    const int a = static_cast<int>(s.key >> 32), b = static_cast<int>(s.key & 0xffffffffu);
    const double d = (m.xnode(b) - m.xnode(a)) * (m.ynode(s.third) - m.ynode(a)) -
                     (m.ynode(b) - m.ynode(a)) * (m.xnode(s.third) - m.xnode(a));
    return d > 0 ? 1 : d < 0 ? -1 : 0;
  };
  for (size_t i = 0; i < sides.size();) {
    size_t j = i + 1;
    while (j < sides.size() && sides[j].key == sides[i].key) ++j;
    for (size_t k = i + 1; k < j; ++k)
      for (size_t l = i; l < k; ++l)
        if (sides[k].third != 0 && sides[l].third != 0 &&
            side_of(sides[k]) == side_of(sides[l])) {
          tiling_ready = false;
          const int a = static_cast<int>(sides[i].key >> 32);
          const int b = static_cast<int>(sides[i].key & 0xffffffffu);
          p.add("triangles " + str(sides[l].elem) + " and " + str(sides[k].elem) +
                " lie on one side of their shared edge (" + str(a) + ", " + str(b) +
                "): the mesh folds over itself");
        }
    i = j;
  }
  if (opt.every_node_used)
    for (int i = 1; i <= nn; ++i)
      if (!used[i]) p.add("node " + str(i) + " is a vertex of no triangle");
  // With every side sound, the triangles must also tile the device: a
  // triangle may overlap others without folding over a shared side.
  if (tiling_ready) {
    // The sides used by one triangle bound the device; each is directed so
    // that its triangle lies on its left.
    std::vector<BoundaryEdge> boundary;
    for (size_t i = 0; i < sides.size(); ++i) {
      if ((i > 0 && sides[i - 1].key == sides[i].key) ||
          (i + 1 < sides.size() && sides[i + 1].key == sides[i].key))
        continue;
      int a = static_cast<int>(sides[i].key >> 32), b = static_cast<int>(sides[i].key & 0xffffffffu);
      if (side_of(sides[i]) < 0) std::swap(a, b);
      boundary.push_back({m.xnode(a), m.ynode(a), m.xnode(b), m.ynode(b)});
    }
    const std::string overlap = tiling_fault(m, boundary, area_sum);
    if (!overlap.empty()) p.add(overlap);
  }

  if (!lists_ok) return p.finish();
  auto is_edge = [&](uint64_t key) {
    auto at = std::lower_bound(sides.begin(), sides.end(), key,
                               [](const Side& s, uint64_t k) { return s.key < k; });
    return at != sides.end() && at->key == key;
  };

  // Objects: lengths against the arrays, filled entries, edges on the mesh.
  const int ln = m.objectnode.extent(1), le = m.objectedge.extent(2);
  for (int k = 1; k <= no; ++k) {
    const int nlen = std::max(0, m.objectinfo(1, k)), elen = std::max(0, m.objectinfo(2, k));
    const std::string obj = "object " + str(k);
    if (nlen > ln) p.add(obj + " claims " + str(nlen) + " nodes, its array holds " + str(ln));
    if (elen > le) p.add(obj + " claims " + str(elen) + " edges, its array holds " + str(le));
    for (int d = 1; d <= ln; ++d) {
      const int v = m.objectnode(d, k);
      if (d <= nlen && !in_range(v))
        p.add(obj + " node " + str(d) + " of " + str(nlen) + " is " + str(v) +
              ", outside 1.." + str(nn));
      else if (d > nlen && v >= 1)
        p.add(obj + " holds node " + str(v) + " at entry " + str(d) +
              ", past the end of its list of " + str(nlen));
    }
    for (int j = 1; j <= le; ++j) {
      const int a = m.objectedge(1, j, k), b = m.objectedge(2, j, k);
      if (j > elen) {
        if (a != 0 || b != 0)
          p.add(obj + " holds an edge at entry " + str(j) + ", past the end of its list of " +
                str(elen));
        continue;
      }
      if (!in_range(a) || !in_range(b))
        p.add(obj + " edge " + str(j) + " has the nodes " + str(a) + " " + str(b) +
              ", outside 1.." + str(nn));
      else if (a == b || !is_edge(edge_key(a, b)))
        p.add(obj + " edge " + str(j) + " (" + str(a) + ", " + str(b) +
              ") is not an edge of the mesh");
    }
  }
  return p.finish();
}

namespace {

// Triangles whose doubled area has the other sign than the first sound
// triangle of their surface (only called on a mesh that passed check_mesh).
std::vector<int> mixed_orientation(const Mesh& m) {
  std::vector<int> against;
  std::map<int, int> surface_sign;
  const bool surfaces = m.nelem == m.elemsurface.extent();
  for (int e = 1; e <= m.nelem; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    const double det = (m.xnode(b) - m.xnode(a)) * (m.ynode(c) - m.ynode(a)) -
                       (m.xnode(c) - m.xnode(a)) * (m.ynode(b) - m.ynode(a));
    auto [it, fresh] = surface_sign.emplace(surfaces ? m.elemsurface(e) : 0, det > 0 ? 1 : -1);
    if (!fresh && it->second != (det > 0 ? 1 : -1)) against.push_back(e);
  }
  return against;
}

}  // namespace

bool known_object_code(int code) {
  switch (code) {
    case 0: case 1:                                            // no contact
    case 2: case 21: case 22: case 23: case 24: case 27:       // gate family
    case 3: case 33: case 34: case 35: case 36: case 37:       // source family
    case 4: case 45: case 46: case 47:                         // drain family
    case 5: case 6: case 8: case 9:                            // steady gate, mid-gap, base, reference
    case 11: case 12:                                          // Schottky boundaries
    case 7: case 28: case 78: case 218: case 228:              // quantum anchor lines
    case 98: case 99:                                          // heat sink, heat exchange
      return true;
    default:
      return false;
  }
}

void check_run_mesh(std::ostream& os, const Mesh& mesh, int meshtype,
                    const std::string& meshfilename) {
  const std::string name = trim_right(meshfilename);
  const std::string source = meshtype == 2   ? "the structured generator (setting file " + name + ")"
                             : meshtype == 3 ? "the gmsh file " + name
                                             : "the Set mesh file " + name;
  MeshCheckOptions options;
  options.every_node_used = meshtype == 2 || meshtype == 3;
  options.consistent_orientation = false;
  require_sound_mesh(os, mesh, options, source);
  // A code that no equation reads marks no contact and no thermal boundary.
  // The structured generator makes its codes itself from the setting file,
  // which must give known ones; a mesh file may carry codes of its own.
  for (int k = 1; k <= mesh.nobject; ++k) {
    const int code = mesh.objectinfo(3, k);
    if (known_object_code(code)) continue;
    const std::string object =
        meshtype == 3   ? "object " + std::to_string(k) + " (row " + std::to_string(k) +
                              " of $gmshlineboundary)"
        : meshtype == 2 ? "object " + std::to_string(k) + " ($contact entry " +
                              std::to_string(k) + " of the mesh setting file)"
                        : "object " + std::to_string(k) + " (row 3 of #objectnumber)";
    if (meshtype == 2)
      stop_run(os, {"Error! The " + object + " of " + source + " has the type code " +
                    std::to_string(code) + ", which is no contact or boundary code"},
               1);
    say(os, "Warning! The " + object + " of " + source + " has the type code " +
                std::to_string(code) + ", which no equation reads: the object is no contact "
                "and no thermal boundary; the run goes on");
  }
  const std::vector<int> mixed = mixed_orientation(mesh);
  if (mixed.empty()) return;
  say(os, "Warning! The mesh from " + source + " has " + std::to_string(mixed.size()) +
              " triangles oriented against the first triangle of their surface, the first "
              "is triangle " + std::to_string(mixed.front()) + "; the run goes on");
}

void require_sound_mesh(std::ostream& os, const Mesh& mesh, const MeshCheckOptions& options,
                        const std::string& source) {
  const std::vector<std::string> problems = check_mesh(mesh, options);
  if (problems.empty()) return;
  say(os, "Error! The mesh from " + source + " is not consistent:");
  for (const std::string& line : problems) say(os, line);
  say(os, "The mesh from " + source + " cannot be used; the run stops");
  stop_run(1);
}

}  // namespace semitri
