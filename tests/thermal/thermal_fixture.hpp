// Test slabs for the heat and exciton routines: the transport test bar with
// heat-sink (98) or heat-exchange (99) codes on its edges, the heat switched
// on, the device window over the whole bar and the diagonal positions
// filled; and helpers for the window power of the heat-only run and for
// reading temperatures along the bar.
#pragma once

#include <cmath>
#include <vector>

#include "numerics/sprs_entry.hpp"
#include "run/settings_regions.hpp"
#include "thermal/heat_assembly.hpp"
#include "transport/transport_fixture.hpp"

namespace semitri::test {

inline constexpr int kSink = kHeatSinkCode;
inline constexpr int kExchange = kHeatExchangeCode;

struct HeatSlab : Device {
  // A bar of nx by ny cells, length x width (cm), edge codes as given.
  void build_slab(BarShape b) {
    build(b);
    Settings& s = sim.settings;
    s.thermaldiff = true;
    s.opertemp = 300.0;
    s.devicetemp = 300.0;
    // The window holds the whole bar, border included.
    s.xend[1] = 0.0;
    s.xend[2] = b.length;
    s.yend[1] = b.width;
    s.yend[2] = 0.0;
    Systems& sys = sim.systems;
    sys.idiag.allocate(sim.mesh.nnode);
    sprsgetdiag(console, sys.sprspoisson, sys.idiag);
  }

  // Two regions: region 2 for the triangles and nodes at x > split.
  void split_regions(double split, double kappa1, double kappa2) {
    Settings& s = sim.settings;
    Mesh& m = sim.mesh;
    s.ntotalregion = 2;
    create_region_tables(s, 2);
    s.thermalcond(1) = kappa1;
    s.thermalcond(2) = kappa2;
    for (int e = 1; e <= m.nelem; ++e) m.elemregion(e) = m.xelem(e) > split ? 2 : 1;
    for (int i = 1; i <= m.nnode; ++i) m.noderegion(i) = m.xnode(i) > split ? 2 : 1;
  }

  // The heat-only source: power p per unit depth over the window, that is
  // p / (length x width) in every triangle.
  void window_power(double p) {
    sim.settings.heatsource = true;
    sim.thermal.heatpower = p;
  }
  double power_density() const {
    return sim.thermal.heatpower / (shape.length * shape.width);
  }

  // Largest |T - f(x)| over the nodes.
  template <class F>
  double worst(F f) const {
    double w = 0.0;
    for (int i = 1; i <= sim.mesh.nnode; ++i)
      w = std::max(w, std::abs(sim.systems.tlattice(i) - f(sim.mesh.xnode(i))));
    return w;
  }
};

}  // namespace semitri::test
