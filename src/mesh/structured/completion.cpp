// Completion of the structured mesh: the boundary objects (top and bottom
// contacts, the two sides) as node and edge chains, removal of the nodes no
// triangle uses, the mesh storage, surfaces and area contacts, the boundary
// deformation and the conversion to cm.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/constants.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "mesh/mesh.hpp"
#include "mesh/structured/structured.hpp"

namespace semitri {

namespace {

// The edges of the generated triangles (generated node numbers), sorted,
// to tell whether two boundary nodes are joined by a mesh edge.
class EdgeSet {
 public:
  // Each triangle gives its three vertex pairs with the smaller number first, so (7, 3) and (3, 7)
  // become the same entry. An edge shared by two triangles stays in the list twice, which the
  // binary search does not mind. The set is a snapshot: triangles generated later are not seen.
  explicit EdgeSet(const StructuredMesh& sm) {
    edges_.reserve(static_cast<size_t>(3) * std::max(0, sm.ngentri));
    for (int t = 1; t <= sm.ngentri; ++t)
      for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 3; ++b) edges_.push_back(key(sm.gentri(a, t), sm.gentri(b, t)));
    std::sort(edges_.begin(), edges_.end());
  }
  // Works only on the sorted list the constructor leaves; the order of p and q does not matter.
  bool joined(int p, int q) const {
    return std::binary_search(edges_.begin(), edges_.end(), key(p, q));
  }

 private:
  static std::pair<int, int> key(int p, int q) { return {std::min(p, q), std::max(p, q)}; }
  std::vector<std::pair<int, int>> edges_;
};

// Walks the outline of the grid and writes the nodes of each object into objbndnode, in generated
// numbers counted from 0, then pairs them into objbndedge. The walks go one way round: up the left
// column, rightwards along the top, down the right column and leftwards along the bottom. gridnode
// is indexed by column and row, and -1 marks a grid point without a node.
class ObjectBuilder {
 public:
  ObjectBuilder(StructuredMesh& sm, std::ostream& out) : sm_(sm), out_(out) {}

  bool has(int ix, int r) const { return sm_.gridnode(ix, r) != -1; }

  // A grid point without a node is skipped silently, so the walks may pass row ranges with holes
  // in them; such a hole shows up later in edges(). The count in genobjinfo(1, o) is also the
  // write position, so it must be zero before the first call for an object.
  void append(int o, int ix, int r) {
    if (!has(ix, r)) return;
    const int n = sm_.genobjinfo(1, o) + 1;
    if (n > sm_.objbndnode.extent(1))
      stop_run(out_,
               {"Error! The node list of object " + std::to_string(o) + " needs more than " +
                std::to_string(sm_.objbndnode.extent(1)) +
                " nodes; the boundary of the structured mesh is too ragged",
                "Check the empty regions of the mesh setting file " +
                    trim_right(sm_.meshsettingname)},
               1);
    sm_.genobjinfo(1, o) = n;
    sm_.objbndnode(n, o) = sm_.gridnode(ix, r);
  }

