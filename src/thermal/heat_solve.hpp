// The steady heat solve and the ways the bias sweep takes its result: the
// relaxed solve inside the bias-point iteration, the solve after a converged
// point, the reset to the operating temperature; and the check at the start
// of a run that the heat equation it will solve is well posed.
#pragma once

namespace semitri {

struct Settings;
struct Simulation;

// One steady solve: fillheat, the exchange terms onto the diagonal, linear
// system 4 into tlattice, clipped at maxtlimit; telement the vertex means;
// with $heatiterative the band parameters; devicetemp the mean telement of
// the triangles whose centroid lies strictly inside the device window (kept
// when there is none); the line "average T =". Needs idiag filled.
void heatsolve(Simulation& sim);

inline constexpr double kRelaxedLimit = 500.0;  // K, ceiling of the bias sweep's temperatures

// The bias sweep relaxes the heat into its iteration ($thermaldiff with
// $heatiterative or $useevversusT, without $timeevolve): relaxed_heat_solve
// runs inside each point's iteration, from its relaxation latch on.
bool relaxes_heat(const Settings& s);

// Inside the bias-point iteration: heatsolve, then every node
// min(500, 0.1 new + 0.9 old) with the single-precision weights, the element
// means, devicetemp again from them, the band parameters and "Finsihed
// solving thermal equations. ". Records in state.heat what the point's
// convergence and the damping of the next Newton step read.
void relaxed_heat_solve(Simulation& sim);

// The relaxed lattice temperature of the point has settled: the change that
// the last relaxed heat solve asked for (its change since the relaxation
// before, over the weight 0.1), as kT, is within convtol. False before the
// second relaxed solve of the point.
bool relaxed_temperature_settled(const Simulation& sim);

// After a converged bias point: heatsolve, every node at most 500 K, the
// element means, devicetemp again from them (so the device temperature and
// the maximum of the summary rows come from the same, clipped state), the
// band parameters, "Finsihed solving thermal equations. " and "Heat solve
// finished".
void heat_after_point(Simulation& sim);

// Every node and triangle and devicetemp back at opertemp, band parameters
// refreshed.
void reset_lattice_temperature(Simulation& sim);

// telement of every triangle := mean of its three vertex temperatures.
void element_temperatures(Simulation& sim);

// The sum of telement over the triangles whose centroid lies strictly
// inside the device window; returns their number.
int window_telement_sum(const Simulation& sim, double& sum);

// True when the run will make a steady heat solve (the heat-only run, the
// solve after each point, the relaxed solves, the Schrodinger-Poisson loop).
bool runs_steady_heat_solve(const Simulation& sim);

// The checks of a run with $thermaldiff before its first solve: a steady
// solve needs a heat sink (code 98) or an exchange boundary (code 99), else
// its matrix is singular; the heat-only run needs a device window with area
// and a triangle in it. Each failure stops the run with a message naming
// the cards or mesh codes. Also fixes the exchange-edge conductivities.
void heat_setup(Simulation& sim);

}  // namespace semitri
