#include "mesh/mesh_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

uint64_t edge_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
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
  for (int e = 1; e <= ne; ++e) {
    const int a = m.elemnode(1, e), b = m.elemnode(2, e), c = m.elemnode(3, e);
    if (!in_range(a) || !in_range(b) || !in_range(c)) {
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
      p.add("triangle " + str(e) + " (nodes " + str(a) + " " + str(b) + " " + str(c) +
            ") has zero area");
      sides.push_back({edge_key(a, b), e, 0});
      sides.push_back({edge_key(b, c), e, 0});
      sides.push_back({edge_key(c, a), e, 0});
      continue;
    }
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

void check_run_mesh(std::ostream& os, const Mesh& mesh, int meshtype) {
  const std::string source = meshtype == 2   ? "the structured generator"
                             : meshtype == 3 ? "the gmsh file"
                                             : "the Set mesh file";
  MeshCheckOptions options;
  options.every_node_used = meshtype == 2 || meshtype == 3;
  options.consistent_orientation = false;
  require_sound_mesh(os, mesh, options, source);
  // A code no equation knows would silently leave a contact out.
  for (int k = 1; k <= mesh.nobject; ++k) {
    const int code = mesh.objectinfo(3, k);
    if (known_object_code(code)) continue;
    const std::string object =
        meshtype == 3   ? "object " + std::to_string(k) + " (row " + std::to_string(k) +
                              " of $gmshlineboundary)"
        : meshtype == 2 ? "object " + std::to_string(k) + " ($contact entry " +
                              std::to_string(k) + " of the mesh setting file)"
                        : "object " + std::to_string(k) + " (row 3 of #objectnumber)";
    stop_run(os, {"Error! The " + object + " of " + source + " has the type code " +
                  std::to_string(code) + ", which is no contact or boundary code"},
             1);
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
  stop_run(1);
}

}  // namespace semitri