  // Follows the highest node of each column, with prev as the row last reached. Where the outline
  // rises, the new column is climbed: prev = 5 and top = 8 append rows 6, 7 and 8. Where it falls,
  // the present column is descended first: with top = 8 here and 5 in the next column, rows 8, 7
  // and 6 are appended here and row 5 there.
  void top_contact(int o) {
    const int nx = sm_.nxgrid, ny = sm_.nygrid;
    const double xl = sm_.xd(1, o), xr = sm_.xd(2, o);
    // One above the last row, so the first column cannot count as a rise and starts with its top
    // node instead of climbing a wall.
    int prev = ny + 1;
    for (int ix = 1; ix <= nx; ++ix) {
      const double xc = sm_.gridxy(1, ix, ny);
      // Both ends are inclusive, so a column lying exactly on an end shared by two contacts enters
      // both lists.
      if (!(xl <= xc && xc <= xr)) continue;
      int top = 0;
      for (int r = ny; r >= 1; --r)
        if (has(ix, r)) {
          top = r;
          break;
        }
      // An empty column, or one whose only node is in row 1, adds nothing and leaves prev alone,
      // so the next column continues from the height before the gap.
      if (top <= 1) continue;
      if (top > prev) {
        for (int r = prev + 1; r <= top; ++r) append(o, ix, r);
        prev = top;
      } else {
        append(o, ix, top);
        prev = top;
        // A node of the next column in row top or top - 1 is within one step, so no descent is
        // needed. The test ignores xr: the last column of a contact also takes in a wall that
        // falls just behind it.
        if (ix < nx && !has(ix + 1, top) && !has(ix + 1, top - 1)) {
          for (int r = top - 1;; --r) {
            if (has(ix, r)) {
              append(o, ix, r);
              prev = r;
            }
            // Testing r <= 1 first keeps the row index r - 1 from reaching 0.
            if (r <= 1 || has(ix + 1, r - 1)) break;
          }
        }
      }
    }
  }

  // The mirror image of top_contact(), following the lowest node of each column from right to
  // left. Where the outline drops, prev = 4 and bottom = 2 append rows 3 and 2; where it rises,
  // the present column is climbed until the next one has a node one row higher.
  void bottom_contact(int o) {
    const int nx = sm_.nxgrid, ny = sm_.nygrid;
    const double xl = sm_.xd(1, o), xr = sm_.xd(2, o);
    int prev = 1;
    for (int ix = nx; ix >= 1; --ix) {
      const double xc = sm_.gridxy(1, ix, 1);
      if (!(xl <= xc && xc <= xr)) continue;
      int bottom = 0;
      for (int r = 1; r <= ny; ++r)
        if (has(ix, r)) {
          bottom = r;
          break;
        }
      // Skips a column that is empty or has a node only in the last row, the counterpart of the
      // row 1 case at the top.
      if (bottom == 0 || bottom == ny) continue;
      if (bottom < prev) {
        for (int r = prev - 1; r >= bottom; --r) append(o, ix, r);
        prev = bottom;
      } else {
        append(o, ix, bottom);
        prev = bottom;
        if (ix > 1 && !has(ix - 1, bottom) && !has(ix - 1, bottom + 1)) {
          for (int r = bottom + 1;; ++r) {
            if (has(ix, r)) {
              append(o, ix, r);
              prev = r;
            }
            if (r >= ny || has(ix - 1, r + 1)) break;
          }
        }
      }
    }
  }

  // Highest row of column `test_col` (from the top down) whose grid point
  // lies outside every empty region, or 0.
  int side_top(int test_col) {
    // The answer of checkemptyshape() is read from sm_.flags, which is shared state. The search
    // asks about shapes, not nodes, so the row returned may have no node; append() then passes
    // over it.
    for (int r = sm_.nygrid; r >= 1; --r) {
      checkemptyshape(sm_, sm_.gridxy(1, test_col, r), sm_.gridxy(2, test_col, r), sm_.flags);
      if (!sm_.flags.shapehit) return r;
    }
    return 0;
  }

  void left_side(int o) {
    // Row 1 is not part of the side, and a result of 0 or 1 leaves the list empty.
    const int r = side_top(1);
    for (int row = 2; row <= r; ++row) append(o, 1, row);
  }

  // The empty-region test looks at the column next to the last one, the
  // nodes come from the last column.
  void right_side(int o) {
    const int nx = sm_.nxgrid;
    const int r = side_top(nx - 1);
    for (int row = r; row >= 2; --row) append(o, nx, row);
  }

