#include "numerics/boundary_index.hpp"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/threads.hpp"
#include "numerics/sprs_entry.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace semitri {

namespace {

// The slots of node J in increasing position: row J's own entries (code 2 or
// 3) and, the pattern being symmetric, the entry (i, J) of each neighbour i's
// row (code 1). Returns false when the pattern lacks a mirrored entry.
bool node_slots(const sprsmatrix& a, int J, std::vector<std::pair<int, int>>& slots) {
  slots.clear();
  for (int k = a.rowptr(J); k < a.rowptr(J + 1); ++k) {
    const int i = a.jcol(k);
    if (i == J) {
      slots.emplace_back(k, kFlbpDiagonal);
    } else {
      slots.emplace_back(k, kFlbpRow);
      const int kt = sprsfind(a, i, J);
      if (kt == 0) return false;
      slots.emplace_back(kt, kFlbpColumn);
    }
  }
  std::sort(slots.begin(), slots.end());
  return true;
}

}  // namespace

void setflbp(std::ostream& out, Mesh& mesh, const Systems& sys) {
  say(out, "Start to set the boundary node index");
  mesh.flbp.fill(0);
  const sprsmatrix& a = sys.sprshole;
  const int capacity = mesh.flbp.extent(2);
  for (int d = 1; d <= mesh.nobject; ++d) {
    const int nlisted = mesh.objectinfo(1, d);
    if (nlisted <= 0) continue;
    if (mesh.flbp.extent(1) < 2 || mesh.flbp.extent(3) < nlisted || mesh.flbp.extent(4) < d ||
        mesh.objectnode.extent(1) < nlisted || mesh.objectnode.extent(2) < d)
      stop_run(out, {free_line("SetFlbp: the node lists of object", d,
                               "are shorter than its node count", nlisted).substr(1)});
    int overfull = INT_MAX;    // lowest listed position whose node needs too many slots
    int asymmetric = INT_MAX;  // lowest listed position whose row has no mirror
#pragma omp parallel for schedule(static) reduction(min : overfull, asymmetric) \
    num_threads(loop_team(nlisted))
    for (int i = 1; i <= nlisted; ++i) {
      const int J = mesh.objectnode(i, d);
      if (J < 1 || J > a.n) continue;
      std::vector<std::pair<int, int>> slots;
      if (!node_slots(a, J, slots)) {
        asymmetric = std::min(asymmetric, i);
        continue;
      }
      if (static_cast<int>(slots.size()) > capacity) {
        overfull = std::min(overfull, i);
        continue;
      }
      for (size_t j = 0; j < slots.size(); ++j) {
        mesh.flbp(1, static_cast<int>(j) + 1, i, d) = slots[j].second;
        mesh.flbp(2, static_cast<int>(j) + 1, i, d) = slots[j].first;
      }
    }
    if (overfull != INT_MAX)
      stop_run(out, {"Warning, SetFlbp exceeds matrix size",
                     free_line("node", mesh.objectnode(overfull, d), "of object", d,
                               "touches more than", capacity, "matrix entries").substr(1)});
    if (asymmetric != INT_MAX)
      stop_run(out, {free_line("SetFlbp: the pattern is not symmetric at node",
                               mesh.objectnode(asymmetric, d)).substr(1)});
  }
  say(out, "End setting the boundary node index");
}

void setflbp(Simulation& sim) { setflbp(sim.out, sim.mesh, sim.systems); }

}  // namespace semitri
