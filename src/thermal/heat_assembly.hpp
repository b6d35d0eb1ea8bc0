// The heat equation -div(kappa grad T) = H on the linear triangles, in the
// electron matrix sprselectron (linear system 4 solves it for tlattice), and
// the two heat densities of a triangle: the one that drives the equation and
// the Joule and recombination heat that the ".heat" file reports beside it.
//
// Steady form (thermal.heattimemode false): val holds the stiffness with the
// heat-sink rows (T = opertemp, the column moved to rhscont); the exchange
// boundaries wait in rhsdiag (subtracted from the diagonal by the solve) and
// rhsbnd. Time form: val2 holds the stiffness with the sink rows set to the
// identity, val the same with the sink rows at minus the identity, rhsdiag
// the lumped heat capacities, rhsbnd the exchange flux at the present
// temperatures. At an exchange node where that explicit flux would not be
// stable for the step heattstep (dt coef >= 2 C, coef the node's kappa
// (half edge) / heatbndistance, C its capacity) the flux is taken at the new
// temperature instead: rhsbnd holds coef opertemp and the diagonal of val
// 2 coef more (the step scales val by dt/2); one console note per run says
// so with the stable limit.
#pragma once

namespace semitri {

struct Simulation;

// Heat sinks and heat-exchange boundaries: the mesh object codes.
inline constexpr int kHeatSinkCode = 98;
inline constexpr int kHeatExchangeCode = 99;

void fillheat(Simulation& sim);

// Heat density of triangle e for the assembly, W/cm^3: the Joule heat
// |dEfn/dx jnx| + |dEfn/dy jny| + |dEfp/dx jpx| + |dEfp/dy jpy|, with
// $usenonRAugRasheat the Shockley-Read-Hall and Auger heat (rate capped at
// 1e29, times the mean gap and q), at least 0. In the heat-only run, the
// power per unit depth over the device window's area inside the window
// (border included), 0 outside.
double calculateheatsource(const Simulation& sim, int e);

// The reported heat density of triangle e, W/cm^3: |Jn|^2/(q n mu_n) +
// |Jp|^2/(q p mu_p) (a carrier whose n mu is 0 adds nothing), plus the
// Shockley-Read-Hall heat with $ifshockley, at least 0, inside the device
// window only; in the heat-only run the window power density.
double jouleheat(const Simulation& sim, int e);

// Exchange boundaries (code 99) and heat sinks (code 98), in the form that
// thermal.heattimemode selects; fillheat calls them in this order.
void setheatboundary(Simulation& sim);
void setheatsink(Simulation& sim);

// Conductivity of each code-99 edge from the region of a triangle that
// holds the edge (the first in triangle order). An edge that no triangle
// holds stops the run with a message naming the object and the edge.
void set_exchange_conductivity(Simulation& sim);

}  // namespace semitri