  // Edges join consecutive nodes of each list; a pair of nodes that no
  // triangle joins (a gap in the boundary walk) gives no edge.
  void edges(const EdgeSet& mesh_edges) {
    for (int o = 1; o <= sm_.maxob + 2; ++o) {
      const int n = sm_.genobjinfo(1, o);
      // The edge count -1 marks an object without nodes, as distinct from 0 for a single node or a
      // list with no joined pair. Loops that run from 1 to the count treat both as nothing to do.
      if (n == 0) {
        sm_.genobjinfo(2, o) = -1;
        continue;
      }
      // ne advances only for joined pairs, so the edge table has no holes: five nodes with one gap
      // give three edges, in places 1 to 3.
      int ne = 0;
      for (int k = 1; k < n; ++k) {
        const int p = sm_.objbndnode(k, o), q = sm_.objbndnode(k + 1, o);
        if (!mesh_edges.joined(p, q)) {
          warn_gap(o, p, q);
          continue;
        }
        ++ne;
        sm_.objbndedge(1, ne, o) = p;
        sm_.objbndedge(2, ne, o) = q;
      }
      sm_.genobjinfo(2, o) = ne;
    }
  }

 private:
  void warn_gap(int o, int p, int q) {
    // The vector is indexed by the generated number, which also starts at 0. It is filled from
    // gridnode, so warnings must come before that table is released.
    if (where_.empty()) {  // grid point of every generated node, made once
      where_.assign(static_cast<size_t>(std::max(0, sm_.ngennode)), {0, 0});
      for (int ix = 1; ix <= sm_.nxgrid; ++ix)
        for (int iy = 1; iy <= sm_.nygrid; ++iy)
          if (sm_.gridnode(ix, iy) != -1) where_[sm_.gridnode(ix, iy)] = {ix, iy};
    }
    const auto [pi, pj] = where_[p];
    const auto [qi, qj] = where_[q];
    say(out_, "warning, object", o, ": the boundary nodes at x=", sm_.gridxy(1, pi, pj),
        "y=", sm_.gridxy(2, pi, pj), "um and x=", sm_.gridxy(1, qi, qj), "y=",
        sm_.gridxy(2, qi, qj), "um share no triangle, so they are not joined by an edge");
  }

  std::vector<std::pair<int, int>> where_;
  StructuredMesh& sm_;
  std::ostream& out_;
};

// Where each object was expected, for the messages about empty contacts.
void describe_objects(const StructuredMesh& sm, Mesh& mesh, int ntop, int narea) {
  const std::string file = " of " + trim_right(sm.meshsettingname);
  // Objects count from 1 but objectorigin from 0. With maxob = 4 the contacts take slots 0 to 3,
  // the left side 4, the right side 5 and the first area contact 6.
  for (int o = 1; o <= sm.maxob; ++o)
    mesh.objectorigin[static_cast<size_t>(o - 1)] = {
        sm.contact(o), "$xd row " + std::to_string(o) + file + ": x from " +
                           free_item(sm.xd(1, o)) + " to " + free_item(sm.xd(2, o)) +
                           " um on the " + (o <= ntop ? "top" : "bottom") + " boundary"};
  mesh.objectorigin[static_cast<size_t>(sm.maxob)] = {sm.contact(sm.maxob + 1),
                                                      "the left side" + file};
  mesh.objectorigin[static_cast<size_t>(sm.maxob + 1)] = {sm.contact(sm.maxob + 2),
                                                          "the right side" + file};
  for (int a = 1; a <= narea; ++a)
    mesh.objectorigin[static_cast<size_t>(sm.maxob + 1 + a)] = {
        sm.areacount(3, a),
        "$areacontact row " + std::to_string(a) + file + ": the rectangle x from " +
            free_item(sm.areacontactpar(1, a)) + " to " + free_item(sm.areacontactpar(2, a)) +
            " um, y from " + free_item(sm.areacontactpar(4, a)) + " to " +
            free_item(sm.areacontactpar(3, a)) + " um"};
}

// Prints the stored coordinates as micrometres, so it may be called only before they are converted
// to cm.
void print_unused_node(std::ostream& out, const Mesh& mesh, int i) {
  write_record(out, "('node(',I6,') at x=',E12.5,' um , y=',E12.5,' um, is not used,')",
               {i, mesh.xnode(i), mesh.ynode(i)});
}

}  // namespace

