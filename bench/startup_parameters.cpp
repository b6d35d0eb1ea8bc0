// Time of the material set-up (loadparameter) on a mesh of 100,000 nodes
// and 198,702 triangles: six layered rectangle regions and two rows of
// periodic triangle regions, four boundary objects with their edges; and the
// same with a smoothed random alloy map over one layer.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <sstream>
#include <string>

#include "mesh/mesh.hpp"
#include "run/simulation.hpp"
#include "run/stages.hpp"

namespace {

using namespace semitri;

// Cell counts, so the nodes are one more each way; structured_mesh cuts each cell in two, which
// gives 2 * 399 * 249 = 198,702 triangles.
constexpr int kNx = 399, kNy = 249;        // cells: 400 x 250 = 100,000 nodes
constexpr double kWidth = 4.0, kHeight = 2.5;  // um

std::string deck(bool random_map) {
  std::string d =
      "$totalregion\n8\n$triregionnumber\n2\n$triregiontype\n1 8 0.5\n1 8 0.5\n"
      "$triranges\n0 1.2 0.4 1.2 0.2 1.5\n0 2.2 0.4 2.2 0.2 1.9\n"
      "$ranges\n";
  // Full-width layers stacked in y, the upper bound written before the lower. Neighbours compute
  // their common bound by the same expression, so they meet without a gap: k = 2 spans 0.833333 to
  // 1.25 um.
  for (int k = 0; k < 6; ++k) {
    std::ostringstream r;
    r << 0.0 << ' ' << kWidth << ' ' << kHeight * (k + 1) / 6 << ' ' << kHeight * k / 6 << '\n';
    d += r.str();
  }
  d += "$parameters\n";
  // One row for each of the eight regions, the six rectangles and the two triangle rows.
  for (int k = 1; k <= 8; ++k)
    d += std::to_string(k) + "e16 0.045 1.12 11.7 11.7 0.5 1.08 1.08 0.49 0.16 0 1400 450 "
         "1e-7 1e-7\n";
  d += "$opertemp\n300\n$Schottky\n0.8\n$gatebias\n0 0 1\n$drainbias\n0 0 1\n"
       "$sourcebias\n0\n$infile\nnone\n3\n$outfile\nout\n";
  // Layer 3 becomes region 4 or 5 through a smoothed map of 20 nm steps.
  if (random_map) d += "$RandomizedR\n1 0 2 7\n4 5\n3 1 0.02 0.5 0.04 0.0 0.5\n";
  return d;
}

// Fills the mesh in memory, in place of a mesh file. The deck must be read first, because
// ntraplevel goes into the allocation.
void structured_mesh(Mesh& m, int ntraplevel) {
  const int nn = (kNx + 1) * (kNy + 1), ne = 2 * kNx * kNy;
  allocatemesh(m, nn, ne, 4, ntraplevel, 0);
  // Numbers from 1 with x running fastest: node(0, 0) = 1, node(0, 1) = 401, node(399, 249) =
  // 100,000.
  auto node = [](int i, int j) { return j * (kNx + 1) + i + 1; };
  for (int j = 0; j <= kNy; ++j)
    for (int i = 0; i <= kNx; ++i) {
      // The factor 1e-4 turns um into cm.
      m.xnode(node(i, j)) = 1e-4 * kWidth * i / kNx;
      m.ynode(node(i, j)) = 1e-4 * kHeight * j / kNy;
    }
  int e = 0;
  for (int j = 0; j < kNy; ++j)
    for (int i = 0; i < kNx; ++i) {
      // The corners go round the cell and the diagonal a-c splits it, so both triangles turn the
      // same way. The first cell gives (1, 2, 402) and (1, 402, 401).
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      ++e;
      m.elemnode(1, e) = a, m.elemnode(2, e) = b, m.elemnode(3, e) = c;
      ++e;
      m.elemnode(1, e) = a, m.elemnode(2, e) = c, m.elemnode(3, e) = d;
    }
  // Objects: the left, right, bottom and top sides.
  std::ostringstream os;
  // Sized for the longest sides, bottom and top; the vertical ones fill only 250 nodes and 249
  // edges.
  allocate_object_nodes(os, m, kNx + 1);
  allocate_object_edges(os, m, kNx);
  for (int k = 1; k <= 4; ++k) {
    const bool vertical = k <= 2;
    const int n = vertical ? kNy + 1 : kNx + 1;
    m.objectinfo(1, k) = n;
    m.objectinfo(2, k) = n - 1;
    for (int q = 0; q < n; ++q) {
      const int v = k == 1 ? node(0, q) : k == 2 ? node(kNx, q) : k == 3 ? node(q, 0)
                                                                         : node(q, kNy);
      m.objectnode(q + 1, k) = v;
      // Edge q joins the side's nodes q and q + 1, so the first node adds no edge.
      if (q > 0) {
        m.objectedge(1, q, k) = m.objectnode(q, k);
        m.objectedge(2, q, k) = v;
      }
    }
  }
}

void BM_LoadParameter(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const bool random_map = state.range(1) != 0;
  std::ostringstream os;
  Simulation sim(os);
  std::istringstream in(deck(random_map));
  read_deck(sim, in);
  structured_mesh(sim.mesh, sim.settings.ntraplevel);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    // Cleared before each call, so that every iteration starts from the same flags whatever the
    // last one left in them.
    if (random_map) sim.settings.randommapflag.fill(0);
    os.str("");
    loadparameter(sim);
    benchmark::DoNotOptimize(sim.mesh.elemregion.data());
  }
  omp_set_num_threads(saved);
  state.counters["nodes"] = sim.mesh.nnode;
  state.counters["triangles"] = sim.mesh.nelem;
}
// Each pair is the thread count and the random map switch. Wall-clock time is used because the
// calling thread's CPU time would miss the work of the other OpenMP threads.
BENCHMARK(BM_LoadParameter)
    ->Args({1, 0})
    ->Args({3, 0})
    ->Args({1, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