// The order of the steps matters. The object lists are built in generated numbers and translated
// once the final numbering exists, and the deformation comes before the change to cm because its
// boxes are in micrometres.
void completestructured(StructuredMesh& sm, Mesh& mesh, int ntraplevel, int ntrapmemsweep,
                        std::ostream& out) {
  const int nx = sm.nxgrid, ny = sm.nygrid;
  if (sm.ngentri == 0)
    stop_run(out,
             {"Error! The structured mesh has no triangle. Please check the mesh setting file " +
              trim_right(sm.meshsettingname)},
             1);
  // This range keeps ntop between 0 and maxob, so the two contact loops below take each object
  // once. With maxob = 5 and bottomcontactnum = 2, objects 1 to 3 are on top and 4 and 5 at the
  // bottom.
  if (sm.bottomcontactnum < 0 || sm.bottomcontactnum > sm.maxob)
    stop_run(out,
             {"Error! bottomcontactnum = " + std::to_string(sm.bottomcontactnum) +
              " must lie between 0 and maxob = " + std::to_string(sm.maxob),
              "Check $bottomcontactnum and $xsecysecmaxob of the mesh setting file " +
                  trim_right(sm.meshsettingname)},
             1);

  // 1. Used nodes.
  Array1<int> nodeused(sm.ngennode);
  // Generated numbers start at 0 and the arrays at 1, hence the + 1 here and in later lookups.
  // Entries not marked here are read as 0, so the array has to start zeroed.
  for (int t = 1; t <= sm.ngentri; ++t)
    for (int j = 1; j <= 3; ++j) nodeused(sm.gentri(j, t) + 1) = 1;
  // Clearing unused points before the walks keeps them out of the object lists, and keeps step 6
  // from storing a node that has no final number.
  for (int ix = 1; ix <= nx; ++ix)
    for (int iy = 1; iy <= ny; ++iy)
      if (sm.gridnode(ix, iy) != -1 && !nodeused(sm.gridnode(ix, iy) + 1))
        sm.gridnode(ix, iy) = -1;

  // 2. Objects.
  sm.genobjinfo.fill(0);
  say(out, "Bottomcontactnum=", sm.bottomcontactnum);
  ObjectBuilder ob(sm, out);
  const int ntop = sm.maxob - sm.bottomcontactnum;
  for (int o = 1; o <= ntop; ++o) ob.top_contact(o);
  for (int o = ntop + 1; o <= sm.maxob; ++o) ob.bottom_contact(o);
  ob.left_side(sm.maxob + 1);
  ob.right_side(sm.maxob + 2);
  // Runs after the walks, since it pairs the finished lists, and before gentri is released.
  ob.edges(EdgeSet(sm));

  // 3. Renumbering.
  Array1<int> newnodenum(sm.ngennode);
  int nunusednode = 0, next = 0;
  // Used nodes keep their order and are numbered from 1 without gaps. If generated node 2 of 0 to
  // 4 is unused, nodes 0, 1, 3 and 4 become 1, 2, 3 and 4.
  for (int k = 1; k <= sm.ngennode; ++k) {
    if (nodeused(k))
      newnodenum(k) = ++next;
    else
      ++nunusednode;
  }
  if (nunusednode > 0) {
    say(out, "*******************************warning*************************************");
    say(out, "*                                                                         *");
    say(out, "* There are total ", nunusednode, "unused points. These points are removed.  *");
    say(out, "*  Please check the mesh data if the removement is right                  *");
    say(out, "*                                                                         *");
    say(out, "******************************warning**************************************");
  }

  // 4. Counts.
  int totalnode = sm.ngennode - nunusednode;
  const int totalelem = sm.ngentri;
  int totalobject = sm.maxob + 2;
  write_record(out, "('total nodes = ',I9,', total elements = ',I9,', total objects = ',I5)",
               {totalnode, totalelem, totalobject});
  if (totalnode > kMaxNode) {
    say(out, "Error! totalnode is larger than maxnode ", kMaxNode);
    stop_run(out, {"The divisions of the mesh setting file " + trim_right(sm.meshsettingname) +
                   " give " + std::to_string(totalnode) + " nodes"},
             1);
  }
  // Area contacts are added only now, so the total printed above leaves them out, while the
  // storage below includes them.
  if (sm.areacontact) totalobject = sm.maxob + 2 + sm.nareacontact;

  // 5. Storage.
  allocatemesh(out, mesh, totalnode, totalelem, totalobject, ntraplevel, ntrapmemsweep);

  // 6. Nodes, still in micrometres.
  say(out, "read in the mesh nodes");
  for (int ix = 1; ix <= nx; ++ix)
    for (int iy = 1; iy <= ny; ++iy) {
      const int k = sm.gridnode(ix, iy);
      if (k == -1) continue;
      mesh.xnode(newnodenum(k + 1)) = sm.gridxy(1, ix, iy);
      mesh.ynode(newnodenum(k + 1)) = sm.gridxy(2, ix, iy);
    }

  // 7. Triangles; every final node must lie on one.
  say(out, "read in the entities of triagular mesh");
  {
    Array1<int> used(totalnode);
    for (int t = 1; t <= totalelem; ++t)
      for (int j = 1; j <= 3; ++j) {
        mesh.elemnode(j, t) = newnodenum(sm.gentri(j, t) + 1);
        used(mesh.elemnode(j, t)) = 1;
      }
    // Step 3 numbers only nodes that lie on a triangle, so this checks that the renumbering and
    // the triangles agree. The neighbours in number are printed as well, within 1 to totalnode.
    for (int i = 1; i <= totalnode; ++i) {
      if (used(i)) continue;
      print_unused_node(out, mesh, i);
      if (i + 1 <= totalnode) print_unused_node(out, mesh, i + 1);
      if (i - 1 >= 1) print_unused_node(out, mesh, i - 1);
      say(out, "Please check mesh file! Program stop");
      stop_run(out, {"Node " + std::to_string(i) + " of the structured mesh of the setting file " +
                     trim_right(sm.meshsettingname) +
                     " is a vertex of no triangle: check its empty regions and shapes"},
               1);
    }
  }

  // 8. Surfaces and area contacts.
  findsurface(sm, mesh, out);
  say(out, "Finish finding total surface!");

  // 9. Object table.
  for (int o = 1; o <= sm.maxob + 2; ++o) {
    mesh.objectinfo(1, o) = sm.genobjinfo(1, o);
    mesh.objectinfo(2, o) = sm.genobjinfo(2, o);
    mesh.objectinfo(3, o) = sm.contact(o);
  }
  // The count is taken as 0 when area contacts are switched off, whatever nareacontact holds.
  const int narea = sm.areacontact ? sm.nareacontact : 0;
  for (int a = 1; a <= narea; ++a)
    for (int r = 1; r <= 3; ++r) mesh.objectinfo(r, sm.maxob + 2 + a) = sm.areacount(r, a);
  describe_objects(sm, mesh, ntop, narea);
  say(out, "read in the object number");
  for (int r = 1; r <= 3; ++r) {
    std::vector<FmtValue> row;
    for (int o = 1; o <= totalobject; ++o) row.emplace_back(mesh.objectinfo(r, o));
    write_record(out, "(100(2X,I5))", row);
  }

  // 10. Object lists.
  int maxnode = 0, maxedge = 0;
  for (int o = 1; o <= totalobject; ++o) {
    maxnode = std::max(maxnode, mesh.objectinfo(1, o));
    maxedge = std::max(maxedge, mesh.objectinfo(2, o));
  }
  mesh.objectedge.allocate(3, maxedge, totalobject);
  for (int o = 1; o <= totalobject; ++o) {
    for (int e = 1; e <= mesh.objectinfo(2, o); ++e) {
      // Edges of the contacts and sides are translated to final numbers; those of area contacts
      // are copied, so areaedge must already hold final numbers. With maxob = 4, object 7 reads
      // area contact 1.
      for (int r = 1; r <= 2; ++r)
        mesh.objectedge(r, e, o) = o <= sm.maxob + 2
                                       ? newnodenum(sm.objbndedge(r, e, o) + 1)
                                       : sm.areaedge(r, e, o - sm.maxob - 2);
    }
  }
  mesh.objectnode.allocate(maxnode, totalobject);
  // The table is as long as the longest list, so -1 marks the places behind the end of a shorter
  // one.
  mesh.objectnode.fill(-1);
  mesh.flbp.allocate(2, 30, maxnode, totalobject);
  for (int o = 1; o <= totalobject; ++o) {
    const int n = mesh.objectinfo(1, o);
    write_record(out, "('The ',I5,' Contact includes ',I6,' nodes')", {o, n});
    for (int k = 1; k <= n; ++k)
      mesh.objectnode(k, o) = o <= sm.maxob + 2 ? newnodenum(sm.objbndnode(k, o) + 1)
                                                : sm.areanode(1, k, o - sm.maxob - 2);
    std::vector<FmtValue> first{o};
    // Objects with fewer than three nodes are padded with -1 instead of reading past their list.
    for (int k = 1; k <= 3; ++k) first.emplace_back(k <= n ? mesh.objectnode(k, o) : -1);
    write_record(out, "('The first node number of',I5,'th Contact are ',3(I9,1X))", first);
  }

  // 11. Deformation, in micrometres.
  if (sm.deformmesh) {
    // Only coordinates move, so the triangles, surfaces and object lists built above keep their
    // node numbers.
    deformnodes(sm, mesh.nnode, mesh.xnode, mesh.ynode);
    int folded = 0;
    for (int t = 1; t <= mesh.nelem; ++t) {
      const int a = mesh.elemnode(1, t), b = mesh.elemnode(2, t), c = mesh.elemnode(3, t);
      // Twice the signed area, positive for counterclockwise vertices: (0,0), (1,0), (0,1) give 1,
      // and swapping the last two gives -1. The negated test below also counts a NaN. Folded
      // triangles only cause a warning, and the run goes on.
      const double det = (mesh.xnode(b) - mesh.xnode(a)) * (mesh.ynode(c) - mesh.ynode(a)) -
                         (mesh.ynode(b) - mesh.ynode(a)) * (mesh.xnode(c) - mesh.xnode(a));
      if (!(det > 0)) ++folded;
    }
    if (folded > 0)
      say(out, "warning, after the boundary deformation", folded,
          "triangles have a zero or negative area; please check $deformboundary");
  }

  // 12. Micrometres to cm.
  for (int i = 1; i <= mesh.nnode; ++i) {
    mesh.xnode(i) *= kMicronToCm;
    mesh.ynode(i) *= kMicronToCm;
  }

  // 13. Release the work arrays.
  say(out, "Free temperary memory");
  // From here on the grid and the generated numbering are gone, and only the mesh can be used. The
  // deformation boxes are not released here, as the material set-up may still apply them.
  sm.gridnode.deallocate();
  sm.gentri.deallocate();
  sm.gridxy.deallocate();
  sm.objbndnode.deallocate();
  sm.objbndedge.deallocate();
  sm.genobjinfo.deallocate();
  sm.contact.deallocate();
  sm.xd.deallocate();
  sm.xdiv.deallocate();
  sm.ydiv.deallocate();
  sm.xsecnode.deallocate();
  sm.ysecnode.deallocate();
  sm.xsecstep.deallocate();
  sm.ysecstep.deallocate();
  say(out, "Finish mesh Setting! ");
}

}  // namespace semitri
